/*
 * Lays out the answers read from a scan as CSV, one row per question of each page that
 * IsSheetsFirstScan accepts, and passes the finished bytes to the file writer. Pages and readings
 * are paired by index alone, so both vectors must keep the same order.
 */
#include "grading/readings_csv.h"

#include <QStringList>

#include "grading/grading_csv.h"

namespace {

constexpr int kConfidenceDecimals = 3;

}  // namespace

bool IsSheetsFirstScan(const TScanPage& page) {
    return page.kind == TScanPageKind::Pupil && page.mark && page.duplicateOf < 0;
}

QByteArray ReadingsCsv(const TScanResult& scan, const std::vector<TPageReading>& readings) {
    QString text =
        CsvRecord({QStringLiteral("file"), QStringLiteral("page"), QStringLiteral("code"),
                   QStringLiteral("sheet"), QStringLiteral("question"), QStringLiteral("reading"),
                   QStringLiteral("confidence"), QStringLiteral("suggestion")});
    // The shorter vector ends the loop. A skipped page still uses up its index, so later readings
    // stay with their own pages.
    for (std::size_t i = 0; i < scan.pages.size() && i < readings.size(); ++i) {
        const TScanPage& page = scan.pages[i];
        // Also ensures that page.mark holds a value, since the rows below dereference it.
        if (!IsSheetsFirstScan(page)) continue;
        for (int question = 0; question < kMarkProblems; ++question) {
            const TReadAnswer& answer = readings[i].answers[std::size_t(question)];
            text += CsvRecord({page.file, QString::number(page.pageInFile), page.mark->code,
                               QString::number(page.mark->sheet), QString::number(question + 1),
                               answer.reading,
                               QString::number(answer.confidence, 'f', kConfidenceDecimals),
                               ReadingSuggestionWord(answer.suggestion)});
        }
    }
    return CsvFileBytes(text);
}

TFileResult WriteReadingsCsv(const QString& path, const TScanResult& scan,
                             const std::vector<TPageReading>& readings) {
    return WriteWholeFile(path, ReadingsCsv(scan, readings));
}
