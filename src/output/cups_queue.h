#pragma once

#include <QString>

// What the CUPS scheduler says about a print queue and about a job sent to it, in words for the
// teacher. Qt's CUPS engine reports neither: a queue that refuses jobs, or a job the scheduler
// turns down, would otherwise look like a finished print.

struct TCupsQueueCheck {
    enum class Status {
        Ready,
        Missing,       // no such queue (any more)
        NotAccepting,  // the queue refuses new jobs
        Stopped,       // the queue takes the job but prints it only once it is resumed
    };
    Status status = Status::Ready;
    // The error (Missing, NotAccepting) or the notice (Stopped) that names the printer.
    QString message;

    bool isError() const { return status == Status::Missing || status == Status::NotAccepting; }
};

// Asks the scheduler about printerName (Qt's "queue" or "queue/instance") right before a job is
// sent to it. A successful answer also sets this thread's last CUPS error to success, so that an
// error left by an earlier CUPS call cannot be read as the job's.
TCupsQueueCheck CheckCupsQueue(const QString& printerName);

// To be called right after QPainter::end() on a native CUPS printer, in the same thread: Qt's CUPS
// engine sends the job with cupsPrintFile as its last CUPS call there and ignores the result,
// which libcups keeps as this thread's last error. Returns the error naming the printer with
// CUPS's reason, or an empty text when the scheduler took the job.
QString CupsSubmissionError(const QString& printerName);

// How a finished PDF file is to be printed: the copies and the sides of the paper the teacher
// chose in printer set-up.
struct TCupsJobOptions {
    int copies = 1;
    QString
        sides;  // "one-sided", "two-sided-long-edge", "two-sided-short-edge"; empty: the queue's
};

// Sends a finished PDF file to printerName as one job titled title. Returns the error naming the
// printer with CUPS's reason, or an empty text when the scheduler took the job.
QString SubmitCupsPdfJob(const QString& printerName, const QString& pdfPath, const QString& title,
                         const TCupsJobOptions& options);
