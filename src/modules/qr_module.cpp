/*
 * Resolves both QR functions once and keeps the outcome, a failure included, for the rest of the
 * run.
 */
#include "modules/qr_module.h"

#include <mutex>

#include "modules/module_loader.h"

const TQrFunctions& QrFunctions() {
    static TQrFunctions functions;
    static std::once_flag loaded;
    // Threads arriving during the first call wait here until the table is filled; afterwards it is
    // only read.
    std::call_once(loaded, [] {
        const QString module = QStringLiteral("oxtavel_qr.so");
        QString failure;
        const auto encode = reinterpret_cast<TQrEncodeFunction>(
            ResolveModuleSymbol(module, kQrEncodeSymbol, &failure));
        // Skipped when encode failed, so failure keeps the first reason.
        const auto read = encode ? reinterpret_cast<TQrReadFunction>(
                                       ResolveModuleSymbol(module, kQrReadSymbol, &failure))
                                 : nullptr;
        // Both pointers are set or neither, so checking one is enough.
        if (encode && read) {
            functions.encode = encode;
            functions.read = read;
        } else {
            functions.failure = failure;
        }
    });
    return functions;
}
