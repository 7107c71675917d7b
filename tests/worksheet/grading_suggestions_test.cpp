// The grading window with the reader's suggestions: each cell shows what was read and the mark
// suggested, pale until confirmed; answers to look at come first unless the sheet order is asked
// for; Enter confirms the question's waiting suggestions and writes them at once; a key on a cell
// is the teacher's own mark; the counter says how many are suggested, confirmed and left.
#include <gtest/gtest.h>
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <memory>
#include <vector>

#include "grading/grading_file.h"
#include "grading_support.h"
#include "scan/cut_out.h"
#include "scan/scan_reader.h"
#include "test_sheets.h"
#include "worksheet/grading_window.h"

using namespace test_sheets;
using grading_support::C;
using grading_support::E;
using grading_support::U;
using grading_support::W;

namespace {

const QString kCode = QStringLiteral("7K2MQX");
constexpr int kSheets = 7;
constexpr int kQuestion = 0;
// The mark's square in a cell (logical pixels), as the grid draws it: kBadge wide and tall, the
// cell's padding from its top and right.
constexpr int kBadge = 64;
constexpr int kPadding = 8;

// A cut-out with a few pencil strokes, as written digits.
QImage writtenCutOut() {
    QImage image(qRound(30 / kCutOutPixel), qRound(14 / kCutOutPixel), QImage::Format_Grayscale8);
    image.fill(255);
    QPainter painter(&image);
    painter.setPen(QPen(QColor(60, 60, 60), 4));
    painter.drawLine(40, 30, 40, 120);
    painter.drawLine(80, 30, 120, 120);
    return image;
}

TAnswerReading reading(TSuggestion suggestion, const char* text, double confidence) {
    return {QString::fromUtf8(text), confidence, suggestion};
}

// Question 1 of sheets 1 … 7 as read: ○ 12.6; × 13.6; unsure; まちがい例 18.6; ○ where the ink
// judgement was unsure (要確認); not read; ○.
std::vector<TPageReadings> pageReadings() {
    std::vector<TPageReadings> pages(kSheets);
    pages[0][kQuestion] = reading(TSuggestion::Correct, "12.6", 0.98);
    pages[1][kQuestion] = reading(TSuggestion::Wrong, "13.6", 0.95);
    pages[2][kQuestion] = reading(TSuggestion::Unsure, "1", 0.3);
    pages[3][kQuestion] = reading(TSuggestion::End, "18.6", 0.9);
    pages[4][kQuestion] = reading(TSuggestion::Correct, "12.6", 0.9);
    pages[6][kQuestion] = reading(TSuggestion::Correct, "12.6", 0.99);
    return pages;
}

// Pixels of a full ○ (the mark's red) and of a pale one, in rect.
int fullRed(const QImage& image, const QRect& rect) {
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 90 && c.blue() < 90) ++count;
        }
    return count;
}

int paleRed(const QImage& image, const QRect& rect) {
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 225 && c.green() > 130 && c.green() < 215 &&
                qAbs(c.green() - c.blue()) < 20)
                ++count;
        }
    return count;
}

QRect badgeOf(const QRect& cell) {
    return QRect(cell.right() - kPadding - kBadge + 1, cell.top() + kPadding, kBadge, kBadge);
}

// A hand-made scan of kSheets pupils' sheets, every answer written (sheet 5's first one not
// surely: 要確認), graded anew, and the readings put in through the window as the program does.
class SuggestionsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        const QString file =
            grading_support::writeFile(m_dir.path(), QStringLiteral("scan.pdf"), "%PDF-1.4\n");
        auto scan = std::make_shared<TScanResult>();
        for (int k = 1; k <= kSheets; ++k) {
            TScanPage page;
            page.kind = TScanPageKind::Pupil;
            page.mark = markOf(kCode, k, kSheets, unitRow(u"cm"));
            page.file = file;
            page.pageInFile = k;
            for (int q = 0; q < kMarkProblems; ++q)
                page.answers[std::size_t(q)].push_back(
                    {writtenCutOut(), q == kQuestion && k == 5 ? TInk::Unsure : TInk::Written});
            scan->pages.push_back(page);
        }
        gradingPath = GradingFilePath({file});
        window = std::make_unique<TGradingWindow>(scan, MakeGrading(*scan, {file}), gradingPath,
                                                  layoutFor);
        TGradingPrompts prompts;
        prompts.confirm = [this](const QString& question, const QString&) {
            asked << question;
            return true;
        };
        prompts.reportError = [this](const QString& message) { errors << message; };
        window->SetPrompts(prompts);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->ApplyReadings(pageReadings());
        window->SetCurrentQuestion(kQuestion);
        window->Grid()->setFocus();
    }

    TGrading onDisk() const {
        const TGradingRead read = ReadGradingFile(gradingPath);
        EXPECT_TRUE(read.grading) << read.error.toStdString();
        return read.grading ? *read.grading : TGrading();
    }

    // The sheets' numbers in the grid's order.
    std::vector<int> shownOrder() const {
        std::vector<int> shown;
        for (int position = 0; position < kSheets; ++position)
            shown.push_back(
                window->Grading().sheets[std::size_t(window->EntryAt(position))].mark.sheet);
        return shown;
    }

    std::array<TMark, kSheets> marks() const {
        std::array<TMark, kSheets> result{};
        for (int i = 0; i < kSheets; ++i)
            result[std::size_t(i)] = window->Grading().sheets[std::size_t(i)].marks[kQuestion];
        return result;
    }

    std::array<bool, kSheets> confirmed() const {
        std::array<bool, kSheets> result{};
        for (int i = 0; i < kSheets; ++i)
            result[std::size_t(i)] = window->Grading().sheets[std::size_t(i)].confirmed[kQuestion];
        return result;
    }

    QTemporaryDir m_dir;
    QString gradingPath;
    std::unique_ptr<TGradingWindow> window;
    QStringList asked;
    QStringList errors;
};

TEST_F(SuggestionsTest, CellsShowTheReadingAndTheSuggestionWhichIsNoMarkYet) {
    // Written at once, readings and all, with no mark.
    EXPECT_EQ(onDisk(), window->Grading());
    EXPECT_EQ(marks(), (std::array{U, U, U, U, U, U, U}));
    const TGradingCell first = window->Cell(0);
    EXPECT_EQ(first.reading, QStringLiteral("「12.6」"));
    EXPECT_EQ(first.suggestion, TSuggestion::Correct);
    EXPECT_EQ(first.suggested, C);
    EXPECT_EQ(first.mark, U);
    EXPECT_EQ(window->Cell(3).suggested, E);
    EXPECT_EQ(window->Cell(2).suggested, U);  // unsure: the teacher looks
    EXPECT_EQ(window->Cell(4).suggested, U);  // 要確認 wins over what was read
    EXPECT_EQ(window->Cell(5).suggestion, TSuggestion::None);
    EXPECT_EQ(errors, QStringList());
}

TEST_F(SuggestionsTest, AnswersToLookAtComeFirstAndTheToggleKeepsSheetOrder) {
    // Sheet 3 (the reader unsure) and sheet 5 (要確認) first, the rest in sheet order; the
    // current answer is the first of them.
    EXPECT_EQ(shownOrder(), (std::vector{3, 5, 1, 2, 4, 6, 7}));
    EXPECT_EQ(window->CurrentEntry(), 2);
    EXPECT_LT(window->CellRect(4).top() * 10000 + window->CellRect(4).left(),
              window->CellRect(0).top() * 10000 + window->CellRect(0).left());

    window->CheckSheetOrder->click();
    EXPECT_TRUE(window->SheetOrder());
    EXPECT_TRUE(window->ActionSheetOrder->isChecked());
    EXPECT_EQ(shownOrder(), (std::vector{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(window->CurrentEntry(), 2);  // the same answer, in its place
    EXPECT_EQ(window->PositionOf(2), 2);
    // Another question and back: still in sheet order.
    window->SetCurrentQuestion(1);
    window->SetCurrentQuestion(kQuestion);
    EXPECT_EQ(shownOrder(), (std::vector{1, 2, 3, 4, 5, 6, 7}));

    window->ActionSheetOrder->trigger();
    EXPECT_FALSE(window->SheetOrder());
    EXPECT_FALSE(window->CheckSheetOrder->isChecked());
    EXPECT_EQ(shownOrder(), (std::vector{3, 5, 1, 2, 4, 6, 7}));
}

TEST_F(SuggestionsTest, ASuggestedCircleIsDrawnPaleAndAConfirmedOneFull) {
    const QImage before = window->Grid()->grab().toImage();
    const QRect suggested = badgeOf(window->CellRect(0));
    const QRect unread = badgeOf(window->CellRect(5));
    EXPECT_EQ(fullRed(before, suggested), 0);
    EXPECT_GT(paleRed(before, suggested), 60);
    EXPECT_EQ(paleRed(before, unread), 0);

    QTest::keyClick(window->Grid(), Qt::Key_Return);
    ASSERT_EQ(window->Grading().sheets[0].marks[kQuestion], C);
    const QImage after = window->Grid()->grab().toImage();
    const QRect confirmedBadge = badgeOf(window->CellRect(0));
    EXPECT_GT(fullRed(after, confirmedBadge), 3 * paleRed(before, suggested) / 2);
    // The teacher's own ○ looks the same as a confirmed one.
    window->SetCurrentEntry(5);
    QTest::keyClick(window->Grid(), Qt::Key_1);
    const QImage own = window->Grid()->grab().toImage();
    EXPECT_NEAR(fullRed(own, badgeOf(window->CellRect(5))), fullRed(after, confirmedBadge),
                fullRed(after, confirmedBadge) / 10);
}

TEST_F(SuggestionsTest, EnterConfirmsTheQuestionsSuggestionsButThoseToLookAtAndTheMarked) {
    // The teacher's own × on sheet 7, suggested ○.
    window->SetCurrentEntry(6);
    QTest::keyClick(window->Grid(), Qt::Key_2);
    ASSERT_EQ(window->Grading().sheets[6].marks[kQuestion], W);
    const TGrading before = window->Grading();

    QTest::keyClick(window->Grid(), Qt::Key_Return);

    EXPECT_EQ(marks(), (std::array{C, W, U, E, U, U, W}));
    EXPECT_EQ(confirmed(), (std::array{true, true, false, true, false, false, false}));
    // Nothing else changed, and the file on disk holds it all.
    TGrading expected = before;
    for (const int i : {0, 1, 3}) {
        expected.sheets[std::size_t(i)].marks[kQuestion] = marks()[std::size_t(i)];
        expected.sheets[std::size_t(i)].confirmed[kQuestion] = true;
    }
    EXPECT_EQ(window->Grading(), expected);
    EXPECT_EQ(onDisk(), expected);
    QFile file(gradingPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().count("\"confirmed\": true"), 3);
    // On to the first answer left in the grid's order: sheet 3's, which the reader was unsure of.
    EXPECT_EQ(window->CurrentEntry(), 2);
    EXPECT_FALSE(window->ButtonConfirmSuggestions->isEnabled());

    // Enter again: nothing left to confirm, nothing written.
    ASSERT_TRUE(QFile::remove(gradingPath));
    QTest::keyClick(window->Grid(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_FALSE(QFile::exists(gradingPath));
    EXPECT_EQ(window->Grading(), expected);
}

TEST_F(SuggestionsTest, AKeyOnACellIsTheTeachersOwnMarkOverASuggestionOrAConfirmation) {
    QTest::keyClick(window->Grid(), Qt::Key_Return);
    ASSERT_TRUE(window->Grading().sheets[0].confirmed[kQuestion]);
    // × over a confirmed ○, then ○ again: the teacher's own, no longer a confirmation.
    window->SetCurrentEntry(0);
    QTest::keyClick(window->Grid(), Qt::Key_2);
    EXPECT_EQ(window->Grading().sheets[0].marks[kQuestion], W);
    EXPECT_FALSE(window->Grading().sheets[0].confirmed[kQuestion]);
    window->SetCurrentEntry(0);
    QTest::keyClick(window->Grid(), Qt::Key_1);
    EXPECT_EQ(window->Grading().sheets[0].marks[kQuestion], C);
    EXPECT_FALSE(window->Grading().sheets[0].confirmed[kQuestion]);
    EXPECT_EQ(onDisk(), window->Grading());
    // Taken away: the suggestion waits again, and Enter confirms it.
    window->SetCurrentEntry(0);
    QTest::keyClick(window->Grid(), Qt::Key_Delete);
    EXPECT_EQ(window->Grading().sheets[0].marks[kQuestion], U);
    EXPECT_EQ(window->Cell(0).suggested, C);
    QTest::keyClick(window->Grid(), Qt::Key_Return);
    EXPECT_EQ(window->Grading().sheets[0].marks[kQuestion], C);
    EXPECT_TRUE(window->Grading().sheets[0].confirmed[kQuestion]);
}

TEST_F(SuggestionsTest, TheCounterSaysHowManyAreSuggestedConfirmedAndLeft) {
    // 42 answers unmarked; 4 suggestions wait, all in question 1 (sheets 1, 2, 4, 7).
    EXPECT_EQ(window->LabelCounter->text(),
              QStringLiteral("この問題の残り 7 問　／　全部で残り 42 問（うち要確認 1 問）\n"
                             "提案 4　確定 0　提案なしの残り 38"));
    EXPECT_TRUE(window->ButtonConfirmSuggestions->isEnabled());
    EXPECT_TRUE(window->ActionConfirmSuggestions->isEnabled());
    window->SetCurrentEntry(6);
    QTest::keyClick(window->Grid(), Qt::Key_2);
    window->ButtonConfirmSuggestions->click();
    EXPECT_EQ(window->LabelCounter->text(),
              QStringLiteral("この問題の残り 3 問　／　全部で残り 38 問（うち要確認 1 問）\n"
                             "提案 0　確定 3　提案なしの残り 38"));
    // The counter stands whole in the window's first size.
    EXPECT_LE(window->LabelCounter->sizeHint().width(), window->LabelCounter->width());
    EXPECT_LE(window->LabelCounter->geometry().right(), window->centralWidget()->width());
    // A question without readings has nothing to confirm.
    window->SetCurrentQuestion(1);
    EXPECT_FALSE(window->ButtonConfirmSuggestions->isEnabled());
    EXPECT_FALSE(window->ActionConfirmSuggestions->isEnabled());
}

TEST_F(SuggestionsTest, RestCorrectLeavesSuggestedCrossesAndUnsureReadingsToTheTeacher) {
    window->MarkRestCorrect();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains(
        QStringLiteral("まだ印のない 3 問を、すべて○にします（要確認の 1 問と、読み取りに自信が"
                       "ないか×・まちがい例が提案された 3 問はそのまま残します）")))
        << asked[0].toStdString();
    // Sheets 1 and 7 suggested ○ and sheet 6 not read: ○ by the teacher's word, not confirmed.
    EXPECT_EQ(marks(), (std::array{C, U, U, U, U, C, C}));
    EXPECT_EQ(confirmed(), (std::array<bool, kSheets>{}));
}

}  // namespace
