/*
 * Turns the bytes of a CSV file into a list of pupils, or into one message saying why that cannot
 * be done. ReadClassListFile loads a bounded number of bytes and hands them to ParseClassList,
 * which settles the encoding in decode, splits the text in parseCsv and checks the records in
 * order; the first fault ends the work. Line numbers are counted along the way so that a message
 * can point into the file. ClassListFault holds pupils already in memory to the same limits, with
 * nameFault shared by both.
 */
#include "model/class_list.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QStringList>

#include "model/user_text.h"

namespace {

// Three bytes long; decode skips them with mid(3), so the two must agree.
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
// A path stands whole in a message, so that the teacher finds the file.
constexpr int kShownPathChars = 4096;
constexpr int kShownFieldChars = 20;

QString lineText(int line, const QString& what) {
    // The text goes in last, so a "%1" quoted from the file inside it is never taken for a place
    // marker.
    return QStringLiteral("%1 行目: %2").arg(line).arg(what);
}

// The bytes of each line (split at LF; a multi-byte character of UTF-8 or CP932 never holds
// one), numbered from 1.
QList<QByteArray> linesOf(const QByteArray& bytes) {
    // After a final LF comes one more, empty piece, which decodes in either encoding. A CR stays
    // at the end of its piece.
    return bytes.split('\n');
}

// Whether bytes are text in the encoding (a decoder of its own each time: a decoder that met an
// error keeps saying so).
enum class TEncoding { Utf8, Cp932 };

bool decodes(TEncoding encoding, const QByteArray& bytes, QString* text) {
    // Stateless makes a character cut off at the end of the bytes an error, instead of keeping its
    // first bytes for a next call.
    QStringDecoder decoder =
        encoding == TEncoding::Utf8
            ? QStringDecoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless)
            : QStringDecoder("CP932", QStringConverter::Flag::Stateless);
    // Where Qt has no CP932 codec the decoder is invalid, and the bytes count as not being in that
    // encoding.
    if (!decoder.isValid()) return false;
    // decode() returns a proxy that does its work on conversion to QString. With auto here,
    // hasError would be asked before anything was decoded.
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError()) return false;
    if (text) *text = std::move(decoded);
    return true;
}

// The text of bytes in the encoding they are told to be in, or why not.
struct TDecoded {
    QString text;
    QString encoding;
    // Empty on success. When it is set, text is empty, but encoding may still be filled.
    QString error;
};

TDecoded decode(const QByteArray& bytes) {
    constexpr TEncoding utf8 = TEncoding::Utf8;
    constexpr TEncoding cp932 = TEncoding::Cp932;
    const QList<QByteArray> lines = linesOf(bytes);
    TDecoded result;
    if (bytes.startsWith(kByteOrderMark)) {
        // The mark says UTF-8: a line that is not is a fault, whatever else it might be.
        result.encoding = QStringLiteral("UTF-8");
        if (decodes(utf8, bytes.mid(3), &result.text)) return result;
        int line = 1;
        // The last line is not tested: the whole has already failed, so when all lines before it
        // pass, the fault is there. Of 3 lines, 1 and 2 are tried, and line stops at 3 if both are
        // good.
        while (line < int(lines.size()) &&
               decodes(utf8, line == 1 ? lines[0].mid(3) : lines[line - 1], nullptr))
            ++line;
        result.text.clear();
        result.error = lineText(line, QStringLiteral("UTF-8 として読めない文字があります。"
                                                     "ファイルが壊れていないか確かめてください。"));
        return result;
    }
    result.encoding = QStringLiteral("UTF-8");
    // UTF-8 is tried first: plain ASCII fits both encodings and is told as UTF-8, and Japanese
    // text in UTF-8 can also happen to decode as CP932, into wrong characters.
    if (decodes(utf8, bytes, &result.text)) return result;
    result.encoding = QStringLiteral("CP932");
    if (decodes(cp932, bytes, &result.text)) return result;
    result.encoding.clear();
    result.text.clear();
    // The first line in neither; else the first line where no one encoding holds all the
    // lines up to it: the file mixes them, as no program writes.
    int mixed = 0;
    bool allUtf8 = true;
    bool allCp932 = true;
    for (int i = 0; i < int(lines.size()); ++i) {
        const bool inUtf8 = decodes(utf8, lines[i], nullptr);
        const bool inCp932 = decodes(cp932, lines[i], nullptr);
        allUtf8 = allUtf8 && inUtf8;
        allCp932 = allCp932 && inCp932;
        if (!inUtf8 && !inCp932) {
            result.error = lineText(
                i + 1,
                QStringLiteral("UTF-8 でも Shift_JIS（CP932）でも読めない文字があります。"
                               "Excel では「CSV UTF-8（コンマ区切り）」か「CSV（コンマ区切り）」"
                               "で保存してください。"));
            return result;
        }
        if (!allUtf8 && !allCp932 && mixed == 0) mixed = i + 1;
    }
    result.error = lineText(std::max(mixed, 1),
                            QStringLiteral("ほかの行と文字コードが違います（UTF-8 と Shift_JIS "
                                           "が混ざっています）。一つの文字コードで保存し直して"
                                           "ください。"));
    return result;
}

// One CSV record: its fields and the line it begins on.
struct TRecord {
    QStringList fields;
    // Not the record's position in the list: a quoted field may run over several lines.
    int line = 0;
};

// The records of text, fields quoted as RFC 4180 and Excel quote them ("" a quote within a
// quoted field); or the line of a quote left open.
bool parseCsv(const QString& text, std::vector<TRecord>* records, int* openLine) {
    TRecord record;
    QString field;
    bool quoted = false;
    // Stays set from the opening quote to the end of the field, so a field opens only once. What
    // follows the closing quote is added as it stands: "a"b gives ab.
    bool wasQuoted = false;
    int line = 1;
    record.line = 1;
    const auto endRecord = [&]() {
        record.fields << field;
        records->push_back(std::move(record));
        // This sets line back to 0; the LF branch below gives the new record its line once that
        // has been counted.
        record = TRecord();
        field.clear();
        wasQuoted = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"') {
                // Two quotes in a row are one quote of the text, and the second is skipped; a
                // single one closes the field. "a""b" gives a"b.
                if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == u'\n') ++line;
                field += c;
            }
            continue;
        }
        // Spaces before an opening quote are dropped. A quote after other text opens nothing and
        // is kept as a character.
        if (c == u'"' && !wasQuoted && field.trimmed().isEmpty()) {
            field.clear();
            quoted = true;
            wasQuoted = true;
        } else if (c == u',') {
            record.fields << field;
            field.clear();
            wasQuoted = false;
        } else if (c == u'\n') {
            endRecord();
            ++line;
            record.line = line;
        } else if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            continue;  // CR LF: the LF ends the record
        } else {
            // A CR without an LF lands here as part of the field; in the middle of a name,
            // nameFault refuses it as a control character.
            field += c;
        }
    }
    if (quoted) {
        *openLine = record.line;
        return false;
    }
    // A last line without an LF still gives its record. After a final LF, field and fields are
    // both empty and no extra record is made.
    if (!field.isEmpty() || !record.fields.isEmpty()) endRecord();
    return true;
}

// A field without the spaces (ASCII and full-width) around it.
QString trimmed(const QString& field) {
    qsizetype from = 0;
    qsizetype to = field.size();
    const auto space = [](QChar c) { return c.isSpace() || c == QChar(0x3000); };
    while (from < to && space(field.at(from))) ++from;
    while (to > from && space(field.at(to - 1))) --to;
    // For a field of spaces alone, from has reached to and the result is empty.
    return field.mid(from, to - from);
}

// The attendance number a field holds (digits, full-width ones too), or none.
std::optional<int> numberOf(const QString& field) {
    const QString plain = PlainTypedText(field);
    // Four characters at most keep toInt from overflowing: "0012" gives 12, "00012" gives none,
    // and "9999" passes here for the caller's range check to refuse.
    if (plain.isEmpty() || plain.size() > 4) return std::nullopt;
    for (const QChar c : plain)
        if (c < u'0' || c > u'9') return std::nullopt;
    return plain.toInt();
}

// Why a name cannot stand on a sheet, or an empty text.
QString nameFault(const QString& name, const QString& column) {
    // Counts code points, not QChars: a rare kanji stored as a surrogate pair is one character
    // towards the limit, not two.
    const qsizetype chars = name.toUcs4().size();
    if (chars > kMaxPupilNameChars)
        return QStringLiteral("%1が長すぎます（%2 文字。%3 文字まで）。")
            .arg(column)
            .arg(chars)
            .arg(kMaxPupilNameChars);
    // Going QChar by QChar is enough: the halves of a surrogate pair are in a category of their
    // own and pass. U+FFFD is the mark left where an earlier conversion lost a character.
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control || c == QChar(0xFFFD))
            return QStringLiteral("%1に使えない文字があります（「%2」）。")
                .arg(column, ShownText(name, kShownFieldChars));
    return QString();
}

}  // namespace

TClassListRead ParseClassList(const QByteArray& bytes) {
    TClassListRead result;
    // Comes before decoding, where a zero byte would be no error. The line is 1 plus the LFs ahead
    // of that byte.
    if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0) {
        result.error = lineText(int(bytes.left(nul).count('\n')) + 1,
                                QStringLiteral("文字でないデータがあります。名簿ではないファイル"
                                               "のようです。CSV ファイルを選んでください。"));
        return result;
    }
    TDecoded decoded = decode(bytes);
    if (!decoded.error.isEmpty()) {
        result.error = decoded.error;
        return result;
    }
    std::vector<TRecord> records;
    int openLine = 0;
    if (!parseCsv(decoded.text, &records, &openLine)) {
        result.error =
            lineText(openLine, QStringLiteral("「\"」で始まった欄が閉じられていません。"));
        return result;
    }
    TClassList list;
    list.encoding = decoded.encoding;
    // From each attendance number to the line it was found on, for the message about a duplicate.
    QHash<int, int> lineOfNumber;
    bool first = true;
    for (const TRecord& record : records) {
        QStringList fields;
        for (const QString& field : record.fields) fields << trimmed(field);
        // A row of bare commas, such as ",,", counts as empty too.
        const bool empty =
            std::all_of(fields.begin(), fields.end(), [](const QString& f) { return f.isEmpty(); });
        // first is left alone here, so blank lines may stand above the header.
        if (empty) continue;
        const std::optional<int> number = numberOf(fields.value(0));
        if (!number) {
            // The first line may name the columns.
            if (first) {
                // Only one line is let past as a header; a second one without a number is refused
                // below.
                first = false;
                continue;
            }
            result.error =
                lineText(record.line, fields.value(0).isEmpty()
                                          ? QStringLiteral("出席番号がありません。")
                                          : QStringLiteral("出席番号「%1」が数ではありません。")
                                                .arg(ShownText(fields.value(0), kShownFieldChars)));
            return result;
        }
        first = false;
        // 0 and anything from 101 to 9999 get this far as numbers and are refused here.
        if (*number < 1 || *number > kMaxAttendanceNumber) {
            result.error = lineText(record.line, QStringLiteral("出席番号 %1 は 1 から %2 までの数"
                                                                "ではありません。")
                                                     .arg(*number)
                                                     .arg(kMaxAttendanceNumber));
            return result;
        }
        // Numbers are compared, not texts, so "7" and "07" clash.
        if (const auto seen = lineOfNumber.constFind(*number); seen != lineOfNumber.constEnd()) {
            result.error = lineText(
                record.line,
                QStringLiteral("出席番号 %1 が %2 行目と同じです。").arg(*number).arg(*seen));
            return result;
        }
        lineOfNumber.insert(*number, record.line);
        TPupil pupil;
        pupil.number = *number;
        // value() gives an empty string for a column the record does not have, so a line holding
        // only "7" is pupil 7 without a name.
        pupil.name = fields.value(1);
        pupil.kana = fields.value(2);
        for (const auto& [text, column] : {std::pair{pupil.name, QStringLiteral("名前")},
                                           std::pair{pupil.kana, QStringLiteral("ふりがな")}})
            if (const QString fault = nameFault(text, column); !fault.isEmpty()) {
                result.error = lineText(record.line, fault);
                return result;
            }
        list.pupils.push_back(std::move(pupil));
    }
    // Reached with a header alone or with blank lines alone; there is no line to name.
    if (list.pupils.empty()) {
        result.error = QStringLiteral(
            "名簿に子どもが一人も書かれていません。1 列目に出席番号、"
            "2 列目に名前を書いてください。");
        return result;
    }
    // The list is set only here, so each refusal above returns its error without one.
    result.list = std::move(list);
    return result;
}

QString ClassListFault(const std::vector<TPupil>& pupils) {
    if (pupils.empty()) return QStringLiteral("名簿に子どもが一人もいません。");
    // Used as a set: only the keys matter, the value 1 is never read.
    QHash<int, int> seen;
    for (const TPupil& pupil : pupils) {
        if (pupil.number < 1 || pupil.number > kMaxAttendanceNumber)
            return QStringLiteral("出席番号 %1 は 1 から %2 までの数ではありません。")
                .arg(pupil.number)
                .arg(kMaxAttendanceNumber);
        if (seen.contains(pupil.number))
            return QStringLiteral("出席番号 %1 が 2 回あります。").arg(pupil.number);
        seen.insert(pupil.number, 1);
        for (const auto& [text, column] : {std::pair{pupil.name, QStringLiteral("名前")},
                                           std::pair{pupil.kana, QStringLiteral("ふりがな")}})
            if (const QString fault = nameFault(text, column); !fault.isEmpty())
                return QStringLiteral("出席番号 %1 の%2").arg(pupil.number).arg(fault);
    }
    return QString();
}

QString PupilText(const TPupil& pupil) {
    return pupil.name.isEmpty() ? QString::number(pupil.number)
                                : QString::number(pupil.number) + u' ' + pupil.name;
}

TClassListRead ReadClassListFile(const QString& path) {
    const QString shown =
        ShownText(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), kShownPathChars);
    // Both texts go in with one arg call, so a "%2" within the path is not replaced by the reason.
    const auto refused = [&shown](const QString& why) {
        return TClassListRead{std::nullopt,
                              QStringLiteral("名簿 %1 を読み込めません。%2").arg(shown, why)};
    };
    if (path.isEmpty()) return {std::nullopt, QStringLiteral("名簿のファイル名がありません。")};
    // Asked before opening, so that a folder gets this advice and not the system's error text.
    if (QFileInfo(path).isDir())
        return refused(QStringLiteral("フォルダです。名簿の CSV ファイルを選んでください。"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return refused(file.errorString());
    // One byte more than a class list may have tells a file too large, even a device's.
    const QByteArray bytes = file.read(kMaxClassListBytes + 1);
    // A read that breaks off returns what it got so far; without this check a list cut short could
    // be taken as whole.
    if (file.error() != QFileDevice::NoError) return refused(file.errorString());
    if (bytes.size() > kMaxClassListBytes)
        return refused(QStringLiteral("名簿にしては大きすぎます（%1 KB まで）。選んだファイルを"
                                      "確かめてください。")
                           .arg(kMaxClassListBytes / 1024));
    TClassListRead read = ParseClassList(bytes);
    // ParseClassList knows only bytes, so the file's name is put around its message here.
    if (!read.list) return refused(read.error);
    return read;
}
