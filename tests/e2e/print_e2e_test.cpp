// Printing through a real CUPS scheduler, the test's own: "印刷(&P)" in the real window sends one
// landscape page with the sheet (and neither panel) to the default printer, a cups-pdf queue, and
// then draws new problems; once the printer has gone away, or when it does not accept jobs, the
// same button reports it in an error box and on stderr, prints nothing and keeps the problems.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <iostream>
#include <memory>

#include "e2e_support.h"
#include "printing_window.h"
#include "private_cups.h"
#include "sheet_pixels.h"

namespace {

constexpr int kDialogTimeout = 30'000;
constexpr int kRenderDpi = 150;
const QString kJobTitle = QStringLiteral("Oxtavel");
const QString kNoPrinterMessage = QStringLiteral("デフォルト プリンタが存在しません.");
const QString kNotAcceptingMessage = QStringLiteral(
    "プリンタ「PDF」は印刷を受け付けていません。"
    "プリンタの状態を確かめてから、もう一度印刷してください。");

class PrintE2E : public e2e::PrintingWindowTest {
protected:
    QImage settled() {
        QString error;
        QImage client = m_program->settledClient(&error);
        EXPECT_FALSE(client.isNull()) << error.toStdString();
        return client;
    }

    bool click(const QRect& target) {
        QString error;
        const bool ok = m_program->click(target.center(), &error);
        EXPECT_TRUE(ok) << error.toStdString();
        return ok;
    }

    QList<testcups::Job> jobs() {
        QString error;
        const QList<testcups::Job> all = m_cups->jobs(QString(), &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return all;
    }

    // Presses "印刷(&P)" and expects an error box that says message, also on stderr; dismisses
    // it and checks that the window is as before the press: panels back, the same problems.
    void expectPrintRefused(const QString& message) {
        const QImage before = settled();
        const QString mainWindow = m_program->windowId();

        ASSERT_TRUE(click(sheet::kPrintButton));
        QString dialog;
        e2e::waitUntil(
            [&] {
                for (const QString& w : m_program->visibleWindows())
                    if (w != mainWindow) dialog = w;
                return !dialog.isEmpty() || !m_program->process().isRunning();
            },
            kDialogTimeout, 200);
        ASSERT_FALSE(dialog.isEmpty()) << "no error box within " << kDialogTimeout << " ms";

        bool reported = false;
        for (const QString& line : m_program->process().stderrText().split(QLatin1Char('\n')))
            reported = reported || line.trimmed().endsWith(message);
        EXPECT_TRUE(reported) << "expected on stderr: " << message.toStdString() << "\nstderr:\n"
                              << m_program->process().stderrText().toStdString();

        // Dismiss the box: the panels are back and the problems are those of before.
        QString error;
        ASSERT_TRUE(m_program->pressKeyIn(dialog, QStringLiteral("Return"), &error))
            << error.toStdString();
        EXPECT_TRUE(e2e::waitUntil([&] { return !m_program->visibleWindows().contains(dialog); },
                                   kDialogTimeout, 200))
            << "the error box does not close";
        const QImage after = settled();
        EXPECT_EQ(e2e::joinedLines(sheet::settingsPanelFaults(after)), "");
        EXPECT_EQ(e2e::joinedLines(sheet::buttonFaults(after)), "");
        EXPECT_EQ(sheet::barRows(before, sheet::Covers{}), sheet::barRows(after, sheet::Covers{}))
            << "a failed print must not draw new problems";
        EXPECT_TRUE(jobs().isEmpty()) << "a job reached the scheduler";
        EXPECT_EQ(testcups::cupsPdfFilesOfJob(m_outDir, m_cups->firstJobId()), QStringList{});
        EXPECT_TRUE(m_program->process().isRunning());
    }
};

TEST_F(PrintE2E, PrintsTheSheetOnOneLandscapePageThenDrawsNewProblems) {
    const sheet::Covers panelClosed{.buttonRow = true, .settingsPanel = false};
    // Close the settings panel first, so that all six bars can be read on screen.
    ASSERT_FALSE(settled().isNull());
    ASSERT_TRUE(click(sheet::kPanelCloseButton));
    const QImage before = settled();
    for (int ruler = 0; ruler < int(sheet::kRulerTops.size()); ++ruler)
        ASSERT_EQ(e2e::joinedLines(sheet::rulerFaultsOnScreen(before, ruler, panelClosed)), "")
            << "after closing the settings panel, ruler " << ruler + 1;

    ASSERT_TRUE(click(sheet::kPrintButton));
    const QString pdf = waitForJobPdf();
    ASSERT_FALSE(pdf.isEmpty()) << "no finished PDF of job " << m_cups->firstJobId() << " in "
                                << m_outDir.path().toStdString() << " within "
                                << e2e::kPrintedPdfTimeout << " ms";
    EXPECT_EQ(jobs().size(), 1) << "one press, one job";

    // The window after printing: the settings panel is open again and the problems are new.
    const QImage afterPrint = settled();
    EXPECT_EQ(e2e::joinedLines(sheet::settingsPanelFaults(afterPrint)), "");
    ASSERT_TRUE(click(sheet::kPanelCloseButton));
    const QImage after = settled();
    EXPECT_NE(sheet::barRows(before, panelClosed), sheet::barRows(after, panelClosed))
        << "the six bars are the same as before printing (by chance only about once in 10^12)";

    // The job: one page, titled after the window caption.
    QString error;
    const QMap<QString, QString> info = e2e::pdfInfo(pdf, &error);
    ASSERT_FALSE(info.isEmpty()) << error.toStdString();
    EXPECT_EQ(info.value(QStringLiteral("Pages")), QStringLiteral("1"));
    // cups-pdf hands the title to Ghostscript as a PostScript string and keeps its parentheses.
    QString title = info.value(QStringLiteral("Title"));
    if (title.startsWith(QLatin1Char('(')) && title.endsWith(QLatin1Char(')')))
        title = title.mid(1, title.size() - 2);
    EXPECT_EQ(title.toStdString(), kJobTitle.toStdString());
    EXPECT_TRUE(QFileInfo(pdf).fileName().startsWith(kJobTitle));

    // The page: the sheet's long side along the paper's long side, upright either as it is
    // (landscape page) or once the page is turned (cups-pdf puts a landscape job on a portrait
    // A4 page with the content turned).
    const QImage page = e2e::renderPdfPage(pdf, kRenderDpi, &error);
    ASSERT_FALSE(page.isNull()) << error.toStdString();
    QString how;
    const std::optional<QImage> upright = sheet::uprightSheet(page, &how);
    RecordProperty("printed_page", QStringLiteral("%1x%2 px at %3 dpi: %4")
                                       .arg(page.width())
                                       .arg(page.height())
                                       .arg(kRenderDpi)
                                       .arg(how)
                                       .toStdString());
    if (!upright)
        std::cout << "page: "
                  << e2e::keepForInspection(page, QStringLiteral("printed_page")).toStdString()
                  << '\n';
    ASSERT_TRUE(upright) << how.toStdString();

    const sheet::PrintedSheet printed = sheet::scanPrintedSheet(*upright);
    ASSERT_EQ(printed.fault.toStdString(), "");
    // Scaled to fit: the sheet fills the page's width or its height, margins aside.
    const double fill = qMax(sheet::kSheetWidth * printed.scale / upright->width(),
                             sheet::kSheetHeight * printed.scale / upright->height());
    EXPECT_GE(fill, 0.85);
    EXPECT_LE(fill, 1.0);
    EXPECT_GE(printed.titleDarkPixels, printed.titleBox.width() * printed.titleBox.height() / 25)
        << "the title is missing on the page";
    // The page shows the problems that were on screen when the button was pressed.
    for (int ruler = 0; ruler < int(sheet::kRulerTops.size()); ++ruler) {
        SCOPED_TRACE(ruler + 1);
        const std::optional<sheet::BarMm> onScreen = sheet::barOnScreen(before, ruler, panelClosed);
        const std::optional<sheet::BarMm> onPaper = printed.rulers.at(ruler).bar;
        ASSERT_TRUE(onPaper.has_value());
        if (onScreen) {
            EXPECT_EQ(onPaper->start, onScreen->start);
            EXPECT_EQ(onPaper->end, onScreen->end);
        }
    }
    // Neither panel is printed (their texts would show if the text survives cups-pdf; the full
    // rows of ticks above already show that nothing covered the rulers).
    const QString text = e2e::pdfText(pdf, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("初期設定")));
    EXPECT_FALSE(text.contains(QStringLiteral("印刷")));
}

TEST_F(PrintE2E, WithThePrinterGoneReportsTheMissingDefaultPrinterAndPrintsNothing) {
    // The program started while the printer existed; now the scheduler has no printer left.
    // (Stopping the scheduler instead would leave CUPS_SERVER naming a socket that is gone, and
    // the CUPS client then asks the machine's own scheduler.)
    QString error;
    ASSERT_FALSE(settled().isNull());
    ASSERT_TRUE(m_cups->remove(e2e::kPdfQueue, &error)) << error.toStdString();
    expectPrintRefused(kNoPrinterMessage);
}

TEST_F(PrintE2E, APrinterThatRejectsJobsIsReportedAndNothingIsPrinted) {
    QString error;
    ASSERT_FALSE(settled().isNull());
    ASSERT_TRUE(m_cups->reject(e2e::kPdfQueue, &error)) << error.toStdString();
    expectPrintRefused(kNotAcceptingMessage);
}

}  // namespace
