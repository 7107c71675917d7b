// The grading window's cells show each answer's cut-outs whole and legible at the window's first
// size, whatever their size, and the pupil's page around an answer opens with V or a
// double-click, shows that answer's own page, and marks as the grid does.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "class_set_scan.h"
#include "grading/grading_file.h"
#include "grading_support.h"
#include "named_rows.h"
#include "output/sheet_pages.h"
#include "scan/cut_out.h"
#include "scan/scan_reader.h"
#include "test_sheets.h"
#include "worksheet/answer_page_view.h"
#include "worksheet/grading_window.h"

using namespace test_sheets;

namespace {

using ::PrintTo;

const QString kCode = QStringLiteral("7K2MQX");

// The legibility the cells promise: 6 mm digits at least 24 pixels tall.
constexpr double kLegiblePixelsPerMm = 4;

bool dark(QRgb pixel) {
    return qGray(pixel) < 100;
}

// Pencil: dark grey, neither the window's colours nor the view's blue outlines.
bool pencil(QRgb pixel) {
    return qRed(pixel) < 140 && qAbs(qRed(pixel) - qBlue(pixel)) < 16 &&
           qAbs(qRed(pixel) - qGreen(pixel)) < 16;
}

template <typename Test>
int countIn(const QImage& image, const QRect& rect, Test test) {
    int count = 0;
    const QRect inside = rect.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (test(image.pixel(x, y))) ++count;
    return count;
}

// ---------------------------------------------------------------------------------------------
// Cells: cut-outs of any size, made by hand, each with a frame of ink 0.3 mm wide 0.4 mm inside
// its edges, so that a cell that cuts off any side of it loses that side's ink; one sheet's
// answers taken for empty.

constexpr int kFrameInset = 4;  // cut-out pixels (kCutOutPixel mm)
constexpr int kFrameWidth = 3;

QImage framedCutOut(QSizeF mm) {
    QImage image(qRound(mm.width() / kCutOutPixel), qRound(mm.height() / kCutOutPixel),
                 QImage::Format_Grayscale8);
    image.fill(255);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 40, 40));
    const QRect outer = image.rect().adjusted(kFrameInset, kFrameInset, -kFrameInset, -kFrameInset);
    painter.drawRect(outer);
    painter.setBrush(Qt::white);
    painter.drawRect(outer.adjusted(kFrameWidth, kFrameWidth, -kFrameWidth, -kFrameWidth));
    return image;
}

// ---------------------------------------------------------------------------------------------
// Answers the reader could not tell written from empty (要確認): first in their question, marked
// by the teacher one by one, never by 残りを○にする, and counted until decided.

TEST(UnsureCells, ComeFirstAreLookedAtOneByOneAndCountedUntilDecided) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file =
        grading_support::writeFile(dir.path(), QStringLiteral("scan.pdf"), "%PDF-1.4\n");
    // Sheets 1 … 5; question 1 unsure on sheets 2 and 5, empty on sheet 3.
    constexpr int kSheets = 5;
    auto scan = std::make_shared<TScanResult>();
    for (int k = 1; k <= kSheets; ++k) {
        TScanPage page;
        page.kind = TScanPageKind::Pupil;
        page.mark = markOf(kCode, k, kSheets, unitRow(u"cm"));
        page.file = file;
        page.pageInFile = k;
        for (int q = 0; q < kMarkProblems; ++q) {
            TInk ink = TInk::Written;
            if (q == 0 && (k == 2 || k == 5)) ink = TInk::Unsure;
            if (q == 0 && k == 3) ink = TInk::Empty;
            page.answers[std::size_t(q)].push_back({framedCutOut(QSizeF(30, 14)), ink});
        }
        scan->pages.push_back(page);
    }
    const TGrading grading = MakeGrading(*scan, {file});
    TGradingWindow window(scan, grading, GradingFilePath({file}), layoutFor);
    QStringList asked;
    QStringList told;
    TGradingPrompts prompts;
    prompts.confirm = [&asked](const QString& question, const QString&) {
        asked << question;
        return true;
    };
    prompts.reportNotice = [&told](const QString& notice) { told << notice; };
    window.SetPrompts(prompts);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.SetCurrentQuestion(0);

    // The grid: sheets 2 and 5 first, then 1, 3, 4; the current answer is sheet 2's.
    std::vector<int> shown;
    for (int position = 0; position < kSheets; ++position)
        shown.push_back(window.Grading().sheets[std::size_t(window.EntryAt(position))].mark.sheet);
    EXPECT_EQ(shown, (std::vector<int>{2, 5, 1, 3, 4}));
    // Where the cells lie follows: sheet 2's cell first, sheet 5's before sheet 1's.
    const auto place = [&window](int entry) {
        return std::pair(window.CellRect(entry).top(), window.CellRect(entry).left());
    };
    for (int entry : {0, 2, 3, 4}) EXPECT_LT(place(1), place(entry)) << entry;
    EXPECT_LT(place(1), place(4));
    EXPECT_LT(place(4), place(0));
    EXPECT_EQ(window.CurrentEntry(), 1);
    EXPECT_TRUE(window.Cell(1).unsure);
    EXPECT_FALSE(window.Cell(2).unsure);
    EXPECT_TRUE(window.Cell(2).empty);
    EXPECT_TRUE(window.LabelCounter->text().contains(QStringLiteral("うち要確認 2 問")))
        << window.LabelCounter->text().toStdString();

    // 残りを○にする leaves them to the teacher.
    window.MarkRestCorrect();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains(QStringLiteral("要確認の 2 問はそのまま残します")))
        << asked[0].toStdString();
    EXPECT_EQ(window.Grading().sheets[0].marks[0], TMark::Correct);
    EXPECT_EQ(window.Grading().sheets[1].marks[0], TMark::Unmarked);
    EXPECT_EQ(window.Grading().sheets[4].marks[0], TMark::Unmarked);
    window.MarkRestCorrect();
    EXPECT_EQ(asked.size(), 1);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(QStringLiteral("要確認の 2 問"))) << told[0].toStdString();

    // A key decides one, and the cursor goes on in the grid's order: to sheet 5's.
    QTest::keyClick(window.Grid(), Qt::Key_2);
    EXPECT_EQ(window.Grading().sheets[1].marks[0], TMark::Wrong);
    EXPECT_EQ(window.CurrentEntry(), 4);
    EXPECT_EQ(UnsureCount(window.Grading()), 1);
    EXPECT_TRUE(window.LabelCounter->text().contains(QStringLiteral("うち要確認 1 問")));
    QTest::keyClick(window.Grid(), Qt::Key_1);
    EXPECT_EQ(UnsureCount(window.Grading()), 0);
    EXPECT_FALSE(window.LabelCounter->text().contains(QStringLiteral("要確認")));
}

// A picture to look at, written to /tmp/look/ only when run by hand
// (--gtest_also_run_disabled_tests --gtest_filter='*PencilClass*'): grading-pencil.png, the
// grading window on a class of six written in a hard, light pencil (0.8 of the paper) through a
// copier, the blanks left empty carrying eraser smudges and show-through.
TEST(PencilClass, DISABLED_GradingWindowToTmpLook) {
    const QDir look(QStringLiteral("/tmp/look"));
    ASSERT_TRUE(look.mkpath(QStringLiteral(".")));
    QTemporaryDir dir;
    const QString file =
        grading_support::writeFile(dir.path(), QStringLiteral("scan.pdf"), "%PDF-1.4\n");
    class_set_scan::PencilStyle style;
    style.share = 0.8;
    style.leftovers = true;
    const auto pages = class_set_scan::writePupilPages(
        unitRow(u"cm"), {"w.w.w.", ".w.w.w", "wwwwww", "ww..ww", "w.wwww", "wwww.w"}, style);
    auto scan = std::make_shared<TScanResult>();
    for (const class_set_scan::WrittenPage& written : pages) {
        Copier copier;
        copier.dpi = 150;
        copier.noise = 5;
        copier.jpegQuality = 60;
        copier.seed = unsigned(written.mark.sheet);
        TScanPage page =
            ReadScanPage(copyPage(written.image, written.dpi, copier), ClassSetPageLayout);
        ASSERT_EQ(page.kind, TScanPageKind::Pupil);
        page.file = file;
        page.pageInFile = written.mark.sheet;
        scan->pages.push_back(page);
    }
    TGradingWindow window(scan, MakeGrading(*scan, {file}), GradingFilePath({file}),
                          ClassSetPageLayout);
    window.resize(1280, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (int question : {1, 0}) {
        window.SetCurrentQuestion(question);
        QApplication::processEvents();
        EXPECT_TRUE(window.grab().save(
            look.filePath(QStringLiteral("grading-pencil-q%1.png").arg(question + 1))));
    }
}

struct CellRow {
    std::string name;
    QStringView unit;  // a key of kUnitChoices
    QSizeF areaMm;     // each writing area's cut-out, clearance included
};

class GradingCells : public testing::TestWithParam<CellRow> {};

TEST_P(GradingCells, EachCutOutIsDrawnWholeAndLegibleAtTheFirstWindowSize) {
    const CellRow& row = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file =
        grading_support::writeFile(dir.path(), QStringLiteral("scan.pdf"), "%PDF-1.4\n");
    constexpr int kSheets = 4;
    // Taken for empty by the reader (faint pencil, say): 無回答, and still shown whole for the
    // teacher to see.
    constexpr int kEmptySheet = 2;
    const int unit = unitRow(row.unit);
    const int areas = row.unit == u"cm-mm" ? 2 : 1;
    auto scan = std::make_shared<TScanResult>();
    for (int k = 1; k <= kSheets; ++k) {
        TScanPage page;
        page.kind = TScanPageKind::Pupil;
        page.mark = markOf(kCode, k, kSheets, unit);
        page.file = file;
        page.pageInFile = k;
        for (auto& answer : page.answers)
            for (int area = 0; area < areas; ++area)
                answer.push_back(TWritingCutOut{framedCutOut(row.areaMm),
                                                k != kEmptySheet ? TInk::Written : TInk::Empty});
        scan->pages.push_back(page);
    }
    TGrading grading = MakeGrading(*scan, {file});
    ASSERT_EQ(grading.sheets.size(), std::size_t(kSheets));
    TGradingWindow window(scan, grading, GradingFilePath({file}), layoutFor);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();

    // Legible, and a class's worth in view: at least two cells side by side and two rows whole.
    EXPECT_GE(window.PixelsPerMm(), kLegiblePixelsPerMm);
    const QSize viewport = window.ScrollGrid->viewport()->size();
    EXPECT_GE(window.Columns(), 2);
    EXPECT_LE(window.CellRect(0).width(), viewport.width());
    EXPECT_LE(2 * window.CellRect(0).height(), viewport.height());

    ASSERT_TRUE(window.Cell(kEmptySheet - 1).empty);
    const QImage grid = window.Grid()->grab().toImage();
    for (int entry = 0; entry < kSheets; ++entry)
        for (int area = 0; area < areas; ++area) {
            SCOPED_TRACE("sheet " + std::to_string(entry + 1) + ", area " +
                         std::to_string(area + 1));
            const QRect drawn = window.WritingRect(entry, area);
            // Its aspect kept, at the question's scale, inside its cell.
            EXPECT_NEAR(drawn.width(), row.areaMm.width() * window.PixelsPerMm(), 1.0);
            EXPECT_NEAR(drawn.height(), row.areaMm.height() * window.PixelsPerMm(), 1.0);
            EXPECT_TRUE(window.CellRect(entry).contains(drawn));
            if (area > 0) {
                EXPECT_FALSE(drawn.intersects(window.WritingRect(entry, area - 1)));
            }
            // The ink along each of its four sides shows, where the cut-out puts it.
            const int edge =
                int(std::ceil((kFrameInset + kFrameWidth) * kCutOutPixel * window.PixelsPerMm())) +
                1;
            const QRect middle = drawn.adjusted(edge, edge, -edge, -edge);
            const QRect sides[] = {
                QRect(drawn.left(), middle.top(), edge, middle.height()),
                QRect(drawn.right() - edge + 1, middle.top(), edge, middle.height()),
                QRect(middle.left(), drawn.top(), middle.width(), edge),
                QRect(middle.left(), drawn.bottom() - edge + 1, middle.width(), edge)};
            for (const QRect& side : sides) {
                const int length = std::max(side.width(), side.height());
                EXPECT_GE(countIn(grid, side, dark), length * 9 / 10)
                    << "side " << side.x() << "," << side.y() << " " << side.width() << "×"
                    << side.height();
            }
            EXPECT_EQ(countIn(grid, middle, dark), 0);
        }
}

INSTANTIATE_TEST_SUITE_P(Sizes, GradingCells,
                         testing::Values(CellRow{"OneLowBand", u"cm", QSizeF(36, 12.8)},
                                         CellRow{"OneAreaTheWholeRoom", u"cm", QSizeF(37, 27)},
                                         CellRow{"OneTallNarrowArea", u"centimetre",
                                                 QSizeF(27, 40)},
                                         CellRow{"TwoAreasTheWholeRoom", u"cm-mm", QSizeF(30, 25)},
                                         CellRow{"TwoWideAreas", u"cm-mm", QSizeF(37, 27)}),
                         rowName<CellRow>);

// ---------------------------------------------------------------------------------------------
// The region the page view shows, on the pages this program prints and on the scan tests' sheets.

struct RegionRow {
    std::string name;
    QStringView unit;
    bool programsPage;  // ClassSetPageLayout, else the scan tests' hand-made layout
};

class PageRegion : public testing::TestWithParam<RegionRow> {};

TEST_P(PageRegion, HoldsTheWholeBlankTheRulersEndAndTheLineOnThePaper) {
    const RegionRow& row = GetParam();
    const TSetMark mark = markOf(kCode, 1, 1, unitRow(row.unit));
    const std::optional<TSetPageLayout> layout =
        row.programsPage ? ClassSetPageLayout(mark) : layoutFor(mark);
    ASSERT_TRUE(layout);
    const QRectF paper(QPointF(0, 0), layout->paper);
    for (int q = 0; q < kMarkProblems; ++q) {
        SCOPED_TRACE("question " + std::to_string(q + 1));
        const QRectF region = AnswerPageRegion(*layout, q);
        EXPECT_TRUE(paper.contains(region));
        for (const QRectF& area : layout->answers[std::size_t(q)].areas) {
            // The area, the line under it (within 2 mm) and digits running 2 mm past it.
            EXPECT_TRUE(region.contains(area.adjusted(-2, -2, 2, 4)));
        }
        // The ruler's last centimetre, top to bottom.
        const QRectF ruler = layout->rulers[std::size_t(q)];
        EXPECT_TRUE(region.contains(QRectF(ruler.right() - 10, ruler.top(), 10, ruler.height())));
        // An answer of another row never stands whole in it.
        for (int other = 0; other < kMarkProblems; ++other)
            if (other != q) {
                EXPECT_FALSE(region.contains(layout->answers[std::size_t(other)].areas.front()));
            }
    }
    EXPECT_TRUE(AnswerPageRegion(*layout, kMarkProblems).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Layouts, PageRegion,
                         testing::Values(RegionRow{"ProgramsPageCentimetre", u"centimetre", true},
                                         RegionRow{"ProgramsPageCm", u"cm", true},
                                         RegionRow{"ProgramsPageCmMm", u"cm-mm", true},
                                         RegionRow{"ProgramsPageNoUnit", u"none", true},
                                         RegionRow{"HandMadeCm", u"cm", false},
                                         RegionRow{"HandMadeCmMm", u"cm-mm", false}),
                         rowName<RegionRow>);

// ---------------------------------------------------------------------------------------------
// The page around an answer: two sheets scanned by the copier at 150 dpi, the first with
// question 3 written, the second with it left empty.

constexpr int kQuestion = 2;
const char* const kPatterns[] = {"wwwwww", "ww.www"};
constexpr int kPageSheets = 2;

class AnswerPageTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        for (int k = 1; k <= kPageSheets; ++k) {
            const Sheet sheet =
                writtenSheet(markOf(kCode, k, kPageSheets, unitRow(u"cm")), kPatterns[k - 1]);
            Copier copier;
            copier.dpi = 150;
            copier.angle = k % 2 ? 0.7 : -0.9;
            copier.shift = QPointF(1.5, -1);
            const QString path = m_dir.filePath(QStringLiteral("scan-%1.png").arg(k));
            ASSERT_TRUE(scan(sheet, copier).save(path));
            files << path;
        }
        auto read = std::make_shared<TScanResult>(ReadScan(files, layoutFor));
        TGrading grading = MakeGrading(*read, files);
        ASSERT_EQ(grading.sheets.size(), std::size_t(kPageSheets));
        gradingPath = GradingFilePath(files);
        window = std::make_unique<TGradingWindow>(read, grading, gradingPath, layoutFor);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->SetCurrentQuestion(kQuestion);
        window->SetCurrentEntry(0);
        window->Grid()->setFocus();
    }

    TGrading onDisk() const {
        const TGradingRead read = ReadGradingFile(gradingPath);
        EXPECT_TRUE(read.grading) << read.error.toStdString();
        return read.grading ? *read.grading : TGrading();
    }

    QTemporaryDir m_dir;
    QStringList files;
    QString gradingPath;
    std::unique_ptr<TGradingWindow> window;
};

TEST_F(AnswerPageTest, VShowsTheAnswerOnItsOwnPageLargerThanTheCell) {
    QTest::keyClick(window->Grid(), Qt::Key_V);
    ASSERT_TRUE(window->AnswerPageShown());
    TAnswerPageView* view = window->AnswerPage();
    EXPECT_TRUE(view->HasPage()) << view->Failure().toStdString();
    EXPECT_TRUE(view->Caption().startsWith(QStringLiteral("No. 1　問3　")))
        << view->Caption().toStdString();

    const TSetPageLayout layout = layoutForUnit(unitRow(u"cm"));
    const QTransform toView = view->PaperToWidget();
    EXPECT_GT(toView.m11(), 1.5 * window->PixelsPerMm());
    // The whole blank, and the ruler's end left of it, in view.
    const QRectF area = layout.answers[kQuestion].areas[0];
    EXPECT_TRUE(view->rect().contains(toView.mapRect(area).toAlignedRect()));
    const QRectF rulerEnd(layout.rulers[kQuestion].right() - 5, layout.rulers[kQuestion].top(), 5,
                          layout.rulers[kQuestion].height());
    EXPECT_TRUE(view->rect().contains(toView.mapRect(rulerEnd).toAlignedRect()));

    // Where the pupil wrote on this page, the view shows pencil.
    const QRect ink =
        toView.mapRect(writtenInk(layout, kQuestion, 0, QStringLiteral("7"))).toAlignedRect();
    const QImage first = view->grab().toImage();
    EXPECT_GT(countIn(first, ink, pencil), ink.width() * ink.height() / 20);

    // The next sheet's page, which has nothing written there: the view follows, and shows none.
    QTest::keyClick(window->AnswerPage(), Qt::Key_Right);
    EXPECT_EQ(window->CurrentEntry(), 1);
    EXPECT_TRUE(window->AnswerPage()->Caption().startsWith(QStringLiteral("No. 2　")));
    const QImage second = window->AnswerPage()->grab().toImage();
    EXPECT_LT(countIn(second, ink, pencil), 5);
}

TEST_F(AnswerPageTest, KeysMarkFromThePageAndEscGoesBackToTheGrid) {
    QTest::keyClick(window->Grid(), Qt::Key_V);
    ASSERT_TRUE(window->AnswerPageShown());
    ASSERT_TRUE(window->AnswerPage()->hasFocus());
    TGrading expected = window->Grading();

    QTest::keyClick(window->AnswerPage(), Qt::Key_2);
    expected.sheets[0].marks[kQuestion] = TMark::Wrong;
    EXPECT_EQ(window->Grading(), expected);
    EXPECT_EQ(onDisk(), expected);
    // On to the next answer, still on the page.
    EXPECT_EQ(window->CurrentEntry(), 1);
    EXPECT_TRUE(window->AnswerPageShown());

    QTest::keyClick(window->AnswerPage(), Qt::Key_Space);
    expected.sheets[1].marks[kQuestion] = TMark::Correct;
    EXPECT_EQ(onDisk(), expected);
    EXPECT_TRUE(window->AnswerPage()->Caption().contains(QStringLiteral("印: ○")))
        << window->AnswerPage()->Caption().toStdString();

    QTest::keyClick(window->AnswerPage(), Qt::Key_Escape);
    EXPECT_FALSE(window->AnswerPageShown());
    EXPECT_TRUE(window->Grid()->hasFocus());
    // V opens and closes it as well.
    QTest::keyClick(window->Grid(), Qt::Key_V);
    EXPECT_TRUE(window->AnswerPageShown());
    QTest::keyClick(window->AnswerPage(), Qt::Key_V);
    EXPECT_FALSE(window->AnswerPageShown());
}

TEST_F(AnswerPageTest, ADoubleClickOnACellShowsItsPageAndAnotherGoesBack) {
    QTest::mouseDClick(window->Grid(), Qt::LeftButton, {}, window->CellRect(1).center());
    ASSERT_TRUE(window->AnswerPageShown());
    EXPECT_EQ(window->CurrentEntry(), 1);
    EXPECT_TRUE(window->AnswerPage()->Caption().startsWith(QStringLiteral("No. 2　")));
    EXPECT_TRUE(window->AnswerPage()->HasPage());

    QTest::mouseDClick(window->AnswerPage(), Qt::LeftButton);
    EXPECT_FALSE(window->AnswerPageShown());
    EXPECT_EQ(window->CurrentEntry(), 1);
}

TEST_F(AnswerPageTest, APageNoLongerReadableSaysSoAndTheKeysStillMark) {
    ASSERT_TRUE(QFile::remove(files[0]));
    QTest::keyClick(window->Grid(), Qt::Key_V);
    ASSERT_TRUE(window->AnswerPageShown());
    EXPECT_FALSE(window->AnswerPage()->HasPage());
    EXPECT_FALSE(window->AnswerPage()->Failure().isEmpty());
    // Drawn without a page: the caption and the reason, no crash.
    EXPECT_FALSE(window->AnswerPage()->grab().isNull());

    QTest::keyClick(window->AnswerPage(), Qt::Key_1);
    EXPECT_EQ(onDisk().sheets[0].marks[kQuestion], TMark::Correct);
    EXPECT_TRUE(window->AnswerPage()->HasPage());  // the second sheet's file is there
}

}  // namespace
