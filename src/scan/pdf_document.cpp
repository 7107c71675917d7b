#include "scan/pdf_document.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>
#include <mutex>

namespace {

// Where the module lies: installed in the program's library folder (relative to the program's
// own folder, wherever the package is installed), or, for a program run from
// the build folder it was built in (tests, benchmarks), in that folder. Only these two places
// are tried, and never one named by the environment: the module runs with the program's rights.
QStringList moduleCandidates() {
    const QString program = QCoreApplication::instance()
                                ? QCoreApplication::applicationFilePath()
                                : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (program.isEmpty()) return {};
    QStringList candidates;
    const QString buildDir = QDir::cleanPath(QStringLiteral(OXTAVEL_BUILD_DIR));
    if (program.startsWith(buildDir + u'/')) candidates << QStringLiteral(OXTAVEL_BUILD_MODULE);
    candidates << QDir::cleanPath(QFileInfo(program).absolutePath() + u'/' +
                                  QStringLiteral(OXTAVEL_INSTALLED_MODULE));
    return candidates;
}

struct TModule {
    TOpenPdfFunction open = nullptr;
    QString failure;
};

// Loaded once, on first use, from any thread; never unloaded.
const TModule& pdfModule() {
    static TModule module;
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        QStringList failures;
        const QStringList candidates = moduleCandidates();
        for (const QString& path : candidates) {
            if (!QFileInfo::exists(path)) continue;
            auto* library = new QLibrary(path);
            library->setLoadHints(QLibrary::ResolveAllSymbolsHint);
            module.open = reinterpret_cast<TOpenPdfFunction>(library->resolve(kOpenPdfSymbol));
            if (module.open) return;
            failures << library->errorString();
            delete library;
        }
        module.failure =
            failures.isEmpty()
                ? QStringLiteral("%1 がありません").arg(QStringLiteral(OXTAVEL_INSTALLED_MODULE))
                : failures.join(QStringLiteral("; "));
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
    result.status = result.document ? TPdfOpenStatus::Opened : status;
    return result;
}
