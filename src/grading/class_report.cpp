/*
 * Turns a class's grading into counts and draws them as a landscape PDF page with a score table on
 * the left and a column of summaries on the right. ClassFigures walks the graded sheets once, and
 * TReportPage takes its totals from that result, going back to the grading itself only for labels
 * and single scores. The table is painted first because its right edge decides where the right
 * column starts and how wide it is. Down that column each section gets the y to start at and hands
 * back the y below it. WriteClassReportPdf scales the painter first, so that all positions and
 * sizes are points.
 */
#include "grading/class_report.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "model/class_set.h"
#include "ruler/fonts.h"

namespace {

// The page is laid out in typographic points (1/72 inch), as a document is: A4 landscape is
// 842 × 595 points, less the writer's margins.
constexpr double kPointsPerInch = 72;

// Sizes go to setPixelSize on a painter scaled to points, so one pixel of text size is one point
// on the page.
constexpr int kHeadingSize = 16;
constexpr int kSectionSize = 11;
constexpr int kTextSize = 10;
constexpr double kContentTop = 44;  // below the heading and its rule
constexpr double kSectionGap = 16;  // between the right column's sections
constexpr double kLineStep = 16;    // one line of text at kTextSize

// The table of scores: at most this many rows a column group, and groups side by side.
constexpr int kRowsPerGroup = 25;
// Beyond 4 × 25 = 100 sheets no further group is added; the groups get more rows, and the rows get
// lower to fit the page.
constexpr int kMaxGroups = 4;
constexpr double kMaxRowHeight = 16;
constexpr int kMinTableTextSize = 5;
constexpr double kCellPadding = 6;
constexpr double kGroupGap = 10;
constexpr double kColumnGap = 30;  // between the table and the right column

// The widest a bar gets; in a narrow column it shrinks to leave room for the texts beside it.
constexpr double kPercentBarWidth = 180;
constexpr double kChartHeight = 90;
constexpr int kEndReadingLines = 5;  // the most lines the list of まちがい例 may take
constexpr int kMinListTextSize = 7;
// Beyond the writer's own margins, so that a printer's unprintable edge never clips the page.
constexpr double kPageMargin = 28;
constexpr double kChartLabelHeight = 14;
// A pupil's name in the report's table and lists: longer ones end in "…" (the CSV and the
// returned pages give it whole).
constexpr int kReportNameChars = 10;

const QColor kRuleGrey(150, 150, 150);
const QColor kHeaderFill(230, 230, 230);
const QColor kBarFill(120, 120, 120);
const QColor kRed(200, 0, 0);

// A pixel size does not depend on a device's resolution, so widths measured with QFontMetricsF
// away from the painter are in the same units as the drawing. Without hinting the letter widths
// scale evenly.
QFont face(int size, bool bold = false) {
    QFont font(kFacePGothic);
    font.setPixelSize(size);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Month and day are written without leading zeros.
QString dateText(const QDate& date) {
    return QStringLiteral("%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day());
}

// The distinct set codes in the order they first appear among the graded sheets. More than one
// code is what makes the labels carry a set code.
QStringList codesOf(const TGrading& grading) {
    QStringList codes;
    for (const TGradedSheet& sheet : grading.sheets)
        if (!codes.contains(sheet.mark.code)) codes << sheet.mark.code;
    return codes;
}

// A sheet's label: its number, with its set's code before it when the grading holds two sets;
// with a class list, its pupil's number and name in place of the sheet's number.
QString labelOf(const TGrading& grading, const QString& code, int sheet, bool twoSets) {
    QString label = QString::number(sheet);
    if (const TPupil* pupil = PupilOfSheet(grading.pupils, sheet)) {
        // A copy is shortened, so the grading keeps the whole name.
        TPupil shown = *pupil;
        // The mark counts towards the limit: a name of 12 characters becomes its first 9 and "…",
        // 10 in all, while a name of exactly 10 stays whole.
        if (shown.name.size() > kReportNameChars)
            shown.name = shown.name.left(kReportNameChars - 1) + QStringLiteral("…");
        label = PupilText(shown);
    }
    return twoSets ? code + u'-' + label : label;
}

QString scoreText(const TGradedSheet& sheet) {
    return QStringLiteral("%1/%2").arg(Score(sheet)).arg(kMarkProblems);
}

// Draws the report on a painter in points; width and height are the printable area's.
class TReportPage {
public:
    // The figures and the two-sets answer are worked out once here, since every label needs the
    // latter. The painter and the grading are kept by reference and must outlive the page.
    TReportPage(QPainter& painter, const TGrading& grading, QSizeF size)
        : m_painter(painter),
          m_grading(grading),
          m_size(size),
          m_figures(ClassFigures(grading)),
          m_twoSets(codesOf(grading).size() > 1) {}

    // The order matters: the table's right edge fixes the column's left and width, and each
    // section starts where the one before it ended. The missing sheets get a section only when
    // there are some, so that no empty heading takes up room.
    void paint(const QDate& date) {
        paintHeading(date);
        const double tableRight = paintScoreTable();
        const double left = tableRight + kColumnGap;
        const double width = m_size.width() - left;
        double y = kContentTop;
        y = paintCorrectShares(left, y, width) + kSectionGap;
        y = paintEndReadings(left, y, width) + kSectionGap;
        if (!m_figures.missing.empty()) y = paintMissing(left, y, width) + kSectionGap;
        y = paintScoreChart(left, y, width) + kSectionGap;
        // Gives y back unchanged when nothing was confirmed, so the warning about unmarked answers
        // then moves up into its place.
        y = paintConfirmed(left, y, width);
        paintUnmarked(left, y, width);
    }

private:
    // SheetLabel, without looking through the whole grading for each sheet.
    QString label(int entry) const {
        const TGradedSheet& sheet = m_grading.sheets[std::size_t(entry)];
        return labelOf(m_grading, sheet.mark.code, sheet.mark.sheet, m_twoSets);
    }
    // A missing sheet has no entry in the grading's sheets, so its label is made from the code and
    // number it carries.
    QString missingLabel(const TMissingSheet& sheet) const {
        return labelOf(m_grading, sheet.code, sheet.sheet, m_twoSets);
    }
    // "シート 3", or the pupil's label alone with a class list.
    QString sheetWords(const QString& label) const {
        return m_grading.pupils.empty() ? QStringLiteral("シート %1").arg(label) : label;
    }

    // The font and the colour stay set on the painter afterwards, so code that draws lines after a
    // text has to set its own pen.
    void text(const QRectF& rect, const QString& text, const QFont& font,
              int flags = Qt::AlignLeft | Qt::AlignVCenter, const QColor& color = Qt::black) {
        m_painter.setFont(font);
        m_painter.setPen(color);
        m_painter.drawText(rect, flags, text);
    }

    // The section's heading, and the y below it.
    double sectionHeading(double left, double y, double width, const QString& title) {
        // The heading's box is 18 points high and the content starts 22 below y, which leaves 4
        // points between them.
        text(QRectF(left, y, width, kLineStep + 2), title, face(kSectionSize, true));
        return y + kLineStep + 6;
    }

    void paintHeading(const QDate& date) {
        QString heading = QStringLiteral("採点のまとめ");
        const QStringList codes = codesOf(m_grading);
        // With no graded sheets there are no codes, and the set part is left out.
        if (!codes.isEmpty()) heading += QStringLiteral("　セット ") + codes.join(u'・');
        heading += QStringLiteral("　") + dateText(date) +
                   (m_figures.missing.empty() ? QStringLiteral("　（%1 枚）").arg(m_figures.sheets)
                                              : QStringLiteral("　（%1 枚、未提出 %2 枚）")
                                                    .arg(m_figures.sheets)
                                                    .arg(m_figures.missing.size()));
        text(QRectF(0, 0, m_size.width(), 26), heading, face(kHeadingSize, true));
        m_painter.setPen(QPen(Qt::black, 1));
        // The rule at 32 lies between the heading's box, which ends at 26, and kContentTop at 44.
        m_painter.drawLine(QPointF(0, 32), QPointF(m_size.width(), 32));
    }

    // Each sheet's score in column groups; the table's right edge.
    double paintScoreTable() {
        const int n = int(m_grading.sheets.size());
        // With no sheets there are no labels to measure, so a fixed third of the page stands in
        // for the table's right edge.
        if (n == 0) {
            text(QRectF(0, kContentTop, m_size.width() / 2, kLineStep),
                 QStringLiteral("採点したシートがありません。"), face(kTextSize));
            return m_size.width() / 3;
        }
        // Both divisions round up. 60 sheets give 84 / 25 = 3 groups of 62 / 3 = 20 rows; 130
        // sheets would need 6 groups, are held to 4, and get 133 / 4 = 33 rows each.
        const int groups = std::clamp((n + kRowsPerGroup - 1) / kRowsPerGroup, 1, kMaxGroups);
        const int rows = (n + groups - 1) / groups;
        // The extra row is the header. With 200 sheets there are 50 rows, so 495 points of height
        // would give 495 / 51 = 9.7 a row.
        const double rowHeight =
            std::min(kMaxRowHeight, (m_size.height() - kContentTop) / (rows + 1));
        // The text takes 0.7 of the row, cut to a whole number and held between 5 and 10: a row of
        // 9.7 gives 6, and a full row of 16 gives 11, held to 10.
        const QFont font = face(std::clamp(int(rowHeight * 0.7), kMinTableTextSize, kTextSize));
        const QFont headerFont = face(font.pixelSize(), true);
        // The rows' plain text is measured in the bold header face too, so one width serves both.
        const QFontMetricsF metrics(headerFont);
        const QString sheetHeader =
            m_grading.pupils.empty() ? QStringLiteral("シート") : QStringLiteral("名前");
        const QString scoreHeader = QStringLiteral("得点");
        double labelWidth = metrics.horizontalAdvance(sheetHeader);
        // The widest label of all the sheets, not of one group: every group has the same width,
        // which the x of each group below relies on.
        for (int i = 0; i < n; ++i)
            labelWidth = std::max(labelWidth, metrics.horizontalAdvance(label(i)));
        const double scoreWidth = std::max(metrics.horizontalAdvance(scoreHeader),
                                           metrics.horizontalAdvance(QStringLiteral("6/6")));
        const double labelColumn = labelWidth + 2 * kCellPadding;
        const double scoreColumn = scoreWidth + 2 * kCellPadding;
        const double groupWidth = labelColumn + scoreColumn;

        // The fonts, pens and brushes set while drawing the table are undone by the restore after
        // the loop.
        m_painter.save();
        for (int g = 0; g < groups; ++g) {
            const double x = g * (groupWidth + kGroupGap);
            const int first = g * rows;
            // Sheets run down a group before going on to the next, and the last group takes what
            // is left: 130 sheets in rows of 33 give 33, 33, 33 and 31.
            const int count = std::min(rows, n - first);
            if (count <= 0) break;
            const QRectF header(x, kContentTop, groupWidth, rowHeight);
            m_painter.fillRect(header, kHeaderFill);
            text(QRectF(x, kContentTop, labelColumn, rowHeight), sheetHeader, headerFont,
                 Qt::AlignCenter);
            text(QRectF(x + labelColumn, kContentTop, scoreColumn, rowHeight), scoreHeader,
                 headerFont, Qt::AlignCenter);
            for (int r = 0; r < count; ++r) {
                const int entry = first + r;
                const double y = kContentTop + (r + 1) * rowHeight;
                // Numbers line up on the right, names read from the left.
                text(
                    QRectF(x + kCellPadding, y, labelWidth, rowHeight), label(entry), font,
                    (m_grading.pupils.empty() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
                text(QRectF(x + labelColumn + kCellPadding, y, scoreWidth, rowHeight),
                     scoreText(m_grading.sheets[std::size_t(entry)]), font,
                     Qt::AlignRight | Qt::AlignVCenter);
            }
            // Set again for each group, because the texts just drawn left the painter with a black
            // pen.
            m_painter.setPen(QPen(kRuleGrey, 0.5));
            m_painter.setBrush(Qt::NoBrush);
            const double bottom = kContentTop + (count + 1) * rowHeight;
            // The header and count rows need count + 2 lines, the last of them at bottom, so a
            // shorter last group is closed right under its last row.
            for (int r = 0; r <= count + 1; ++r) {
                const double y = kContentTop + r * rowHeight;
                m_painter.drawLine(QPointF(x, y), QPointF(x + groupWidth, y));
            }
            for (const double column : {0.0, labelColumn, groupWidth})
                m_painter.drawLine(QPointF(x + column, kContentTop), QPointF(x + column, bottom));
        }
        m_painter.restore();
        // One gap fewer than groups, since none follows the last; the caller adds its own gap to
        // the right column.
        return groups * groupWidth + (groups - 1) * kGroupGap;
    }

    double paintCorrectShares(double left, double y, double width) {
        y = sectionHeading(left, y, width, QStringLiteral("問題ごとの正答率"));
        const QFont font = face(kTextSize);
        const double barLeft = left + 36;
        // 150 points are kept for the question's number and the figures after the bar: a column
        // 300 wide gets a bar of 150, one of 400 gets the full 180. The lower limit of 0 keeps a
        // very narrow column from giving a negative width.
        const double barWidth = std::min(kPercentBarWidth, std::max(0.0, width - 150));
        for (int q = 0; q < kMarkProblems; ++q) {
            const int percent = CorrectPercent(m_figures, q);
            text(QRectF(left, y, 36, kLineStep), QStringLiteral("問%1").arg(q + 1), font);
            const QRectF bar(barLeft, y + 3, barWidth, kLineStep - 6);
            m_painter.fillRect(
                QRectF(bar.topLeft(), QSizeF(bar.width() * percent / 100.0, bar.height())),
                kBarFill);
            // The outline is drawn after the fill, so it stays visible over it and shows the whole
            // 100 % even when the fill is empty.
            m_painter.setPen(QPen(kRuleGrey, 0.5));
            m_painter.setBrush(Qt::NoBrush);
            m_painter.drawRect(bar);
            text(QRectF(bar.right() + 8, y, width, kLineStep),
                 QStringLiteral("%1/%2（%3%）")
                     .arg(m_figures.correct[q])
                     .arg(m_figures.sheets)
                     .arg(percent),
                 font);
            y += kLineStep;
        }
        return y;
    }

    // A sheet's entry of the list kept on one line: lines break only between entries.
    static QString unbroken(const QString& entry) {
        // Japanese text may wrap between almost any two characters, so a word joiner, which
        // forbids a break, goes between each pair, and a space becomes a no-break space.
        QString joined;
        for (const QChar c : entry) {
            if (!joined.isEmpty()) joined += QChar(0x2060);  // word joiner
            joined += c == u' ' ? QChar(0x00A0) : c;
        }
        return joined;
    }

    double paintEndReadings(double left, double y, double width) {
        y = sectionHeading(left, y, width,
                           QStringLiteral("まちがい例（棒の端の目盛りをそのまま読んだ答え）"));
        const QFont font = face(kTextSize);
        if (m_figures.endReadings == 0) {
            text(QRectF(left, y, width, kLineStep), QStringLiteral("ありません。"), font);
            return y + kLineStep;
        }
        const QString confirmed = m_figures.confirmedEndReadings > 0
                                      ? QStringLiteral("（うち読み取りの提案を確定したもの %1 個）")
                                            .arg(m_figures.confirmedEndReadings)
                                      : QString();
        // Each arg fills the lowest marker still left, so the order is answers, remark, sheets; an
        // empty remark just disappears. The first and last numbers can differ, as one sheet may
        // hold several such answers.
        const QString head = QStringLiteral("%1 個%2、%3 枚のシート: ")
                                 .arg(m_figures.endReadings)
                                 .arg(confirmed)
                                 .arg(m_figures.endReadingSheets.size());
        return paintList(left, y, width, head, placesOfEndReadings());
    }

    // One place for each sheet, with its questions in brackets. paintList counts places when it
    // says how many sheets are left out, so a sheet must not be split over two places.
    QStringList placesOfEndReadings() const {
        QStringList places;
        for (const TEndReadingSheet& sheet : m_figures.endReadingSheets) {
            QStringList questions;
            for (const int q : sheet.questions) questions << QStringLiteral("問%1").arg(q + 1);
            // The two texts are filled in by one call, so a "%1" inside a label is not taken for a
            // marker.
            places << unbroken(QStringLiteral("%1（%2）")
                                   .arg(sheetWords(label(sheet.entry)), questions.join(u'・')));
        }
        return places;
    }

    // head and the places after it in kEndReadingLines lines: the whole list, in a smaller face
    // if need be; failing that, as many places as fit and how many more there are, never a list
    // cut off without saying so. The y below it.
    double paintList(double left, double y, double width, const QString& head,
                     const QStringList& places) {
        const QRectF room(left, y, width, kEndReadingLines * kLineStep);
        const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
        // Measured at the room's width but 100 times its height, so that the text wraps as it will
        // when drawn and its full height can be compared with the room's.
        const auto fits = [&](const QString& line, int size) {
            m_painter.setFont(face(size));
            const QRectF tall(room.topLeft(), QSizeF(room.width(), 100 * room.height()));
            return m_painter.boundingRect(tall, flags, line).height() <= room.height();
        };
        // With every place shown there is no remainder to state; otherwise 12 of 40 places end in
        // "、ほか 28 枚". The remainder is part of the measured text, so it takes its share of the
        // room.
        const auto shortened = [&](qsizetype shown) {
            return shown >= places.size()
                       ? head + places.join(QStringLiteral("、"))
                       : head + places.first(shown).join(QStringLiteral("、")) +
                             QStringLiteral("、ほか %1 枚").arg(places.size() - shown);
        };
        QString line = shortened(places.size());
        // Goes down from 10 one step at a time and stops at the first size that fits, or at 7
        // whether it fits or not.
        int size = kTextSize;
        while (size > kMinListTextSize && !fits(line, size)) --size;
        // Only the smallest size can still fail here, so the shortened list is always set in that
        // size.
        if (!fits(line, size)) {
            // The longest list that fits, found by halving: one shorter at a time would lay out
            // the whole list once per place, and a list of thousands takes minutes.
            qsizetype fitting = 1;
            // The whole list has just failed to fit, which makes its length a true upper bound.
            // The lower bound of 1 is taken without a test, so at least one place is named; with a
            // single place the loop does not run.
            qsizetype tooLong = places.size();
            // Narrows the gap until the two bounds are neighbours. With 40 places the first try is
            // 1 + 39 / 2 = 20; if that fits the next is 30, otherwise 10.
            while (tooLong - fitting > 1) {
                const qsizetype middle = fitting + (tooLong - fitting) / 2;
                (fits(shortened(middle), size) ? fitting : tooLong) = middle;
            }
            line = shortened(fitting);
        }
        text(room, line, face(size), flags);
        m_painter.setFont(face(size));
        // The final text is measured once more, because the last length tried in the search may
        // not be the one chosen. The height used is returned rather than the whole room's, so the
        // next section follows a short list closely.
        const QRectF tall(room.topLeft(), QSizeF(room.width(), 100 * room.height()));
        return y + std::min(m_painter.boundingRect(tall, flags, line).height(), room.height());
    }

    // The sheets no scan held, by their labels.
    double paintMissing(double left, double y, double width) {
        y = sectionHeading(left, y, width, QStringLiteral("未提出（スキャンになかったシート）"));
        QStringList places;
        for (const TMissingSheet& sheet : m_figures.missing)
            places << unbroken(sheetWords(missingLabel(sheet)));
        return paintList(left, y, width, QStringLiteral("%1 枚: ").arg(m_figures.missing.size()),
                         places);
    }

    // Bars of the sheets with each score, 0 to 6.
    double paintScoreChart(double left, double y, double width) {
        y = sectionHeading(left, y, width, QStringLiteral("得点の分布（○の数）"));
        const QFont font = face(kTextSize);
        // The highest count sets the scale, so its bar has the full chart height. With no sheets
        // it is 0, and the bars' height is then set to 0 without dividing.
        const int most =
            *std::max_element(m_figures.scoreSheets.begin(), m_figures.scoreSheets.end());
        // Seven slots of at most 40 points, one for each score from 0 to 6.
        const double chartWidth = std::min(width, 7 * 40.0);
        const double slot = chartWidth / (kMarkProblems + 1);
        // Leaves room above the tallest bar for its count.
        const double baseline = y + kChartLabelHeight + kChartHeight;
        for (int score = 0; score <= kMarkProblems; ++score) {
            const int count = m_figures.scoreSheets[std::size_t(score)];
            // With 8 as the highest count, a score that 2 sheets have gets 90 × 2 / 8 = 22.5
            // points. The product starts with a double, so nothing is lost to whole-number
            // division.
            const double height = most > 0 ? kChartHeight * count / most : 0;
            const double x = left + score * slot;
            // The bar takes the middle 60 % of its slot: in a slot of 40 it starts 8 points in and
            // is 24 wide.
            const QRectF bar(x + slot * 0.2, baseline - height, slot * 0.6, height);
            m_painter.fillRect(bar, kBarFill);
            // The count sits on top of its bar, so a score nobody has shows its 0 right on the
            // baseline.
            text(QRectF(x, bar.top() - kChartLabelHeight, slot, kChartLabelHeight),
                 QString::number(count), font, Qt::AlignCenter);
            text(QRectF(x, baseline, slot, kChartLabelHeight), QStringLiteral("%1点").arg(score),
                 font, Qt::AlignCenter);
        }
        m_painter.setPen(QPen(Qt::black, 0.75));
        m_painter.drawLine(QPointF(left, baseline), QPointF(left + chartWidth, baseline));
        return baseline + kChartLabelHeight;
    }

    // How many marks came from the reader's suggestions, confirmed by the teacher; the y below.
    double paintConfirmed(double left, double y, double width) {
        if (m_figures.confirmed == 0) return y;
        text(QRectF(left, y, width, 2 * kLineStep),
             QStringLiteral("印のうち %1 個は、読み取りの提案を先生が確定したものです。")
                 .arg(m_figures.confirmed),
             face(kTextSize), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
        return y + 2 * kLineStep;
    }

    // A warning in bold red that the figures are not final, painted last and only when answers are
    // still unmarked.
    void paintUnmarked(double left, double y, double width) {
        if (m_figures.unmarked == 0) return;
        QStringList among;
        // Both numbers are parts of the unmarked total, not additions to it, which is why they
        // stand in a bracket after it; a part that is 0 is left out.
        if (m_figures.unsure > 0)
            among << QStringLiteral("要確認 %1 個: 書いてあるかどうか、見て決めてください")
                         .arg(m_figures.unsure);
        if (m_figures.suggested > 0)
            among << QStringLiteral(
                         "読み取りの提案があって確定していないもの %1 個: "
                         "確定するまで数えていません")
                         .arg(m_figures.suggested);
        const QString unsure =
            among.isEmpty() ? QString()
                            : QStringLiteral("（うち") + among.join(QStringLiteral("、")) + u'）';
        text(QRectF(left, y, width, 4 * kLineStep),
             QStringLiteral("まだ丸付けしていない答えが %1 個あります%2。丸付けを終えてから、"
                            "もう一度書き出してください。")
                 .arg(m_figures.unmarked)
                 .arg(unsure),
             face(kTextSize, true), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, kRed);
    }

    QPainter& m_painter;
    const TGrading& m_grading;
    QSizeF m_size;
    TClassFigures m_figures;
    bool m_twoSets = false;
};

}  // namespace

// One pass over the sheets. Each answer falls under exactly one mark, while the confirmed, unsure
// and suggested counts are taken on top of that and overlap with the marks.
TClassFigures ClassFigures(const TGrading& grading) {
    TClassFigures figures;
    figures.sheets = int(grading.sheets.size());
    for (int entry = 0; entry < figures.sheets; ++entry) {
        const TGradedSheet& sheet = grading.sheets[std::size_t(entry)];
        // The score is used as an index, so it must lie between 0 and kMarkProblems.
        ++figures.scoreSheets[std::size_t(Score(sheet))];
        // Keeps the sheet's position in the grading, not its number, since that is what the page
        // looks its label up by.
        TEndReadingSheet endReadings{entry, {}};
        for (int q = 0; q < kMarkProblems; ++q) {
            switch (sheet.marks[q]) {
                case TMark::Correct:
                    ++figures.correct[q];
                    break;
                case TMark::EndReading:
                    endReadings.questions.push_back(q);
                    // A part of the end readings, which the report names in a bracket beside their
                    // total.
                    if (sheet.confirmed[q]) ++figures.confirmedEndReadings;
                    break;
                case TMark::Unmarked:
                    ++figures.unmarked;
                    if (sheet.unsure[q]) ++figures.unsure;
                    // Unmarked as the answer means that no suggestion is waiting for this
                    // question.
                    if (PendingSuggestion(sheet, q) != TMark::Unmarked) ++figures.suggested;
                    break;
                // Wrong answers have no count of their own; they show only in being absent from
                // the correct ones.
                case TMark::Wrong:
                    break;
            }
        }
        // Counts confirmed marks of every kind, unlike confirmedEndReadings above.
        figures.confirmed += int(std::count(sheet.confirmed.begin(), sheet.confirmed.end(), true));
        figures.endReadings += int(endReadings.questions.size());
        if (!endReadings.questions.empty())
            figures.endReadingSheets.push_back(std::move(endReadings));
    }
    figures.missing = MissingSheets(grading);
    return figures;
}

// The share is of all the sheets, so an answer not yet marked lowers it just as a wrong one does.
// Halves round up: 1 of 8 is 12.5 and gives 13. With no sheets, or a question out of range, the
// result is 0 rather than a division by zero or a read outside the array.
int CorrectPercent(const TClassFigures& figures, int question) {
    if (figures.sheets <= 0 || question < 0 || question >= kMarkProblems) return 0;
    return int(std::lround(100.0 * figures.correct[question] / figures.sheets));
}

// Goes through all the sheets for their codes on each call, which the page avoids by keeping the
// answer. The entry is not checked and must be a valid position in the grading's sheets.
QString SheetLabel(const TGrading& grading, int entry) {
    const TGradedSheet& sheet = grading.sheets[std::size_t(entry)];
    return labelOf(grading, sheet.mark.code, sheet.mark.sheet, codesOf(grading).size() > 1);
}

TFileResult WriteClassReportPdf(const TGrading& grading, const QString& path, const QDate& date) {
    return WritePdfFile(
        path, QStringLiteral("採点のまとめ"), [&](QPainter& painter, QPdfWriter& writer) {
            // The area inside the page's margins, in points, the unit TReportPage lays out in.
            const QSizeF size = writer.pageLayout().paintRect(QPageLayout::Point).size();
            painter.save();
            // From here on one unit is one point: at 1200 dots an inch, 1200 / 72 = 16.7 device
            // dots. The page must be painted after this, or it would shrink into a corner.
            painter.scale(writer.resolution() / kPointsPerInch,
                          writer.resolution() / kPointsPerInch);
            painter.setRenderHint(QPainter::Antialiasing, true);
            TReportPage(painter, grading, size).paint(date);
            painter.restore();
            return true;
        });
}
