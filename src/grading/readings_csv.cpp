#include "grading/readings_csv.h"

#include <QStringList>

#include "grading/grading_csv.h"

namespace {

constexpr QStringView kLineEnd = u"\r\n";
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr int kConfidenceDecimals = 3;

QString row(const QStringList& fields) {
    QStringList quoted;
    for (const QString& field : fields) quoted << CsvField(field);
    return quoted.join(u',') + kLineEnd.toString();
}

}  // namespace

bool IsSheetsFirstScan(const TScanPage& page) {
    return page.kind == TScanPageKind::Pupil && page.mark && page.duplicateOf < 0;
}

QByteArray ReadingsCsv(const TScanResult& scan, const std::vector<TPageReading>& readings) {
    QString text =
        row({QStringLiteral("file"), QStringLiteral("page"), QStringLiteral("code"),
             QStringLiteral("sheet"), QStringLiteral("question"), QStringLiteral("reading"),
             QStringLiteral("confidence"), QStringLiteral("suggestion")});
    for (std::size_t i = 0; i < scan.pages.size() && i < readings.size(); ++i) {
        const TScanPage& page = scan.pages[i];
        if (!IsSheetsFirstScan(page)) continue;
        for (int question = 0; question < kMarkProblems; ++question) {
            const TReadAnswer& answer = readings[i].answers[std::size_t(question)];
            text +=
                row({page.file, QString::number(page.pageInFile), page.mark->code,
                     QString::number(page.mark->sheet), QString::number(question + 1),
                     answer.reading, QString::number(answer.confidence, 'f', kConfidenceDecimals),
                     ReadingSuggestionWord(answer.suggestion)});
        }
    }
    return QByteArray(kByteOrderMark) + text.toUtf8();
}

TFileResult WriteReadingsCsv(const QString& path, const TScanResult& scan,
                             const std::vector<TPageReading>& readings) {
    return WriteWholeFile(path, ReadingsCsv(scan, readings));
}
