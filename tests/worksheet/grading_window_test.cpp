// The grading window: a small synthetic scan (the scan tests' copier at 150 dpi) graded with the
// keys alone, every mark on disk at once, resumed after closing, a changed scan and a bad grading
// file caught before anything is overwritten, 残りを○にする, the mouse, what grading writes, and
// the ways into the window from the worksheet.
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPaintEvent>
#include <QPushButton>
#include <QRegion>
#include <QScrollArea>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "class_set_scan.h"
#include "grading/grading_csv.h"
#include "grading/grading_file.h"
#include "grading_support.h"
#include "named_rows.h"
#include "scan/scan_reader.h"
#include "test_sheets.h"
#include "worksheet/form_oxtavel.h"
#include "worksheet/grading_window.h"
#include "worksheet/scan_dialog.h"

using namespace test_sheets;

namespace {

using ::PrintTo;

const QString kCode = QStringLiteral("7K2MQX");
// Changing this means changing the rows of kPatterns too, and tests rely on where the dots stand:
// sheet 1 leaves question 3 empty, sheet 2 question 6, sheet 3 question 2. A fresh grading
// therefore has 18 answers, 3 already × and 15 unmarked, and questions 1, 4 and 5 start with
// nothing marked.
constexpr int kSheets = 3;
// Per sheet, per answer: 'w' written, '.' left empty.
const char* const kPatterns[kSheets] = {"ww.www", "wwwww.", "w.wwww"};

// A file that cannot be opened gives an empty array, so a check such as startsWith("%PDF") fails
// for a file that was never written.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads the grading back through the program's own reader, so a comparison covers writing and
// reading together. The function returns a value, which rules out ASSERT; on a failed read it
// records the failure and returns an empty grading instead of dereferencing a missing one.
TGrading onDisk(const QString& path) {
    const TGradingRead read = ReadGradingFile(path);
    EXPECT_TRUE(read.grading) << read.error.toStdString();
    return read.grading ? *read.grading : TGrading();
}

// One sheet as the copier scans it, at 150 dpi and turned a little; noise-free, which keeps the
// PNG files quick to write (the scan tests read noisy ones).
QString writeSheetImage(const QString& folder, const QString& name, const Sheet& sheet,
                        double angle) {
    // The angle is the caller's, so the same sheet under the same name can be written again with
    // different pixels; ChangedScan relies on this to make a rescan.
    Copier copier;
    copier.dpi = 150;
    copier.angle = angle;
    copier.shift = QPointF(1, -0.5);
    const QString path = QDir(folder).absoluteFilePath(name);
    // An existing file of that name is replaced. The format follows from the name's suffix, so
    // callers pass names ending in .png.
    EXPECT_TRUE(scan(sheet, copier).save(path)) << path.toStdString();
    return path;
}

// The mark a key should leave, stated apart from the window's own key handling so that the keys
// test compares two independent answers. Anything but Space, 1, 2 and 3 maps to Unmarked.
TMark markOfKey(Qt::Key key) {
    switch (key) {
        case Qt::Key_Space:
        case Qt::Key_1:
            return TMark::Correct;
        case Qt::Key_2:
            return TMark::Wrong;
        case Qt::Key_3:
            return TMark::EndReading;
        default:
            return TMark::Unmarked;
    }
}

// One scan of kSheets sheets, one PNG file a sheet (set kCode, unit cm), and the window's ways
// of asking, answered by the test.
class GradingWindowTest : public testing::Test {
protected:
    // Prepares files and prompts but opens no window, so a test can still change the files, the
    // grading file or the answers before it calls open().
    void SetUp() override {
        // A fatal failure here keeps the test body from running without a folder to write to.
        ASSERT_TRUE(m_dir.isValid());
        for (int k = 1; k <= kSheets; ++k) {
            const Sheet sheet =
                writtenSheet(markOf(kCode, k, kSheets, unitRow(u"cm")), kPatterns[k - 1]);
            // Sheets 1 and 3 are turned by 0.6 and sheet 2 by -0.8, so the reader has to
            // straighten pages leaning either way.
            files << writeSheetImage(m_dir.path(), QStringLiteral("scan-%1.png").arg(k), sheet,
                                     k % 2 ? 0.6 : -0.8);
        }
        // Derived from the files as they are now. A test that replaces the list has to work out
        // the path again, as the blank scan test does.
        gradingPath = GradingFilePath(files);
        opening.layoutFor = grading_support::layoutFor;
        // The teacher's keys and buttons alone, as on a grading whose answers were not read; the
        // reader's suggestions have tests of their own.
        opening.readAnswers = false;
        // The prompts append to the fixture's lists instead of opening dialogs, which would wait
        // for a user and hang the test. The lists grow through the whole test, so counts cover
        // every window opened in it unless the test clears them.
        opening.prompts.reportError = [this](const QString& message) { errors << message; };
        opening.prompts.reportNotice = [this](const QString& message) { notices << message; };
        // answerYes is read when the question is asked, not when the window is opened, so a test
        // can cancel first and agree later in the same window.
        opening.prompts.confirm = [this](const QString& question, const QString&) {
            questions << question;
            return answerYes;
        };
        // Stands in for the save dialog. An empty chosenFile is what a cancelled dialog returns.
        opening.prompts.chooseSaveFile = [this](const QString&, const QString&, const QString&) {
            return chosenFile;
        };
    }

    // Reads the files from disk at every call, so a sheet rewritten between two calls to open() is
    // seen as it is now.
    std::shared_ptr<const TScanResult> readScan() const {
        return std::make_shared<TScanResult>(ReadScan(files, grading_support::layoutFor));
    }

    // Takes the route of a teacher opening a scan. The result is null when the opening was refused
    // or cancelled, so callers check it before use; the reason is then in errors or questions.
    std::unique_ptr<TGradingWindow> open() {
        std::unique_ptr<TGradingWindow> window = OpenGradingWindow(readScan(), files, opening);
        if (window) show(*window);
        return window;
    }

    // Activation matters for tests that look at the application's focus widget, and waiting for
    // exposure makes sure the window is really on screen before keys and clicks are sent.
    static void show(TGradingWindow& window) {
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Removes the folder and what the test wrote there when the fixture goes. Being declared
    // first, it is destroyed after the other members.
    QTemporaryDir m_dir;
    QStringList files;
    QString gradingPath;
    TGradingOpening opening;
    QStringList errors;
    QStringList notices;
    QStringList questions;
    // Starts as a refusal, so a question that a test did not expect is declined instead of agreed
    // to.
    bool answerYes = false;
    QString chosenFile;
};

// ---------------------------------------------------------------------------------------------
// The grid.

TEST_F(GradingWindowTest, GridShowsEverySheetInOrderWithItsAnswers) {
    const auto window = open();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("採点 — scan-1.png"));
    ASSERT_EQ(window->Grading().sheets.size(), std::size_t(kSheets));
    for (int q = 0; q < kMarkProblems; ++q) {
        window->SetCurrentQuestion(q);
        SCOPED_TRACE("question " + std::to_string(q + 1));
        EXPECT_EQ(window->TabQuestions->currentIndex(), q);
        // Rendered afresh for the question just selected. The cell rectangles are in the grid's
        // coordinates, so they can index this image directly.
        const QImage grid = window->Grid()->grab().toImage();
        for (int entry = 0; entry < kSheets; ++entry) {
            SCOPED_TRACE("sheet " + std::to_string(entry + 1));
            // The mark is built again with the arguments SetUp used, which gives the expected
            // lengths without asking the window.
            const TSetMark mark = markOf(kCode, entry + 1, kSheets, unitRow(u"cm"));
            const TMarkProblem problem = mark.problems[std::size_t(q)];
            const TGradingCell cell = window->Cell(entry);
            EXPECT_EQ(cell.label, QStringLiteral("No. %1").arg(entry + 1));
            EXPECT_EQ(cell.answer, AnswerWithUnit(problem.length, mark.unit));
            // An object that starts at the ruler's zero has an end reading equal to its length, so
            // the cell leaves it out. With a start of 2 and a length of 5, the cell has to show
            // the answer 5 and the end reading 7.
            EXPECT_EQ(cell.endReading.isEmpty(), problem.start == 0);
            if (problem.start != 0) {
                EXPECT_EQ(cell.endReading,
                          AnswerWithUnit(problem.start + problem.length, mark.unit));
            }
            // The row is the sheet and the column the question, so kPatterns[0][2] is question 3
            // of sheet 1, the one that sheet leaves empty.
            EXPECT_EQ(cell.empty, kPatterns[entry][q] == '.');
            // 無回答 starts as ×; the rest wait for the teacher.
            EXPECT_EQ(cell.mark, cell.empty ? TMark::Wrong : TMark::Unmarked);

            // In sheet order, row by row, without overlapping; the answer drawn in red and the
            // pupil's writing in dark grey.
            const QRect rect = window->CellRect(entry);
            // The first cell has no predecessor. For the others, either a lower row or a place
            // further right in the same row counts as coming after, so the check holds for
            // whatever number of columns the window's width gives.
            if (entry > 0) {
                const QRect before = window->CellRect(entry - 1);
                EXPECT_FALSE(rect.intersects(before));
                EXPECT_TRUE(rect.top() > before.top() ||
                            (rect.top() == before.top() && rect.left() > before.right()));
            }
            // Fatal, because the pixel loops below would otherwise read outside the image.
            ASSERT_TRUE(grid.rect().contains(rect));
            int red = 0;
            int pencil = 0;
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                for (int x = rect.left(); x <= rect.right(); ++x) {
                    // A pixel such as (220, 30, 30) counts as red. One such as (90, 95, 92) counts
                    // as pencil: it is dark and its channels differ by 5 and 2, under the limit of
                    // 12. The two conditions exclude each other, since red needs a red channel
                    // above 180 and pencil one below 110.
                    const QColor c = grid.pixelColor(x, y);
                    if (c.red() > 180 && c.green() < 60 && c.blue() < 60) ++red;
                    if (c.red() < 110 && qAbs(c.red() - c.blue()) < 12 &&
                        qAbs(c.red() - c.green()) < 12)
                        ++pencil;
                }
            EXPECT_GT(red, 20);
            // An empty cell is left out here because it holds no handwriting to find.
            if (!cell.empty) {
                EXPECT_GT(pencil, 100);
            }
        }
    }
}

// Uses its own scan of two sets, so it stands outside the fixture, whose files belong to a single
// set.
TEST(GradingWindowTwoSets, EachCellNamesItsSetAndTheGradingsOrderHolds) {
    QTemporaryDir dir;
    const grading_support::SyntheticScan synthetic = grading_support::writeScan(dir.path());
    auto scan =
        std::make_shared<TScanResult>(ReadScan(synthetic.files, grading_support::layoutFor));
    TGradingOpening opening;
    opening.layoutFor = grading_support::layoutFor;
    QStringList errors;
    // Failures are collected so that the assertion after opening can print why there is no window.
    opening.prompts.reportError = [&errors](const QString& message) { errors << message; };
    const auto window = OpenGradingWindow(scan, synthetic.files, opening);
    ASSERT_TRUE(window) << errors.join(u'\n').toStdString();
    ASSERT_EQ(window->Grading().sheets.size(), std::size_t(3));
    // With two sets in the scan a number alone would be ambiguous, so the label carries the set's
    // code. The fixture's single set shows "No. 1" instead.
    EXPECT_EQ(window->Cell(0).label, QStringLiteral("7K2MQX-1"));
    EXPECT_EQ(window->Cell(1).label, QStringLiteral("7K2MQX-2"));
    EXPECT_EQ(window->Cell(2).label, QStringLiteral("3HBZ0P-1"));
    // Set B answers in "cm, mm": its answer says both.
    const TMarkProblem b = window->Grading().sheets[2].mark.problems[0];
    EXPECT_EQ(window->Cell(2).answer, AnswerWithUnit(b.length, unitRow(u"cm-mm")));
}

// ---------------------------------------------------------------------------------------------
// Keys alone.

TEST_F(GradingWindowTest, KeysAloneMarkEveryAnswerAndEachMarkIsOnDiskAtOnce) {
    const auto window = open();
    ASSERT_TRUE(window);
    // A new grading is on disk before the first mark, with the answers found empty as ×.
    EXPECT_EQ(onDisk(gradingPath), window->Grading());
    // A second copy of the grading, changed by the test itself. Comparing the whole of it after
    // each key also shows that no other answer was touched.
    TGrading expected = window->Grading();
    // Four keys over three sheets: question 1 gets Space, 2, 3 and question 2 gets 1, Space, 2.
    // The rotation shifts by one sheet per question, so a sheet does not get the same key
    // throughout.
    const Qt::Key keys[] = {Qt::Key_Space, Qt::Key_2, Qt::Key_3, Qt::Key_1};
    int pressed = 0;
    for (int q = 0; q < kMarkProblems; ++q) {
        SCOPED_TRACE("question " + std::to_string(q + 1));
        // From the second question on, this also checks that the Tab at the end of the previous
        // round moved ahead by exactly one.
        ASSERT_EQ(window->CurrentQuestion(), q);
        // Every answer, the empty ones too, from the first: Home.
        QTest::keyClick(window->Grid(), Qt::Key_Home);
        for (int entry = 0; entry < kSheets; ++entry) {
            // Fatal, since a focus that failed to move on after a mark would put this key and the
            // following ones on the wrong sheets.
            ASSERT_EQ(window->CurrentEntry(), entry);
            const Qt::Key key = keys[pressed++ % std::size(keys)];
            QTest::keyClick(window->Grid(), key);
            expected.sheets[std::size_t(entry)].marks[std::size_t(q)] = markOfKey(key);
            EXPECT_EQ(window->Grading(), expected);
            EXPECT_EQ(onDisk(gradingPath), expected) << "after sheet " << entry + 1;
            // After the very first key the counter should say 2 left in this question and 14 in
            // all: three unmarked answers less one, and 15 less one. The total comes from the
            // test's own copy.
            EXPECT_EQ(window->LabelCounter->text(),
                      QStringLiteral("この問題の残り %1 問　／　全部で残り %2 問")
                          .arg(window->RemainingInQuestion())
                          .arg(UnmarkedCount(expected)));
        }
        // The last answer keeps the focus; Tab goes on to the next question.
        EXPECT_EQ(window->CurrentEntry(), kSheets - 1);
        QTest::keyClick(window->Grid(), Qt::Key_Tab);
    }
    // The 18 key presses also went over the three answers that began as ×, and each of the four
    // keys leaves a mark, so none can remain.
    EXPECT_EQ(UnmarkedCount(onDisk(gradingPath)), 0);
    EXPECT_EQ(window->RemainingInAll(), 0);
    EXPECT_EQ(errors, QStringList());
}

// Records the regions the grid paints.
class PaintRegions : public QObject {
public:
    // Adds up from one paint event to the next; the test empties it before each key so that the
    // result belongs to that key alone.
    QRegion painted;

protected:
    // Returning false passes the event on, so the grid still paints itself while being watched.
    // The cast holds because the type was checked first.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

TEST_F(GradingWindowTest, AMoveOrAMarkRepaintsOnlyTheCellsItChanges) {
    const auto window = open();
    ASSERT_TRUE(window);
    // Painting is delivered through the event loop. Letting it run here and again after choosing
    // the first cell gets those repaints over before the filter starts recording.
    QApplication::processEvents();
    window->SetCurrentEntry(0);
    QApplication::processEvents();
    PaintRegions regions;
    window->Grid()->installEventFilter(&regions);
    // The focus frame is drawn inside the cell: the two cells hold all that changes.
    const QRegion twoCells = QRegion(window->CellRect(0)) + window->CellRect(1);
    // The focus goes from cell 0 to 1, back to 0, and then Space marks 0 and moves on to 1. The
    // order matters: each key starts where the one before left off, and none reaches past the two
    // cells.
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Space}) {
        SCOPED_TRACE(QTest::toString(key));
        regions.painted = QRegion();
        QTest::keyClick(window->Grid(), key);
        QApplication::processEvents();
        // Guards the next check, which a grid that did not repaint at all would pass.
        EXPECT_FALSE(regions.painted.isEmpty());
        EXPECT_EQ(regions.painted - twoCells, QRegion());
    }
}

// One key press, with the place it starts from and what should hold afterwards. Questions and
// entries count from 0.
struct KeyRow {
    std::string name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int fromQuestion;
    int fromEntry;  // -1: the last
    int question;
    // Compared only when the question stays the same; in the Tab rows this value is not looked at.
    int entry;   // -1: the last; -2: one row down (Columns()); -3: one row up from fromEntry
    TMark mark;  // the answer at (fromQuestion, fromEntry) afterwards
};

class GradingKeys : public GradingWindowTest, public testing::WithParamInterface<KeyRow> {};

TEST_P(GradingKeys, MoveOrMarkAsTheTeacherExpects) {
    const KeyRow& row = GetParam();
    const auto window = open();
    ASSERT_TRUE(window);
    // Narrow enough for more than one row of cells.
    window->resize(2 * window->CellRect(0).width() + 120, window->height());
    // Lets the new size take effect, so that the column count read next is that of the narrow
    // window.
    QApplication::processEvents();
    // If all three cells fitted in one row, Up and Down would have no row to go to and the rows
    // with -2 and -3 would test nothing.
    ASSERT_LT(window->Columns(), kSheets);
    window->SetCurrentQuestion(row.fromQuestion);
    const int last = kSheets - 1;
    const int from = row.fromEntry == -1 ? last : row.fromEntry;
    window->SetCurrentEntry(from);
    // Marked ○ first, so that unmarking shows.
    window->MarkCurrent(TMark::Correct);
    // Marking moves the focus on, so it has to be put back: from entry 0 it would now be at 1, and
    // the key under test would act on the wrong sheet.
    window->SetCurrentEntry(from);
    // Keys reach the window however the focus lies: at the window itself here.
    QTest::keyClick(window.get(), row.key, row.modifiers);
    // Turns the codes of KeyRow into an index. With two columns, Down from entry 0 expects 2 and
    // Up from the last entry, 2, expects 0.
    const int entry = row.entry == -1   ? last
                      : row.entry == -2 ? from + window->Columns()
                      : row.entry == -3 ? from - window->Columns()
                                        : row.entry;
    EXPECT_EQ(window->CurrentQuestion(), row.question);
    if (row.question == row.fromQuestion) {
        EXPECT_EQ(window->CurrentEntry(), entry);
    }
    // Read at the starting place, not at the focus, which may have moved. The movement keys must
    // leave the ○ set above as it was.
    EXPECT_EQ(window->Grading().sheets[std::size_t(from)].marks[std::size_t(row.fromQuestion)],
              row.mark);
    // Holds for the movement keys as well, which should change neither the grading nor its file.
    EXPECT_EQ(onDisk(gradingPath), window->Grading());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, GradingKeys,
    testing::Values(
        KeyRow{"RightGoesToTheNextSheet", Qt::Key_Right, {}, 0, 0, 0, 1, TMark::Correct},
        KeyRow{"LeftGoesBack", Qt::Key_Left, {}, 0, 1, 0, 0, TMark::Correct},
        KeyRow{"LeftStopsAtTheFirst", Qt::Key_Left, {}, 0, 0, 0, 0, TMark::Correct},
        KeyRow{"DownGoesOneRowDown", Qt::Key_Down, {}, 0, 0, 0, -2, TMark::Correct},
        KeyRow{"UpGoesOneRowUp", Qt::Key_Up, {}, 0, -1, 0, -3, TMark::Correct},
        KeyRow{"HomeGoesToTheFirst", Qt::Key_Home, {}, 1, -1, 1, 0, TMark::Correct},
        KeyRow{"EndGoesToTheLast", Qt::Key_End, {}, 1, 0, 1, -1, TMark::Correct},
        KeyRow{"ZeroUnmarksAndStays", Qt::Key_0, {}, 2, 1, 2, 1, TMark::Unmarked},
        KeyRow{"DeleteUnmarksAndStays", Qt::Key_Delete, {}, 2, 1, 2, 1, TMark::Unmarked},
        KeyRow{"TwoMarksWrongAndGoesOn", Qt::Key_2, {}, 3, 0, 3, 1, TMark::Wrong},
        KeyRow{"ThreeMarksEndReadingAndGoesOn", Qt::Key_3, {}, 3, 0, 3, 1, TMark::EndReading},
        KeyRow{"OneOnTheLastStaysThere", Qt::Key_1, {}, 3, -1, 3, -1, TMark::Correct},
        KeyRow{"TabGoesToTheNextQuestion", Qt::Key_Tab, {}, 4, 0, 5, 0, TMark::Correct},
        KeyRow{
            "TabAfterTheLastQuestionGoesToTheFirst", Qt::Key_Tab, {}, 5, 0, 0, 0, TMark::Correct},
        KeyRow{"ShiftTabGoesToThePreviousQuestion", Qt::Key_Backtab, Qt::ShiftModifier, 4, 0, 3, 0,
               TMark::Correct}),
    rowName<KeyRow>);

// ---------------------------------------------------------------------------------------------
// Resuming, and what is never overwritten.

TEST_F(GradingWindowTest, ClosingAndOpeningAgainResumesAtTheFirstAnswerNotMarked) {
    TGrading marked;
    {
        auto window = open();
        ASSERT_TRUE(window);
        // Three marks finish question 1, since none of its answers is empty. The focus stays on
        // the last sheet, so Home is needed after Tab to reach sheet 1 of question 2.
        for (int i = 0; i < kSheets; ++i) QTest::keyClick(window->Grid(), Qt::Key_Space);
        QTest::keyClick(window->Grid(), Qt::Key_Tab);
        QTest::keyClick(window->Grid(), Qt::Key_Home);
        QTest::keyClick(window->Grid(), Qt::Key_2);  // question 2, sheet 1: ×
        marked = window->Grading();
        window->close();
    }
    // Question 2's first answer not yet marked: sheet 2 is empty (×), so sheet 3.
    ASSERT_EQ(kPatterns[1][1], 'w');
    // Entries count from 0, so this is sheet 2. Question 1 is finished and sheet 1 of question 2
    // has just been marked ×; sheet 2 has writing there and no mark, which makes it the first
    // place to go on from.
    const int expectedEntry = 1;

    const auto again = open();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Grading(), marked);
    EXPECT_EQ(again->CurrentQuestion(), 1);
    EXPECT_EQ(again->CurrentEntry(), expectedEntry);
    EXPECT_EQ(questions, QStringList()) << "nothing to ask: the scan is as it was";

    // The grading file alone: its scan is read again for the cut-outs.
    const auto fromFile = OpenGradingFile(gradingPath, opening);
    ASSERT_TRUE(fromFile) << errors.join(u'\n').toStdString();
    EXPECT_EQ(fromFile->Grading(), marked);
    EXPECT_EQ(fromFile->CurrentQuestion(), 1);
    EXPECT_EQ(fromFile->CurrentEntry(), expectedEntry);
    // The title names the scan even when the window was opened through the grading file.
    EXPECT_EQ(fromFile->windowTitle(), QStringLiteral("採点 — scan-1.png"));
    EXPECT_EQ(errors, QStringList());
}

struct ChangedRow {
    std::string name;
    // Picks which of the two ways in is tested; the question and its consequences are expected to
    // be the same for both.
    bool fromGradingFile;  // opened on the grading file rather than the scan
    bool startAnew;        // the teacher's answer
};

class ChangedScan : public GradingWindowTest, public testing::WithParamInterface<ChangedRow> {};

TEST_P(ChangedScan, IsSaidAndNothingIsOverwrittenUnlessTheTeacherStartsAnew) {
    const ChangedRow& row = GetParam();
    TGrading marked;
    {
        auto window = open();
        ASSERT_TRUE(window);
        // One mark is enough to tell the gradings apart: if the old one were taken over, this ○
        // would still be there.
        QTest::keyClick(window->Grid(), Qt::Key_Space);
        marked = window->Grading();
    }
    // Taken after the first window is gone and before the rescan, so it holds exactly what must
    // survive a cancelled opening.
    const QByteArray before = bytesOf(gradingPath);
    // Sheet 2 scanned again: another file under the same name.
    const Sheet sheet = writtenSheet(markOf(kCode, 2, kSheets, unitRow(u"cm")), kPatterns[1]);
    // The same pattern at an angle of 0.3 instead of -0.8: the file's content differs while the
    // answers read from it stay written or empty as before.
    writeSheetImage(m_dir.path(), QStringLiteral("scan-2.png"), sheet, 0.3);

    answerYes = row.startAnew;
    auto window = row.fromGradingFile ? OpenGradingFile(gradingPath, opening) : open();
    // Fatal, because the next lines look into the first entry.
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(QStringLiteral("変わっています")))
        << questions[0].toStdString();
    // The question has to name the file that changed, so the teacher can tell which sheet is
    // meant.
    EXPECT_TRUE(questions[0].contains(QFileInfo(files[1]).absoluteFilePath()));
    EXPECT_EQ(errors, QStringList());
    if (!row.startAnew) {
        EXPECT_FALSE(window);
        EXPECT_EQ(bytesOf(gradingPath), before);
        return;
    }
    ASSERT_TRUE(window);
    // A new grading of the scan as it is now, on disk at once.
    EXPECT_EQ(UnmarkedCount(window->Grading()), UnmarkedCount(marked) + 1);
    EXPECT_EQ(onDisk(gradingPath), window->Grading());
    // The new grading has to record the rescanned file; otherwise the same question would come up
    // at the next opening.
    EXPECT_TRUE(CheckScanUnchanged(window->Grading()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Rows, ChangedScan,
                         testing::Values(ChangedRow{"ScanOpenedAndCancelled", false, false},
                                         ChangedRow{"ScanOpenedAndStartedAnew", false, true},
                                         ChangedRow{"GradingFileOpenedAndCancelled", true, false},
                                         ChangedRow{"GradingFileOpenedAndStartedAnew", true, true}),
                         rowName<ChangedRow>);

struct BadFileRow {
    std::string name;
    QByteArray content;
    // False opens the scan, with the bad file lying beside it where its grading would go; true
    // opens the bad file itself.
    bool fromGradingFile;
};

class BadGradingFile : public GradingWindowTest, public testing::WithParamInterface<BadFileRow> {};

TEST_P(BadGradingFile, IsRefusedWithItsMessageAndLeftAsItIs) {
    const BadFileRow& row = GetParam();
    {
        // The inner block closes the file, and so flushes it, before the window code reads it.
        QFile file(gradingPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(row.content);
    }
    answerYes = true;  // were anything asked, the teacher would overwrite
    const auto window = row.fromGradingFile ? OpenGradingFile(gradingPath, opening) : open();
    EXPECT_FALSE(window);
    // The expected text comes from the reader itself, so the test checks that its message reaches
    // the teacher unchanged without fixing the wording here.
    const QString error = ReadGradingFile(gradingPath).error;
    ASSERT_FALSE(error.isEmpty());
    EXPECT_EQ(errors, QStringList{error});
    // Refused outright: even the offer to start anew would put the existing file at risk.
    EXPECT_EQ(questions, QStringList());
    EXPECT_EQ(bytesOf(gradingPath), row.content);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BadGradingFile,
    testing::Values(
        BadFileRow{"NotJsonBesideTheScan", "{ this is not json", false},
        BadFileRow{"LaterVersionBesideTheScan",
                   R"({"format": "oxtavel-grading", "version": 9, "scanFiles": [], "sheets": []})",
                   false},
        BadFileRow{"NotJsonOpenedItself", "{ this is not json", true},
        BadFileRow{"ForeignJsonOpenedItself", R"({"format": "something-else"})", true}),
    rowName<BadFileRow>);

TEST_F(GradingWindowTest, AFailedWriteKeepsTheMarksAndTheNextMarkWritesThemAll) {
    const auto window = open();
    ASSERT_TRUE(window);
    // Something that is no file where the grading file goes.
    ASSERT_TRUE(QFile::remove(gradingPath));
    ASSERT_TRUE(QDir().mkdir(gradingPath));
    // The two keys mark sheets 1 and 2 while neither write can succeed, so both marks exist in
    // memory alone.
    QTest::keyClick(window->Grid(), Qt::Key_Space);
    QTest::keyClick(window->Grid(), Qt::Key_2);
    ASSERT_EQ(errors.size(), 1) << "said once, not at every key";
    EXPECT_TRUE(errors[0].contains(QDir::toNativeSeparators(gradingPath)))
        << errors[0].toStdString();
    // The message comes once, but the status line has to stay for as long as the marks are not on
    // disk.
    EXPECT_FALSE(window->LabelStatus->isHidden());
    EXPECT_EQ(window->Grading().sheets[0].marks[0], TMark::Correct);
    EXPECT_EQ(window->Grading().sheets[1].marks[0], TMark::Wrong);

    // rmdir removes nothing but an empty directory, so this also shows that the failed writes left
    // nothing inside it.
    ASSERT_TRUE(QDir().rmdir(gradingPath));
    QTest::keyClick(window->Grid(), Qt::Key_3);
    // The file holds the two earlier marks as well as this one, because the whole grading is
    // written and not just the last change.
    EXPECT_EQ(onDisk(gradingPath), window->Grading());
    EXPECT_EQ(window->Grading().sheets[0].marks[0], TMark::Correct);
    EXPECT_EQ(window->Grading().sheets[2].marks[0], TMark::EndReading);
    EXPECT_TRUE(window->LabelStatus->isHidden());
    EXPECT_EQ(errors.size(), 1);
}

// ---------------------------------------------------------------------------------------------
// The mouse, and 残りを○にする.

TEST_F(GradingWindowTest, RestCorrectMarksOnlyThisQuestionsUnmarkedAnswersAfterAsking) {
    const auto window = open();
    ASSERT_TRUE(window);
    window->SetCurrentQuestion(3);
    window->SetCurrentEntry(0);
    // Gives sheet 1 a mark other than ○, which the button must then leave alone.
    QTest::keyClick(window->Grid(), Qt::Key_3);
    const TGrading before = window->Grading();

    answerYes = false;
    // Declined first: one question is asked, naming question 4 for index 3, and the grading stays
    // the same.
    QTest::mouseClick(window->ButtonRestCorrect, Qt::LeftButton);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(QStringLiteral("問4"))) << questions[0].toStdString();
    EXPECT_EQ(window->Grading(), before);

    answerYes = true;
    QTest::mouseClick(window->ButtonRestCorrect, Qt::LeftButton);
    TGrading expected = before;
    for (TGradedSheet& sheet : expected.sheets)
        if (sheet.marks[3] == TMark::Unmarked) sheet.marks[3] = TMark::Correct;
    // The test fills in its own copy by the same rule and compares the whole, so a mark changed in
    // another question would show.
    EXPECT_EQ(window->Grading(), expected);
    EXPECT_EQ(expected.sheets[0].marks[3], TMark::EndReading);
    EXPECT_EQ(onDisk(gradingPath), expected);
    EXPECT_EQ(window->RemainingInQuestion(), 0);
    // Nobody left question 4 empty and sheet 1 was marked by key, so the button fills two answers:
    // 14 unmarked before, 12 after.
    EXPECT_EQ(window->RemainingInAll(), UnmarkedCount(before) - (kSheets - 1));
}

TEST_F(GradingWindowTest, AClickSelectsAndTheButtonsMarkAsTheKeysDo) {
    const auto window = open();
    ASSERT_TRUE(window);
    window->SetCurrentQuestion(0);
    // A click selects without marking, which is why the mark is set by a button afterwards.
    QTest::mouseClick(window->Grid(), Qt::LeftButton, {}, window->CellRect(2).center());
    EXPECT_EQ(window->CurrentEntry(), 2);
    QTest::mouseClick(window->ButtonEndReading, Qt::LeftButton);
    EXPECT_EQ(window->Grading().sheets[2].marks[0], TMark::EndReading);
    QTest::mouseClick(window->Grid(), Qt::LeftButton, {}, window->CellRect(1).center());
    QTest::mouseClick(window->ButtonWrong, Qt::LeftButton);
    EXPECT_EQ(window->Grading().sheets[1].marks[0], TMark::Wrong);
    // Marking from sheet 2 moved the focus on to sheet 3, so the two buttons that follow act on
    // sheet 3 without another click.
    EXPECT_EQ(window->CurrentEntry(), 2);
    // Unmarking keeps the focus where it is, so the ○ from the next button lands on the same
    // answer.
    QTest::mouseClick(window->ButtonUnmark, Qt::LeftButton);
    EXPECT_EQ(window->Grading().sheets[2].marks[0], TMark::Unmarked);
    QTest::mouseClick(window->ButtonCorrect, Qt::LeftButton);
    EXPECT_EQ(window->Grading().sheets[2].marks[0], TMark::Correct);
    EXPECT_EQ(onDisk(gradingPath), window->Grading());
    // The keys still reach the grid after the clicks.
    EXPECT_EQ(QApplication::focusWidget(), window->Grid());
}

// ---------------------------------------------------------------------------------------------
// What grading writes.

TEST_F(GradingWindowTest, ClassResultsGoToAPdfAndACsvNamedLikeIt) {
    const auto window = open();
    ASSERT_TRUE(window);
    QTest::keyClick(window->Grid(), Qt::Key_Space);
    // The chooser is asked for the PDF's name alone; the CSV has to take the same folder and base
    // name with its own suffix.
    chosenFile = path(QStringLiteral("結果.pdf"));
    QTest::mouseClick(window->ButtonClassReport, Qt::LeftButton);
    EXPECT_EQ(errors, QStringList());
    EXPECT_TRUE(bytesOf(chosenFile).startsWith("%PDF"));
    EXPECT_EQ(bytesOf(path(QStringLiteral("結果.csv"))), GradingCsv(window->Grading()));
    ASSERT_EQ(notices.size(), 1);
    // The teacher never chose the CSV's name, so the notice has to mention it.
    EXPECT_TRUE(notices[0].contains(QStringLiteral("結果.csv")));
}

// 名簿…: the class list the set was printed with names every cell and goes into the grading file
// at once; a list that cannot be read, or of another size than the set, is said and changes
// nothing.
TEST_F(GradingWindowTest, AClassListChosenNamesEachCellAndIsKeptInTheGradingFile) {
    QStringList pupils;
    // Gives the lines "11,髙橋 1", "12,髙橋 2" and "13,髙橋 3". The numbers start at 11 so that a
    // pupil's own number cannot be mistaken for the sheet's.
    for (int k = 1; k <= kSheets; ++k) pupils << QStringLiteral("%1,髙橋 %2").arg(10 + k).arg(k);
    using grading_support::writeFile;
    const QString fits = writeFile(m_dir.path(), QStringLiteral("class.csv"),
                                   pupils.join(QStringLiteral("\r\n")).toUtf8());
    // Readable, but with four pupils for a set of three.
    const QString larger =
        writeFile(m_dir.path(), QStringLiteral("larger.csv"),
                  (pupils.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n99,山﨑")).toUtf8());
    // The length is given because the bytes contain a zero, at which the constructor would
    // otherwise stop. It takes in the literal's closing zero as the sixth byte.
    const QString binary =
        writeFile(m_dir.path(), QStringLiteral("binary.csv"), QByteArray("1,a\0\x01", 6));
    const auto window = open();
    ASSERT_TRUE(window);
    const TGrading before = window->Grading();

    // The errors are cleared for each list, so one message is expected per refusal, with the
    // grading and the labels as they were.
    for (const QString& wrong : {larger, binary}) {
        errors.clear();
        EXPECT_FALSE(window->UseClassList(wrong));
        ASSERT_EQ(errors.size(), 1);
        EXPECT_EQ(window->Grading(), before);
        EXPECT_EQ(window->Cell(0).label, QStringLiteral("No. 1"));
    }
    // Holds the message for the binary list, the last one tried; it has to say which line could
    // not be read.
    EXPECT_TRUE(errors[0].contains(QStringLiteral("1 行目"))) << errors[0].toStdString();

    errors.clear();
    // Copies the fixture's prompts and adds the one for choosing files. The prompt refers to fits,
    // which belongs to the test body and so outlives the lambda that builds the copy.
    window->SetPrompts([&] {
        TGradingPrompts prompts = opening.prompts;
        prompts.chooseOpenFiles = [&](const QString&, const QString&) { return QStringList{fits}; };
        return prompts;
    }());
    window->ActionClassList->trigger();
    EXPECT_EQ(errors, QStringList());
    for (int entry = 0; entry < kSheets; ++entry)
        EXPECT_EQ(window->Cell(entry).label,
                  QStringLiteral("No. %1　%2 髙橋 %1").arg(entry + 1).arg(11 + entry));
    const TGradingRead kept = ReadGradingFile(gradingPath);
    ASSERT_TRUE(kept.grading) << kept.error.toStdString();
    ASSERT_EQ(kept.grading->pupils.size(), std::size_t(kSheets));
    EXPECT_EQ(kept.grading->pupils[1], (TPupil{12, QStringLiteral("髙橋 2"), {}}));
    // The names are in the grading file and nowhere else the program wrote (the scan kept beside
    // it, for one).
    const QByteArray name = QStringLiteral("髙橋").toUtf8();
    // Hidden files are listed on purpose, since a copy kept out of sight would otherwise go
    // unchecked.
    for (const QFileInfo& file : QDir(m_dir.path()).entryInfoList(QDir::Files | QDir::Hidden)) {
        // Skips the lists this test wrote itself and the grading file, where the names belong.
        // Absolute paths are compared so that the two spellings of the folder match.
        if (file.suffix() == u"csv" ||
            file.absoluteFilePath() == QFileInfo(gradingPath).absoluteFilePath())
            continue;
        EXPECT_FALSE(bytesOf(file.absoluteFilePath()).contains(name))
            << file.fileName().toStdString();
    }
}

TEST_F(GradingWindowTest, TheReturnPdfIsWrittenAndACancelledChoiceWritesNothing) {
    const auto window = open();
    ASSERT_TRUE(window);
    // Stands for a cancelled save dialog, which is neither a success to report nor an error.
    chosenFile.clear();
    window->ActionReturnPdf->trigger();
    EXPECT_EQ(notices, QStringList());
    EXPECT_EQ(errors, QStringList());

    chosenFile = path(QStringLiteral("返却.pdf"));
    window->ActionReturnPdf->trigger();
    EXPECT_EQ(errors, QStringList());
    EXPECT_TRUE(bytesOf(chosenFile).startsWith("%PDF"));
    EXPECT_EQ(notices.size(), 1);
}

TEST_F(GradingWindowTest, AScanWithoutPupilsPagesIsSaidAndOpensNothing) {
    Sheet blank;
    blank.print = Sheet::Print::Nothing;
    // Replaces the fixture's scan, so open() reads this one page and nothing else.
    files = {writeSheetImage(m_dir.path(), QStringLiteral("blank.png"), blank, 0)};
    const auto window = open();
    EXPECT_FALSE(window);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("採点できる"))) << errors[0].toStdString();
    // The path is worked out from the new list, as gradingPath still belongs to the three sheets
    // of SetUp.
    EXPECT_FALSE(QFileInfo::exists(GradingFilePath(files)));
}

// ---------------------------------------------------------------------------------------------
// From the worksheet: the scan dialog's 採点する… and ファイル → 採点を開く….

TEST_F(GradingWindowTest, TheScanDialogOffersGradingOnlyForPupilsPages) {
    const TScanResultDialog withPupils(readScan());
    ASSERT_NE(withPupils.ButtonGrade, nullptr);
    EXPECT_TRUE(withPupils.ButtonGrade->text().startsWith(QStringLiteral("採点する")));

    Sheet blank;
    blank.print = Sheet::Print::Nothing;
    const QString only = writeSheetImage(m_dir.path(), QStringLiteral("blank.png"), blank, 0);
    const TScanResultDialog without(
        std::make_shared<TScanResult>(ReadScan({only}, grading_support::layoutFor)));
    // The button is not created at all for such a scan, as opposed to being disabled, so code
    // using it has to expect null.
    EXPECT_EQ(without.ButtonGrade, nullptr);
}

// The worksheet reads scans with the class-set pages' own layout: a scan of the program's own set.
class GradingFromWorksheet : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // Two sheets: the first leaves question 2 empty and the second question 4.
        files = class_set_scan::writeScan(m_dir.path(), kCode, {"w.wwww", "www.ww"});
        ASSERT_EQ(files.size(), 2);
        form.SetErrorReporter([this](const QString& message) { errors << message; });
        form.show();
    }

    // The grading windows the worksheet has open.
    QList<TGradingWindow*> gradingWindows() const {
        QList<TGradingWindow*> shown;
        // Grading windows are children of the form. A closed one may remain among them until its
        // deletion is carried out, so hidden ones are left out.
        for (TGradingWindow* w : form.findChildren<TGradingWindow*>())
            if (w->isVisible()) shown << w;
        return shown;
    }

    QTemporaryDir m_dir;
    QStringList files;
    TFormOxtavel form;
    QStringList errors;
};

TEST_F(GradingFromWorksheet, TheScanDialogsGradeButtonOpensTheWindowOnTheScanJustRead) {
    form.SetScanFilesChooser(
        [this](const QString&, const QString&, const QString&) { return files; });
    form.ActionReadScan->trigger();
    // The dialog outlives the trigger as a child of the form, which is what lets the test find it
    // and press its button.
    auto* dialog = form.findChild<TScanResultDialog*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->ButtonGrade, nullptr);
    QTest::mouseClick(dialog->ButtonGrade, Qt::LeftButton);
    const QList<TGradingWindow*> shown = gradingWindows();
    ASSERT_EQ(shown.size(), 1) << errors.join(u'\n').toStdString();
    TGradingWindow* window = shown.front();
    ASSERT_EQ(window->Grading().sheets.size(), std::size_t(2));
    EXPECT_TRUE(window->Grading().sheets[0].empty[1]);
    EXPECT_FALSE(window->Grading().sheets[0].empty[0]);
    EXPECT_TRUE(window->Grading().sheets[1].empty[3]);
    EXPECT_EQ(window->Cell(1).label, QStringLiteral("No. 2"));
    EXPECT_EQ(onDisk(GradingFilePath(files)), window->Grading());
    // Nobody but the form owns the window, so without this attribute closed windows would pile up
    // until the form itself goes.
    EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(errors, QStringList());
}

TEST_F(GradingFromWorksheet, OpenGradingTakesAScanOrItsGradingFileAndResumes) {
    QString title;
    QStringList chosen = files;
    // Captures by reference, so assigning to chosen later changes what the next trigger gets
    // without setting a new chooser.
    form.SetScanFilesChooser([&](const QString& t, const QString&, const QString& filter) {
        title = t;
        EXPECT_TRUE(filter.contains(QStringLiteral("*.grading.json")));
        return chosen;
    });
    EXPECT_TRUE(form.ActionOpenGrading->text().startsWith(QStringLiteral("採点を開く(&G)")));
    form.ActionOpenGrading->trigger();
    EXPECT_EQ(title, QStringLiteral("採点を開く"));
    QList<TGradingWindow*> shown = gradingWindows();
    ASSERT_EQ(shown.size(), 1) << errors.join(u'\n').toStdString();
    QTest::keyClick(shown.front()->Grid(), Qt::Key_Space);
    const TGrading marked = shown.front()->Grading();
    // The same grading again, while its window is open: that window, not a second one.
    chosen = {GradingFilePath(files)};
    form.ActionOpenGrading->trigger();
    // Compares the pointers, so a second window would fail it, and so would the first one being
    // replaced.
    EXPECT_EQ(gradingWindows(), shown);
    chosen = files;
    shown.front()->close();
    // Closing deletes the window through a DeferredDelete event. Sending it here makes sure the
    // window is really gone, so the next opening has to resume from disk.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(gradingWindows().size(), 0);

    chosen = {GradingFilePath(files)};
    form.ActionOpenGrading->trigger();
    shown = gradingWindows();
    ASSERT_EQ(shown.size(), 1) << errors.join(u'\n').toStdString();
    EXPECT_EQ(shown.front()->Grading(), marked);
    // Space marked sheet 1 of question 1, and sheet 2 has writing there, so it is the first answer
    // still waiting.
    EXPECT_EQ(shown.front()->CurrentEntry(), 1);
    EXPECT_EQ(errors, QStringList());
}

}  // namespace
