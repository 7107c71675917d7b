// Printing the sheet: one landscape page, the sheet drawn as vectors and scaled to fit,
// then a new set of problems so that the next sheet differs.
#include <QFrame>
#include <QGroupBox>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <cstdint>

#include "worksheet/form_oxtavel.h"
#include "worksheet/printing.h"

namespace {
const QString kNoDefaultPrinter = QStringLiteral("デフォルト プリンタが存在しません.");
const QString kNotSupported = QStringLiteral("選択されたプリンタではサポートされていない機能です.");
const QString kNotValid = QStringLiteral("選択したプリンタは有効ではありません.");

// a * b / c rounded to the nearest integer, halves up, with a 64-bit product.
int mulDivRound(int a, int b, int c) {
    const std::int64_t product = std::int64_t(a) * b;
    return int((2 * product + c) / (2 * std::int64_t(c)));
}
}  // namespace

QSize FitToPage(QSize image, QSize page) {
    if (image.isEmpty() || page.isEmpty()) return QSize(0, 0);
    int w = mulDivRound(image.width(), page.height(), image.height());
    if (w < page.width()) return QSize(w, page.height());
    w = page.width();
    return QSize(w, mulDivRound(image.height(), page.width(), image.width()));
}

QString TFormOxtavel::PrintSheet(QPrinter& printer) {
    // Qt turns a printer with no printer behind it into a PDF printer without a file name:
    // that, too, is printing to the system's printer.
    if (printer.outputFormat() == QPrinter::NativeFormat || printer.outputFileName().isEmpty()) {
        if (QPrinterInfo::availablePrinterNames().isEmpty()) return kNoDefaultPrinter;
        if (printer.printerName().isEmpty() ||
            !QPrinterInfo::availablePrinterNames().contains(printer.printerName())) {
            const QPrinterInfo fallback = QPrinterInfo::defaultPrinter();
            if (fallback.isNull()) return kNoDefaultPrinter;
            printer.setPrinterName(fallback.printerName());
        }
        printer.setOutputFormat(QPrinter::NativeFormat);
    }
    if (!printer.setPageOrientation(QPageLayout::Landscape)) return kNotSupported;
    printer.setDocName(windowTitle());

    QPainter painter;
    if (!painter.begin(&printer)) return kNotValid;
    const QRect sheet = SheetRect();
    const QSize page = printer.pageLayout().paintRectPixels(printer.resolution()).size();
    const QSize printed = FitToPage(sheet.size(), page);
    // The sheet's own drawing, scaled from design pixels onto the page: sharp at any
    // resolution, and always the whole sheet whatever the window shows.
    painter.scale(qreal(printed.width()) / sheet.width(), qreal(printed.height()) / sheet.height());
    painter.setClipRect(sheet);
    PaintSheet(painter);
    if (m_onPrinting) m_onPrinting();
    if (!painter.end()) return kNotValid;
    return QString();
}

void TFormOxtavel::ButtonPrintOutClick(QObject* sender) {
    commitTyping();
    GroupBoxStart->hide();
    PanelButtons->hide();
    const QString error = PrintSheet(*m_printer);
    PanelButtons->show();
    GroupBoxStart->show();
    if (!error.isEmpty()) {
        reportError(error);
        return;
    }
    Renew(sender);
}
