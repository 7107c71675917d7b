#include "output/cups_queue.h"

#include <cups/cups.h>

#include <QFile>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
const QString kMissing = QStringLiteral(
    "プリンタ「%1」が見つかりません。「プリンタの設定」でプリンタを選び直してください。");
const QString kNotAccepting = QStringLiteral(
    "プリンタ「%1」は印刷を受け付けていません。"
    "プリンタの状態を確かめてから、もう一度印刷してください。");
const QString kStopped =
    QStringLiteral("プリンタ「%1」は停止中です。印刷はプリンタが再開されると始まります。");
const QString kRefused = QStringLiteral("プリンタ「%1」が印刷を受け付けませんでした（%2）。");
}  // namespace

TCupsQueueCheck CheckCupsQueue(const QString& printerName) {
    // Qt names an instance of a queue "queue/instance".
    const int slash = printerName.indexOf(QLatin1Char('/'));
    const QByteArray queue = printerName.left(slash).toLocal8Bit();
    const QByteArray instance = slash < 0 ? QByteArray() : printerName.mid(slash + 1).toLocal8Bit();
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(),
                                         instance.isEmpty() ? nullptr : instance.constData());
    if (!dest) return {TCupsQueueCheck::Status::Missing, kMissing.arg(printerName)};
    // The scheduler's printer attributes, as cupsGetNamedDest keeps them among the options.
    const char* accepting =
        cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
    const bool refuses = accepting && std::strcmp(accepting, "false") == 0;
    const bool stopped = state && std::atoi(state) == IPP_PSTATE_STOPPED;
    cupsFreeDests(1, dest);
    if (refuses) return {TCupsQueueCheck::Status::NotAccepting, kNotAccepting.arg(printerName)};
    if (stopped) return {TCupsQueueCheck::Status::Stopped, kStopped.arg(printerName)};
    return {};
}

QString CupsSubmissionError(const QString& printerName) {
    // Successes run up to IPP_STATUS_OK_EVENTS_COMPLETE; everything above is a refusal.
    if (cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE) return QString();
    return kRefused.arg(printerName, QString::fromUtf8(cupsLastErrorString()).trimmed());
}

QString SubmitCupsPdfJob(const QString& printerName, const QString& pdfPath, const QString& title,
                         const TCupsJobOptions& options) {
    const QByteArray queue = printerName.left(printerName.indexOf(QLatin1Char('/'))).toLocal8Bit();
    const QByteArray copies = QByteArray::number(std::max(options.copies, 1));
    const QByteArray sides = options.sides.toLatin1();
    cups_option_t* cupsOptions = nullptr;
    int count = 0;
    count = cupsAddOption("copies", copies.constData(), count, &cupsOptions);
    if (!sides.isEmpty()) count = cupsAddOption("sides", sides.constData(), count, &cupsOptions);
    const int job =
        cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.constData(), QFile::encodeName(pdfPath).constData(),
                       title.toUtf8().constData(), count, cupsOptions);
    cupsFreeOptions(count, cupsOptions);
    if (job > 0) return QString();
    return kRefused.arg(printerName, QString::fromUtf8(cupsLastErrorString()).trimmed());
}
