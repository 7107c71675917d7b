#pragma once

#include <QString>
#include <functional>

class QPainter;
class QPdfWriter;

// Writes a PDF file all or nothing: the pages go to a temporary file beside the target, which
// replaces the target only once everything is on disk, so a failure leaves no half-written file
// and an existing file stays as it was. A device or pipe named as the target (/dev/stdout, a
// FIFO) cannot be replaced and is written to directly.
//
// paintPages draws the pages with painter on writer (writer.newPage() between pages) and returns
// false to cancel. The writer's pages are A4 landscape at 1200 dots per inch.
struct TPdfResult {
    enum class Status { Written, Failed, Cancelled };
    Status status = Status::Failed;
    QString reason;  // Failed: the system's reason, e.g. "No space left on device"

    bool written() const { return status == Status::Written; }
};

TPdfResult WritePdfFile(const QString& path, const QString& title,
                        const std::function<bool(QPainter&, QPdfWriter&)>& paintPages);
