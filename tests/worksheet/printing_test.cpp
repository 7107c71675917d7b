// Printing: the fit rule, the page written to a PDF printer, the panels around printing,
// new problems after a print and none after a failure.
#include <QFrame>
#include <QGroupBox>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ruler/measure.h"
#include "worksheet/form_oxtavel.h"
#include "worksheet/printing.h"
#include "worksheet/sheet_label.h"

namespace {

struct FitRow {
    const char* name;
    QSize image;
    QSize page;
    QSize printed;
};

class FitToPageTest : public testing::TestWithParam<FitRow> {};

TEST_P(FitToPageTest, KeepsAspectAndFillsOneSide) {
    const FitRow& row = GetParam();
    EXPECT_EQ(FitToPage(row.image, row.page), row.printed);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, FitToPageTest,
    testing::Values(
        // 1000 * 4000 / 700 = 5714.29: narrower than the page, the strip is at the right.
        FitRow{"FillsHeight", {1000, 700}, {6000, 4000}, {5714, 4000}},
        // 1000 * 4000 / 500 = 8000 is too wide: fill the width instead, strip at the bottom.
        FitRow{"FillsWidth", {1000, 500}, {6000, 4000}, {6000, 3000}},
        // Exactly the page's width takes the second branch.
        FitRow{"ExactWidth", {1500, 1000}, {6000, 4000}, {6000, 4000}},
        // 3 * 10 / 4 = 7.5 rounds half up to 8.
        FitRow{"HalfRoundsUp", {3, 4}, {100, 10}, {8, 10}},
        // Products beyond 32 bits.
        FitRow{"WideProducts", {100000, 70000}, {60000, 40000}, {57143, 40000}}),
    [](const testing::TestParamInfo<FitRow>& info) { return std::string(info.param.name); });

TEST(FitToPage, SheetOnA4LandscapeKeepsAspectAndFits) {
    TFormOxtavel form;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    const QSize page = printer.pageLayout().paintRectPixels(printer.resolution()).size();
    const QSize sheet = form.SheetRect().size();
    const QSize printed = FitToPage(sheet, page);
    ASSERT_GT(page.width(), page.height());
    // One side fills the page, the other fits, and the aspect ratio is kept within rounding.
    EXPECT_TRUE(printed.width() == page.width() || printed.height() == page.height());
    EXPECT_LE(printed.width(), page.width());
    EXPECT_LE(printed.height(), page.height());
    EXPECT_NEAR(double(printed.width()) / printed.height(), double(sheet.width()) / sheet.height(),
                0.002);
}

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000)) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

class PrintingTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_form.SetRandomSeed(42);
        m_form.SetErrorReporter([this](const QString& message) { m_errors << message; });
    }

    QString pdfPath() const { return m_dir.filePath(QStringLiteral("sheet.pdf")); }
    void printToFile() {
        m_form.Printer().setOutputFormat(QPrinter::PdfFormat);
        m_form.Printer().setOutputFileName(pdfPath());
    }
    QStringList problems() const {
        QStringList cells;
        for (int c = 1; c <= 6; ++c)
            cells << m_form.StringGrid1->Cells(c, 1) << m_form.StringGrid1->Cells(c, 2);
        return cells;
    }

    QTemporaryDir m_dir;
    TFormOxtavel m_form;
    QStringList m_errors;
};

TEST_F(PrintingTest, PanelsHiddenOnlyWhilePrinting) {
    printToFile();
    m_form.ButtonRadioGroupStartCloseClick(nullptr);  // the panel closed before printing
    ASSERT_TRUE(m_form.GroupBoxStart->isHidden());
    bool panelDuring = true;
    bool buttonsDuring = true;
    m_form.SetOnPrinting([&] {
        panelDuring = !m_form.GroupBoxStart->isHidden();
        buttonsDuring = !m_form.PanelButtons->isHidden();
    });
    m_form.ButtonPrintOut->click();
    EXPECT_FALSE(panelDuring);
    EXPECT_FALSE(buttonsDuring);
    // The panel is open after every print, over its opening button, which stays.
    EXPECT_FALSE(m_form.GroupBoxStart->isHidden());
    EXPECT_FALSE(m_form.PanelButtons->isHidden());
    EXPECT_FALSE(m_form.ButtonStart->isHidden());
    EXPECT_TRUE(m_errors.isEmpty());
}

TEST_F(PrintingTest, WritesOneLandscapeVectorPageThenDrawsNewProblems) {
    printToFile();
    const QStringList before = problems();
    QStringList printedProblems;
    m_form.SetOnPrinting([&] { printedProblems = problems(); });
    m_form.ButtonPrintOut->click();
    ASSERT_TRUE(m_errors.isEmpty()) << m_errors.join(u'\n').toStdString();
    EXPECT_EQ(printedProblems, before);
    EXPECT_NE(problems(), before);

    const QString info = run(QStringLiteral("pdfinfo"), {pdfPath()});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Oxtavel\\n"))));
    // A4 landscape: 842 x 595 points.
    EXPECT_TRUE(info.contains(QStringLiteral("842 x 595"))) << info.toStdString();
    // Vectors and text, not a picture of the screen.
    EXPECT_EQ(run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdfPath()})
                  .split(u'\n', Qt::SkipEmptyParts)
                  .size(),
              2);  // the listing's two heading lines, no image
    const QString text = run(QStringLiteral("pdftotext"), {pdfPath(), QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("センチメートル")));
    EXPECT_FALSE(text.contains(QStringLiteral("初期設定")));
    EXPECT_FALSE(text.contains(QStringLiteral("印刷")));
}

TEST_F(PrintingTest, PrintsTheWholeSheetWhateverTheWindowShows) {
    printToFile();
    m_form.resize(400, 300);  // far smaller than the sheet: the window scrolls
    m_form.show();
    m_form.SetOnPrinting([] {});
    m_form.ButtonPrintOut->click();
    ASSERT_TRUE(m_errors.isEmpty());
    const QString text = run(QStringLiteral("pdftotext"), {pdfPath(), QStringLiteral("-")});
    // The foot line and the last answer blank are far outside a 400 x 300 window.
    EXPECT_TRUE(text.contains(QStringLiteral("Oxtavel")));
    EXPECT_TRUE(text.contains(QStringLiteral("単位:センチメートル")));
    // Title, six captions, six answer blanks and the foot line.
    EXPECT_GE(text.count(QStringLiteral("センチメートル")), 14);
}

TEST_F(PrintingTest, NoPrinterReportsAndKeepsProblems) {
    // The CUPS client of this test reaches no server: no printer is installed.
    m_form.Printer().setOutputFormat(QPrinter::NativeFormat);
    const QStringList before = problems();
    m_form.ButtonRadioGroupStartCloseClick(nullptr);
    m_form.ButtonPrintOut->click();
    ASSERT_EQ(m_errors.size(), 1);
    EXPECT_EQ(m_errors.front(), QStringLiteral("デフォルト プリンタが存在しません."));
    EXPECT_FALSE(m_form.GroupBoxStart->isHidden());
    EXPECT_FALSE(m_form.PanelButtons->isHidden());
    EXPECT_EQ(problems(), before);
}

}  // namespace
