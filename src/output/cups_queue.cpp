/*
 * Lists printers, checks a queue and submits PDF files through libcups, whose functions are
 * reached by pointers looked up at run time. Listing, checking and submitting each open a
 * connection of their own with connect() and close it on return, so none depends on an earlier
 * one. The caller's TPrintServerBound limits the waiting: libcups polls it through keepWaiting,
 * and after a call the code asks over() again to tell a silent server from a real answer. Failures
 * come back as a status or a ready Japanese message, with an empty string meaning a submitted job.
 */
#include "output/cups_queue.h"

#include <cups/cups.h>
#include <dlfcn.h>

#include <QFile>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The client library is loaded when the first print asks for it, not when the program starts:
// with the libraries it brings (TLS, Kerberos, Avahi, …) it would cost every start some
// milliseconds and megabytes, for a window or a PDF file that never prints.
#define OXTAVEL_CUPS_FUNCTIONS(X) \
    X(cupsServer)                 \
    X(ippPort)                    \
    X(cupsEncryption)             \
    X(httpConnect2)               \
    X(httpSetTimeout)             \
    X(httpClose)                  \
    X(cupsGetDests2)              \
    X(cupsFreeDests)              \
    X(cupsGetNamedDest)           \
    X(cupsGetOption)              \
    X(cupsAddOption)              \
    X(cupsFreeOptions)            \
    X(cupsPrintFile2)             \
    X(cupsLastErrorString)

// One pointer per listed function. decltype takes the exact signature from cups.h without using
// the symbol, so the program needs no link to libcups; a function called through this table must
// be in the list above.
struct CupsLibrary {
#define OXTAVEL_CUPS_MEMBER(name) decltype(&::name) name = nullptr;
    OXTAVEL_CUPS_FUNCTIONS(OXTAVEL_CUPS_MEMBER)
#undef OXTAVEL_CUPS_MEMBER
    bool loaded = false;
};

// The static local runs the loading once, even when several threads come first together. The
// handle is never closed, since the pointers are used until the program ends.
const CupsLibrary& cupsLibrary() {
    static const CupsLibrary library = [] {
        CupsLibrary l;
        void* handle = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!handle) return l;
        // Starts true and is and-ed with each lookup, so a single symbol that dlsym does not find
        // leaves loaded false. Callers therefore test only this flag, not the separate pointers.
        l.loaded = true;
#define OXTAVEL_CUPS_LOAD(name)                                         \
    l.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)); \
    l.loaded = l.loaded && l.name;
        OXTAVEL_CUPS_FUNCTIONS(OXTAVEL_CUPS_LOAD)
#undef OXTAVEL_CUPS_LOAD
        return l;
    }();
    return library;
}

const QString kNoCups = QStringLiteral(
    "印刷の仕組み（CUPS のクライアント libcups2）が見つかりません。"
    "パッケージ libcups2 を入れてから、もう一度印刷してください。");
// Where a message names a printer, %1 is the printer and %2, if there, the server or the reason
// libcups gave. kSilentServer has no printer, so its %1 is the server.
const QString kMissing = QStringLiteral(
    "プリンタ「%1」が見つかりません。「プリンタの設定」でプリンタを選び直してください。");
const QString kNotAccepting = QStringLiteral(
    "プリンタ「%1」は印刷を受け付けていません。"
    "プリンタの状態を確かめてから、もう一度印刷してください。");
const QString kStopped =
    QStringLiteral("プリンタ「%1」は停止中です。印刷はプリンタが再開されると始まります。");
const QString kRefused = QStringLiteral("プリンタ「%1」が印刷を受け付けませんでした（%2）。");
const QString kSilentPrinter = QStringLiteral(
    "プリンタ「%1」のプリントサーバ（%2）が応答しません。"
    "プリンタとプリントサーバの電源と接続を確かめてから、もう一度印刷してください。");
const QString kSilentServer = QStringLiteral(
    "プリントサーバ（%1）が応答しません。"
    "プリンタとプリントサーバの電源と接続を確かめてから、もう一度印刷してください。");

// How often, in seconds, libcups asks whether to go on waiting for an answer: often enough for
// 中止 to feel immediate.
constexpr double kAskEverySeconds = 0.2;

// The timeout callback given to httpSetTimeout: 0 makes libcups give up the request, 1 makes it
// wait for another interval.
int keepWaiting(http_t*, void* bound) {
    return static_cast<const TPrintServerBound*>(bound)->over() ? 0 : 1;
}

// unique_ptr skips the deleter for null, and connect() yields a connection only with the library
// loaded, so httpClose is set whenever this runs.
struct HttpClose {
    void operator()(http_t* http) const { cupsLibrary().httpClose(http); }
};
using Connection = std::unique_ptr<http_t, HttpClose>;

// A connection of the call's own to the scheduler, bounded by the call. Null when the scheduler
// cannot be reached at all (none running) or the deadline passed while connecting.
Connection connect(const TPrintServerBound& bound) {
    if (!cupsLibrary().loaded) return nullptr;
    // At least 1 ms is left here, and the call below caps it at kPrintServerWaitMs before
    // narrowing to int, so a distant deadline cannot overflow.
    const qint64 left = std::max<qint64>(1, bound.deadline.remainingTime());
    Connection http(cupsLibrary().httpConnect2(cupsLibrary().cupsServer(), cupsLibrary().ippPort(),
                                               nullptr, AF_UNSPEC, cupsLibrary().cupsEncryption(),
                                               1, int(std::min<qint64>(left, kPrintServerWaitMs)),
                                               nullptr));
    // The connection keeps the address of bound, not a copy, so bound must outlive it. The
    // const_cast only fits the void* parameter; keepWaiting turns it back to const.
    if (http)
        cupsLibrary().httpSetTimeout(http.get(), kAskEverySeconds, keepWaiting,
                                     const_cast<TPrintServerBound*>(&bound));
    return http;
}

// Qt names an instance of a queue "queue/instance".
std::pair<QByteArray, QByteArray> queueAndInstance(const QString& printerName) {
    // Splits at the first slash: "office/draft" gives "office" and "draft". Without a slash the
    // index is -1, for which left() returns the whole name, and the instance stays empty.
    const int slash = printerName.indexOf(QLatin1Char('/'));
    return {printerName.left(slash).toLocal8Bit(),
            slash < 0 ? QByteArray() : printerName.mid(slash + 1).toLocal8Bit()};
}

// The reverse of queueAndInstance, so a listed name can be passed back to the check.
QString destName(const cups_dest_t& dest) {
    QString name = QString::fromLocal8Bit(dest.name);
    if (dest.instance) name += QLatin1Char('/') + QString::fromLocal8Bit(dest.instance);
    return name;
}

}  // namespace

QString PrintServerName() {
    // The variable first: the client library keeps what it read once per thread.
    if (const QString named = qEnvironmentVariable("CUPS_SERVER"); !named.isEmpty()) return named;
    if (!cupsLibrary().loaded) return QString();
    const char* server = cupsLibrary().cupsServer();
    return server ? QString::fromLocal8Bit(server) : QString();
}

QString PrintServerSilentMessage(const QString& printerName) {
    // Both values go into one arg() call, so a "%2" inside a printer name is not taken for a
    // placeholder.
    return printerName.isEmpty() ? kSilentServer.arg(PrintServerName())
                                 : kSilentPrinter.arg(printerName, PrintServerName());
}

TPrinterList AskForPrinters(const TPrintServerBound& bound) {
    TPrinterList list;
    const Connection http = connect(bound);
    if (!http) {
        list.status = bound.over() ? TPrinterList::Status::Silent : TPrinterList::Status::NoServer;
        return list;
    }
    cups_dest_t* dests = nullptr;
    const int count = cupsLibrary().cupsGetDests2(http.get(), &dests);
    // Checked before the count is used, because a request given up midway could otherwise pass for
    // a server with few or no printers.
    if (bound.over()) {
        cupsLibrary().cupsFreeDests(count, dests);
        list.status = TPrinterList::Status::Silent;
        return list;
    }
    list.status = TPrinterList::Status::Answered;
    for (int i = 0; i < count; ++i) {
        list.names << destName(dests[i]);
        if (dests[i].is_default) list.defaultName = destName(dests[i]);
    }
    cupsLibrary().cupsFreeDests(count, dests);
    return list;
}

TCupsQueueCheck CheckCupsQueue(const QString& printerName, const TPrintServerBound& bound) {
    // Tested apart from connect(), which also returns null without the library and would lead to
    // the message about a missing printer.
    if (!cupsLibrary().loaded) return {TCupsQueueCheck::Status::Missing, kNoCups};
    const Connection http = connect(bound);
    if (!http) {
        if (bound.over())
            return {TCupsQueueCheck::Status::Silent, PrintServerSilentMessage(printerName)};
        return {TCupsQueueCheck::Status::Missing, kMissing.arg(printerName)};
    }
    const auto [queue, instance] = queueAndInstance(printerName);
    cups_dest_t* dest = cupsLibrary().cupsGetNamedDest(
        http.get(), queue.constData(), instance.isEmpty() ? nullptr : instance.constData());
    if (bound.over()) {
        if (dest) cupsLibrary().cupsFreeDests(1, dest);
        return {TCupsQueueCheck::Status::Silent, PrintServerSilentMessage(printerName)};
    }
    if (!dest) return {TCupsQueueCheck::Status::Missing, kMissing.arg(printerName)};
    // The scheduler's printer attributes, as cupsGetNamedDest keeps them among the options.
    const char* accepting =
        cupsLibrary().cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    const char* state =
        cupsLibrary().cupsGetOption("printer-state", dest->num_options, dest->options);
    // An attribute that is absent counts as neither refusing nor stopped.
    const bool refuses = accepting && std::strcmp(accepting, "false") == 0;
    const bool stopped = state && std::atoi(state) == IPP_PSTATE_STOPPED;
    // accepting and state point into dest, so they are evaluated before this and only the two
    // flags are used afterwards.
    cupsLibrary().cupsFreeDests(1, dest);
    // Refusing comes first: a queue that is both stopped and refusing would not take the job,
    // while one merely stopped holds it until it resumes.
    if (refuses) return {TCupsQueueCheck::Status::NotAccepting, kNotAccepting.arg(printerName)};
    if (stopped) return {TCupsQueueCheck::Status::Stopped, kStopped.arg(printerName)};
    return {};
}

QString SubmitCupsPdfJob(const QString& printerName, const QString& pdfPath, const QString& title,
                         const TCupsJobOptions& options, const TPrintServerBound& bound) {
    if (!cupsLibrary().loaded) return kNoCups;
    const Connection http = connect(bound);
    if (!http)
        return bound.over() ? PrintServerSilentMessage(printerName) : kMissing.arg(printerName);
    const QByteArray queue = queueAndInstance(printerName).first;
    // Zero or a negative number of copies is sent as "1".
    const QByteArray copies = QByteArray::number(std::max(options.copies, 1));
    const QByteArray sides = options.sides.toLatin1();
    const QByteArray colorMode = options.colorMode.toLatin1();
    cups_option_t* cupsOptions = nullptr;
    int count = 0;
    // cupsAddOption may move the array and returns the new count, so both are carried from call to
    // call. Empty sides or colour mode are left out, which leaves the choice to the queue.
    count = cupsLibrary().cupsAddOption("copies", copies.constData(), count, &cupsOptions);
    if (!sides.isEmpty())
        count = cupsLibrary().cupsAddOption("sides", sides.constData(), count, &cupsOptions);
    if (!colorMode.isEmpty())
        count = cupsLibrary().cupsAddOption("print-color-mode", colorMode.constData(), count,
                                            &cupsOptions);
    const int job = cupsLibrary().cupsPrintFile2(http.get(), queue.constData(),
                                                 QFile::encodeName(pdfPath).constData(),
                                                 title.toUtf8().constData(), count, cupsOptions);
    cupsLibrary().cupsFreeOptions(count, cupsOptions);
    // The job number is looked at before the deadline: a job the server took just as time ran out
    // is a success, and reporting it as silent would invite a second print.
    if (job > 0) return QString();
    if (bound.over()) return PrintServerSilentMessage(printerName);
    return kRefused.arg(printerName,
                        QString::fromUtf8(cupsLibrary().cupsLastErrorString()).trimmed());
}
