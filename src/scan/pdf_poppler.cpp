// The module that reads PDF files with poppler (scan/pdf_document.h).
#include <poppler-qt6.h>

#include "scan/pdf_document.h"

namespace {

class TPopplerDocument : public TPdfDocument {
public:
    explicit TPopplerDocument(std::unique_ptr<Poppler::Document> document)
        : m_document(std::move(document)) {}

    int PageCount() const override { return m_document->numPages(); }

    QSizeF PageSize(int index) const override {
        const std::unique_ptr<Poppler::Page> page = m_document->page(index);
        return page ? page->pageSizeF() : QSizeF();
    }

    QImage RenderPage(int index, double dpi) const override {
        const std::unique_ptr<Poppler::Page> page = m_document->page(index);
        return page ? page->renderToImage(dpi, dpi) : QImage();
    }

private:
    std::unique_ptr<Poppler::Document> m_document;
};

}  // namespace

extern "C" Q_DECL_EXPORT TPdfDocument* oxtavelOpenPdf(const QString& path, TPdfOpenStatus* status) {
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document) {
        *status = TPdfOpenStatus::Broken;
        return nullptr;
    }
    if (document->isLocked()) {
        *status = TPdfOpenStatus::Locked;
        return nullptr;
    }
    // A scanner's page is one large image, which poppler's Splash renderer scales several times
    // slower than its QPainter back end (measured on an A4 page at 200 dpi: 95 ms, 235 with
    // antialiasing, against 33); the back end draws the program's own vector pages as well.
    document->setRenderBackend(Poppler::Document::QPainterBackend);
    document->setRenderHint(Poppler::Document::Antialiasing, true);
    *status = TPdfOpenStatus::Opened;
    return new TPopplerDocument(std::move(document));
}
