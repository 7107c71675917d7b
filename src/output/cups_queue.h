#pragma once

#include <QDeadlineTimer>
#include <QString>
#include <QStringList>
#include <atomic>

// What the CUPS scheduler says about its printers, a print queue and a job sent to it, in words
// for the teacher. Qt's CUPS engine reports none of it: a queue that refuses jobs, or a job the
// scheduler turns down, would otherwise look like a finished print.
//
// Every call here talks to the scheduler over a connection of its own that gives up when the
// call's deadline passes or the call is cancelled: a print server that does not answer (a
// school's central server that is down, a local scheduler that hangs) costs at most that long.
// The calls block, so the window makes them on a thread of their own (TPrintServerCall).

// How long the program waits for the print server before it says that the server did not answer.
inline constexpr int kPrintServerWaitMs = 10'000;

// The bound of one conversation with the scheduler: its deadline, and a flag that the teacher's
// 中止 (or the window giving up) sets from another thread.
struct TPrintServerBound {
    QDeadlineTimer deadline{kPrintServerWaitMs};
    std::atomic<bool> cancelled{false};

    bool over() const { return cancelled.load() || deadline.hasExpired(); }
};

// The print server the client library talks to, as the teacher would recognise it: a host name,
// or the local scheduler's socket.
QString PrintServerName();

// The message for a print server that did not answer in time, naming printerName where one is
// known, and the server.
QString PrintServerSilentMessage(const QString& printerName);

// The printers the scheduler knows ("queue" or "queue/instance", as Qt names them) and the one
// that printing uses when none was chosen: the LPDEST/PRINTER variables, the user's lpoptions,
// then the scheduler's default.
struct TPrinterList {
    enum class Status { Answered, NoServer, Silent };
    Status status = Status::NoServer;
    QStringList names;
    QString defaultName;
};
TPrinterList AskForPrinters(const TPrintServerBound& bound);

struct TCupsQueueCheck {
    enum class Status {
        Ready,
        Missing,       // no such queue (any more)
        NotAccepting,  // the queue refuses new jobs
        Stopped,       // the queue takes the job but prints it only once it is resumed
        Silent,        // the scheduler did not answer in time
    };
    Status status = Status::Ready;
    // The error (Missing, NotAccepting, Silent) or the notice (Stopped) that names the printer.
    QString message;

    bool isError() const {
        return status == Status::Missing || status == Status::NotAccepting ||
               status == Status::Silent;
    }
};

// Asks the scheduler about printerName (Qt's "queue" or "queue/instance") right before a job is
// sent to it.
TCupsQueueCheck CheckCupsQueue(const QString& printerName, const TPrintServerBound& bound);

// How a finished PDF file is to be printed: what the teacher chose in printer set-up.
struct TCupsJobOptions {
    int copies = 1;
    // "one-sided", "two-sided-long-edge", "two-sided-short-edge"; empty: the queue's own.
    QString sides;
    // "color", "monochrome"; empty: the queue's own.
    QString colorMode;
};

// Sends a finished PDF file to printerName as one job titled title. Returns the error naming the
// printer with CUPS's reason, or an empty text when the scheduler took the job.
QString SubmitCupsPdfJob(const QString& printerName, const QString& pdfPath, const QString& title,
                         const TCupsJobOptions& options, const TPrintServerBound& bound);
