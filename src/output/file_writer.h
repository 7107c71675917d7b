#pragma once

#include <QByteArray>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <functional>

class QPainter;
class QPdfWriter;

// How a file write ended.
struct TFileResult {
    enum class Status { Written, Failed, Cancelled };
    Status status = Status::Failed;
    QString reason;  // Failed: the system's reason, e.g. "No space left on device"

    bool written() const { return status == Status::Written; }
};
using TPdfResult = TFileResult;

// The resolution of the PDF files written (dots per inch): vectors need no more, text positions
// no less.
inline constexpr int kPdfResolution = 1200;

// The page of a PDF file on paper: landscape, with the writer's own margins.
QPageLayout PdfPageLayout(const QPageSize& paper);

// Writes a PDF file all or nothing: the pages go to a temporary file beside the target, which
// replaces the target only once everything is on disk, so a failure leaves no half-written file
// and an existing file stays as it was. A device or pipe named as the target (/dev/stdout, a
// FIFO) cannot be replaced and is written to directly.
//
// paintPages draws the pages with painter on writer (writer.newPage() between pages) and returns
// false to cancel. The writer's pages are landscape sheets of paper (A4 unless told) at 1200
// dots per inch.
TPdfResult WritePdfFile(const QString& path, const QString& title,
                        const std::function<bool(QPainter&, QPdfWriter&)>& paintPages,
                        const QPageSize& paper = QPageSize(QPageSize::A4));

// Writes bytes as the whole content of path, all or nothing in the same way.
TFileResult WriteWholeFile(const QString& path, const QByteArray& bytes);
