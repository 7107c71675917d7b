// Class sets: many sheets in one go, each drawn from its set code and number alone, and the
// answer keys that go with them.
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>

#include "controls/radio_group.h"
#include "model/answers.h"
#include "model/choices.h"
#include "model/set_code.h"
#include "output/cups_queue.h"
#include "ruler/fonts.h"
#include "ruler/measure.h"
#include "worksheet/form_oxtavel.h"
#include "worksheet/sheet_label.h"
#include "worksheet/sheet_view.h"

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

}  // namespace

void TFormOxtavel::paintKeyMarks(QPainter& painter, int sheet) const {
    painter.save();
    // In place of the date-and-name line: the key's heading.
    painter.setPen(kKeyRed);
    painter.setFont(pixelFont(kFacePGothic, LabelGappiNamae->Font().pixelSize()));
    painter.drawText(QPointF(LabelGappiNamae->Left(),
                             LabelGappiNamae->Top() + QFontMetricsF(painter.font()).ascent()),
                     kKeyHeading.arg(sheet));

    const auto rulers = Rulers();
    const auto blanks = AnswerLabels();
    const int unit = RadioGroupUnit->ItemIndex();
    for (std::size_t i = 0; i < rulers.size(); ++i) {
        const TMeasure* ruler = rulers[i];
        const TSheetLabel* blank = blanks[i];
        const int length = ruler->BarLength();
        const int start = ruler->BarStartPoint();

        // Thin red lines at the bar's first and last columns, down across the scale.
        const TRect bar =
            BarRect(ruler->Mapping(), start, length, ruler->MarginVertical(), ruler->RulerTopY());
        const int bottom = ruler->Height() - ruler->MarginVertical();
        for (const int x : {bar.Left, bar.Right - 1}) {
            if (x < 0 || x >= ruler->Width()) continue;
            painter.fillRect(QRect(ruler->Left() + x, ruler->Top() + bar.Top, 1, bottom - bar.Top),
                             kKeyRed);
        }

        // The answers, each centred in its gap of the blank.
        const QFontMetricsF metrics(blank->Font());
        const QStringList answers = AnswerTexts(length, unit);
        const auto runs = blankRuns(blank->Caption());
        QFont answerFont = blank->Font();
        answerFont.setUnderline(false);
        answerFont.setBold(true);
        painter.setFont(answerFont);
        painter.setPen(kKeyRed);
        const QFontMetricsF answerMetrics(answerFont);
        const qreal baseline = blank->Top() + metrics.ascent();
        for (qsizetype k = 0; k < answers.size() && k < qsizetype(runs.size()); ++k) {
            const qreal left =
                blank->Left() + metrics.horizontalAdvance(blank->Caption().left(runs[k].first));
            const qreal right =
                blank->Left() + metrics.horizontalAdvance(blank->Caption().left(runs[k].second));
            const qreal width = answerMetrics.horizontalAdvance(answers[k]);
            painter.drawText(QPointF((left + right - width) / 2, baseline), answers[k]);
        }

        // Under the blank, the reading a pupil who starts counting at the bar's end would give.
        if (const std::optional<QString> note = MistakeNote(length, start)) {
            const QFont noteFont = pixelFont(kFacePGothic, kNotePixels);
            painter.setFont(noteFont);
            painter.setPen(kNoteGrey);
            painter.drawText(QPointF(blank->Left(), blank->Bounds().bottom() + 1 +
                                                        QFontMetricsF(noteFont).ascent()),
                             *note);
        }
    }
    painter.restore();
}

void TFormOxtavel::paintSetFooter(QPainter& painter, int sheet, int sheets,
                                  const QString& code) const {
    // Right of "Oxtavel" and clear of the settings line: on one line where it fits, else the
    // sheet's number above the set's code.
    const QFont font = pixelFont(kFacePGothic, kFooterPixels);
    const QFontMetricsF metrics(font);
    const qreal left = LabelProjectName->Bounds().right() + 1 + kFooterGap;
    const qreal room = LabelHyoudai1->Left() - kFooterGap - left;
    const QString line = SetPageFooter(sheet, sheets, code);
    QStringList lines{line};
    if (metrics.horizontalAdvance(line) > room)
        lines = line.split(QStringLiteral("  "), Qt::SkipEmptyParts);
    painter.save();
    painter.setFont(font);
    painter.setPen(Qt::black);
    qreal y = LabelProjectName->Top() + metrics.ascent();
    for (const QString& text : lines) {
        painter.drawText(QPointF(left, y), text);
        y += metrics.height();
    }
    painter.restore();
}

void TFormOxtavel::DrawSetSheet(const QString& code, int sheet) {
    drawProblems(SheetSeed(code, sheet));
}

void TFormOxtavel::PaintSetPage(QPainter& painter, const TSetPage& page, int sheets,
                                const QString& code) const {
    if (!page.key) {
        PaintSheet(painter);
    } else {
        painter.save();
        painter.fillRect(SheetRect(), m_sheet->palette().color(QPalette::Window));
        paintSheetTexts(painter, LabelGappiNamae);
        paintRulers(painter);
        painter.restore();
        paintKeyMarks(painter, page.sheet);
    }
    paintSetFooter(painter, page.sheet, sheets, code);
}

TPdfResult TFormOxtavel::writeSetPages(const QString& path, const TClassSetRequest& request,
                                       const TSetProgress& progress, const QPageSize& paper) {
    const std::vector<TSetPage> pages = SetPageOrder(request.sheets, request.answers);
    int drawn = 0;  // the sheet whose problems are on the rulers
    return WritePdfFile(
        path, windowTitle(),
        [&](QPainter& painter, QPdfWriter& writer) {
            const QSize area = writer.pageLayout().paintRectPixels(writer.resolution()).size();
            for (std::size_t i = 0; i < pages.size(); ++i) {
                if (i > 0) writer.newPage();
                if (pages[i].sheet != drawn) {
                    drawn = pages[i].sheet;
                    DrawSetSheet(request.code, drawn);
                }
                paintFitted(painter, area, [&](QPainter& p) {
                    PaintSetPage(p, pages[i], request.sheets, request.code);
                });
                if (progress && !progress(int(i) + 1, int(pages.size()))) return false;
            }
            return true;
        },
        paper);
}

TPdfResult TFormOxtavel::WriteClassSetPdf(const QString& path, const TClassSetRequest& request,
                                          const TSetProgress& progress, const QPageSize& paper) {
    commitTyping();
    const Problems before = currentProblems();
    const TPdfResult result = writeSetPages(path, request, progress, paper);
    if (result.written())
        Renew(this);
    else
        restoreProblems(before);
    return result;
}

TPdfResult TFormOxtavel::PrintClassSet(QPrinter& printer, const TClassSetRequest& request,
                                       const TSetProgress& progress, QString* notice) {
    const QueueChoice queue = chooseQueue(printer);
    if (!queue.error.isEmpty()) return {TPdfResult::Status::Failed, queue.error};
    // "Print to file" chosen in printer set-up: the set goes to that file.
    if (!queue.toCups)
        return WriteClassSetPdf(printer.outputFileName(), request, progress,
                                printer.pageLayout().pageSize());

    // The whole set is made first and sent as one job: a cancelled set sends nothing.
    commitTyping();
    const Problems before = currentProblems();
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("set.pdf"));
    // The set's pages are made on the paper chosen in printer set-up.
    TPdfResult result = folder.isValid()
                            ? writeSetPages(pdf, request, progress, printer.pageLayout().pageSize())
                            : TPdfResult{TPdfResult::Status::Failed, folder.errorString()};
    if (result.written()) {
        if (const QString error = submitPdf(printer, queue.name, pdf); !error.isEmpty())
            result = {TPdfResult::Status::Failed, error};
    }
    if (result.written()) {
        Renew(this);
        if (notice) *notice = queue.notice;
    } else {
        restoreProblems(before);
    }
    return result;
}
