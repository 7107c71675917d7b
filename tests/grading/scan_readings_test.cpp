// The reader's answers as the grading keeps them: each suggestion as its own, the pages read
// placed by their index and the others left alone, and which of a grading's sheets still want
// reading.
#include <gtest/gtest.h>

#include "grading/readings_csv.h"
#include "grading/scan_readings.h"
#include "scan/scan_page.h"
#include "test_sheets.h"

namespace {

TScanPage pupilsPage(int sheet) {
    TScanPage page;
    page.kind = TScanPageKind::Pupil;
    page.mark = test_sheets::markOf(QStringLiteral("7K2MQX"), sheet, 30, 2);
    page.file = QStringLiteral("/scan/class.pdf");
    page.pageInFile = sheet;
    return page;
}

TGradedSheet sheetOf(int scanIndex) {
    TGradedSheet sheet;
    sheet.mark = test_sheets::markOf(QStringLiteral("7K2MQX"), scanIndex + 1, 30, 2);
    sheet.scanIndex = scanIndex;
    return sheet;
}

TEST(GradingReading, KeepsTheTextTheConfidenceAndTheSuggestion) {
    const struct {
        TReadingSuggestion read;
        TSuggestion kept;
    } rows[] = {{TReadingSuggestion::Correct, TSuggestion::Correct},
                {TReadingSuggestion::EndReading, TSuggestion::End},
                {TReadingSuggestion::Wrong, TSuggestion::Wrong},
                {TReadingSuggestion::Unsure, TSuggestion::Unsure},
                {TReadingSuggestion::Empty, TSuggestion::Empty}};
    for (const auto& row : rows) {
        SCOPED_TRACE(ReadingSuggestionWord(row.read).toStdString());
        const TAnswerReading kept = GradingReading({QStringLiteral("12 4"), 0.75, row.read});
        EXPECT_EQ(kept.text, QStringLiteral("12 4"));
        EXPECT_EQ(kept.confidence, 0.75);
        EXPECT_EQ(kept.suggestion, row.kept);
    }
}

TEST(GradingReadings, PlacesThePagesReadByTheirIndexAndLeavesTheOthersUnread) {
    TScanReadings read;
    read.pages.resize(4);
    read.pages[1].answers[0] = {QStringLiteral("8"), 0.9, TReadingSuggestion::Wrong};
    read.pages[3].answers[5] = {QString(), 1, TReadingSuggestion::Empty};
    read.read = {1, 3};
    const std::vector<TPageReadings> readings = GradingReadings(read);
    ASSERT_EQ(readings.size(), 4u);
    EXPECT_EQ(readings[1][0], (TAnswerReading{QStringLiteral("8"), 0.9, TSuggestion::Wrong}));
    EXPECT_EQ(readings[3][5].suggestion, TSuggestion::Empty);
    // Every answer of a page read has a suggestion; pages not read have none, so that applying
    // them changes nothing there.
    for (const int page : {1, 3})
        for (const TAnswerReading& answer : readings[std::size_t(page)])
            EXPECT_NE(answer.suggestion, TSuggestion::None);
    for (const int page : {0, 2})
        for (const TAnswerReading& answer : readings[std::size_t(page)])
            EXPECT_EQ(answer, TAnswerReading());
}

TEST(UnreadSheetPages, AreTheSheetsWithoutReadingsOnPupilsPages) {
    TScanResult scan;
    for (int k = 1; k <= 5; ++k) scan.pages.push_back(pupilsPage(k));
    scan.pages[2].duplicateOf = 0;      // a sheet scanned twice: read once
    scan.pages.push_back(TScanPage());  // unreadable, placed by hand below
    TGrading grading;
    grading.sheets = {sheetOf(4), sheetOf(0), sheetOf(1), sheetOf(2), sheetOf(5)};
    grading.sheets[2].readings[3] = {QStringLiteral("7"), 0.5, TSuggestion::Unsure};  // read
    grading.sheets[4].byHand = true;
    EXPECT_EQ(UnreadSheetPages(grading, scan), (std::vector<int>{0, 4}));
    // Nothing to read: the reader is not even loaded, and nothing fails.
    const TScanReadings none = ReadScanAnswers(scan, {}, [](const TSetMark&) {
        ADD_FAILURE() << "no page should be laid out";
        return std::optional<TSetPageLayout>();
    });
    EXPECT_TRUE(none.failure.isEmpty());
    EXPECT_TRUE(none.read.empty());
    // A page that is not a pupil's, or without a layout, is not read.
    const TScanReadings skipped = ReadScanAnswers(
        scan, {2, 5, 0}, [](const TSetMark&) { return std::optional<TSetPageLayout>(); });
    EXPECT_TRUE(skipped.failure.isEmpty());
    EXPECT_TRUE(skipped.read.empty());
}

}  // namespace
