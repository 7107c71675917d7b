/*
 * Derives at most two paths for a module from the running program's own path, tries them in order
 * and returns the first symbol that resolves. Reasons for failure are gathered on the way and
 * handed over only when no path worked.
 */
#include "modules/module_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

namespace {

QStringList moduleCandidates(const QString& fileName) {
    // Qt knows the program's path only once an application object exists; before that the /proc
    // link gives it, and an unresolvable link leaves no candidates at all.
    const QString program = QCoreApplication::instance()
                                ? QCoreApplication::applicationFilePath()
                                : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (program.isEmpty()) return {};
    QStringList candidates;
    const QString buildDir = QDir::cleanPath(QStringLiteral(OXTAVEL_BUILD_DIR));
    // The added slash keeps a sibling folder out: /src/build2/app does not start with /src/build/.
    if (program.startsWith(buildDir + u'/'))
        candidates << QStringLiteral(OXTAVEL_BUILD_MODULES_DIR) + u'/' + fileName;
    candidates << QDir::cleanPath(QFileInfo(program).absolutePath() + u'/' +
                                  QStringLiteral(OXTAVEL_INSTALLED_MODULES_DIR) + u'/' + fileName);
    return candidates;
}

}  // namespace

QFunctionPointer ResolveModuleSymbol(const QString& fileName, const char* symbol,
                                     QString* failure) {
    QStringList failures;
    for (const QString& path : moduleCandidates(fileName)) {
        // A path with no file adds no reason, so an empty list at the end means that no module
        // file was found.
        if (!QFileInfo::exists(path)) continue;
        // Never unloaded: what the module made may live as long as the program.
        auto* library = new QLibrary(path);
        // Unresolved symbols then fail the load here, with a message, rather than a later call
        // into the module.
        library->setLoadHints(QLibrary::ResolveAllSymbolsHint);
        if (!library->load()) {
            failures << library->errorString();
        } else if (const QFunctionPointer function = library->resolve(symbol)) {
            return function;
        } else {
            failures << QStringLiteral("%1 に %2 がありません").arg(path, QLatin1String(symbol));
        }
        // Reached only after a failure; deleting the object does not unload a library that did
        // load.
        delete library;
    }
    if (failure)
        *failure = failures.isEmpty()
                       ? QStringLiteral("%1 がありません")
                             .arg(QStringLiteral(OXTAVEL_INSTALLED_MODULES_DIR) + u'/' + fileName)
                       : failures.join(QStringLiteral("; "));
    return nullptr;
}
