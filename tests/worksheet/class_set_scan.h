#pragma once

// A scan of the program's own class set, as the grading window meets it from the worksheet or
// the command line: the set written by WriteClassSetPdf from a window with the settings the
// program starts with, each pupil's page rendered as the scan reader renders a PDF page, digits
// written in a handwriting face into the answers a pattern names, and saved as one PNG file a
// page.

#include <QString>
#include <QStringList>
#include <vector>

namespace class_set_scan {

// Per sheet, one character per answer: 'w' digits written in every writing area, '.' none.
// Returns the PNG files in sheet order, or none (with a GoogleTest failure) when something could
// not be made.
QStringList writeScan(const QString& folder, const QString& code,
                      const std::vector<const char*>& patterns);

}  // namespace class_set_scan
