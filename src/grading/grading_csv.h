#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "grading/grading.h"
#include "output/file_writer.h"

// The grading as a table for a spreadsheet: UTF-8 with a byte order mark (so that Excel reads
// the Japanese), lines ending in CR LF, a header row (シート, 問1 … 問6, 得点, まちがい例の数,
// 組コード, 備考; with a class list 出席番号 and 名前 after シート) and one row per sheet of each
// set, 1 … N, sets in the grading's order: the sheet's number (and its pupil's number and name),
// each answer's mark as MarkText writes it, the score, the answers marked
// まちがい例, the set code, and a remark: 未提出 for a sheet no scan held (its marks, score and
// count empty), or that the page was placed by hand.
QByteArray GradingCsv(const TGrading& grading);

// Writes GradingCsv to path all or nothing.
TFileResult WriteGradingCsv(const QString& path, const TGrading& grading);

// One field as RFC 4180 writes it: in double quotes, its quotes doubled, when it holds a comma,
// a double quote, a CR or an LF; as it is otherwise.
QString CsvField(const QString& text);
// A record of fields, each as CsvField writes it, parted by commas and ended by CR LF.
QString CsvRecord(const QStringList& fields);
// A table's text as a file a spreadsheet opens in Japanese: a UTF-8 byte order mark, then UTF-8.
QByteArray CsvFileBytes(const QString& text);
