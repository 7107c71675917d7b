#pragma once

#include <QString>
#include <vector>

#include "grading/grading.h"
#include "scan/answer_reading.h"
#include "scan/scan_page.h"
#include "scan/scan_reader.h"

// The pupils' answers of a scan read by the digit reader (scan/answer_reading.h), and what the
// grading keeps of them.

// The scan's pages read: pages[i] is the reading of scan.pages[i] when i is among `read` (in
// order). failure says why reading stopped (the reading module could not be loaded, the
// classifier failed): the pages read before are kept.
struct TScanReadings {
    std::vector<TPageReading> pages;
    std::vector<int> read;
    QString failure;
};

// Reads the answers of the scan's pages at the indices `which` that a pupil wrote
// (IsSheetsFirstScan), each with the layout layoutFor gives its mark; a page without a layout is
// not read. The reading module is loaded on the first page read, and not at all when there is none.
TScanReadings ReadScanAnswers(const TScanResult& scan, const std::vector<int>& which,
                              const TLayoutProvider& layoutFor);

// The reading of an answer as the grading keeps it: its text, confidence and suggestion.
TAnswerReading GradingReading(const TReadAnswer& answer);

// The readings as ApplyReadings takes them: by page index, None for the pages not read.
std::vector<TPageReadings> GradingReadings(const TScanReadings& read);

// The scan pages of the grading's sheets that have not been read yet (no answer with a
// reading), by index, for ReadScanAnswers.
std::vector<int> UnreadSheetPages(const TGrading& grading, const TScanResult& scan);
