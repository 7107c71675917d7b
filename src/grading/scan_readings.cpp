/*
 * Reads the pupils' answers off scan pages and turns them into the form a grading stores.
 * UnreadSheetPages picks the page indices, ReadScanAnswers reads those pages, and GradingReadings
 * converts the result through GradingReading. A page keeps its index in scan.pages through all the
 * steps, which is what ties a reading to its sheet.
 */
#include "grading/scan_readings.h"

#include <algorithm>

#include "grading/readings_csv.h"

TScanReadings ReadScanAnswers(const TScanResult& scan, const std::vector<int>& which,
                              const TLayoutProvider& layoutFor) {
    TScanReadings result;
    // One slot per scan page from the start, so a page that is skipped leaves an empty reading and
    // shifts no index: which = {2} on a scan of 4 pages gives 4 slots, with slot 2 filled.
    result.pages.resize(scan.pages.size());
    TGlyphClassifier classify;
    for (const int i : which) {
        if (i < 0 || i >= int(scan.pages.size())) continue;
        const TScanPage& page = scan.pages[std::size_t(i)];
        if (!IsSheetsFirstScan(page)) continue;
        const std::optional<TSetPageLayout> layout = layoutFor(*page.mark);
        if (!layout) continue;
        // The module is loaded here, on the first page that is read.
        if (!classify) classify = DigitClassifier();
        TPageReading reading = ReadPageAnswers(page, *layout, classify);
        // The page that failed is neither stored nor listed in read, and the pages after it in
        // which are not tried.
        if (!reading.failure.isEmpty()) {
            result.failure = reading.failure;
            return result;
        }
        result.pages[std::size_t(i)] = std::move(reading);
        result.read.push_back(i);
    }
    return result;
}

TAnswerReading GradingReading(const TReadAnswer& answer) {
    TAnswerReading reading;
    reading.text = answer.reading;
    reading.confidence = answer.confidence;
    switch (answer.suggestion) {
        case TReadingSuggestion::Correct:
            reading.suggestion = TSuggestion::Correct;
            break;
        case TReadingSuggestion::EndReading:
            reading.suggestion = TSuggestion::End;
            break;
        case TReadingSuggestion::Wrong:
            reading.suggestion = TSuggestion::Wrong;
            break;
        case TReadingSuggestion::Unsure:
            reading.suggestion = TSuggestion::Unsure;
            break;
        case TReadingSuggestion::Empty:
            reading.suggestion = TSuggestion::Empty;
            break;
    }
    return reading;
}

std::vector<TPageReadings> GradingReadings(const TScanReadings& read) {
    std::vector<TPageReadings> readings(read.pages.size());
    for (const int i : read.read) {
        if (i < 0 || i >= int(read.pages.size())) continue;
        const TPageReading& page = read.pages[std::size_t(i)];
        for (std::size_t q = 0; q < page.answers.size(); ++q)
            readings[std::size_t(i)][q] = GradingReading(page.answers[q]);
    }
    return readings;
}

std::vector<int> UnreadSheetPages(const TGrading& grading, const TScanResult& scan) {
    std::vector<int> pages;
    for (const TGradedSheet& sheet : grading.sheets) {
        if (sheet.byHand || sheet.scanIndex < 0 || sheet.scanIndex >= int(scan.pages.size()))
            continue;
        // One answer with a suggestion other than None marks the whole sheet as read, so its page
        // is not read a second time.
        const bool read = std::any_of(
            sheet.readings.begin(), sheet.readings.end(),
            [](const auto& reading) { return reading.suggestion != TSuggestion::None; });
        if (!read && IsSheetsFirstScan(scan.pages[std::size_t(sheet.scanIndex)]))
            pages.push_back(sheet.scanIndex);
    }
    std::sort(pages.begin(), pages.end());
    return pages;
}
