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

#include "model/page_fit.h"
#include "output/cups_queue.h"
#include "worksheet/form_oxtavel.h"
#include "output/file_writer.h"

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

QString TFormOxtavel::choosePrinter(QPrinter& printer, bool* toCups) const {
    // Qt turns a printer with no printer behind it into a PDF printer without a file name:
    // that, too, is printing to the system's printer.
    *toCups =
        printer.outputFormat() == QPrinter::NativeFormat || printer.outputFileName().isEmpty();
    if (!*toCups) return QString();
    if (QPrinterInfo::availablePrinterNames().isEmpty()) return kNoDefaultPrinter;
    // Only a printer never chosen falls back to the default; one chosen and since removed is
    // reported by the scheduler's answer rather than silently replaced by another.
    if (printer.printerName().isEmpty()) {
        const QPrinterInfo fallback = QPrinterInfo::defaultPrinter();
        if (fallback.isNull()) return kNoDefaultPrinter;
        printer.setPrinterName(fallback.printerName());
    }
    printer.setOutputFormat(QPrinter::NativeFormat);
    return QString();
}

QString TFormOxtavel::PrintSheet(QPrinter& printer, QString* notice) {
    bool toCups = false;
    if (const QString error = choosePrinter(printer, &toCups); !error.isEmpty()) return error;
    if (!printer.setPageOrientation(QPageLayout::Landscape)) return kNotSupported;
    printer.setDocName(windowTitle());

    // Qt's CUPS engine prints whatever the queue does with the job; ask the scheduler first.
    if (toCups) {
        const TCupsQueueCheck queue = CheckCupsQueue(printer.printerName());
        if (queue.isError()) return queue.message;
        if (notice && queue.status == TCupsQueueCheck::Status::Stopped) *notice = queue.message;
    }
    QPainter painter;
    if (!painter.begin(&printer)) return kNotValid;
    PaintSheetOnPage(painter, printer.pageLayout().paintRectPixels(printer.resolution()).size());
    if (m_onPrinting) m_onPrinting();
    if (!painter.end()) return kNotValid;
    // end() sent the job; the scheduler's answer is libcups' last error of this thread.
    if (toCups) return CupsSubmissionError(printer.printerName());
    return QString();
}

void TFormOxtavel::ButtonPrintOutClick(QObject* sender) {
    commitTyping();
    GroupBoxStart->hide();
    PanelButtons->hide();
    QString notice;
    const QString error = PrintSheet(*m_printer, &notice);
    PanelButtons->show();
    GroupBoxStart->show();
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
