// Printing the sheet: one landscape page, the sheet drawn as vectors and scaled to fit,
// then a new set of problems so that the next sheet differs; PDF files; printer set-up.
#include <QDialogButtonBox>
#include <QFrame>
#include <QGroupBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTemporaryDir>

#include "model/page_fit.h"
#include "output/cups_queue.h"
#include "output/file_writer.h"
#include "output/print_server_call.h"
#include "worksheet/form_oxtavel.h"
#include "worksheet/print_server_wait.h"

namespace {
const QString kNoDefaultPrinter = QStringLiteral("デフォルト プリンタが存在しません.");
const QString kNotSupported = QStringLiteral("選択されたプリンタではサポートされていない機能です.");
const QString kNotValid = QStringLiteral("選択したプリンタは有効ではありません.");
// Printer set-up only chooses; its accept button must not say 印刷.
const QString kPrinterSetupAccept = QStringLiteral("OK");
}  // namespace

void TFormOxtavel::PaintSheetOnPage(QPainter& painter, QSize page) const {
    paintFitted(painter, page, [this](QPainter& p) { PaintSheet(p); });
}

void TFormOxtavel::paintFitted(QPainter& painter, QSize page,
                               const std::function<void(QPainter&)>& draw) const {
    const QRect sheet = SheetRect();
    const QSize printed = FitToPage(sheet.size(), page);
    // The sheet's own drawing, scaled from design pixels onto the page: sharp at any
    // resolution, and always the whole sheet whatever the window shows.
    painter.save();
    painter.scale(qreal(printed.width()) / sheet.width(), qreal(printed.height()) / sheet.height());
    painter.setClipRect(sheet);
    draw(painter);
    painter.restore();
}

TPdfResult TFormOxtavel::WritePdf(const QString& path) const {
    return WritePdfFile(path, windowTitle(), [this](QPainter& painter, QPdfWriter& writer) {
        PaintSheetOnPage(painter, writer.pageLayout().paintRectPixels(writer.resolution()).size());
        return true;
    });
}

QPrinter& TFormOxtavel::Printer() const {
    // Made on first use: making a printer asks the print system for its default printer.
    if (!m_printer) m_printer = newPrinter();
    return *m_printer;
}

std::unique_ptr<QPrinter> TFormOxtavel::newPrinter() {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Schools print on A4; printer set-up can choose another paper.
    printer->setPageSize(QPageSize(QPageSize::A4));
    return printer;
}

QString TFormOxtavel::preparePrinter() {
    if (m_printer) return QString();
    // The printer is made on a thread of its own, and only once the print server has answered:
    // a server that does not answer cannot hold up the window.
    struct Made {
        TPrinterList::Status server = TPrinterList::Status::Silent;
        std::unique_ptr<QPrinter> printer;
    };
    TPrintServerCall<Made> call([](const TPrintServerBound& bound) {
        Made made;
        made.server = AskForPrinters(bound).status;
        if (made.server != TPrinterList::Status::Silent && !bound.over())
            made.printer = newPrinter();
        return made;
    });
    QString error;
    if (!WaitForPrintServer(const_cast<TFormOxtavel*>(this), call, QString(), &error))
        return error.isEmpty() ? kPrintCancelled : error;
    if (!call.result().printer) return PrintServerSilentMessage(QString());
    m_printer = std::move(call.result().printer);
    return QString();
}

TFormOxtavel::QueueChoice TFormOxtavel::chooseQueue(const QPrinter& printer) {
    QueueChoice choice;
    // Qt turns a printer with no printer behind it into a PDF printer without a file name:
    // that, too, is printing to the system's printer.
    choice.toCups =
        printer.outputFormat() == QPrinter::NativeFormat || printer.outputFileName().isEmpty();
    if (!choice.toCups) return choice;
    // Only a printer never chosen falls back to the default; one chosen and since removed is
    // reported by the scheduler's answer rather than silently replaced by another.
    const QString chosen = printer.printerName();
    TPrintServerCall<QueueChoice> call([chosen](const TPrintServerBound& bound) {
        QueueChoice c;
        c.toCups = true;
        const TPrinterList printers = AskForPrinters(bound);
        if (printers.status == TPrinterList::Status::Silent) {
            c.error = PrintServerSilentMessage(chosen);
            return c;
        }
        c.name = chosen.isEmpty() ? printers.defaultName : chosen;
        if (printers.names.isEmpty() || c.name.isEmpty()) {
            c.error = kNoDefaultPrinter;
            return c;
        }
        // Qt's CUPS engine prints whatever the queue does with the job; ask the scheduler first.
        const TCupsQueueCheck queue = CheckCupsQueue(c.name, bound);
        if (queue.isError()) c.error = queue.message;
        if (queue.status == TCupsQueueCheck::Status::Stopped) c.notice = queue.message;
        return c;
    });
    QString error;
    if (!WaitForPrintServer(this, call, chosen, &error)) {
        choice.error = error.isEmpty() ? kPrintCancelled : error;
        return choice;
    }
    return call.result();
}

QString TFormOxtavel::submitPdf(const QPrinter& printer, const QString& queue, const QString& pdf) {
    TCupsJobOptions options;
    options.copies = printer.copyCount();
    switch (printer.duplex()) {
        case QPrinter::DuplexNone:
            options.sides = QStringLiteral("one-sided");
            break;
        case QPrinter::DuplexLongSide:
        case QPrinter::DuplexAuto:
            options.sides = QStringLiteral("two-sided-long-edge");
            break;
        case QPrinter::DuplexShortSide:
            options.sides = QStringLiteral("two-sided-short-edge");
            break;
    }
    // Grey chosen in printer set-up is asked for; otherwise the queue prints as it is set up.
    if (printer.colorMode() == QPrinter::GrayScale)
        options.colorMode = QStringLiteral("monochrome");
    const QString title = windowTitle();
    TPrintServerCall<QString> call([=](const TPrintServerBound& bound) {
        return SubmitCupsPdfJob(queue, pdf, title, options, bound);
    });
    QString error;
    if (!WaitForPrintServer(this, call, queue, &error))
        return error.isEmpty() ? kPrintCancelled : error;
    return call.result();
}

QString TFormOxtavel::PrintSheet(QPrinter& printer, QString* notice) {
    const QueueChoice queue = chooseQueue(printer);
    if (!queue.error.isEmpty()) return queue.error;
    if (!printer.setPageOrientation(QPageLayout::Landscape)) return kNotSupported;
    printer.setDocName(windowTitle());
    if (!queue.toCups) {
        // "Print to file" chosen in printer set-up: Qt's PDF engine writes that file.
        QPainter painter;
        if (!painter.begin(&printer)) return kNotValid;
        PaintSheetOnPage(painter,
                         printer.pageLayout().paintRectPixels(printer.resolution()).size());
        if (m_onPrinting) m_onPrinting();
        if (!painter.end()) return kNotValid;
        return QString();
    }
    // The page is made as a PDF file on the chosen paper, then sent as one job; the print server
    // is only asked with a bound, so one that stops answering cannot hold up the window.
    QTemporaryDir folder;
    if (!folder.isValid()) return folder.errorString();
    const QString pdf = folder.filePath(QStringLiteral("sheet.pdf"));
    const TPdfResult page = WritePdfFile(
        pdf, windowTitle(),
        [this](QPainter& painter, QPdfWriter& writer) {
            PaintSheetOnPage(painter,
                             writer.pageLayout().paintRectPixels(writer.resolution()).size());
            if (m_onPrinting) m_onPrinting();
            return true;
        },
        printer.pageLayout().pageSize());
    if (!page.written()) return page.reason;
    if (const QString error = submitPdf(printer, queue.name, pdf); !error.isEmpty()) return error;
    if (notice) *notice = queue.notice;
    return QString();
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
    const QString error = PrintSheet(*m_printer, &notice);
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
