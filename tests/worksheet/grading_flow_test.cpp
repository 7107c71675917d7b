// The grading window's flows around the marks: a later scan added with every mark kept, one file
// named twice read once, the 未提出 sheets counted, an unreadable page placed by hand and kept,
// closing with marks not on disk, the scan kept beside the grading file used only when it fits,
// and a grading file that names a device as its scan.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <string>

#include "grading/grading_file.h"
#include "grading/scan_cache.h"
#include "named_rows.h"
#include "scan/scan_reader.h"
#include "test_sheets.h"
#include "worksheet/grading_window.h"

using namespace test_sheets;

namespace {

using ::PrintTo;

// Draws PNG pages of one sheet set in a temporary folder, opens them as gradings with
// OpenScanForGrading or OpenGradingFile, and compares the window's grading with what
// ReadGradingFile gives from disk. The fixture's opening carries the layout function and the
// prompt callbacks, which record every message in the fixture's lists, so a test clears or counts
// those lists around the one action it looks at. Tests that reopen a grading close the first
// window by ending its scope, so marks found afterwards came from the file and not from memory.
const QString kCode = QStringLiteral("7K2MQX");
constexpr int kSheets = 4;

// A class of kSheets sheets (set kCode, unit cm), each page a small PNG at 150 dpi; the window's
// ways of asking answered by the test, and the scan's pages read counted through the layout.
class GradingFlowTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // Reading a page asks for its layout through here, so a count still at zero after opening
        // means that no page was read. ReadScan in the kept-scan test is given
        // test_sheets::layoutFor directly and so leaves the count alone.
        opening.layoutFor = [this](const TSetMark& mark) {
            ++layoutCalls;
            return test_sheets::layoutFor(mark);
        };
        opening.prompts.reportError = [this](const QString& message) { errors << message; };
        opening.prompts.reportNotice = [this](const QString& message) { notices << message; };
        // Answers no and records the question in the same list as choose does, so a test counting
        // questions sees both kinds.
        opening.prompts.confirm = [this](const QString& question, const QString&) {
            questions << question;
            return false;
        };
        // The callbacks read chosenFile and choice when called, so a test can set them after the
        // window has been opened.
        opening.prompts.chooseSaveFile = [this](const QString&, const QString&, const QString&) {
            return chosenFile;
        };
        opening.prompts.choose = [this](const QString& question, const QStringList&) {
            questions << question;
            return choice;
        };
    }

    // The running number in the name keeps two prints of the same sheet apart: page(1), page(2),
    // page(1) give scan-1-1.png, scan-2-2.png and scan-1-3.png. Without it the second print of
    // sheet 1 would overwrite the first.
    QString page(int k, const char* pattern = "ww.www", Sheet::Print print = Sheet::Print::Marked) {
        Sheet sheet = writtenSheet(markOf(kCode, k, kSheets, unitRow(u"cm")), pattern);
        sheet.print = print;
        Copier copier;
        copier.dpi = 150;
        copier.angle = 0.5;
        const QString path = m_dir.filePath(QStringLiteral("scan-%1-%2.png").arg(k).arg(++m_made));
        EXPECT_TRUE(scan(sheet, copier).save(path));
        return path;
    }

    // A failed read is reported and an empty grading returned, so the caller's comparison fails
    // too instead of reading a missing value. EXPECT is used because ASSERT cannot stand in a
    // function that returns a value.
    TGrading onDisk(const QString& path) {
        const TGradingRead read = ReadGradingFile(path);
        EXPECT_TRUE(read.grading) << read.error.toStdString();
        return read.grading ? *read.grading : TGrading();
    }

    // entry is an index into Grading().sheets and question counts from 0, so mark(window, 1, 4,
    // ...) marks question 5 of the second sheet. MarkCurrent takes only the mark, so both
    // positions have to be set before it.
    static void mark(TGradingWindow& window, int entry, int question, TMark mark) {
        window.SetCurrentQuestion(question);
        window.SetCurrentEntry(entry);
        window.MarkCurrent(mark);
    }

    // The folder and everything in it go when the fixture is destroyed, which is after the windows
    // local to a test body.
    QTemporaryDir m_dir;
    int m_made = 0;
    TGradingOpening opening;
    int layoutCalls = 0;
    QStringList errors;
    QStringList notices;
    QStringList questions;
    QString chosenFile;
    // Index of the answer given to choose. In the question asked on closing, 2 is キャンセル, so a test
    // that sets nothing keeps the window open if that question comes.
    int choice = 2;
};

TEST_F(GradingFlowTest, ALaterScanNamedWithTheFirstIsAddedAndEveryMarkKept) {
    const QString first = page(1);
    const QString second = page(3);
    const QString late = page(4, "wwwww.");
    {
        const auto window = OpenScanForGrading({first, second}, opening);
        ASSERT_TRUE(window);
        mark(*window, 0, 0, TMark::Correct);
        mark(*window, 1, 4, TMark::EndReading);
    }
    // The path found from the first file alone is the one the window opened with two files wrote
    // to. The first file therefore has to stay first in the list for a later opening to find the
    // same grading.
    const QString gradingPath = GradingFilePath({first});
    const TGrading before = onDisk(gradingPath);

    const auto window = OpenScanForGrading({first, second, late}, opening);

    ASSERT_TRUE(window);
    const TGrading& after = window->Grading();
    ASSERT_EQ(after.sheets.size(), 3u);
    // Sheets 1 and 3 keep places 0 and 1 and the late sheet 4 comes after them, so the marks can
    // be compared index by index.
    EXPECT_EQ(after.sheets[0].marks, before.sheets[0].marks);
    EXPECT_EQ(after.sheets[1].marks, before.sheets[1].marks);
    EXPECT_EQ(after.sheets[2].mark.sheet, 4);
    // The grading holds the canonical path, which differs from the plain one where the temporary
    // folder is reached through a symbolic link.
    EXPECT_EQ(after.sheets[2].file, QFileInfo(late).canonicalFilePath());
    EXPECT_EQ(after.scanFiles.size(), 3u);
    // The added sheet is on disk without any mark having been made in this window.
    EXPECT_EQ(onDisk(gradingPath), after);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains(QStringLiteral("1 枚のシートを採点に加えました")))
        << notices[0].toStdString();
    EXPECT_EQ(errors, QStringList());

    // Opened again from the first file alone, the late file's sheet is still there.
    const auto again = OpenScanForGrading({first}, opening);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Grading(), after);
}

TEST_F(GradingFlowTest, AddingAScanInTheWindowAddsItsSheetsAndSaysTheDuplicates) {
    const QString first = page(1);
    const QString late = page(2);
    const QString again = page(1, "wwwwww");
    const auto window = OpenScanForGrading({first}, opening);
    ASSERT_TRUE(window);
    mark(*window, 0, 2, TMark::Wrong);
    opening.prompts.chooseOpenFiles = [&](const QString&, const QString&) {
        return QStringList{late, again};
    };
    // The window was opened before chooseOpenFiles was set, so the prompts are handed to it again.
    window->SetPrompts(opening.prompts);
    notices.clear();

    window->ActionAddScan->trigger();

    // Of the two files chosen, only the one with sheet 2 adds a sheet: 1 + 1 = 2. The second print
    // of sheet 1 is named in the notice, and the × on question 3 of the first print stays.
    ASSERT_EQ(window->Grading().sheets.size(), 2u);
    EXPECT_EQ(window->Grading().sheets[0].marks[2], TMark::Wrong);
    EXPECT_EQ(window->Grading().sheets[1].mark.sheet, 2);
    EXPECT_EQ(onDisk(GradingFilePath({first})), window->Grading());
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains(QStringLiteral("セット 7K2MQX のシート 1")))
        << notices[0].toStdString();
    EXPECT_TRUE(window->LabelCounter->text().contains(QStringLiteral("未提出 2 枚")))
        << window->LabelCounter->text().toStdString();
}

TEST_F(GradingFlowTest, OneFileNamedTwiceIsReadOnceAndItsGradingReopens) {
    const QString first = page(1);
    // The same file spelled with "/./" in its path, so comparing the two paths as text would count
    // two files.
    const QString twice =
        QFileInfo(first).absolutePath() + QStringLiteral("/./") + QFileInfo(first).fileName();
    {
        const auto window = OpenScanForGrading({first, twice}, opening);
        ASSERT_TRUE(window);
        EXPECT_EQ(window->Grading().scanFiles.size(), 1u);
    }
    const auto window = OpenGradingFile(GradingFilePath({first}), opening);
    EXPECT_TRUE(window);
    EXPECT_EQ(errors, QStringList());
}

TEST_F(GradingFlowTest, TheCounterSaysHowManySheetsNoScanHeld) {
    const auto window = OpenScanForGrading({page(2)}, opening);
    ASSERT_TRUE(window);
    // The set has 4 sheets and one was scanned, which leaves 3.
    EXPECT_EQ(window->MissingCount(), 3);
    EXPECT_TRUE(window->LabelCounter->text().contains(QStringLiteral("未提出 3 枚")))
        << window->LabelCounter->text().toStdString();
}

// What closing with marks not on disk leads to, by the answer chosen.
struct CloseRow {
    std::string name;
    int choice;        // 0 保存先を選ぶ, 1 保存しないで閉じる, 2 キャンセル
    bool chooseAPath;  // 保存先を選ぶ: a path chosen, or the file dialog cancelled
    // What close() returns; the window stays visible exactly when this is false.
    bool closes;
    bool writtenThere;
};

class ClosingWithUnsavedMarks : public GradingFlowTest,
                                public testing::WithParamInterface<CloseRow> {};

TEST_P(ClosingWithUnsavedMarks, AsksAndDoesWhatTheAnswerSays) {
    const CloseRow& row = GetParam();
    const auto window = OpenScanForGrading({page(1), page(2)}, opening);
    ASSERT_TRUE(window);
    // The window must be visible before closing, or the check that a refused close leaves it
    // visible would mean nothing.
    window->show();
    // Kept now because choosing another path changes what GradingPath returns.
    const QString gradingPath = window->GradingPath();
    // Something that is no file where the grading file goes: the next write fails.
    ASSERT_TRUE(QFile::remove(gradingPath));
    // The file is removed first since a folder cannot be made under a name already taken.
    ASSERT_TRUE(QDir().mkdir(gradingPath));
    mark(*window, 0, 0, TMark::Correct);
    ASSERT_TRUE(window->HasUnsavedMarks());
    // Anything asked when the write failed is dropped, so the one question counted below comes
    // from closing.
    questions.clear();
    choice = row.choice;
    const QString elsewhere = m_dir.filePath(QStringLiteral("elsewhere.grading.json"));
    // A null path is what a cancelled file dialog gives. The cancel_stays row sets a real path
    // although キャンセル never leads to the dialog, so a file appearing there would show that the
    // answer was ignored.
    chosenFile = row.chooseAPath ? elsewhere : QString();

    const bool closed = window->close();

    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(QStringLiteral("書き込まれていません")))
        << questions[0].toStdString();
    EXPECT_EQ(closed, row.closes);
    EXPECT_EQ(window->isVisible(), !row.closes);
    EXPECT_EQ(QFileInfo::exists(elsewhere), row.writtenThere);
    if (row.writtenThere) {
        EXPECT_EQ(onDisk(elsewhere).sheets, window->Grading().sheets);
        EXPECT_EQ(window->Grading().sheets[0].marks[0], TMark::Correct);
        EXPECT_EQ(window->GradingPath(), elsewhere);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ClosingWithUnsavedMarks,
    testing::Values(CloseRow{"choose_a_path_writes_there_and_closes", 0, true, true, true},
                    CloseRow{"choose_a_path_but_cancel_the_dialog_stays", 0, false, false, false},
                    CloseRow{"close_without_saving_closes", 1, false, true, false},
                    CloseRow{"cancel_stays", 2, true, false, false}),
    rowName<CloseRow>);

TEST_F(GradingFlowTest, ClosingWithEveryMarkOnDiskAsksNothing) {
    const auto window = OpenScanForGrading({page(1)}, opening);
    ASSERT_TRUE(window);
    window->show();
    mark(*window, 0, 0, TMark::Correct);
    questions.clear();
    // Were anything asked, the default answer 2 would cancel and close() would return false.
    EXPECT_TRUE(window->close());
    EXPECT_EQ(questions, QStringList());
}

// Registers a page placed by hand as the scan room would, from the page's image: every writing
// area a small grey cut-out, inked but for question 2.
TScanPage fakeReadPageAs(const QImage& image, const TSetMark& mark, const TLayoutProvider&) {
    TScanPage page;
    page.kind = image.isNull() ? TScanPageKind::Unreadable : TScanPageKind::Pupil;
    page.mark = mark;
    for (int q = 0; q < kMarkProblems; ++q) {
        QImage cut(200, 120, QImage::Format_Grayscale8);
        // Question 2 is index 1: a white cut-out with TInk::Empty, which the test meets again as
        // placed.empty[1]. The other questions get grey 90 and TInk::Written.
        cut.fill(q == 1 ? 255 : 90);
        page.answers[q].push_back({cut, q != 1 ? TInk::Written : TInk::Empty});
    }
    return page;
}

TEST_F(GradingFlowTest, AnUnreadablePagePlacedByHandIsGradedAndKeptOnReopening) {
    const QString first = page(1);
    // Printed without its mark, the page cannot say which sheet it is, so it lands among the
    // unreadable pages.
    const QString unmarked = page(3, "wwwwww", Sheet::Print::Unmarked);
    int readAsCalls = 0;
    // Set before the first opening because both windows need it: one when the page is placed, the
    // other when the grading is opened again.
    opening.readPageAs = [&](const QImage& image, const TSetMark& mark,
                             const TLayoutProvider& layout) {
        ++readAsCalls;
        return fakeReadPageAs(image, mark, layout);
    };
    std::vector<int> unreadable;
    {
        const auto window = OpenScanForGrading({first, unmarked}, opening);
        ASSERT_TRUE(window);
        unreadable = window->UnreadablePages();
        // Pages are counted from 0 in scan order, so the second file's page is 1.
        ASSERT_EQ(unreadable, std::vector<int>{1});
        EXPECT_TRUE(window->ActionAssignPages->isEnabled());
        // AssignPage returns the reason for a refusal, or an empty string when the page was
        // placed. That readAsCalls is 1 after the next call shows this refusal came before the
        // page was read.
        EXPECT_NE(window->AssignPage(1, kCode, 1), QString()) << "sheet 1 is graded already";

        EXPECT_EQ(window->AssignPage(1, kCode, 3), QString());

        EXPECT_EQ(readAsCalls, 1);
        ASSERT_EQ(window->Grading().sheets.size(), 2u);
        const TGradedSheet& placed = window->Grading().sheets[1];
        EXPECT_TRUE(placed.byHand);
        EXPECT_EQ(placed.mark.sheet, 3);
        EXPECT_EQ(placed.empty[1], true);
        EXPECT_EQ(placed.marks[0], TMark::Unmarked);
        EXPECT_EQ(window->UnreadablePages(), std::vector<int>{});
        EXPECT_EQ(window->MissingCount(), 2);
        // Cell answers for the current question, so that is set first.
        window->SetCurrentQuestion(0);
        EXPECT_TRUE(window->Cell(1).answer.contains(QStringLiteral("手で割り当て")));
        mark(*window, 1, 0, TMark::Correct);
    }
    const auto window = OpenGradingFile(GradingFilePath({first}), opening);
    ASSERT_TRUE(window);
    EXPECT_EQ(errors, QStringList());
    ASSERT_EQ(window->Grading().sheets.size(), 2u);
    EXPECT_TRUE(window->Grading().sheets[1].byHand);
    EXPECT_EQ(window->Grading().sheets[1].marks[0], TMark::Correct);
    EXPECT_EQ(readAsCalls, 2) << "the placed page's cut-outs made again";
    // scanIndex leads from a graded sheet to its page in the scan, and the hand-placed page must
    // again be a pupil's page there.
    const int index = window->Grading().sheets[1].scanIndex;
    EXPECT_EQ(window->Scan().pages[std::size_t(index)].kind, TScanPageKind::Pupil);
}

// A kept scan and whether reopening may use it.
struct CacheRow {
    std::string name;
    // Done to the kept scan's file after the first window has gone and before the grading is
    // opened again.
    std::function<void(const QString& cachePath)> change;
    bool used;
};

class ReopeningWithAKeptScan : public GradingFlowTest,
                               public testing::WithParamInterface<CacheRow> {};

TEST_P(ReopeningWithAKeptScan, UsesItOnlyWhenItFitsAndGradesTheSame) {
    const QString first = page(1);
    const QString second = page(2, "w.w.ww");
    TGrading graded;
    {
        const auto window = OpenScanForGrading({first, second}, opening);
        ASSERT_TRUE(window);
        mark(*window, 1, 3, TMark::Correct);
        graded = window->Grading();
    }
    const QString gradingPath = GradingFilePath({first});
    const QString cachePath = ScanCachePath(gradingPath);
    ASSERT_TRUE(QFileInfo::exists(cachePath));
    GetParam().change(cachePath);
    // Reading the pages for the first window raised the count; from here it holds only what
    // reopening reads.
    layoutCalls = 0;

    const auto window = OpenGradingFile(gradingPath, opening);

    ASSERT_TRUE(window);
    EXPECT_EQ(layoutCalls == 0, GetParam().used) << layoutCalls << " pages read";
    EXPECT_EQ(window->Grading(), graded);
    EXPECT_EQ(errors, QStringList());
    // The cut-outs shown are the same either way.
    const TScanResult fresh = ReadScan({first, second}, test_sheets::layoutFor);
    for (const TGradedSheet& sheet : window->Grading().sheets)
        for (int q = 0; q < kMarkProblems; ++q) {
            const auto& shown = window->Scan().pages[std::size_t(sheet.scanIndex)].answers[q];
            const auto& read = fresh.pages[std::size_t(sheet.scanIndex)].answers[q];
            // The sizes must agree before the loop indexes both lists with the same a.
            ASSERT_EQ(shown.size(), read.size());
            for (std::size_t a = 0; a < shown.size(); ++a)
                EXPECT_EQ(shown[a].image, read[a].image) << "sheet " << sheet.mark.sheet;
        }
    // A kept scan that did not fit is made again, and fits the next time.
    layoutCalls = 0;
    EXPECT_TRUE(OpenGradingFile(gradingPath, opening));
    EXPECT_EQ(layoutCalls, 0);
}

// Only the untouched file may be used. Each of the other rows must lead to the pages being read
// again, with the same grading and no error shown.
INSTANTIATE_TEST_SUITE_P(
    Caches, ReopeningWithAKeptScan,
    testing::Values(CacheRow{"as_written", [](const QString&) {}, true},
                    CacheRow{"removed", [](const QString& p) { QFile::remove(p); }, false},
                    CacheRow{"damaged",
                             [](const QString& p) {
                                 QFile file(p);
                                 ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                                 // Overwriting from the middle leaves the start of the file intact
                                 // and, with so short a text, its length too, so neither of these
                                 // alone can tell that it was damaged.
                                 file.seek(file.size() / 2);
                                 file.write("garbage in the middle of it");
                             },
                             false},
                    CacheRow{"cut_short", [](const QString& p) { QFile(p).resize(100); }, false}),
    rowName<CacheRow>);

TEST_F(GradingFlowTest, AGradingFileThatNamesADeviceAsItsScanIsRefusedWithoutReadingIt) {
    const QString first = page(1);
    {
        const auto window = OpenScanForGrading({first}, opening);
        ASSERT_TRUE(window);
    }
    const QString gradingPath = GradingFilePath({first});
    QFile file(gradingPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray json = file.readAll();
    file.close();
    const QString stored = QFileInfo(first).fileName();
    // A relative path from the scan's folder, as the plain file name it replaces is: from /tmp/x
    // it would be ../../dev/zero. The device never comes to an end, so reading it whole would hang
    // the test instead of failing it.
    const QString device = QDir(QFileInfo(first).absolutePath()).relativeFilePath("/dev/zero");
    // Replaces the name wherever it occurs in the file, so the sheets' entries and the list of
    // scans still agree.
    json.replace(stored.toUtf8(), device.toUtf8());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(json);
    file.close();

    EXPECT_FALSE(OpenGradingFile(gradingPath, opening));
    // The refusal reaches the user as a question, not through reportError, and the fixture's
    // default answers let the opening end without a window.
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(QStringLiteral("読めません"))) << questions[0].toStdString();
}

}  // namespace
