// Printing through a real CUPS server: "印刷(&P)" in the real window sends one landscape page with
// the sheet (and neither panel) to the default printer, a cups-pdf queue started by
// scripts/cups-pdf-server, and then draws new problems; once the printer has gone away the same
// button reports the missing default printer and prints nothing.
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLockFile>
#include <gtest/gtest.h>

#include <iostream>
#include <memory>

#include "e2e_support.h"
#include "sheet_pixels.h"

namespace {

constexpr int kLockWait = 300'000;    // ms; another build tree's printing tests may hold CUPS
constexpr int kPdfTimeout = 120'000;  // ms from the click to the finished PDF
constexpr int kDialogTimeout = 30'000;
constexpr int kRenderDpi = 150;
const QString kJobTitle = QStringLiteral("Oxtavel");
const QString kNoPrinterMessage = QStringLiteral("デフォルト プリンタが存在しません.");

// The machine's own CUPS server, whatever the environment points at.
QProcessEnvironment localCups() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("CUPS_SERVER"));
    return env;
}

QString cupsPdfServer(const QString& command, QString* error) {
    const e2e::ToolResult r =
        e2e::runTool(e2e::cupsPdfServerPath(), {command}, 90'000, localCups());
    if (!r.ok()) {
        *error = QStringLiteral("cups-pdf-server %1: %2").arg(command, r.describe());
        return {};
    }
    return QString::fromUtf8(r.out).trimmed();
}

QStringList jobPdfs(const QDir& dir) {
    return dir.entryList({kJobTitle + QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
}

bool noPendingJobs() {
    const e2e::ToolResult r = e2e::runTool(QStringLiteral("lpstat"), {QStringLiteral("-o")},
                                           e2e::kToolTimeout, localCups());
    return r.ok() && r.out.trimmed().isEmpty();
}

class PrintE2E : public ::testing::Test {
protected:
    void SetUp() override {
        m_lock.setStaleLockTime(0);
        ASSERT_TRUE(m_lock.tryLock(kLockWait))
            << "another test run holds " << m_lock.fileName().toStdString();
        QString error;
        const QString out = cupsPdfServer(QStringLiteral("start"), &error);
        ASSERT_FALSE(out.isEmpty()) << error.toStdString();
        m_outDir = QDir(out);
        for (const QString& old : jobPdfs(m_outDir))
            ASSERT_TRUE(m_outDir.remove(old)) << "cannot remove " << old.toStdString();

        m_x = e2e::XServer::start(&error);
        ASSERT_TRUE(m_x) << error.toStdString();
        m_program = e2e::ProgramWindow::start(*m_x, &error);
        ASSERT_TRUE(m_program) << error.toStdString();
    }

    void TearDown() override {
        if (HasFailure()) {
            QString error;
            const QString name =
                QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
            if (m_program) {
                std::cout
                    << "screenshot: "
                    << e2e::keepForInspection(m_program->grabClient(&error), name).toStdString()
                    << '\n'
                    << m_program->process().describe().toStdString() << '\n';
            }
            const e2e::ToolResult jobs = e2e::runTool(
                QStringLiteral("lpstat"), {QStringLiteral("-t")}, e2e::kToolTimeout, localCups());
            std::cout << "lpstat -t:\n" << jobs.out.toStdString() << jobs.err.toStdString();
        }
        m_program.reset();
        m_x.reset();
        if (m_lock.isLocked()) {
            QString error;
            cupsPdfServer(QStringLiteral("stop"), &error);
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            m_lock.unlock();
        }
    }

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

    // Waits for cups-pdf to finish a new PDF named after the job title; empty at the timeout.
    QString waitForJobPdf() {
        QString path;
        qint64 lastSize = -1;
        e2e::waitUntil(
            [&] {
                const QStringList pdfs = jobPdfs(m_outDir);
                if (pdfs.isEmpty() || !noPendingJobs()) return false;
                const QString candidate = m_outDir.filePath(pdfs.last());
                const qint64 size = QFileInfo(candidate).size();
                const bool stable = size > 0 && size == lastSize;
                lastSize = size;
                QString error;
                if (stable && !e2e::pdfInfo(candidate, &error).isEmpty()) path = candidate;
                return !path.isEmpty();
            },
            kPdfTimeout, 500);
        return path;
    }

    QLockFile m_lock{QDir::temp().filePath(QStringLiteral("oxtavel-e2e-cups.lock"))};
    QDir m_outDir;
    std::unique_ptr<e2e::XServer> m_x;
    std::unique_ptr<e2e::ProgramWindow> m_program;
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
    ASSERT_FALSE(pdf.isEmpty()) << "no finished " << kJobTitle.toStdString() << "*.pdf in "
                                << m_outDir.path().toStdString() << " within " << kPdfTimeout
                                << " ms";
    EXPECT_EQ(jobPdfs(m_outDir).size(), 1) << "one press, one job";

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
    // The program started while the printer existed; now the printing system goes away.
    QString error;
    ASSERT_FALSE(settled().isNull());
    cupsPdfServer(QStringLiteral("stop"), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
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
        reported = reported || line.trimmed().endsWith(kNoPrinterMessage);
    EXPECT_TRUE(reported) << "stderr:\n" << m_program->process().stderrText().toStdString();

    // Dismiss the box: the panels are back and the problems are those of before.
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
    EXPECT_EQ(jobPdfs(m_outDir), QStringList{});
    EXPECT_TRUE(m_program->process().isRunning());
}

}  // namespace
