// Printing from the window: the printer chosen in printer set-up, made on first use; the sheet
// printed on one landscape page, then a new set of problems so that the next sheet differs.
#include <QDialogButtonBox>
#include <QFrame>
#include <QGroupBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include "output/print_jobs.h"
#include "worksheet/form_oxtavel.h"
#include "worksheet/print_server_wait.h"

namespace {
// Printer set-up only chooses; its accept button must not say 印刷.
const QString kPrinterSetupAccept = QStringLiteral("OK");
}  // namespace

QPrinter& TFormOxtavel::Printer() const {
    // Tests and tools that reach the printer here make it at once; the window's own actions make
    // it through preparePrinter, which asks the print server with a bound first.
    if (!m_printer) m_printer = NewPrinter();
    return *m_printer;
}

TPrintServerWaiter TFormOxtavel::printServerWaiter() {
    return [this](const std::function<bool()>& finished, const std::function<void()>& giveUp) {
        return WaitForPrintServerCall(this, finished, giveUp);
    };
}

QString TFormOxtavel::preparePrinter() {
    if (m_printer) return QString();
    QString error;
    m_printer = MakePrinter(printServerWaiter(), &error);
    return error;
}

void TFormOxtavel::ButtonPrintOutClick(QObject* sender) {
    commitTyping();
    if (const QString error = preparePrinter(); !error.isEmpty()) {
        if (error != kPrintCancelled) reportError(error);
        return;
    }
    GroupBoxStart->hide();
    PanelButtons->hide();
    QString notice;
    const QString error = PrintSheet(*this, *m_printer, printServerWaiter(), &notice, m_onPrinting);
    PanelButtons->show();
    GroupBoxStart->show();
    if (error == kPrintCancelled) return;
    if (!error.isEmpty()) {
        reportError(error);
        return;
    }
    Renew(sender);
    if (!notice.isEmpty()) reportNotice(notice);
}

namespace {
// What the print dialog may change on the printer.
struct PrinterChoice {
    explicit PrinterChoice(const QPrinter& p)
        : format(p.outputFormat()),
          name(p.printerName()),
          fileName(p.outputFileName()),
          layout(p.pageLayout()),
          colorMode(p.colorMode()),
          duplex(p.duplex()),
          copies(p.copyCount()),
          collate(p.collateCopies()),
          order(p.pageOrder()) {}

    void restore(QPrinter& p) const {
        p.setOutputFormat(QPrinter::NativeFormat);
        p.setPrinterName(name);
        p.setOutputFormat(format);
        p.setOutputFileName(fileName);
        p.setColorMode(colorMode);
        p.setDuplex(duplex);
        p.setCopyCount(copies);
        p.setCollateCopies(collate);
        p.setPageOrder(order);
        p.setPageLayout(layout);
    }

    QPrinter::OutputFormat format;
    QString name;
    QString fileName;
    QPageLayout layout;
    QPrinter::ColorMode colorMode;
    QPrinter::DuplexMode duplex;
    int copies;
    bool collate;
    QPrinter::PageOrder order;
};
}  // namespace

void TFormOxtavel::ButtonPrinterSetupClick(QObject*) {
    if (const QString error = preparePrinter(); !error.isEmpty()) {
        if (error != kPrintCancelled) reportError(error);
        return;
    }
    // Accepting keeps the chosen printer, paper and orientation for the run; cancelling
    // changes nothing. Nothing is printed here. Qt's dialog writes to the printer as it
    // opens, so a cancel puts the previous choice back.
    const PrinterChoice before(*m_printer);
    QPrintDialog dialog(m_printer.get(), this);
    dialog.setWindowTitle(QStringLiteral("プリンタの設定"));
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    // Qt's dialog offers to print; this one only chooses, so its button must not say 印刷.
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
        if (QPushButton* accept = buttons->button(QDialogButtonBox::Ok))
            accept->setText(kPrinterSetupAccept);
    if (dialog.exec() != QDialog::Accepted) before.restore(*m_printer);
}
