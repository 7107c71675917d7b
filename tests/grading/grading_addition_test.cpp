// The whole class in a grading: scan files named once however spelled, a later scan's pages added
// with every mark kept, the sheets no scan held (未提出), pages placed by hand, and the scan files
// read only as far as needed to know them unchanged.
#include <gtest/gtest.h>
#include <poppler-qt6.h>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "grading/class_report.h"
#include "grading/grading.h"
#include "grading/grading_file.h"
#include "grading_support.h"
#include "named_rows.h"
#include "scan/scan_reader.h"

using namespace grading_support;

namespace {

using ::PrintTo;

// A pupil's page as the reader gives it, without images: the answers inked as pattern says
// ('w' written, '.' empty, '?' the reader could not tell).
TScanPage pupilPage(const QString& file, int pageInFile, const QString& code, int sheet, int sheets,
                    const char* pattern = "wwwwww") {
    TScanPage page;
    page.kind = TScanPageKind::Pupil;
    page.mark = test_sheets::markOf(code, sheet, sheets, 1);
    page.file = file;
    page.pageInFile = pageInFile;
    // Each answer gets one area with a null image. pattern is read for kMarkProblems characters
    // without a look at its length, so it must hold at least six. A character that is neither 'w'
    // nor '?' becomes Empty: "ww.www" leaves the third answer empty.
    for (int q = 0; q < kMarkProblems; ++q)
        page.answers[q].push_back({QImage(), pattern[q] == 'w'   ? TInk::Written
                                             : pattern[q] == '?' ? TInk::Unsure
                                                                 : TInk::Empty});
    return page;
}

// Only a reason and the page's place are filled in: with no mark the page cannot be matched to a
// sheet by set and number.
TScanPage unreadablePage(const QString& file, int pageInFile) {
    TScanPage page;
    page.reason = QStringLiteral("QR コードが見つかりません");
    page.file = file;
    page.pageInFile = pageInFile;
    return page;
}

// Two scan files of a set of 4 sheets: the first holds sheets 1 and 3, the late one sheet 4 and
// sheet 3 again.
struct TwoScans {
    // Must stay the first member: the two paths below are initialised in declaration order, and
    // their files are written into this folder. Folder and files are removed when the struct is
    // destroyed.
    QTemporaryDir dir;
    QString first = writeFile(dir.path(), QStringLiteral("scan.pdf"), "%PDF first");
    QString late = writeFile(dir.path(), QStringLiteral("late.pdf"), "%PDF late");
    // Sheet 3 lies before sheet 1, so a grading in sheet order cannot come from page order alone:
    // page 0 ends up as sheets[1] and page 1 as sheets[0].
    TScanResult firstScan() const {
        return {{pupilPage(first, 1, kSetA, 3, 4, "ww.www"), pupilPage(first, 2, kSetA, 1, 4)}};
    }
    // Indexes in the joined scan: 0 is sheet 3, 1 is sheet 1, 2 is sheet 4 and 3 is sheet 3 once
    // more. The tests below expect these 0-based indexes, not sheet numbers, in added and
    // duplicates.
    TScanResult bothScans() const {
        TScanResult scan = firstScan();
        scan.pages.push_back(pupilPage(late, 1, kSetA, 4, 4, "w.wwww"));
        scan.pages.push_back(pupilPage(late, 2, kSetA, 3, 4));
        return scan;
    }
};

// Only a surely empty answer starts as × 無回答; one the reader could not tell starts unmarked as
// 要確認, and an answer of two areas is 要確認 when neither is surely written and one may be.
TEST(MakeGrading, StartsOnlySurelyEmptyAnswersAsWrongAndFlagsTheUnsureOnes) {
    QTemporaryDir dir;
    const QString file = writeFile(dir.path(), QStringLiteral("scan.pdf"), "%PDF");
    // Answers 2 and 5 are unsure and answer 3 is empty. The expectations below find them at
    // indexes 1, 4 and 2, and only the empty one starts with a mark.
    TScanResult scan{{pupilPage(file, 1, kSetA, 1, 2, "w?.w?w")}};
    TScanPage twoAreas = pupilPage(file, 2, kSetA, 2, 2, "......");
    // The three pairs cover the rule for two areas: empty with unsure gives unsure, unsure with
    // written gives neither flag, and empty twice gives empty. The other three answers keep their
    // single empty area.
    twoAreas.answers[0] = {{QImage(), TInk::Empty}, {QImage(), TInk::Unsure}};
    twoAreas.answers[1] = {{QImage(), TInk::Unsure}, {QImage(), TInk::Written}};
    twoAreas.answers[2] = {{QImage(), TInk::Empty}, {QImage(), TInk::Empty}};
    scan.pages.push_back(twoAreas);

    const TGrading grading = MakeGrading(scan, {file});

    ASSERT_EQ(grading.sheets.size(), 2u);
    const TGradedSheet& one = grading.sheets[0];
    EXPECT_EQ(one.empty,
              (std::array<bool, kMarkProblems>{false, false, true, false, false, false}));
    EXPECT_EQ(one.unsure,
              (std::array<bool, kMarkProblems>{false, true, false, false, true, false}));
    EXPECT_EQ(one.marks, (std::array<TMark, kMarkProblems>{U, U, W, U, U, U}));
    const TGradedSheet& two = grading.sheets[1];
    EXPECT_EQ(two.unsure[0], true);
    EXPECT_EQ(two.empty[0], false);
    EXPECT_EQ(two.unsure[1], false);
    EXPECT_EQ(two.empty[2], true);
    // Two from the first sheet (indexes 1 and 4) and one from the second (index 0).
    EXPECT_EQ(UnsureCount(grading), 3);
    EXPECT_EQ(MarkText(one.marks[1], one.empty[1], one.unsure[1]), QStringLiteral("要確認"));

    // Decided by the teacher, it no longer counts; the report counts what is left.
    TGrading marked = grading;
    // The unsure flag itself stays set. UnsureCount looks at the mark as well, so giving one takes
    // the count from 3 to 2, and MarkText shows the mark in place of 要確認 even when told the answer
    // was unsure.
    marked.sheets[0].marks[1] = TMark::Wrong;
    EXPECT_EQ(UnsureCount(marked), 2);
    EXPECT_EQ(MarkText(marked.sheets[0].marks[1], false, true), QStringLiteral("×"));
    const TClassFigures figures = ClassFigures(marked);
    EXPECT_EQ(figures.unsure, 2);
    EXPECT_EQ(figures.unmarked, UnmarkedCount(marked));
}

// What the grading file could never hold is never graded: a set's code printed again with
// another sheet count, and the pages of a file gone since it was read. Each is said, and the
// grading written reads back.
TEST(AddScanToGrading, LeavesOutWhatItsFileCouldNotHoldAndSaysWhy) {
    QTemporaryDir dir;
    const QString file = writeFile(dir.path(), QStringLiteral("scan.pdf"), "%PDF");
    const QString gone = dir.filePath(QStringLiteral("gone.pdf"));
    // Page 0 settles the set at 4 sheets, so page 1, which claims 30, clashes with it. Page 2
    // names a file that was never written. Page 3 shows that a page after two refused ones is
    // still taken.
    TScanResult scan{{pupilPage(file, 1, kSetA, 1, 4), pupilPage(file, 2, kSetA, 2, 30),
                      pupilPage(gone, 1, kSetA, 3, 4), pupilPage(file, 3, kSetA, 4, 4)}};

    const TGradingAddition made = AddScanToGrading(TGrading(), scan, {file, gone});

    std::vector<int> sheets;
    for (const TGradedSheet& sheet : made.grading.sheets) sheets.push_back(sheet.mark.sheet);
    EXPECT_EQ(sheets, (std::vector<int>{1, 4}));
    // Each entry pairs the page's index in the scan with the reason shown to the teacher: index 1
    // for the clashing sheet count, index 2 for the file that cannot be read.
    ASSERT_EQ(made.leftOut.size(), 2u);
    EXPECT_EQ(made.leftOut[0].first, 1);
    EXPECT_TRUE(made.leftOut[0].second.contains(QStringLiteral("枚数・単位・大きさ")))
        << made.leftOut[0].second.toStdString();
    EXPECT_EQ(made.leftOut[1].first, 2);
    EXPECT_TRUE(made.leftOut[1].second.contains(QStringLiteral("読めなくなりました")))
        << made.leftOut[1].second.toStdString();
    const QString path = GradingFilePath({file});
    ASSERT_TRUE(WriteGradingFile(path, made.grading).written());
    const TGradingRead read = ReadGradingFile(path);
    ASSERT_TRUE(read.grading) << read.error.toStdString();
    EXPECT_EQ(*read.grading, made.grading);
}

// Adding works on the joined scan, old pages included, and not on the late file alone. Pages that
// already belong to a graded sheet are recognised, and what remains is either a new sheet or a
// duplicate.
TEST(AddScanToGrading, AddsALaterScansSheetsKeepsEveryMarkAndLeavesOutDuplicates) {
    TwoScans scans;
    TGrading grading = MakeGrading(scans.firstScan(), {scans.first});
    ASSERT_EQ(grading.sheets.size(), 2u);
    // These differ from the marks a fresh grading would start with (sheet 3 would have one × for
    // its empty third answer), so sheets rebuilt from the scan would be noticed.
    grading.sheets[0].marks = {C, W, W, C, U, C};
    grading.sheets[1].marks = {W, C, W, C, W, C};
    const TGrading marked = grading;

    const TGradingAddition addition =
        AddScanToGrading(grading, scans.bothScans(), {scans.first, scans.late});

    EXPECT_EQ(addition.error, QString());
    EXPECT_EQ(addition.added, std::vector<int>{2});
    EXPECT_EQ(addition.duplicates, std::vector<int>{3});
    const TGrading& after = addition.grading;
    ASSERT_EQ(after.sheets.size(), 3u);
    // Whole sheets are compared, not just marks: the first file's pages keep indexes 0 and 1 in
    // the joined scan, so scanIndex must not change either.
    EXPECT_EQ(after.sheets[0], marked.sheets[0]);
    EXPECT_EQ(after.sheets[1], marked.sheets[1]);
    EXPECT_EQ(after.sheets[2].mark.sheet, 4);
    // scanIndex counts from 0 through all files together, while pageInFile counts from 1 within
    // its own file: this page is index 2 but page 1 of late.pdf.
    EXPECT_EQ(after.sheets[2].scanIndex, 2);
    EXPECT_EQ(after.sheets[2].file, ScanFileIdentity(scans.late));
    // The new sheet starts as in MakeGrading: "w.wwww" leaves the second answer empty, and that
    // one alone starts as ×.
    EXPECT_EQ(after.sheets[2].marks, (std::array<TMark, 6>{U, W, U, U, U, U}));
    ASSERT_EQ(after.scanFiles.size(), 2u);
    EXPECT_EQ(after.scanFiles[1], FingerprintOf(scans.late));
}

// A graded sheet is tied to its file and page, and scanIndex is worked out anew from them. Both
// the page order and the order of the file list change here.
TEST(AddScanToGrading, FindsEachSheetAgainWhereverItsPageNowLies) {
    TwoScans scans;
    const TGrading grading = MakeGrading(scans.firstScan(), {scans.first});
    TScanResult reordered = scans.bothScans();
    // The late copy of sheet 3 now comes first, at index 0, and the graded page of sheet 3 lies at
    // index 3. Matching by set and number alone would take the late copy and show the teacher's
    // marks beside another page.
    std::swap(reordered.pages[0], reordered.pages[3]);  // first's sheet 3 now last

    const TGradingAddition addition =
        AddScanToGrading(grading, reordered, {scans.late, scans.first});

    EXPECT_EQ(addition.error, QString());
    ASSERT_EQ(addition.grading.sheets.size(), 3u);
    EXPECT_EQ(addition.grading.sheets[1].mark.sheet, 3);
    EXPECT_EQ(addition.grading.sheets[1].scanIndex, 3);
    EXPECT_EQ(addition.grading.sheets[1].file, ScanFileIdentity(scans.first));
    EXPECT_EQ(addition.duplicates, std::vector<int>{0});
}

TEST(AddScanToGrading, RefusesAScanThatNoLongerHoldsAGradedSheetsPage) {
    TwoScans scans;
    const TGrading grading = MakeGrading(scans.firstScan(), {scans.first});
    TScanResult scan = scans.firstScan();
    // Page 2 of this file was sheet 1. It is still in the scan but has lost its mark, so the marks
    // given to sheet 1 have no page to belong to, and the error must name that sheet.
    scan.pages[1] = unreadablePage(scans.first, 2);

    const TGradingAddition addition = AddScanToGrading(grading, scan, {scans.first});

    EXPECT_TRUE(addition.error.contains(QStringLiteral("シート 1")))
        << addition.error.toStdString();
}

// One file under different names.
struct SpellingRow {
    std::string name;
    std::function<QString(const QDir& dir)> spell;  // scan.pdf as this row names it
};

class SameFileRows : public testing::TestWithParam<SpellingRow> {};

TEST_P(SameFileRows, IsReadOnceAndItsGradingFileReadsBack) {
    QTemporaryDir dir;
    const QString scan = writeFile(dir.path(), QStringLiteral("scan.pdf"), "%PDF one");
    // Called once scan.pdf exists, since a row may create a link to it or a folder beside it
    // before giving its path.
    const QString other = GetParam().spell(QDir(dir.path()));
    ASSERT_TRUE(QFileInfo::exists(other)) << other.toStdString();

    EXPECT_EQ(UniqueScanFiles({scan, other}), QStringList{ScanFileIdentity(scan)});
    TScanResult read{{pupilPage(scan, 1, kSetA, 1, 1)}};
    // The same page read through the other spelling, pointing back with duplicateOf to index 0 as
    // its original. It must yield neither a second sheet nor a second entry in scanFiles.
    read.pages.push_back(pupilPage(other, 1, kSetA, 1, 1));
    read.pages[1].duplicateOf = 0;
    const TGrading grading = MakeGrading(read, {scan, other});
    EXPECT_EQ(grading.scanFiles.size(), 1u);
    ASSERT_EQ(grading.sheets.size(), 1u);

    // The reader refuses a grading file that lists one scan file twice, so reading back would fail
    // if both spellings had reached scanFiles.
    const QString gradingPath = GradingFilePath({scan});
    ASSERT_TRUE(WriteGradingFile(gradingPath, grading).written());
    const TGradingRead back = ReadGradingFile(gradingPath);
    EXPECT_EQ(back.error, QString());
    EXPECT_TRUE(back.grading);
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, SameFileRows,
    testing::Values(
        SpellingRow{"twice_as_it_is", [](const QDir& d) { return d.filePath("scan.pdf"); }},
        SpellingRow{"through_dot", [](const QDir& d) { return d.path() + "/./scan.pdf"; }},
        SpellingRow{"through_a_sub_folder_and_back",
                    [](const QDir& d) {
                        // The folder has to exist: the system resolves "sub/.." by going through
                        // sub, and the path would not be found without it.
                        d.mkdir("sub");
                        return d.path() + "/sub/../scan.pdf";
                    }},
        SpellingRow{"through_a_link",
                    [](const QDir& d) {
                        QFile::link(d.filePath("scan.pdf"), d.filePath("link.pdf"));
                        return d.filePath("link.pdf");
                    }}),
    rowName<SpellingRow>);

// Which sheets of a grading are missing.
struct MissingRow {
    std::string name;
    std::vector<std::pair<QString, int>> graded;  // set, sheet; every set of 5 sheets but B (3)
    std::vector<TMissingSheet> missing;
};

class MissingSheetRows : public testing::TestWithParam<MissingRow> {};

TEST_P(MissingSheetRows, AreEverySetsNumbersNotGradedInOrder) {
    TGrading grading;
    for (const auto& [code, sheet] : GetParam().graded) {
        // Only the mark is filled in, with no file and no page: set code, sheet number and sheet
        // count are enough to tell what is missing.
        TGradedSheet s;
        s.mark = test_sheets::markOf(code, sheet, code == kSetB ? 3 : 5, 1);
        grading.sheets.push_back(s);
    }
    EXPECT_EQ(MissingSheets(grading), GetParam().missing);
}

// A set is known only through its graded sheets, so an empty grading misses nothing. With 2 and 4
// of 5 graded, 1, 3 and 5 are missing. Sets come in the order first met, here B before A, and
// numbers ascend within each set.
INSTANTIATE_TEST_SUITE_P(
    Sets, MissingSheetRows,
    testing::Values(MissingRow{"none_graded_none_known", {}, {}},
                    MissingRow{"all_there", {{kSetB, 1}, {kSetB, 2}, {kSetB, 3}}, {}},
                    MissingRow{"first_middle_and_last",
                               {{kSetA, 2}, {kSetA, 4}},
                               {{kSetA, 1, 5}, {kSetA, 3, 5}, {kSetA, 5, 5}}},
                    MissingRow{"two_sets_as_first_met",
                               {{kSetB, 2}, {kSetA, 1}, {kSetA, 2}, {kSetA, 3}, {kSetA, 5}},
                               {{kSetB, 1, 3}, {kSetB, 3, 3}, {kSetA, 4, 5}}}),
    rowName<MissingRow>);

TEST(ClassReport, ListsTheSheetsNoScanHeldByTheirLabels) {
    QTemporaryDir dir;
    TGrading grading = handMadeGrading(dir.path(), kSetA, 1, {{C, C, C, C, C, C}, {}});
    for (TGradedSheet& sheet : grading.sheets) {
        // The two sheets become 4 and 17 of a set of 30, which leaves 30 - 2 = 28 missing, with a
        // gap in the list at each graded number.
        sheet.mark.sheets = 30;
        sheet.mark.sheet = sheet.mark.sheet == 1 ? 4 : 17;
    }
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    ASSERT_TRUE(WriteClassReportPdf(grading, path).written());
    const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(path);
    ASSERT_TRUE(pdf);
    // simplified() turns line breaks into spaces and the spaces are then removed, so a list
    // wrapped over several lines still matches the words below.
    const QString text = pdf->page(0)->text(QRectF()).simplified().remove(u' ');

    EXPECT_TRUE(text.contains(QStringLiteral("未提出28枚"))) << text.toStdString();
    // Sheets 3 and 5 stand next to each other only if graded sheet 4 is left out between them; 16
    // and 18 show the same for sheet 17.
    EXPECT_TRUE(text.contains(QStringLiteral("シート3、シート5"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("シート16、シート18"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("シート4、"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("シート30"))) << text.toStdString();
}

TEST(HandAssignment, TakesTheSetsMarkWithoutBarsOnlyForAMissingSheetAndIsKeptInTheFile) {
    QTemporaryDir dir;
    TGrading grading = handMadeGrading(dir.path(), kSetA, 2, {{C, C, C, C, C, C}, {}, {}});
    // The other two marks still say 3 sheets, and that is how sheet 2 is known to be missing.
    grading.sheets.erase(grading.sheets.begin() + 1);  // sheet 2 of 3 not read
    // A set printed taller than designed: every sheet of it is.
    for (TGradedSheet& sheet : grading.sheets) sheet.mark.sheetHeight = 760;
    const QString scan = grading.scanFiles[0].path;

    EXPECT_FALSE(HandMark(grading, kSetA, 1)) << "graded already";
    EXPECT_FALSE(HandMark(grading, kSetB, 2)) << "a set not in the grading";
    // Sheet count, unit and height come from the sheets of the set already graded. The bars differ
    // from sheet to sheet and cannot be known without the printed code, so the problems stay zero.
    const std::optional<TSetMark> mark = HandMark(grading, kSetA, 2);
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->sheet, 2);
    EXPECT_EQ(mark->sheets, 3);
    EXPECT_EQ(mark->unit, 2);
    EXPECT_EQ(mark->sheetHeight, 760);
    EXPECT_EQ(mark->problems, (std::array<TMarkProblem, 6>{}));

    TScanPage page = pupilPage(scan, 9, kSetA, 2, 3, "w.wwww");
    page.mark = mark;
    // Changes grading in place and returns the reason for a refusal, empty on success. The index 8
    // is the page's place in the scan, page 9 of the file counted from 0.
    EXPECT_EQ(AddHandAssignedSheet(grading, page, 8), QString());
    ASSERT_EQ(grading.sheets.size(), 3u);
    // The sheet is put in at its number, between 1 and 3, not appended.
    const TGradedSheet& placed = grading.sheets[1];
    EXPECT_TRUE(placed.byHand);
    EXPECT_EQ(placed.mark, *mark);
    EXPECT_EQ(placed.scanIndex, 8);
    EXPECT_EQ(placed.marks, (std::array<TMark, 6>{U, W, U, U, U, U}));
    EXPECT_TRUE(MissingSheets(grading).empty());
    // The same call now fails, since its first run filled the gap. A second placement would give
    // the set two sheets of one number, which the grading file's reader refuses.
    EXPECT_NE(AddHandAssignedSheet(grading, page, 8), QString()) << "no longer missing";

    const QString path = dir.filePath(QStringLiteral("scan.pdf.grading.json"));
    ASSERT_TRUE(WriteGradingFile(path, grading).written());
    const TGradingRead back = ReadGradingFile(path);
    ASSERT_TRUE(back.grading) << back.error.toStdString();
    EXPECT_EQ(back.grading->sheets, grading.sheets);
}

// For a sheet read by its code, a page that turned unreadable is an error. For one placed by hand
// an unreadable page is the expected state, so adding the same scan again must change nothing.
TEST(HandAssignment, AGradingWithAPlacedPageFindsItAgainAsTheUnreadablePageItIs) {
    TwoScans scans;
    TScanResult scan = scans.firstScan();
    scan.pages.push_back(unreadablePage(scans.first, 3));
    TGrading grading = MakeGrading(scan, {scans.first});
    // Page 3 of the file is index 2 of the scan. Sheet 2 can be placed there because the scan gave
    // only sheets 1 and 3 of 4.
    TScanPage placed = pupilPage(scans.first, 3, kSetA, 2, 4);
    placed.mark = HandMark(grading, kSetA, 2);
    ASSERT_EQ(AddHandAssignedSheet(grading, placed, 2), QString());

    const TGradingAddition again = AddScanToGrading(grading, scan, {scans.first});

    EXPECT_EQ(again.error, QString());
    EXPECT_EQ(again.grading, grading);
}

// /dev/zero can be opened and never ends, so reading to the end would not return. Size -1 with an
// empty hash is the form of a file that could not be read.
TEST(Fingerprint, OfADeviceIsUnreadableWithoutReadingIt) {
    const TScanFileFingerprint zero = FingerprintOf(QStringLiteral("/dev/zero"));
    EXPECT_EQ(zero.size, -1);
    EXPECT_EQ(zero.sha256, QByteArray());

    // A grading that names /dev/zero as its scan says so instead of hashing for ever.
    TGrading grading;
    grading.scanFiles.push_back({QStringLiteral("/dev/zero"), 4096, QByteArray(64, 'a')});
    EXPECT_TRUE(CheckScanUnchanged(grading).contains(QStringLiteral("見つからないか、読めません")));
}

TEST(Fingerprint, ReadsNoFurtherThanItsLimitAndTellsAFileThatGrew) {
    QTemporaryDir dir;
    const QString path = writeFile(dir.path(), QStringLiteral("scan.pdf"), QByteArray(1000, 'x'));
    const TScanFileFingerprint whole = FingerprintOf(path);
    EXPECT_EQ(whole.size, 1000);
    EXPECT_EQ(FingerprintOf(path, 1001), whole);
    EXPECT_EQ(FingerprintOf(path, 1000), whole);
    // One byte under the file's size: the size is still reported, and the empty hash tells that
    // the contents were not taken. That differs from an unreadable file, whose size is -1. A limit
    // equal to the size still gives the full hash.
    const TScanFileFingerprint cut = FingerprintOf(path, 999);
    EXPECT_EQ(cut.size, 1000);
    EXPECT_EQ(cut.sha256, QByteArray());

    TGrading grading;
    grading.scanFiles.push_back(whole);
    EXPECT_EQ(CheckScanUnchanged(grading), QString());
    // The same path now holds 1005 bytes in place of 1000, and the recorded fingerprint no longer
    // fits.
    writeFile(dir.path(), QStringLiteral("scan.pdf"), QByteArray(1000, 'x') + "grown");
    EXPECT_TRUE(CheckScanUnchanged(grading).contains(QStringLiteral("変わっています")));
}

TEST(ShownValues, ControlCharactersOfNamesAndValuesNeverReachAMessage) {
    QTemporaryDir dir;
    // An escape sequence as a terminal would obey it, placed in a file name. The file is never
    // created, so the check has to name it in its message.
    const QString bad = dir.filePath(QStringLiteral("scan\x1b]0;x\x07.pdf"));
    TGrading grading;
    grading.scanFiles.push_back({bad, 10, QByteArray(64, 'a')});
    const QString missing = CheckScanUnchanged(grading);

    // A grading file whose set code carries an escape.
    TGrading hand = handMadeGrading(dir.path(), kSetA, 1, {{}});
    const QString path = dir.filePath(QStringLiteral("g.grading.json"));
    QByteArray json = GradingJson(hand, path);
    json.replace("\"7K2MQX\"", "\"7K\\u001b[2J\\u0007\"");
    writeFile(dir.path(), QStringLiteral("g.grading.json"), json);
    const QString refused = ReadGradingFile(path).error;

    for (const QString& message : {missing, refused}) {
        EXPECT_FALSE(message.isEmpty());
        EXPECT_FALSE(message.contains(QChar(0x1b))) << message.toStdString();
        EXPECT_FALSE(message.contains(QChar(0x07))) << message.toStdString();
    }
    EXPECT_TRUE(missing.contains(QStringLiteral("\\x1B"))) << missing.toStdString();
    EXPECT_TRUE(refused.contains(QStringLiteral("\\x1B"))) << refused.toStdString();
}

}  // namespace
