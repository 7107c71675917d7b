#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>
#include <memory>

// A scanner's PDF file, page by page. The PDF library (poppler, with its dozen libraries for
// fonts, colour profiles, JPEG 2000 and signatures) lives in a module of its own that is loaded
// the first time a PDF is read: the worksheet window and its command line never load it.

class TPdfDocument {
public:
    virtual ~TPdfDocument() = default;
    virtual int PageCount() const = 0;
    // Page index's size as the file declares it, points (1/72 inch); an empty size when unknown.
    virtual QSizeF PageSize(int index) const = 0;
    // Page index (0, 1, …) rendered at dpi, or a null image when it cannot be.
    virtual QImage RenderPage(int index, double dpi) const = 0;
};

enum class TPdfOpenStatus {
    Opened,
    Broken,   // not a PDF poppler can read
    Locked,   // protected by a password
    NoReader  // the module that reads PDF files is missing: see the reason
};

struct TPdfOpenResult {
    std::unique_ptr<TPdfDocument> document;
    TPdfOpenStatus status = TPdfOpenStatus::Broken;
    QString reason;  // NoReader: why the module could not be loaded
};

TPdfOpenResult OpenPdfDocument(const QString& path);

// The module's one entry point: a document (owned by the caller) or null with *status set.
extern "C" {
using TOpenPdfFunction = TPdfDocument* (*)(const QString& path, TPdfOpenStatus* status);
}
inline constexpr char kOpenPdfSymbol[] = "oxtavelOpenPdf";
