#include "grading/grading_csv.h"

#include <QStringList>
#include <algorithm>

namespace {

constexpr QStringView kLineEnd = u"\r\n";
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

QString row(const QStringList& fields) {
    QStringList quoted;
    for (const QString& field : fields) quoted << CsvField(field);
    return quoted.join(u',') + kLineEnd.toString();
}

QStringList header() {
    QStringList fields{QStringLiteral("シート")};
    for (int i = 1; i <= kMarkProblems; ++i) fields << QStringLiteral("問%1").arg(i);
    fields << QStringLiteral("得点") << QStringLiteral("まちがい例の数")
           << QStringLiteral("組コード");
    return fields;
}

}  // namespace

QString CsvField(const QString& text) {
    static const QString kSpecial = QStringLiteral(",\"\r\n");
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return kSpecial.contains(c); }))
        return text;
    QString escaped = text;
    escaped.replace(u'"', QStringLiteral("\"\""));
    return u'"' + escaped + u'"';
}

QByteArray GradingCsv(const TGrading& grading) {
    QString text = row(header());
    for (const TGradedSheet& sheet : grading.sheets) {
        QStringList fields{QString::number(sheet.mark.sheet)};
        for (int i = 0; i < kMarkProblems; ++i) fields << MarkText(sheet.marks[i], sheet.empty[i]);
        fields << QString::number(Score(sheet)) << QString::number(EndReadingCount(sheet))
               << sheet.mark.code;
        text += row(fields);
    }
    return QByteArray(kByteOrderMark) + text.toUtf8();
}

TFileResult WriteGradingCsv(const QString& path, const TGrading& grading) {
    return WriteWholeFile(path, GradingCsv(grading));
}
