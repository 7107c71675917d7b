/*
 * Turns a path into an open document through a function resolved from a separately loaded module,
 * telling a missing module from a failed open by status.
 */
#include "scan/pdf_document.h"

#include <mutex>

#include "modules/module_loader.h"

namespace {

struct TModule {
    TOpenPdfFunction open = nullptr;
    QString failure;
};

// Loaded once, on first use, from any thread; never unloaded.
const TModule& pdfModule() {
    static TModule module;
    static std::once_flag loaded;
    // A null result also uses up the flag, so later calls report the stored failure without
    // retrying.
    std::call_once(loaded, [] {
        module.open = reinterpret_cast<TOpenPdfFunction>(
            ResolveModuleSymbol(QStringLiteral("oxtavel_pdf.so"), kOpenPdfSymbol, &module.failure));
    });
    return module;
}

}  // namespace

TPdfOpenResult OpenPdfDocument(const QString& path) {
    TPdfOpenResult result;
    const TModule& module = pdfModule();
    if (!module.open) {
        result.status = TPdfOpenStatus::NoReader;
        result.reason = module.failure;
        return result;
    }
    TPdfOpenStatus status = TPdfOpenStatus::Broken;
    result.document.reset(module.open(path, &status));
    // A non-null document counts as Opened whatever the module wrote; null with status untouched
    // stays Broken.
    result.status = result.document ? TPdfOpenStatus::Opened : status;
    return result;
}
