#include "grading/return_pdf.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QRectF>
#include <algorithm>

#include "model/set_page_layout.h"
#include "ruler/fonts.h"
#include "scan/scan_reader.h"

namespace {

// Sizes on the paper, millimetres.
constexpr double kMarkPen = 0.8;        // the red pen of ○ and ×
constexpr double kMarkClearance = 1.5;  // ○ and × reach this far beyond the writing areas
constexpr double kAnswerGap = 3;        // from the writing areas' bottom to the answer's text
constexpr int kAnswerTextSize = 5;      // character height of the correct answer
constexpr int kScoreTextSize = 9;       // character height of the score
constexpr double kScoreGap = 3;         // from the title's right end to the score
constexpr double kPaperMargin = 10;     // kept clear at the paper's edge where no square shows it

const QColor kRed(220, 0, 0);

constexpr QStringView kNothingToReturn =
    u"採点したシートがないので、返却用の PDF は作れません。スキャンを読み直してください。";
constexpr QStringView kNotTheSheet =
    u"ファイル「%1」の %2 ページ目が、採点したシート（セット %3 の No. %4）として読めません。"
    u"スキャンのファイルが差し替えられていないかを確かめて、スキャンを読み直してください。";

// A face of the sheet at a height in millimetres; unhinted, so that the glyphs keep their shapes
// at sizes of a few units.
QFont face(int sizeMm) {
    QFont font(kFacePGothic);
    font.setPixelSize(sizeMm);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QRectF unionOf(const std::vector<QRectF>& areas) {
    QRectF all;
    for (const QRectF& area : areas) all = all.united(area);
    return all;
}

void paintCircle(QPainter& painter, const QRectF& areas) {
    painter.drawEllipse(
        areas.adjusted(-kMarkClearance, -kMarkClearance, kMarkClearance, kMarkClearance));
}

void paintCross(QPainter& painter, const QRectF& areas) {
    const double half = areas.height() / 2 + kMarkClearance;
    const QPointF c = areas.center();
    painter.drawLine(c + QPointF(-half, -half), c + QPointF(half, half));
    painter.drawLine(c + QPointF(-half, half), c + QPointF(half, -half));
}

// How far right the marks may reach: the sheet's right edge (its corner squares' outer side),
// or, on a page without squares, a printer's margin short of the paper's edge.
double rightOfSheet(const TSetPageLayout& layout) {
    if (layout.cornerSquares.empty()) return layout.paper.width() - kPaperMargin;
    double right = 0;
    for (const QRectF& square : layout.cornerSquares) right = std::max(right, square.right());
    return right;
}

// The correct answer, from topLeft under the blank to right at most: a text too long for that
// (centimetres in words, two digits and a decimal) is drawn smaller rather than under the
// ruler's end or past the sheet, where a printer's margin would cut it.
void paintAnswer(QPainter& painter, const QString& answer, QPointF topLeft, double right) {
    constexpr int kFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip;
    const QRectF room(QPointF(0, 0), QSizeF(right - topLeft.x(), kAnswerTextSize * 1.5));
    const double width = painter.boundingRect(room, kFlags, answer).width();
    painter.save();
    painter.translate(topLeft);
    if (width > room.width()) {
        const double shrink = room.width() / width;
        painter.scale(shrink, shrink);
    }
    painter.drawText(QRectF(room.topLeft(), QSizeF(width, room.height())), kFlags, answer);
    painter.restore();
}

// The scanned page upright at the paper's place, and the marks over it; painter in millimetres.
void paintReturnPage(QPainter& painter, const QImage& image, const TScanPage& page,
                     const TSetPageLayout& layout, const TGradedSheet& sheet) {
    painter.save();
    painter.setClipRect(QRectF(QPointF(0, 0), layout.paper));
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setTransform(page.paperToImage.inverted(), true);
    painter.drawImage(QPointF(0, 0), image);
    painter.restore();
    PaintGradedMarks(painter, layout, sheet);
    painter.restore();
}

}  // namespace

void PaintGradedMarks(QPainter& painter, const TSetPageLayout& layout, const TGradedSheet& sheet) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(kRed, kMarkPen);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.setFont(face(kAnswerTextSize));
    const double right = rightOfSheet(layout);
    for (int i = 0; i < kMarkProblems; ++i) {
        // Around the blank itself, not the whole room its writing area takes in.
        const TAnswerLayout& places = layout.answers[i];
        const QRectF areas = unionOf(places.blanks.empty() ? places.areas : places.blanks);
        if (areas.isEmpty()) continue;
        switch (sheet.marks[i]) {
            case TMark::Correct:
                paintCircle(painter, areas);
                break;
            case TMark::Wrong:
            case TMark::EndReading: {
                paintCross(painter, areas);
                const QString answer = QStringLiteral("答え %1").arg(
                    AnswerWithUnit(sheet.mark.problems[i].length, sheet.mark.unit));
                paintAnswer(painter, answer, QPointF(areas.left(), areas.bottom() + kAnswerGap),
                            right);
                break;
            }
            case TMark::Unmarked:
                break;
        }
    }
    painter.setFont(face(kScoreTextSize));
    const QString score = QStringLiteral("%1/%2").arg(Score(sheet)).arg(kMarkProblems);
    // The score stands right of the title, its descenders on the title's line (the bottom of its
    // rectangle): below it the first bar may begin.
    const double descent = QFontMetricsF(painter.font()).descent();
    painter.drawText(QPointF(layout.title.right() + kScoreGap, layout.title.bottom() - descent),
                     score);
    painter.restore();
}

TFileResult WriteReturnPdf(const TGrading& grading, const QString& path,
                           const TLayoutProvider& layoutFor, const TReturnProgress& progress) {
    const auto failed = [](const QString& reason) {
        return TFileResult{TFileResult::Status::Failed, reason};
    };
    if (grading.sheets.empty()) return failed(kNothingToReturn.toString());
    if (const QString changed = CheckScanUnchanged(grading); !changed.isEmpty())
        return failed(changed);

    QString failure;  // a page that could not be read again
    const int total = int(grading.sheets.size());
    TFileResult result = WritePdfFile(
        path, QStringLiteral("採点済みのプリント"), [&](QPainter& painter, QPdfWriter& writer) {
            const double perMm = writer.resolution() / 25.4;
            // The painter's origin is the printable area's corner; the scan fills the whole
            // paper, so the page is drawn from the paper's own corner.
            const QPoint area = writer.pageLayout().paintRectPixels(writer.resolution()).topLeft();
            for (int i = 0; i < total; ++i) {
                const TGradedSheet& sheet = grading.sheets[std::size_t(i)];
                const QImage image = ReadScanPageImage(sheet.file, sheet.pageInFile, &failure);
                if (image.isNull()) return false;
                const TScanPage page = ReadScanPage(image, layoutFor);
                const std::optional<TSetPageLayout> layout =
                    page.mark ? layoutFor(*page.mark) : std::nullopt;
                if (page.kind != TScanPageKind::Pupil || page.mark != sheet.mark || !layout) {
                    failure = kNotTheSheet.toString().arg(
                        sheet.file, QString::number(sheet.pageInFile), sheet.mark.code,
                        QString::number(sheet.mark.sheet));
                    return false;
                }
                if (i > 0) writer.newPage();
                painter.save();
                painter.translate(-area.x(), -area.y());
                painter.scale(perMm, perMm);
                paintReturnPage(painter, image, page, *layout, sheet);
                painter.restore();
                if (progress && !progress(i + 1, total)) return false;
            }
            return true;
        });
    if (!failure.isEmpty()) return failed(failure);
    return result;
}
