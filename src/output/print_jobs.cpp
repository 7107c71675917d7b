#include "output/print_jobs.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QThread>

#include "output/cups_queue.h"
#include "output/print_server_call.h"

namespace {
const QString kNoDefaultPrinter = QStringLiteral("デフォルト プリンタが存在しません.");
const QString kNotSupported = QStringLiteral("選択されたプリンタではサポートされていない機能です.");
const QString kNotValid = QStringLiteral("選択したプリンタは有効ではありません.");

// Waits for call with wait: false with *error saying that the server did not answer (naming
// printerName where one is known), or kPrintCancelled when the waiting was given up otherwise.
template <class Result>
bool waitFor(TPrintServerCall<Result>& call, const TPrintServerWaiter& wait,
             const QString& printerName, QString* error) {
    if (wait([&call] { return call.finished(); }, [&call] { call.giveUp(); })) return true;
    *error = call.overdue() ? PrintServerSilentMessage(printerName) : kPrintCancelled;
    return false;
}

// Where printer's pages go: a CUPS queue (its name; a notice for a stopped queue) or the file of
// "print to file"; or why they cannot go anywhere.
struct QueueChoice {
    bool toCups = false;
    QString name;
    QString error;
    QString notice;
};

QueueChoice chooseQueue(const QPrinter& printer, const TPrintServerWaiter& wait) {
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
    if (!waitFor(call, wait, chosen, &choice.error)) return choice;
    return call.result();
}

// Sends a finished PDF file to queue as one job with printer's copies, sides and colour: an
// error message, or empty.
QString submitPdf(const QPrinter& printer, const QString& queue, const QString& pdf,
                  const QString& title, const TPrintServerWaiter& wait) {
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
    TPrintServerCall<QString> call([=](const TPrintServerBound& bound) {
        return SubmitCupsPdfJob(queue, pdf, title, options, bound);
    });
    QString error;
    if (!waitFor(call, wait, queue, &error)) return error;
    return call.result();
}

}  // namespace

TPrintServerWaiter PlainPrintServerWaiter() {
    return [](const std::function<bool()>& finished, const std::function<void()>& giveUp) {
        QDeadlineTimer deadline(kPrintServerWaitMs + 1000);
        while (!finished() && !deadline.hasExpired()) QThread::msleep(5);
        if (finished()) return true;
        giveUp();
        return false;
    };
}

std::unique_ptr<QPrinter> NewPrinter() {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPageSize(QPageSize(QPageSize::A4));
    return printer;
}

std::unique_ptr<QPrinter> MakePrinter(const TPrintServerWaiter& wait, QString* error) {
    struct Made {
        TPrinterList::Status server = TPrinterList::Status::Silent;
        std::unique_ptr<QPrinter> printer;
    };
    TPrintServerCall<Made> call([](const TPrintServerBound& bound) {
        Made made;
        made.server = AskForPrinters(bound).status;
        if (made.server != TPrinterList::Status::Silent && !bound.over())
            made.printer = NewPrinter();
        return made;
    });
    if (!waitFor(call, wait, QString(), error)) return nullptr;
    if (!call.result().printer) *error = PrintServerSilentMessage(QString());
    return std::move(call.result().printer);
}

QString PrintSheet(const TSheetSource& sheet, QPrinter& printer, const TPrintServerWaiter& wait,
                   QString* notice, const std::function<void()>& onPrinted) {
    const QueueChoice queue = chooseQueue(printer, wait);
    if (!queue.error.isEmpty()) return queue.error;
    if (!printer.setPageOrientation(QPageLayout::Landscape)) return kNotSupported;
    printer.setDocName(sheet.DocumentTitle());
    if (!queue.toCups) {
        // "Print to file" chosen in printer set-up: Qt's PDF engine writes that file.
        QPainter painter;
        if (!painter.begin(&printer)) return kNotValid;
        PaintSheetOnPage(sheet, painter,
                         printer.pageLayout().paintRectPixels(printer.resolution()).size());
        if (onPrinted) onPrinted();
        if (!painter.end()) return kNotValid;
        return QString();
    }
    // The page is made as a PDF file on the chosen paper, then sent as one job.
    QTemporaryDir folder;
    if (!folder.isValid()) return folder.errorString();
    const QString pdf = folder.filePath(QStringLiteral("sheet.pdf"));
    const TFileResult page = WritePdfFile(
        pdf, sheet.DocumentTitle(),
        [&](QPainter& painter, QPdfWriter& writer) {
            PaintSheetOnPage(sheet, painter,
                             writer.pageLayout().paintRectPixels(writer.resolution()).size());
            if (onPrinted) onPrinted();
            return true;
        },
        printer.pageLayout().pageSize());
    if (!page.written()) return page.reason;
    if (const QString error = submitPdf(printer, queue.name, pdf, sheet.DocumentTitle(), wait);
        !error.isEmpty())
        return error;
    if (notice) *notice = queue.notice;
    return QString();
}

TFileResult PrintClassSet(TSheetSource& sheet, QPrinter& printer, const TClassSetRequest& request,
                          const TPrintServerWaiter& wait, const TSetProgress& progress,
                          QString* notice) {
    const QueueChoice queue = chooseQueue(printer, wait);
    if (!queue.error.isEmpty()) return {TFileResult::Status::Failed, queue.error};
    // "Print to file" chosen in printer set-up: the set goes to that file.
    if (!queue.toCups)
        return WriteClassSetPdf(sheet, printer.outputFileName(), request, progress,
                                printer.pageLayout().pageSize());

    // The whole set is made first and sent as one job: a cancelled set sends nothing.
    sheet.BeginSet();
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("set.pdf"));
    // The set's pages are made on the paper chosen in printer set-up.
    TFileResult result =
        folder.isValid()
            ? WriteSetPages(sheet, pdf, request, progress, printer.pageLayout().pageSize())
            : TFileResult{TFileResult::Status::Failed, folder.errorString()};
    if (result.written()) {
        if (const QString error = submitPdf(printer, queue.name, pdf, sheet.DocumentTitle(), wait);
            !error.isEmpty())
            result = {TFileResult::Status::Failed, error};
    }
    sheet.EndSet(result.written());
    if (result.written() && notice) *notice = queue.notice;
    return result;
}
