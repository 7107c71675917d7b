// The class's report: its figures counted from the marks, and the one page that shows them.
#include <gtest/gtest.h>
#include <poppler-qt6.h>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>

#include "grading/class_report.h"
#include "grading_support.h"

using namespace grading_support;

namespace {

// ListsManyEndReadingsWithinTheirRoomAndSaysHowManyMore grades this many identical sheets, each
// with two end readings, so its expected total of 200 is twice this value and has to change with
// it.
constexpr int kMaxSheetsInTest = 100;  // the largest class set

// Four sheets: full marks; two ○ with まちがい例 at 3 and 6 and one answer unmarked; nothing
// written; four ○ with まちがい例 at 3.
TGrading classGrading(const QString& folder) {
    // Each inner row is a sheet and each column a question. The numbers expected by the tests
    // below are counted by hand from these rows, so changing one mark means recounting them: the
    // scores by row are 6, 2, 0 and 4, and the first column has three correct answers out of four,
    // which gives 75 percent.
    return handMadeGrading(
        folder, kSetA, 1,
        {{C, C, C, C, C, C}, {C, W, E, U, C, E}, {W, W, W, W, W, W}, {C, C, E, C, C, W}}, true);
}

TEST(ClassFigures, CountScoresSharesEndReadingsAndUnmarkedAnswersFromTheMarks) {
    QTemporaryDir dir;
    const TClassFigures figures = ClassFigures(classGrading(dir.path()));

    EXPECT_EQ(figures.sheets, 4);
    EXPECT_EQ(figures.correct, (std::array<int, 6>{3, 2, 1, 2, 3, 1}));
    // The index is the score and the value is the number of sheets that reached it. Scores 6, 2, 0
    // and 4 put a single sheet at each even index and leave the odd ones at zero.
    EXPECT_EQ(figures.scoreSheets, (std::array<int, 7>{1, 0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(figures.endReadings, 3);
    // Sheets and questions are counted from zero here but from one on the page: {1, {2, 5}} is
    // what the report prints as sheet 2, questions 3 and 6. A sheet without an end reading has no
    // entry.
    EXPECT_EQ(figures.endReadingSheets, (std::vector<TEndReadingSheet>{{1, {2, 5}}, {3, {2}}}));
    EXPECT_EQ(figures.unmarked, 1);
    const int percents[] = {75, 50, 25, 50, 75, 25};
    for (int q = 0; q < 6; ++q) EXPECT_EQ(CorrectPercent(figures, q), percents[q]) << q;
}

// With no sheets the share of correct answers would have a divisor of zero. CorrectPercent has to
// answer 0 in that case.
TEST(ClassFigures, OfNoSheetsAreNothing) {
    const TClassFigures figures = ClassFigures(TGrading());
    EXPECT_EQ(figures.sheets, 0);
    EXPECT_EQ(figures.scoreSheets, (std::array<int, 7>{}));
    EXPECT_EQ(CorrectPercent(figures, 0), 0);
}

// SheetLabel takes a zero-based index and shows a number counted from one. As soon as one sheet
// carries another set's code, every label needs its set in front, including those of sheets whose
// own code did not change: index 1 goes from "2" to "7K2MQX-2".
TEST(ClassReport, NamesSheetsByNumberAndBySetWhenTwoSetsAreGradedTogether) {
    QTemporaryDir dir;
    TGrading grading = classGrading(dir.path());
    EXPECT_EQ(SheetLabel(grading, 1), QStringLiteral("2"));
    grading.sheets[3].mark.code = kSetB;
    EXPECT_EQ(SheetLabel(grading, 1), QStringLiteral("7K2MQX-2"));
    EXPECT_EQ(SheetLabel(grading, 3), QStringLiteral("3HBZ0P-4"));
}

// The class of classGrading, printed for a class list of five: sheet 5 never came back.
TGrading namedClassGrading(const QString& folder) {
    TGrading grading = classGrading(folder);
    // The sheet count is set to five while only four sheets are graded. The difference is what
    // makes the fifth pupil on the list count as not having handed in.
    for (TGradedSheet& sheet : grading.sheets) sheet.mark.sheets = 5;
    // The pupils' numbers skip 3 on purpose of the check: sheets go to pupils by position in this
    // list, so the fourth sheet belongs to the pupil numbered 5, and the fifth, absent sheet to
    // number 6. Without the gap a label showing the sheet's number instead of the pupil's would
    // look the same.
    grading.pupils = {{1, QStringLiteral("髙橋 一郎"), {}},
                      {2, QStringLiteral("山﨑 花子"), {}},
                      {4, QStringLiteral("佐藤 翔"), {}},
                      {5, QStringLiteral("寿限無寿限無五劫の擦り切れ"), {}},
                      {6, QStringLiteral("鈴木 美咲"), {}}};
    return grading;
}

TEST(ClassReport, NamesSheetsByTheirPupilsWithAClassList) {
    QTemporaryDir dir;
    TGrading grading = namedClassGrading(dir.path());
    EXPECT_EQ(SheetLabel(grading, 1), QStringLiteral("2 山﨑 花子"));
    // A long name is cut to its first nine characters followed by an ellipsis. The name in the
    // list has thirteen.
    EXPECT_EQ(SheetLabel(grading, 3), QStringLiteral("5 寿限無寿限無五劫の…"));
    grading.sheets[3].mark.code = kSetB;
    EXPECT_EQ(SheetLabel(grading, 0), QStringLiteral("7K2MQX-1 髙橋 一郎"));
}

// The date is fixed so that the page text is predictable. A failed write is recorded without
// ending the test, because a function that returns a value cannot use ASSERT; callers therefore
// check the returned pointer before they use it.
std::unique_ptr<Poppler::Document> writeReport(const TGrading& grading, const QString& path) {
    const TFileResult result = WriteClassReportPdf(grading, path, QDate(2026, 5, 3));
    EXPECT_TRUE(result.written()) << result.reason.toStdString();
    return Poppler::Document::load(path);
}

// The height (pixels) of the bar standing on the chart's baseline above a label's box.
int barHeight(const QImage& image, const QRectF& label) {
    // The label's box is in points and is used directly as pixel coordinates, so the image must be
    // rendered at 72 dpi with one pixel to a point. The bar is measured along a single column
    // through the label's centre.
    const int x = int(label.center().x());
    int y = int(label.top()) - 2;
    int height = 0;
    // Bars are recognised by their grey level alone, 91 to 149. If the report draws them in a
    // colour outside that range, every height measured here becomes 0.
    const auto isBar = [&](int yy) { return std::abs(qGray(image.pixel(x, yy)) - 120) < 30; };
    while (y > 0 && !isBar(y) && int(label.top()) - y < 4) --y;  // the axis line and the gap
    // The search before this gives up four pixels above the label: with its top at 500 it starts
    // at row 498 and stops at 496 at the latest. A score without sheets thus yields 0 instead of
    // picking up something drawn higher on the page.
    for (; y > 0 && isBar(y); --y) ++height;
    return height;
}

TEST(ClassReport, ShowsTheFiguresOnOneLandscapePage) {
    QTemporaryDir dir;
    const TGrading grading = classGrading(dir.path());
    const std::unique_ptr<Poppler::Document> pdf =
        writeReport(grading, dir.filePath(QStringLiteral("report.pdf")));
    ASSERT_TRUE(pdf);
    ASSERT_EQ(pdf->numPages(), 1);
    const std::unique_ptr<Poppler::Page> page = pdf->page(0);
    // A4 in landscape, in points.
    EXPECT_NEAR(page->pageSizeF().width(), 842, 1);
    EXPECT_NEAR(page->pageSizeF().height(), 595, 1);
    // Text extraction puts line breaks and gaps where the layout has them. Turning all whitespace
    // into single spaces and then dropping these lets a phrase match even when it wraps or is
    // drawn in several runs.
    const QString text = page->text(QRectF()).simplified().remove(u' ');
    const std::string shown = text.toStdString();

    for (const char* piece :
         {"採点のまとめ", "セット7K2MQX", "2026年5月3日", "（4枚）", "6/6", "2/6", "0/6", "4/6",
          "3/4（75%）", "2/4（50%）", "1/4（25%）", "3個、2枚のシート", "シート2（問3・問6）",
          "シート4（問3）", "まだ丸付けしていない答えが1個あります"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(piece))) << piece << " in " << shown;
}

// The text of the report's one page, without its spaces; empty when it could not be written.
QString reportText(const TGrading& grading, const QString& folder) {
    const std::unique_ptr<Poppler::Document> pdf =
        writeReport(grading, QDir(folder).filePath(QStringLiteral("report.pdf")));
    // An empty result makes each search for an expected phrase fail, so callers need no check of
    // their own for a report that is missing or has more than one page.
    return pdf && pdf->numPages() == 1 ? pdf->page(0)->text(QRectF()).simplified().remove(u' ')
                                       : QString();
}

TEST(ClassReport, ShowsThePupilsNamesInTheTableTheEndReadingsAndTheUnsubmitted) {
    QTemporaryDir dir;
    const QString text = reportText(namedClassGrading(dir.path()), dir.path());
    const std::string shown = text.toStdString();
    for (const char* piece :
         {"名前", "1髙橋一郎", "2山﨑花子", "4佐藤翔", "5寿限無寿限無五劫の…",
          "2山﨑花子（問3・問6）", "5寿限無寿限無五劫の…（問3）", "未提出", "6鈴木美咲"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(piece))) << piece << " in " << shown;
    // With a class list the pupil's label replaces the plain sheet number in the list of end
    // readings too.
    EXPECT_FALSE(text.contains(QStringLiteral("シート2（"))) << shown;
}

// Answers the reader could not tell written from empty count as such until the teacher decides.
TEST(ClassReport, CountsTheUnsureAnswersUntilDecided) {
    QTemporaryDir dir;
    TGrading grading = classGrading(dir.path());
    // Just one answer of this class is unmarked, the fourth on sheet 2, so the report must count
    // one unmarked answer and one unsure among them.
    for (TGradedSheet& sheet : grading.sheets)
        for (int q = 0; q < kMarkProblems; ++q)
            if (sheet.marks[q] == TMark::Unmarked) sheet.unsure[q] = true;
    const std::unique_ptr<Poppler::Document> pdf =
        writeReport(grading, dir.filePath(QStringLiteral("report.pdf")));
    ASSERT_TRUE(pdf);
    const QString text = pdf->page(0)->text(QRectF()).simplified().remove(u' ');
    EXPECT_TRUE(
        text.contains(QStringLiteral("まだ丸付けしていない答えが1個あります（うち要確認1個")))
        << text.toStdString();
}

// The reader's suggestions count once the teacher confirmed them, as the teacher's own marks do,
// and never before: classGrading with sheet 2's unmarked answer (問4) suggested ○ and its
// まちがい例 at 問3 a confirmed suggestion, and sheet 3's answers suggested ○ but marked × by
// the teacher.
TGrading suggestedGrading(const QString& folder) {
    // The marks stay those of classGrading; only readings and confirmations are added. That is why
    // the scores and shares can be compared directly with the plain class.
    TGrading grading = classGrading(folder);
    TGradedSheet& two = grading.sheets[1];
    two.readings[3] = {QStringLiteral("12.6"), 0.98, TSuggestion::Correct};
    two.readings[2] = {QStringLiteral("18.6"), 0.9, TSuggestion::End};
    two.confirmed[2] = true;
    two.readings[0] = {QStringLiteral("4"), 0.9, TSuggestion::Correct};
    two.confirmed[0] = true;
    for (TAnswerReading& reading : grading.sheets[2].readings)
        reading = {QStringLiteral("5"), 0.99, TSuggestion::Correct};
    return grading;
}

TEST(ClassFigures, CountSuggestionsOnlyOnceConfirmed) {
    QTemporaryDir dir;
    const TClassFigures plain = ClassFigures(classGrading(dir.path()));
    const TClassFigures figures = ClassFigures(suggestedGrading(dir.path()));

    // The same scores and shares as without suggestions: a waiting ○ is not a ○.
    EXPECT_EQ(figures.correct, plain.correct);
    EXPECT_EQ(figures.scoreSheets, plain.scoreSheets);
    EXPECT_EQ(figures.endReadings, 3);
    EXPECT_EQ(figures.endReadingSheets, plain.endReadingSheets);
    EXPECT_EQ(figures.unmarked, 1);
    // Only the fourth answer on sheet 2 waits. The six suggestions on sheet 3 do not count, since
    // those answers already carry a mark.
    EXPECT_EQ(figures.suggested, 1);
    // Both are on sheet 2, questions 1 and 3. Only the one on question 3 is an end reading, hence
    // the single one expected next.
    EXPECT_EQ(figures.confirmed, 2);
    EXPECT_EQ(figures.confirmedEndReadings, 1);
    EXPECT_EQ(plain.suggested, 0);
    EXPECT_EQ(plain.confirmed, 0);
}

TEST(ClassReport, SaysHowManyMarksAreConfirmedSuggestionsAndWhichWait) {
    QTemporaryDir dir;
    const std::unique_ptr<Poppler::Document> pdf =
        writeReport(suggestedGrading(dir.path()), dir.filePath(QStringLiteral("report.pdf")));
    ASSERT_TRUE(pdf);
    const QString text = pdf->page(0)->text(QRectF()).simplified().remove(u' ');
    for (const char* piece :
         {"3個（うち読み取りの提案を確定したもの1個）、2枚のシート", "3/4（75%）",
          "印のうち2個は、読み取りの提案を先生が確定したものです",
          "まだ丸付けしていない答えが1個あります（うち読み取りの提案があって確定していないもの1個"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(piece)))
            << piece << " in " << text.toStdString();
    // Without suggestions the report says nothing of them.
    const std::unique_ptr<Poppler::Document> plain =
        writeReport(classGrading(dir.path()), dir.filePath(QStringLiteral("plain.pdf")));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->page(0)->text(QRectF()).contains(QStringLiteral("提案")));
}

TEST(ClassReport, ChartsTheScoresWithBarsAsTallAsTheirSheetsAreMany) {
    QTemporaryDir dir;
    // Scores 6, 6, 6, 4, 4, 2, 0: one, two and three sheets against the tallest.
    const std::array<TMark, 6> six = {C, C, C, C, C, C};
    // A score counts correct marks only, so the two rows here that mix marks give 4 and 2 whatever
    // their other answers hold.
    const std::array<TMark, 6> four = {C, C, C, C, W, E};
    const std::array<TMark, 6> two = {C, W, C, U, W, W};
    const std::array<TMark, 6> none = {W, W, W, W, W, W};
    const TGrading grading =
        handMadeGrading(dir.path(), kSetA, 1, {six, six, six, four, four, two, none});
    const std::unique_ptr<Poppler::Document> pdf =
        writeReport(grading, dir.filePath(QStringLiteral("report.pdf")));
    ASSERT_TRUE(pdf);
    const std::unique_ptr<Poppler::Page> page = pdf->page(0);
    const QImage image = page->renderToImage(72, 72);  // one pixel a point
    std::vector<QRectF> labels(7);
    for (const auto& box : page->textList())
        for (int s = 0; s <= 6; ++s)
            if (box->text() == QStringLiteral("%1点").arg(s))
                labels[std::size_t(s)] = box->boundingBox();
    // Sheets per score, from 0 to 6. The three sheets with full marks make the tallest bar, and
    // the others are measured against it: if it is 90 pixels high, two sheets should give 60 and
    // one sheet 30, within 3 pixels.
    const int counts[] = {1, 0, 1, 0, 2, 0, 3};
    const int tallest = barHeight(image, labels[6]);
    // Above 80 pixels, one sheet more or less changes a bar by over 26, far beyond the tolerance
    // of 3 used below.
    EXPECT_GT(tallest, 80);
    for (int s = 0; s <= 6; ++s) {
        // A label that was not found on the page keeps its default, null box, which has no
        // position to measure from.
        ASSERT_FALSE(labels[std::size_t(s)].isNull()) << "score " << s;
        EXPECT_NEAR(barHeight(image, labels[std::size_t(s)]), tallest * counts[s] / 3.0, 3)
            << "score " << s;
    }
}

TEST(ClassReport, ListsManyEndReadingsWithinTheirRoomAndSaysHowManyMore) {
    QTemporaryDir dir;
    const std::array<TMark, 6> marks = {C, C, E, C, W, E};
    const TGrading grading = handMadeGrading(
        dir.path(), kSetA, 1, std::vector<std::array<TMark, 6>>(kMaxSheetsInTest, marks));
    const std::unique_ptr<Poppler::Document> pdf =
        writeReport(grading, dir.filePath(QStringLiteral("report.pdf")));
    ASSERT_TRUE(pdf);
    ASSERT_EQ(pdf->numPages(), 1);
    const std::unique_ptr<Poppler::Page> page = pdf->page(0);
    const QString text = page->text(QRectF()).simplified().remove(u' ');
    const std::string shown = text.toStdString();

    EXPECT_TRUE(text.contains(QStringLiteral("200個、100枚のシート"))) << shown;
    // The list alone: the column right of the table, where the share of question 1 starts.
    double columnLeft = 0;
    // The heading of question 1 marks the left edge of the right-hand column. Clipping the text
    // there, one point earlier, keeps the table's rows out of the list.
    for (const auto& box : page->textList())
        if (box->text() == QStringLiteral("問1")) columnLeft = box->boundingBox().left();
    ASSERT_GT(columnLeft, 0);
    const QString list =
        page->text(QRectF(QPointF(columnLeft - 1, 0), page->pageSizeF())).simplified().remove(u' ');
    const QRegularExpressionMatch more =
        QRegularExpression(QStringLiteral("ほか(\\d+)枚")).match(list);
    ASSERT_TRUE(more.hasMatch()) << list.toStdString();
    // Lines break between the sheets' entries, never inside one.
    const QRegularExpression entryLine(QStringLiteral(
        "^(\\d+個、\\d+枚のシート:)?(シート\\d+（問\\d(・問\\d)*）、?)+(ほか\\d+枚)?$"));
    int entryLines = 0;
    for (QString line : page->text(QRectF(QPointF(columnLeft - 1, 0), page->pageSizeF()))
                            .split(QLatin1Char('\n'))) {
        // Gaps inserted by the extraction would break the pattern, which expects an entry without
        // whitespace. Lines that hold no entry are skipped next.
        line.remove(QRegularExpression(QStringLiteral("\\s")));
        if (!line.contains(QStringLiteral("（問"))) continue;
        ++entryLines;
        EXPECT_TRUE(entryLine.match(line).hasMatch()) << line.toStdString();
    }
    // The list has to wrap at least once, otherwise the rule about line breaks would not be put to
    // the test.
    EXPECT_GT(entryLines, 1);
    const int listed = int(list.count(QStringLiteral("（問3・問6）")));
    EXPECT_GT(listed, 10);
    // Every sheet has the same two end readings, so counting that phrase counts the sheets listed.
    // Together with the number given as left out they must make up the whole class: 40 listed
    // would need 60 more.
    EXPECT_EQ(listed + more.captured(1).toInt(), kMaxSheetsInTest) << list.toStdString();
    // Every sheet's score is in the table, and the chart stays below the list.
    EXPECT_EQ(text.count(QStringLiteral("3/6")), kMaxSheetsInTest);
    // Page coordinates grow downwards, so the list lies above the chart when its lowest edge is
    // smaller than the top of the chart's heading. A bottom still at 0 means the closing words of
    // the list were not found.
    double listBottom = 0;
    double chartTop = 1e9;
    for (const auto& box : page->textList()) {
        if (box->text().contains(QStringLiteral("ほか")))
            listBottom = std::max(listBottom, box->boundingBox().bottom());
        if (box->text().contains(QStringLiteral("得点の分布")))
            chartTop = std::min(chartTop, box->boundingBox().top());
    }
    EXPECT_GT(listBottom, 0);
    EXPECT_LT(listBottom, chartTop);
}

TEST(ClassReport, SaysNothingOfUnmarkedAnswersWhenAllAreMarked) {
    QTemporaryDir dir;
    TGrading grading = classGrading(dir.path());
    // These three changes settle the one unmarked answer and remove two of the three end readings.
    // Sheet 2 then lists question 3 alone, and sheet 4 rises from 4 to 5 correct.
    grading.sheets[1].marks[3] = TMark::Wrong;
    grading.sheets[1].marks[5] = TMark::Wrong;
    grading.sheets[3].marks[2] = TMark::Correct;
    const std::unique_ptr<Poppler::Document> pdf =
        writeReport(grading, dir.filePath(QStringLiteral("report.pdf")));
    ASSERT_TRUE(pdf);
    const QString text = pdf->page(0)->text(QRectF()).simplified().remove(u' ');
    EXPECT_FALSE(text.contains(QStringLiteral("まだ丸付け"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("シート2（問3）"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("5/6"))) << text.toStdString();
}

}  // namespace
