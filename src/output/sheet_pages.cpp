#include "output/sheet_pages.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <utility>
#include <vector>

#include "model/answers.h"
#include "model/page_fit.h"

namespace {

// The key's ink: answers and marks in red, the note on a common mistake in grey.
const QColor kKeyRed(0xD0, 0x00, 0x00);
const QColor kNoteGrey(0x70, 0x70, 0x70);
const QString kKeyHeading = QStringLiteral("こたえ　No. %1");
constexpr int kNotePixels = 10;   // the mistake note's character height, designed pixels
constexpr int kFooterPixels = 9;  // the set footer's character height, designed pixels
constexpr int kFooterGap = 6;     // between "Oxtavel" and the footer, designed pixels

QFont pixelFont(const QString& family, int pixels) {
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}

// The runs of blanks (single-byte and full-width spaces) in an answer blank's caption, as
// character ranges [first, last).
std::vector<std::pair<int, int>> blankRuns(const QString& caption) {
    std::vector<std::pair<int, int>> runs;
    int i = 0;
    while (i < caption.size()) {
        if (caption.at(i) != u' ' && caption.at(i) != u'\u3000') {
            ++i;
            continue;
        }
        const int first = i;
        while (i < caption.size() && (caption.at(i) == u' ' || caption.at(i) == u'\u3000')) ++i;
        runs.emplace_back(first, i);
    }
    return runs;
}

// Draws with draw, in design pixels, the sheet scaled to fit a page of page device pixels.
void paintFitted(const TSheetSource& sheet, QPainter& painter, QSize page,
                 const std::function<void(QPainter&)>& draw) {
    const QRect rect = sheet.SheetRect();
    const QSize printed = FitToPage(rect.size(), page);
    // The sheet's own drawing, scaled from design pixels onto the page: sharp at any
    // resolution, and always the whole sheet whatever the window shows.
    painter.save();
    painter.scale(qreal(printed.width()) / rect.width(), qreal(printed.height()) / rect.height());
    painter.setClipRect(rect);
    draw(painter);
    painter.restore();
}

void paintKeyMarks(QPainter& painter, const TSheetPlaces& places, int sheet) {
    painter.save();
    // In place of the date-and-name line: the key's heading.
    painter.setPen(kKeyRed);
    painter.setFont(places.headingFont);
    painter.drawText(
        QPointF(places.heading.x(), places.heading.y() + QFontMetricsF(painter.font()).ascent()),
        kKeyHeading.arg(sheet));

    for (const TSheetPlaces::Problem& p : places.problems) {
        // Thin red lines at the bar's first and last columns, down across the scale.
        for (const int x : {p.firstColumn, p.lastColumn}) {
            if (x < p.clipLeft || x >= p.clipRight) continue;
            painter.fillRect(QRect(x, p.top, 1, p.bottom - p.top), kKeyRed);
        }

        // The answers, each centred in its gap of the blank.
        const QFontMetricsF metrics(p.blankFont);
        const QStringList answers = AnswerTexts(p.length, places.unit);
        const auto runs = blankRuns(p.blankCaption);
        QFont answerFont = p.blankFont;
        answerFont.setUnderline(false);
        answerFont.setBold(true);
        painter.setFont(answerFont);
        painter.setPen(kKeyRed);
        const QFontMetricsF answerMetrics(answerFont);
        const qreal baseline = p.blank.y() + metrics.ascent();
        for (qsizetype k = 0; k < answers.size() && k < qsizetype(runs.size()); ++k) {
            const qreal left =
                p.blank.x() + metrics.horizontalAdvance(p.blankCaption.left(runs[k].first));
            const qreal right =
                p.blank.x() + metrics.horizontalAdvance(p.blankCaption.left(runs[k].second));
            const qreal width = answerMetrics.horizontalAdvance(answers[k]);
            painter.drawText(QPointF((left + right - width) / 2, baseline), answers[k]);
        }

        // Under the blank, the reading a pupil who starts counting at the bar's end would give.
        if (const std::optional<QString> note = MistakeNote(p.length, p.start)) {
            const QFont noteFont = pixelFont(places.smallFace, kNotePixels);
            painter.setFont(noteFont);
            painter.setPen(kNoteGrey);
            painter.drawText(
                QPointF(p.blank.x(), p.blankBottom + 1 + QFontMetricsF(noteFont).ascent()), *note);
        }
    }
    painter.restore();
}

void paintSetFooter(QPainter& painter, const TSheetPlaces& places, int sheet, int sheets,
                    const QString& code) {
    // Right of "Oxtavel" and clear of the settings line: on one line where it fits, else the
    // sheet's number above the set's code.
    const QFont font = pixelFont(places.smallFace, kFooterPixels);
    const QFontMetricsF metrics(font);
    const qreal left = places.footerLeft + 1 + kFooterGap;
    const qreal room = places.footerRight - kFooterGap - left;
    const QString line = SetPageFooter(sheet, sheets, code);
    QStringList lines{line};
    if (metrics.horizontalAdvance(line) > room)
        lines = line.split(QStringLiteral("  "), Qt::SkipEmptyParts);
    painter.save();
    painter.setFont(font);
    painter.setPen(Qt::black);
    qreal y = places.footerTop + metrics.ascent();
    for (const QString& text : lines) {
        painter.drawText(QPointF(left, y), text);
        y += metrics.height();
    }
    painter.restore();
}

}  // namespace

void PaintSheetOnPage(const TSheetSource& sheet, QPainter& painter, QSize page) {
    paintFitted(sheet, painter, page, [&sheet](QPainter& p) { sheet.PaintSheet(p); });
}

TFileResult WriteSheetPdf(const TSheetSource& sheet, const QString& path, const QPageSize& paper) {
    return WritePdfFile(
        path, sheet.DocumentTitle(),
        [&sheet](QPainter& painter, QPdfWriter& writer) {
            PaintSheetOnPage(sheet, painter,
                             writer.pageLayout().paintRectPixels(writer.resolution()).size());
            return true;
        },
        paper);
}

void PaintSetPage(const TSheetSource& sheet, QPainter& painter, const TSetPage& page, int sheets,
                  const QString& code) {
    const TSheetPlaces places = sheet.SheetPlaces();
    if (!page.key) {
        sheet.PaintSheet(painter);
    } else {
        sheet.PaintKeyBase(painter);
        paintKeyMarks(painter, places, page.sheet);
    }
    paintSetFooter(painter, places, page.sheet, sheets, code);
}

TFileResult WriteSetPages(TSheetSource& sheet, const QString& path, const TClassSetRequest& request,
                          const TSetProgress& progress, const QPageSize& paper) {
    const std::vector<TSetPage> pages = SetPageOrder(request.sheets, request.answers);
    int drawn = 0;  // the sheet whose problems are on the sheet now
    return WritePdfFile(
        path, sheet.DocumentTitle(),
        [&](QPainter& painter, QPdfWriter& writer) {
            const QSize area = writer.pageLayout().paintRectPixels(writer.resolution()).size();
            for (std::size_t i = 0; i < pages.size(); ++i) {
                if (i > 0) writer.newPage();
                if (pages[i].sheet != drawn) {
                    drawn = pages[i].sheet;
                    sheet.DrawSetSheet(request.code, drawn);
                }
                paintFitted(sheet, painter, area, [&](QPainter& p) {
                    PaintSetPage(sheet, p, pages[i], request.sheets, request.code);
                });
                if (progress && !progress(int(i) + 1, int(pages.size()))) return false;
            }
            return true;
        },
        paper);
}

TFileResult WriteClassSetPdf(TSheetSource& sheet, const QString& path,
                             const TClassSetRequest& request, const TSetProgress& progress,
                             const QPageSize& paper) {
    sheet.BeginSet();
    const TFileResult result = WriteSetPages(sheet, path, request, progress, paper);
    sheet.EndSet(result.written());
    return result;
}
