#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "grading/grading.h"
#include "output/file_writer.h"
#include "scan/scan_reader.h"

// What reading a scan found (each page's kind, mark, reason, registration and cut-outs), kept
// beside the grading file so that a grading reopens without reading its scan again: the reading
// of 30 pages takes seconds, the cache a fraction of one. It is trusted for nothing but speed: it
// is used only when made from exactly the grading's scan files as they are now (path, size and
// SHA-256, in order) and when everything in it is consistent; otherwise the scan is read again.
//
// The file is a Qt data stream: a header naming the format and its version, the fingerprints, the
// pages (cut-outs as PNG), and the header's name again at the end, so that a file cut short is
// never taken.

// "scan.pdf.grading.json" → "scan.pdf.grading.cache".
QString ScanCachePath(const QString& gradingPath);

// Writes the scan read from files (their fingerprints) to path, all or nothing.
TFileResult WriteScanCache(const QString& path, const TScanResult& scan,
                           const std::vector<TScanFileFingerprint>& files);

// The scan kept at path when it was made from exactly files and is whole and consistent; none
// otherwise (no file, another scan, damaged, from another version).
std::optional<TScanResult> ReadScanCache(const QString& path,
                                         const std::vector<TScanFileFingerprint>& files);
