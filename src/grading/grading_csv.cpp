/*
 * Turns a grading into CSV bytes and writes them to a file. Graded and missing sheets each become
 * a list of fields, sorted together by set and sheet number, then joined into records under one
 * header. The header and both kinds of row build their columns separately, so a column added to
 * one must be added to the others at the same position.
 */
#include "grading/grading_csv.h"

#include <QStringList>
#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include "model/class_set.h"

namespace {

// With a class list, the pupil's number and name follow the sheet's.
QStringList header(bool pupils) {
    QStringList fields{QStringLiteral("シート")};
    if (pupils) fields << QStringLiteral("出席番号") << QStringLiteral("名前");
    for (int i = 1; i <= kMarkProblems; ++i) fields << QStringLiteral("問%1").arg(i);
    fields << QStringLiteral("得点") << QStringLiteral("まちがい例の数")
           << QStringLiteral("組コード") << QStringLiteral("備考");
    return fields;
}

// No fields at all without a class list, matching the header; with a list but no pupil for the
// sheet, two empty fields, so that later columns stay in place.
QStringList pupilFields(const TGrading& grading, int sheet) {
    if (grading.pupils.empty()) return {};
    const TPupil* pupil = PupilOfSheet(grading.pupils, sheet);
    return pupil ? QStringList{QString::number(pupil->number), pupil->name}
                 : QStringList{QString(), QString()};
}

QStringList sheetFields(const TGrading& grading, const TGradedSheet& sheet) {
    QStringList fields{QString::number(sheet.mark.sheet)};
    fields << pupilFields(grading, sheet.mark.sheet);
    for (int i = 0; i < kMarkProblems; ++i)
        fields << MarkText(sheet.marks[i], sheet.empty[i], sheet.unsure[i]);
    fields << QString::number(Score(sheet)) << QString::number(EndReadingCount(sheet))
           << sheet.mark.code
           << (sheet.byHand ? QStringLiteral("手で割り当て（正答の表示なし）") : QString());
    return fields;
}

// A sheet no scan held: no marks, no score, and the remark that says why.
QStringList missingFields(const TGrading& grading, const TMissingSheet& sheet) {
    QStringList fields{QString::number(sheet.sheet)};
    fields << pupilFields(grading, sheet.sheet);
    // Blanks for the six answers, the score and the まちがい例 count: 6 + 2 = 8.
    for (int i = 0; i < kMarkProblems + 2; ++i) fields << QString();
    fields << sheet.code << QStringLiteral("未提出");
    return fields;
}

}  // namespace

QString CsvField(const QString& text) {
    static const QString kSpecial = QStringLiteral(",\"\r\n");
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return kSpecial.contains(c); }))
        return text;
    QString escaped = text;
    // Quotes are doubled before the outer pair is added, so that pair stays single: a"b becomes
    // "a""b".
    escaped.replace(u'"', QStringLiteral("\"\""));
    return u'"' + escaped + u'"';
}

QString CsvRecord(const QStringList& fields) {
    QStringList quoted;
    for (const QString& field : fields) quoted << CsvField(field);
    return quoted.join(u',') + QStringLiteral("\r\n");
}

QByteArray CsvFileBytes(const QString& text) {
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QByteArray GradingCsv(const TGrading& grading) {
    // The whole class, 1 … N of each set, the missing sheets among the graded ones: sets as
    // first met, then numbers.
    std::map<QString, int> codeOrder;
    // A code met again keeps its first number, and a new one gets the count so far: codes A, A, B
    // give A 0 and B 1.
    for (const TGradedSheet& sheet : grading.sheets)
        codeOrder.try_emplace(sheet.mark.code, int(codeOrder.size()));
    std::vector<std::tuple<int, int, QStringList>> rows;
    for (const TGradedSheet& sheet : grading.sheets)
        rows.emplace_back(codeOrder[sheet.mark.code], sheet.mark.sheet,
                          sheetFields(grading, sheet));
    // Missing sheets belong to sets with graded sheets, so their codes are already numbered here.
    for (const TMissingSheet& sheet : MissingSheets(grading))
        rows.emplace_back(codeOrder[sheet.code], sheet.sheet, missingFields(grading, sheet));
    // Compares set order and sheet number only; the field texts never affect the order.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    });
    QString text = CsvRecord(header(!grading.pupils.empty()));
    for (const auto& r : rows) text += CsvRecord(std::get<2>(r));
    return CsvFileBytes(text);
}

TFileResult WriteGradingCsv(const QString& path, const TGrading& grading) {
    return WriteWholeFile(path, GradingCsv(grading));
}
