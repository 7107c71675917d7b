// Printer set-up: the dialog only chooses the printer, so its accept button says OK, and
// cancelling it leaves the printer as it was.

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "form_fixture.h"
#include "named_rows.h"
#include "private_cups.h"
#include "worksheet/form_oxtavel.h"

namespace {

using ::PrintTo;  // a failing row prints its name
using form_test::FormFixture;
using form_test::FormTable;
using form_test::kEventTimeoutMs;

// The dialog behaves differently with and without printers, so the tests bring their own CUPS
// scheduler with two queues that print to /dev/null. CUPS clients remember their server from
// their first request: the scheduler takes effect only in a process that has not yet made a
// printer, as under ctest, where every test runs in a process of its own. Elsewhere the tests
// see the machine's printers, and rows that need a printer are skipped when there is none.

const QString kTestQueue = QStringLiteral("OxtavelTestPrinter");
const QString kOtherTestQueue = QStringLiteral("OxtavelOtherPrinter");

// The one scheduler of this process, started at the first call with both queues, the first the
// default; null, with the reason in *why, if it cannot run.
testcups::PrivateCups* printerSetupCups(QString* why) {
    static QString failure;
    static std::unique_ptr<testcups::PrivateCups> cups = [] {
        std::unique_ptr<testcups::PrivateCups> started = testcups::PrivateCups::start(&failure);
        if (started && started->addNullQueue(kTestQueue, &failure) &&
            started->addNullQueue(kOtherTestQueue, &failure) &&
            started->setDefault(kTestQueue, &failure)) {
            qputenv("CUPS_SERVER", QFile::encodeName(started->socketPath()));
            return started;
        }
        return std::unique_ptr<testcups::PrivateCups>();
    }();
    *why = failure;
    return cups.get();
}

// Stops the scheduler, if a test started it, while the application still runs.
class PrivateCupsStopper : public testing::Environment {
public:
    void TearDown() override {
        QString why;
        if (s_started)
            if (testcups::PrivateCups* cups = printerSetupCups(&why)) cups->stop();
    }
    static inline bool s_started = false;
};
testing::Environment* const kPrivateCupsStopper =
    testing::AddGlobalTestEnvironment(new PrivateCupsStopper);

// Watches for the print dialog: once it is open, hands it to inspect and cancels it.
class PrintDialogCloser : public form_test::ModalDialogWatcher<QPrintDialog> {
public:
    explicit PrintDialogCloser(std::function<void(QPrintDialog&)> inspect,
                               int timeoutMs = kEventTimeoutMs)
        : ModalDialogWatcher(
              [inspect](QPrintDialog& dialog) {
                  inspect(dialog);
                  dialog.reject();
              },
              timeoutMs) {}
};

enum class OpenBy { Click, Mnemonic };

// The printer's state before the dialog opens.
enum class Chosen {
    Starting,            // as the window made it
    PdfFile,             // "print to file" chosen earlier: a PDF file, landscape A5
    OtherPrinterA5Wide,  // a printer other than the default, landscape A5 (needs two printers)
};

struct PrinterSetupRow {
    std::string name;
    OpenBy openBy;
    Chosen chosen;
};

struct PrinterState {
    QString printerName;
    QPrinter::OutputFormat outputFormat;
    QString outputFileName;
    QPageLayout pageLayout;
    int copyCount;
    QPrinter::ColorMode colorMode;

    explicit PrinterState(const QPrinter& p)
        : printerName(p.printerName()),
          outputFormat(p.outputFormat()),
          outputFileName(p.outputFileName()),
          pageLayout(p.pageLayout()),
          copyCount(p.copyCount()),
          colorMode(p.colorMode()) {}
};

class PrinterSetup : public FormTable<PrinterSetupRow> {
protected:
    void SetUp() override {
        PrivateCupsStopper::s_started = true;
        printerSetupCups(&cupsNote);
        FormFixture::SetUp();
    }
    QString cupsNote;
};

TEST_P(PrinterSetup, CancelLeavesThePrinterUnchanged) {
    const PrinterSetupRow& row = GetParam();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
    QPrinter& printer = form->Printer();
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    switch (row.chosen) {
        case Chosen::Starting:
            break;
        case Chosen::PdfFile:
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setPageSize(QPageSize(QPageSize::A5));
            printer.setPageOrientation(QPageLayout::Landscape);
            break;
        case Chosen::OtherPrinterA5Wide: {
            const QString defaultName = QPrinterInfo::defaultPrinterName();
            const auto other = std::find_if(printers.begin(), printers.end(),
                                            [&](const QString& n) { return n != defaultName; });
            if (printers.size() < 2 || defaultName.isEmpty() || other == printers.end())
                GTEST_SKIP() << "needs two printers, one of them the default; "
                             << cupsNote.toStdString();
            printer.setPrinterName(*other);
            printer.setPageSize(QPageSize(QPageSize::A5));
            printer.setPageOrientation(QPageLayout::Landscape);
            break;
        }
    }
    const PrinterState before(printer);
    RecordProperty("printers", printers.join(u',').toStdString());

    bool modal = false;
    PrintDialogCloser closer([&](QPrintDialog& dialog) { modal = dialog.isModal(); });
    if (row.openBy == OpenBy::Click) {
        QTest::mouseClick(form->ButtonPrinterSetup, Qt::LeftButton);
    } else {
        ASSERT_TRUE(windowActive) << "the platform does not activate the window";
        QTest::keyClick(form.get(), Qt::Key_U, Qt::AltModifier);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return closer.found() || !closer.watching(); }, kEventTimeoutMs));
    }
    closer.stop();

    ASSERT_TRUE(closer.found()) << "no print dialog opened";
    EXPECT_TRUE(modal);
    const PrinterState after(printer);
    const std::string context = "printers: " + printers.join(u',').toStdString();
    EXPECT_EQ(after.printerName.toStdString(), before.printerName.toStdString()) << context;
    EXPECT_EQ(after.outputFormat, before.outputFormat) << context;
    EXPECT_EQ(after.outputFileName.toStdString(), before.outputFileName.toStdString());
    EXPECT_TRUE(after.pageLayout.isEquivalentTo(before.pageLayout))
        << "page " << after.pageLayout.pageSize().name().toStdString() << ", was "
        << before.pageLayout.pageSize().name().toStdString();
    EXPECT_EQ(after.pageLayout.orientation(), before.pageLayout.orientation());
    EXPECT_EQ(after.copyCount, before.copyCount);
    EXPECT_EQ(after.colorMode, before.colorMode);
    // Nothing printed, nothing reported.
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_TRUE(errors.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, PrinterSetup,
    testing::Values(PrinterSetupRow{"ClickWithTheStartingPrinter", OpenBy::Click, Chosen::Starting},
                    PrinterSetupRow{"ClickWithAPdfFileChosen", OpenBy::Click, Chosen::PdfFile},
                    PrinterSetupRow{"MnemonicWithAPdfFileChosen", OpenBy::Mnemonic,
                                    Chosen::PdfFile},
                    PrinterSetupRow{"ClickWithAnotherPrinterChosen", OpenBy::Click,
                                    Chosen::OtherPrinterA5Wide}),
    rowName<PrinterSetupRow>);

// Printer set-up only chooses the printer: its dialog's accept button must not offer to print.
// The dialog opens against the scheduler of the rows above, never the machine's printers.

constexpr int kDialogTimeoutMs = 10000;

class PrinterSetupDialog : public testing::Test {
protected:
    void SetUp() override {
        PrivateCupsStopper::s_started = true;
        printerSetupCups(&cupsNote);
    }
    QString cupsNote;
};

TEST_F(PrinterSetupDialog, AcceptButtonSaysOKNotPrint) {
    TFormOxtavel form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    QString acceptText;
    PrintDialogCloser closer(
        [&](QPrintDialog& dialog) {
            if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
                if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
                    acceptText = ok->text();
        },
        kDialogTimeoutMs);
    form.ButtonPrinterSetupClick(form.ButtonPrinterSetup);
    closer.stop();

    ASSERT_TRUE(closer.found()) << "no print dialog opened";
    EXPECT_EQ(acceptText, QStringLiteral("OK"));
    EXPECT_FALSE(acceptText.contains(QStringLiteral("印刷")));
}

}  // namespace
