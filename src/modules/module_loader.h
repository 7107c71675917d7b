#pragma once

#include <QString>
#include <QtGlobal>

// The program's own modules: the parts that bring a heavy library with them (poppler for
// scanners' PDF files, ZXing for QR codes) are shared objects of their own, loaded the first time
// they are needed, so that the window and a sheet's PDF start without them.
//
// A module lies installed in the program's library folder (found relative to the program's own
// folder, wherever the package is installed) or, for a program run from the build folder it was
// built in (tests, benchmarks), in that folder's modules/. Only these two places are tried, and
// never one named by the environment: a module runs with the program's rights.

// Loads module fileName (e.g. "oxtavel_qr.so") and resolves symbol in it: null, with *failure
// set to why, when neither can be done. A module once loaded stays loaded.
QFunctionPointer ResolveModuleSymbol(const QString& fileName, const char* symbol, QString* failure);
