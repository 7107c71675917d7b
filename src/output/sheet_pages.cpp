#include "output/sheet_pages.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "model/answers.h"
#include "model/choices.h"
#include "model/page_fit.h"
#include "model/set_page_layout.h"
#include "model/sheet_design.h"
#include "output/qr_code.h"

namespace {

// The key's ink: answers and marks in red, the note on a common mistake in grey.
const QColor kKeyRed(0xD0, 0x00, 0x00);
const QColor kNoteGrey(0x70, 0x70, 0x70);
const QString kKeyHeading = QStringLiteral("こたえ　No. %1");
constexpr int kNotePixels = 10;   // the mistake note's character height, designed pixels
constexpr int kFooterPixels = 9;  // the set footer's character height, designed pixels
constexpr int kFooterGap = 6;     // between "Oxtavel" and the footer, designed pixels
// A name too long for its field is first narrowed, down to this share of its width, and only
// then made smaller as well: narrowed kanji read better than small ones.
constexpr qreal kNarrowestName = 0.6;
constexpr QStringView kNoQrCodes =
    u"採点用の印（QR コード）を作る部品が読み込めません（%1）。"
    u"「採点用の印を付ける」を外すか、Oxtavel を入れ直してください。";

QFont pixelFont(QFont font, int pixels) {
    font.setPixelSize(pixels);
    return font;
}

// Draws with draw, in design pixels, rect (the sheet, or a set page's sheet and mark column)
// scaled to fit a page of page device pixels.
void paintFitted(QRect rect, QPainter& painter, QSize page,
                 const std::function<void(QPainter&)>& draw) {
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
        const auto runs = AnswerBlankRuns(p.blankCaption);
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
            const QFont noteFont = pixelFont(places.smallFont, kNotePixels);
            painter.setFont(noteFont);
            painter.setPen(kNoteGrey);
            painter.drawText(
                QPointF(p.blank.x(), p.blankBottom + 1 + QFontMetricsF(noteFont).ascent()), *note);
        }
    }
    painter.restore();
}

// A pupil's name in the date-and-name line's name field, on the line's baseline, half an average
// character in from either end: whole, however long, narrowed and then made smaller to fit.
void paintPupilName(QPainter& painter, const TSheetPlaces& places, const QString& name,
                    const QColor& ink) {
    if (name.isEmpty() || places.nameField.width() <= 0) return;
    const QFontMetricsF metrics(places.nameFont);
    const qreal inset = metrics.averageCharWidth() / 2;
    const qreal room = places.nameField.width() - 2 * inset;
    const qreal width = metrics.horizontalAdvance(name);
    if (room <= 0 || width <= 0) return;
    const qreal across = std::min<qreal>(1, room / width);
    const qreal down = std::min<qreal>(1, across / kNarrowestName);
    painter.save();
    painter.setFont(places.nameFont);
    painter.setPen(ink);
    painter.translate(places.nameField.left() + inset, places.nameField.bottom());
    painter.scale(across, down);
    painter.drawText(QPointF(0, 0), name);
    painter.restore();
}

void paintSetFooter(QPainter& painter, const TSheetPlaces& places, int sheet, int sheets,
                    const QString& code, int attendanceNumber) {
    // Right of "Oxtavel" and clear of the settings line: on one line where it fits, else the
    // sheet's number above the set's code.
    const QFont font = pixelFont(places.smallFont, kFooterPixels);
    const QFontMetricsF metrics(font);
    const qreal left = places.footerLeft + 1 + kFooterGap;
    const qreal room = places.footerRight - kFooterGap - left;
    const QString line = SetPageFooter(sheet, sheets, code, attendanceNumber);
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

// The QR code and the registration squares where the mark's version puts them
// (model/set_page_layout.h says where and why).
void paintScanMarks(QPainter& painter, const TSetMark& mark) {
    if (const std::optional<TQrMatrix> code = MakeQrCode(SetMarkText(mark)))
        PaintQrCode(painter, SetMarkQrDesignRect(mark.version), *code);
    for (const QRectF& square : SetMarkSquareDesignRects(mark.version))
        painter.fillRect(square, Qt::black);
}

}  // namespace

TSetMark SetPageMark(const TSheetPlaces& places, const TSetPage& page, int sheets,
                     const QString& code, int sheetHeight) {
    TSetMark mark;
    mark.sheetHeight = sheetHeight;
    mark.code = code;
    mark.sheet = page.sheet;
    mark.sheets = sheets;
    mark.key = page.key;
    mark.unit = places.unit;
    for (std::size_t i = 0; i < mark.problems.size(); ++i)
        mark.problems[i] = {places.problems[i].start, places.problems[i].length};
    return mark;
}

TSheetOnPaper SheetOnPage(QRect sheetRect, const QPageLayout& page, int resolution) {
    const QRect area = page.paintRectPixels(resolution);
    const QSize printed = FitToPage(sheetRect.size(), area.size());
    const QRectF paintMm = page.paintRect(QPageLayout::Millimeter);
    TSheetOnPaper place;
    place.paper = page.fullRect(QPageLayout::Millimeter).size();
    place.origin = paintMm.topLeft();
    place.millimetresPerPixel = printed.height() * 25.4 / resolution / sheetRect.height();
    return place;
}

TSheetOnPaper ClassSetPagePlace(const TSetMark& mark) {
    // Pages are fitted to the whole sheet (and its mark column): a taller one is printed smaller.
    static const QPageLayout a4Page = PdfPageLayout(QPageSize(QPageSize::A4));
    return SheetOnPage(
        SetPageDesignRect(QRect(0, 0, kSheetDesignSize.width(), mark.sheetHeight), mark.version),
        a4Page, kPdfResolution);
}

std::optional<TSetPageLayout> ClassSetPageLayout(const TSetMark& mark) {
    if (mark.unit < 0 || mark.unit >= int(std::size(kUnitChoices))) return std::nullopt;
    if (mark.version < kOldestSetMarkVersion || mark.version > kSetMarkVersion) return std::nullopt;
    return SetPageLayout(mark.unit, ClassSetPagePlace(mark), mark.version);
}

void PaintSheetOnPage(const TSheetSource& sheet, QPainter& painter, QSize page) {
    paintFitted(sheet.SheetRect(), painter, page, [&sheet](QPainter& p) { sheet.PaintSheet(p); });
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
                  const QString& code, bool scanMarks, int markVersion, const TPupil* pupil) {
    const TSheetPlaces places = sheet.SheetPlaces();
    if (!page.key) {
        sheet.PaintSheet(painter);
    } else {
        sheet.PaintKeyBase(painter);
        paintKeyMarks(painter, places, page.sheet);
    }
    if (pupil) paintPupilName(painter, places, pupil->name, page.key ? kKeyRed : Qt::black);
    paintSetFooter(painter, places, page.sheet, sheets, code, pupil ? pupil->number : 0);
    if (scanMarks) {
        TSetMark mark = SetPageMark(places, page, sheets, code, sheet.SheetRect().height());
        mark.version = markVersion;
        paintScanMarks(painter, mark);
    }
}

TFileResult WriteSetPages(TSheetSource& sheet, const QString& path, const TClassSetRequest& request,
                          const TSetProgress& progress, const QPageSize& paper) {
    // Pages asked for with marks are never made without them.
    if (request.scanMarks)
        if (const QString why = QrCodesUnavailable(); !why.isEmpty())
            return {TFileResult::Status::Failed, kNoQrCodes.toString().arg(why)};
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
                // Marks stand in a column beside the sheet, out of every place a pupil writes.
                const QRect fitted =
                    request.scanMarks ? SetPageDesignRect(sheet.SheetRect()) : sheet.SheetRect();
                paintFitted(fitted, painter, area, [&](QPainter& p) {
                    PaintSetPage(sheet, p, pages[i], request.sheets, request.code,
                                 request.scanMarks, kSetMarkVersion,
                                 PupilOfSheet(request.pupils, pages[i].sheet));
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
