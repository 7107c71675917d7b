#include "grading/grading_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "model/choices.h"
#include "model/class_set.h"
#include "model/field_limits.h"
#include "model/set_code.h"
#include "model/user_text.h"

namespace {

constexpr QStringView kFormat = u"oxtavel-grading";
constexpr int kVersion = 1;
constexpr QStringView kSuffix = u".grading.json";
constexpr int kSha256Digits = 64;
// A file that grew after its size was taken is read on in pieces of this many bytes.
constexpr qint64 kReadChunk = 64 * 1024;

// The words of the file, one table for writing and reading.
struct TMarkWord {
    TMark mark;
    QStringView word;
};
constexpr TMarkWord kMarkWords[] = {
    {TMark::Unmarked, u"unmarked"},
    {TMark::Correct, u"correct"},
    {TMark::Wrong, u"wrong"},
    {TMark::EndReading, u"end-reading"},
};

// The reader's suggestions, as the file names them.
struct TSuggestionWord {
    TSuggestion suggestion;
    QStringView word;
};
constexpr TSuggestionWord kSuggestionWords[] = {
    {TSuggestion::Correct, u"correct"}, {TSuggestion::End, u"end"},
    {TSuggestion::Wrong, u"wrong"},     {TSuggestion::Unsure, u"unsure"},
    {TSuggestion::Empty, u"empty"},
};

namespace key {
constexpr QLatin1StringView format("format");
constexpr QLatin1StringView version("version");
constexpr QLatin1StringView scanFiles("scanFiles");
constexpr QLatin1StringView sheets("sheets");
constexpr QLatin1StringView path("path");
constexpr QLatin1StringView size("size");
constexpr QLatin1StringView sha256("sha256");
constexpr QLatin1StringView code("code");
constexpr QLatin1StringView sheet("sheet");
constexpr QLatin1StringView unit("unit");
constexpr QLatin1StringView sheetHeight("sheetHeight");
constexpr QLatin1StringView markVersion("markVersion");
constexpr QLatin1StringView file("file");
constexpr QLatin1StringView pageInFile("pageInFile");
constexpr QLatin1StringView scanIndex("scanIndex");
constexpr QLatin1StringView answers("answers");
constexpr QLatin1StringView start("start");
constexpr QLatin1StringView length("length");
constexpr QLatin1StringView empty("empty");
constexpr QLatin1StringView unsure("unsure");
constexpr QLatin1StringView mark("mark");
constexpr QLatin1StringView byHand("byHand");
constexpr QLatin1StringView reading("reading");
constexpr QLatin1StringView confidence("confidence");
constexpr QLatin1StringView suggestion("suggestion");
constexpr QLatin1StringView confirmed("confirmed");
constexpr QLatin1StringView classList("classList");
constexpr QLatin1StringView number("number");
constexpr QLatin1StringView name("name");
constexpr QLatin1StringView kana("kana");
}  // namespace key

constexpr QStringView kCannotRead = u"採点ファイル「%1」を読めません（%2）。";
constexpr QStringView kTooLarge =
    u"採点ファイル「%1」は大きすぎます。Oxtavel の採点ファイル（.grading.json）を選び直して"
    u"ください。";
constexpr QStringView kRefused = u"採点ファイル「%1」を読めません: %2。";
constexpr QStringView kWhatToDo =
    u"Oxtavel が書いた採点ファイルを選ぶか、スキャンを読み直して採点し直してください。";
constexpr QStringView kLaterVersion =
    u"採点ファイル「%1」は、新しい Oxtavel で書かれています（形式の版 %2）。Oxtavel を新しく"
    u"してから開いてください。";

QString unitWord(int unit) {
    const TUnitChoice* row = ChoiceAt(kUnitChoices, unit);
    return row ? row->key.toString() : QString();
}

QString markWord(TMark mark) {
    for (const TMarkWord& w : kMarkWords)
        if (w.mark == mark) return w.word.toString();
    return {};
}

QString suggestionWord(TSuggestion suggestion) {
    for (const TSuggestionWord& w : kSuggestionWords)
        if (w.suggestion == suggestion) return w.word.toString();
    return {};
}

// An answer's reading, only where the reader read it, and "confirmed" only where true: a grading
// without readings is written as before.
void insertReading(QJsonObject& answer, const TGradedSheet& s, int question) {
    const auto q = std::size_t(question);
    const TAnswerReading& reading = s.readings[q];
    if (reading.suggestion != TSuggestion::None) {
        answer.insert(key::reading, reading.text);
        // Within 0–1 as the reader reads it back; NaN fails every comparison and becomes 0.
        answer.insert(key::confidence,
                      reading.confidence >= 0 ? std::min(reading.confidence, 1.0) : 0.0);
        answer.insert(key::suggestion, suggestionWord(reading.suggestion));
    }
    // Only a confirmation that still holds, so that the file always reads back.
    const TMark suggested = SuggestedMark(s, question);
    if (s.confirmed[q] && suggested != TMark::Unmarked && s.marks[q] == suggested)
        answer.insert(key::confirmed, true);
}

// A file's clean absolute path. Qt takes a path beginning with ":" for one of its built-in
// resources; here it is a file's name in the current folder like any other.
QString cleanAbsolute(const QString& path) {
    const QString file = path.startsWith(u':') ? QDir::currentPath() + u'/' + path : path;
    return QDir::cleanPath(QFileInfo(file).absoluteFilePath());
}

// A path as the file holds it: relative to the grading file's folder.
QString storedPath(const QDir& folder, const QString& path) {
    return folder.relativeFilePath(path);
}

// A stored path read back: an absolute path as it is, any other relative to the folder, so that
// ":x" is the file ":x" there (never a resource) and writes back as ":x".
QString resolvedPath(const QDir& folder, const QString& stored) {
    if (stored.startsWith(u'/')) return QDir::cleanPath(stored);
    return QDir::cleanPath(folder.absolutePath() + u'/' + stored);
}

QDir folderOf(const QString& gradingFilePath) {
    return QFileInfo(gradingFilePath).absoluteDir();
}

// Reads the file's values strictly. The first thing wrong is kept, with its place in the file (a
// JSON path such as sheets[2].answers[4].mark); once something is wrong every later read gives an
// empty value, so a caller checks ok() only where it goes on with what it read.
class TStrictReader {
public:
    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }

    void refuse(const QString& what) {
        if (ok()) m_error = what;
    }
    void refuse(const QString& place, QStringView what) {
        refuse(placeName(place) + QStringLiteral("は") + what.toString());
    }

    // The object at place, whose fields must be exactly `fields`.
    // An object with every one of fields, and perhaps some of optional, and nothing else.
    QJsonObject object(const QJsonValue& value, const QString& place,
                       std::initializer_list<QLatin1StringView> fields,
                       std::initializer_list<QLatin1StringView> optional = {}) {
        if (!ok()) return {};
        if (!value.isObject()) {
            refuse(place, u"オブジェクト（{ … }）でなければなりません");
            return {};
        }
        const QJsonObject object = value.toObject();
        for (const QLatin1StringView field : fields)
            if (!object.contains(field))
                refuse(QStringLiteral("%1に「%2」がありません").arg(placeName(place), field));
        for (auto it = object.begin(); it != object.end(); ++it)
            if (std::find(fields.begin(), fields.end(), it.key()) == fields.end() &&
                std::find(optional.begin(), optional.end(), it.key()) == optional.end())
                refuse(QStringLiteral("%1の「%2」はこの形式にない項目です")
                           .arg(placeName(place), ShownText(it.key())));
        return ok() ? object : QJsonObject();
    }

    QJsonArray array(const QJsonValue& value, const QString& place) {
        if (ok() && !value.isArray()) refuse(place, u"配列（[ … ]）でなければなりません");
        return ok() ? value.toArray() : QJsonArray();
    }

    QString string(const QJsonValue& value, const QString& place) {
        if (ok() && !value.isString()) refuse(place, u"文字列でなければなりません");
        return ok() ? value.toString() : QString();
    }

    bool boolean(const QJsonValue& value, const QString& place) {
        if (ok() && !value.isBool()) refuse(place, u"真偽値（true か false）でなければなりません");
        return ok() && value.toBool();
    }

    // A whole number from min to max (JSON numbers are doubles, whole numbers exact to 2^53).
    qint64 integer(const QJsonValue& value, const QString& place, qint64 min, qint64 max) {
        if (!ok()) return 0;
        const double number = value.toDouble();
        if (!value.isDouble() || std::floor(number) != number || std::abs(number) > kMaxExact) {
            refuse(place, u"整数でなければなりません");
            return 0;
        }
        if (number < double(min) || number > double(max)) {
            refuse(QStringLiteral("%1の値 %2 は %3～%4 の範囲にありません")
                       .arg(placeName(place), QString::number(qint64(number)), QString::number(min),
                            QString::number(max)));
            return 0;
        }
        return qint64(number);
    }

    static QString placeName(const QString& place) {
        return place.isEmpty() ? QStringLiteral("全体")
                               : QStringLiteral("「%1」").arg(ShownText(place, 200));
    }

private:
    static constexpr double kMaxExact = 9.0e15;
    QString m_error;
};

QString field(const QString& place, QLatin1StringView name) {
    return place.isEmpty() ? QString(name) : place + u'.' + name;
}

QString field(const QString& place, const QString& name) {
    return place.isEmpty() ? name : place + u'.' + name;
}

QString item(const QString& place, qsizetype index) {
    return QStringLiteral("%1[%2]").arg(place).arg(index);
}

bool isSha256Hex(const QString& text) {
    return text.size() == kSha256Digits && std::all_of(text.begin(), text.end(), [](QChar c) {
               return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
           });
}

// Refuses a stored path that names no file (empty, ".", "..", a folder's "x/"), or that this
// program would write otherwise ("./x", "a//b", "a/../x"): a path read is written back as it was.
void checkStoredPath(TStrictReader& r, const QDir& folder, const QString& stored,
                     const QString& place) {
    if (!r.ok()) return;
    if (stored.isEmpty()) {
        r.refuse(place, u"空であってはなりません（ファイルのパスを書きます）");
        return;
    }
    const QString last = QDir::cleanPath(stored).section(u'/', -1);
    if (stored.endsWith(u'/') || last.isEmpty() || last == u"." || last == u"..") {
        r.refuse(QStringLiteral("%1の「%2」はファイルではなくフォルダーを指しています")
                     .arg(TStrictReader::placeName(place), ShownText(stored, 4096)));
        return;
    }
    const QString written = storedPath(folder, resolvedPath(folder, stored));
    if (written != stored)
        r.refuse(QStringLiteral("%1の「%2」は Oxtavel が書くパスの形ではありません"
                                "（採点ファイルのフォルダーからの相対パスで「%3」と書きます）")
                     .arg(TStrictReader::placeName(place), ShownText(stored, 4096),
                          ShownText(written, 4096)));
}

TScanFileFingerprint readFingerprint(TStrictReader& r, const QJsonValue& value,
                                     const QString& place, const QDir& folder) {
    const QJsonObject o = r.object(value, place, {key::path, key::size, key::sha256});
    TScanFileFingerprint f;
    const QString path = r.string(o[key::path], field(place, key::path));
    checkStoredPath(r, folder, path, field(place, key::path));
    f.path = resolvedPath(folder, path);
    f.size =
        r.integer(o[key::size], field(place, key::size), -1, std::numeric_limits<qint64>::max());
    const QString sha = r.string(o[key::sha256], field(place, key::sha256));
    if (r.ok() && f.size < 0 && !sha.isEmpty())
        r.refuse(field(place, key::sha256),
                 u"大きさが -1（読めなかったファイル）なので空でなければなりません");
    if (r.ok() && f.size >= 0 && !isSha256Hex(sha))
        r.refuse(field(place, key::sha256), u"64 桁の 16 進数（0～9、a～f）でなければなりません");
    f.sha256 = sha.toLatin1();
    return f;
}

int readUnit(TStrictReader& r, const QJsonValue& value, const QString& place) {
    const QString word = r.string(value, place);
    if (!r.ok()) return -1;
    QStringList words;
    for (int row = 0; row < int(std::size(kUnitChoices)); ++row) {
        if (kUnitChoices[row].key == word) return row;
        words << kUnitChoices[row].key.toString();
    }
    r.refuse(QStringLiteral("%1の「%2」は単位ではありません（%3 のどれか）")
                 .arg(TStrictReader::placeName(place), ShownText(word), words.join(u'、')));
    return -1;
}

TMark readMark(TStrictReader& r, const QJsonValue& value, const QString& place) {
    const QString word = r.string(value, place);
    if (!r.ok()) return TMark::Unmarked;
    QStringList words;
    for (const TMarkWord& w : kMarkWords) {
        if (w.word == word) return w.mark;
        words << w.word.toString();
    }
    r.refuse(QStringLiteral("%1の「%2」は丸付けの印ではありません（%3 のどれか）")
                 .arg(TStrictReader::placeName(place), ShownText(word), words.join(u'、')));
    return TMark::Unmarked;
}

TSuggestion readSuggestion(TStrictReader& r, const QJsonValue& value, const QString& place) {
    const QString word = r.string(value, place);
    if (!r.ok()) return TSuggestion::None;
    QStringList words;
    for (const TSuggestionWord& w : kSuggestionWords) {
        if (w.word == word) return w.suggestion;
        words << w.word.toString();
    }
    r.refuse(QStringLiteral("%1の「%2」は読み取りの提案ではありません（%3 のどれか）")
                 .arg(TStrictReader::placeName(place), ShownText(word), words.join(u'、')));
    return TSuggestion::None;
}

// What the reader read in answer question of s, and whether the teacher confirmed its suggestion
// (read after the answer's mark): "reading", "confidence" and "suggestion" come together or not
// at all, and "confirmed" only where the mark is the one the suggestion stands for.
void readAnswerReading(TStrictReader& r, const QJsonObject& a, const QString& at, TGradedSheet& s,
                       int question) {
    const auto q = std::size_t(question);
    TAnswerReading& reading = s.readings[q];
    if (a.contains(key::suggestion)) {
        for (const QLatin1StringView part : {key::reading, key::confidence})
            if (r.ok() && !a.contains(part))
                r.refuse(QStringLiteral("%1に「%2」がありません（「suggestion」があるとき）")
                             .arg(TStrictReader::placeName(at), part));
        reading.suggestion = readSuggestion(r, a[key::suggestion], field(at, key::suggestion));
        reading.text = r.string(a[key::reading], field(at, key::reading));
        const QJsonValue confidence = a[key::confidence];
        const QString place = field(at, key::confidence);
        if (r.ok() && !confidence.isDouble()) r.refuse(place, u"数（0～1）でなければなりません");
        reading.confidence = r.ok() ? confidence.toDouble() : 0;
        if (r.ok() && !(reading.confidence >= 0 && reading.confidence <= 1))
            r.refuse(QStringLiteral("%1の値 %2 は 0～1 の範囲にありません")
                         .arg(TStrictReader::placeName(place))
                         .arg(reading.confidence));
    } else {
        for (const QLatin1StringView part : {key::reading, key::confidence})
            if (r.ok() && a.contains(part))
                r.refuse(QStringLiteral("%1の「%2」は「suggestion」なしには書けません")
                             .arg(TStrictReader::placeName(at), part));
    }
    if (a.contains(key::confirmed))
        s.confirmed[q] = r.boolean(a[key::confirmed], field(at, key::confirmed));
    if (!r.ok() || !s.confirmed[q]) return;
    const TMark suggested = SuggestedMark(s, question);
    if (suggested == TMark::Unmarked)
        r.refuse(at,
                 u"提案を確定したことになっていますが、確定できる提案（correct、end、wrong、"
                 u"empty）がありません");
    else if (s.marks[q] != suggested)
        r.refuse(at, u"提案を確定したことになっていますが、印が提案の印と違います");
}

TGradedSheet readSheet(TStrictReader& r, const QJsonValue& value, const QString& place,
                       const QDir& folder, const std::vector<TScanFileFingerprint>& files) {
    const QJsonObject o = r.object(value, place,
                                   {key::code, key::sheet, key::sheets, key::unit, key::sheetHeight,
                                    key::file, key::pageInFile, key::scanIndex, key::answers},
                                   {key::byHand, key::markVersion});
    TGradedSheet s;
    const QString code = r.string(o[key::code], field(place, key::code));
    if (r.ok() && ParseSetCode(code) != std::optional(code))
        r.refuse(QStringLiteral("%1の「%2」はセット番号ではありません（%3）")
                     .arg(TStrictReader::placeName(field(place, key::code)), ShownText(code),
                          SetCodeRule()));
    s.mark.code = code;
    s.mark.sheets =
        int(r.integer(o[key::sheets], field(place, key::sheets), kMinSheets, kMaxSheets));
    s.mark.sheet = int(r.integer(o[key::sheet], field(place, key::sheet), 1, s.mark.sheets));
    s.mark.unit = readUnit(r, o[key::unit], field(place, key::unit));
    s.mark.sheetHeight = int(r.integer(o[key::sheetHeight], field(place, key::sheetHeight),
                                       kSheetDesignSize.height(), kMaxSheetDesignHeight));
    // Files written before pages carried their mark's version graded version-1 pages.
    s.mark.version = o.contains(key::markVersion)
                         ? int(r.integer(o[key::markVersion], field(place, key::markVersion),
                                         kOldestSetMarkVersion, kSetMarkVersion))
                         : kOldestSetMarkVersion;
    const QString stored = r.string(o[key::file], field(place, key::file));
    checkStoredPath(r, folder, stored, field(place, key::file));
    s.file = resolvedPath(folder, stored);
    const auto scanFile =
        std::find_if(files.begin(), files.end(),
                     [&](const TScanFileFingerprint& f) { return f.path == s.file; });
    if (r.ok() && scanFile == files.end())
        r.refuse(
            QStringLiteral("%1のファイル「%2」が「scanFiles」にありません")
                .arg(TStrictReader::placeName(field(place, key::file)), ShownText(stored, 4096)));
    // No page was read from a file that could not be read.
    if (r.ok() && scanFile->size < 0)
        r.refuse(
            QStringLiteral("%1のファイル「%2」は、「scanFiles」で読めなかったファイル"
                           "（大きさ -1）とされています。読めなかったファイルのシートは"
                           "ありません")
                .arg(TStrictReader::placeName(field(place, key::file)), ShownText(stored, 4096)));
    s.pageInFile = int(r.integer(o[key::pageInFile], field(place, key::pageInFile), 1,
                                 std::numeric_limits<int>::max()));
    s.scanIndex = int(r.integer(o[key::scanIndex], field(place, key::scanIndex), 0,
                                std::numeric_limits<int>::max()));
    const QString answersPlace = field(place, key::answers);
    const QJsonArray answers = r.array(o[key::answers], answersPlace);
    if (r.ok() && answers.size() != kMarkProblems)
        r.refuse(QStringLiteral("%1には答えが %2 個なければなりません（%3 個あります）")
                     .arg(TStrictReader::placeName(answersPlace))
                     .arg(kMarkProblems)
                     .arg(answers.size()));
    if (o.contains(key::byHand)) s.byHand = r.boolean(o[key::byHand], field(place, key::byHand));
    if (!r.ok()) return s;
    for (int i = 0; i < kMarkProblems; ++i) {
        const QString at = item(answersPlace, i);
        const QJsonObject a =
            r.object(answers[i], at, {key::start, key::length, key::empty, key::mark},
                     {key::unsure, key::reading, key::confidence, key::suggestion, key::confirmed});
        s.mark.problems[i].start =
            int(r.integer(a[key::start], field(at, key::start), 0, kScaleMaxLimits.max));
        s.mark.problems[i].length =
            int(r.integer(a[key::length], field(at, key::length), 0, kScaleMaxLimits.max));
        if (r.ok() && !MarkBarOnTheLargestScale(s.mark.problems[i]))
            r.refuse(QStringLiteral("%1の棒（始まり %2 mm、長さ %3 mm）は、いちばん長い目盛り"
                                    "（%4 mm）を越えて終わります")
                         .arg(TStrictReader::placeName(at))
                         .arg(s.mark.problems[i].start)
                         .arg(s.mark.problems[i].length)
                         .arg(kMarkScaleEnd));
        s.empty[i] = r.boolean(a[key::empty], field(at, key::empty));
        if (a.contains(key::unsure))
            s.unsure[i] = r.boolean(a[key::unsure], field(at, key::unsure));
        if (r.ok() && s.empty[i] && s.unsure[i])
            r.refuse(at, u"無回答と要確認の両方になっています");
        s.marks[i] = readMark(r, a[key::mark], field(at, key::mark));
        readAnswerReading(r, a, at, s, i);
    }
    // Every field is in range by now; the mark's own rules have the last word.
    if (r.ok() && SetMarkText(s.mark).isEmpty())
        r.refuse(place, u"印刷されたシートにはない値を持っています");
    return s;
}

TGrading readGrading(TStrictReader& r, const QJsonObject& root, const QDir& folder) {
    const QJsonObject o =
        r.object(root, QString(), {key::format, key::version, key::scanFiles, key::sheets},
                 {key::classList});
    TGrading grading;
    if (o.contains(key::classList)) {
        const QJsonArray pupils = r.array(o[key::classList], key::classList);
        for (qsizetype i = 0; r.ok() && i < pupils.size(); ++i) {
            const QString place = item(key::classList, i);
            const QJsonObject p = r.object(pupils[i], place, {key::number, key::name}, {key::kana});
            TPupil pupil;
            pupil.number =
                int(r.integer(p[key::number], field(place, key::number), 1, kMaxAttendanceNumber));
            pupil.name = r.string(p[key::name], field(place, key::name));
            if (p.contains(key::kana)) pupil.kana = r.string(p[key::kana], field(place, key::kana));
            grading.pupils.push_back(std::move(pupil));
        }
        if (r.ok())
            if (const QString fault = ClassListFault(grading.pupils); !fault.isEmpty())
                r.refuse(QStringLiteral("%1の名簿が使えません（%2）")
                             .arg(TStrictReader::placeName(QString(key::classList)), fault));
    }
    const QJsonArray files = r.array(o[key::scanFiles], key::scanFiles);
    for (qsizetype i = 0; r.ok() && i < files.size(); ++i) {
        const QString place = item(key::scanFiles, i);
        TScanFileFingerprint f = readFingerprint(r, files[i], place, folder);
        for (const TScanFileFingerprint& other : grading.scanFiles)
            if (r.ok() && other.path == f.path)
                r.refuse(QStringLiteral("%1のファイル「%2」が 2 回あります")
                             .arg(TStrictReader::placeName(place),
                                  ShownText(files[i][key::path].toString(), 4096)));
        grading.scanFiles.push_back(std::move(f));
    }
    const QJsonArray sheets = r.array(o[key::sheets], key::sheets);
    std::map<std::pair<QString, int>, QString> seen;   // (code, sheet) → place
    std::map<std::pair<QString, int>, QString> pages;  // (file, page) → place
    std::map<QString, std::size_t> sets;               // code → index of its first sheet
    for (qsizetype i = 0; r.ok() && i < sheets.size(); ++i) {
        const QString place = item(key::sheets, i);
        TGradedSheet s = readSheet(r, sheets[i], place, folder, grading.scanFiles);
        if (!r.ok()) break;
        const auto [first, isNew] = seen.try_emplace({s.mark.code, s.mark.sheet}, place);
        if (!isNew)
            r.refuse(
                QStringLiteral("セット %1 のシート %2 が%3と%4の 2 回あります")
                    .arg(ShownText(s.mark.code))
                    .arg(s.mark.sheet)
                    .arg(TStrictReader::placeName(first->second), TStrictReader::placeName(place)));
        // A page of the scan is one sheet of paper.
        const auto [page, isNewPage] = pages.try_emplace({s.file, s.pageInFile}, place);
        if (!isNewPage)
            r.refuse(QStringLiteral("%1と%2が、ファイル「%3」の同じページ（%4 ページ目）から"
                                    "読まれています。1 ページは 1 枚のシートです")
                         .arg(TStrictReader::placeName(page->second),
                              TStrictReader::placeName(place),
                              ShownText(storedPath(folder, s.file), 4096))
                         .arg(s.pageInFile));
        // A set is printed in one go: its sheets share their count, unit and height.
        const auto [set, isNewSet] = sets.try_emplace(s.mark.code, grading.sheets.size());
        if (!isNewSet && r.ok()) {
            const TSetMark& other = grading.sheets[set->second].mark;
            const QString firstPlace = item(key::sheets, qsizetype(set->second));
            const auto differ = [&](QStringView what, const QString& a, const QString& b) {
                r.refuse(QStringLiteral("セット %1 の%2が%3と%4で違います（%5 と %6）。"
                                        "1 つのセットのシートは、枚数も単位も高さも同じです")
                             .arg(ShownText(s.mark.code), what.toString(),
                                  TStrictReader::placeName(firstPlace),
                                  TStrictReader::placeName(place), a, b));
            };
            if (other.sheets != s.mark.sheets)
                differ(u"枚数（sheets）", QString::number(other.sheets),
                       QString::number(s.mark.sheets));
            if (other.unit != s.mark.unit)
                differ(u"単位（unit）", unitWord(other.unit), unitWord(s.mark.unit));
            if (other.sheetHeight != s.mark.sheetHeight)
                differ(u"シートの高さ（sheetHeight）", QString::number(other.sheetHeight),
                       QString::number(s.mark.sheetHeight));
        }
        grading.sheets.push_back(std::move(s));
    }
    return grading;
}

TGradingRead refused(const QString& message) {
    return {std::nullopt, message};
}

// A JSON string's text from its opening quote at `at`; end is set past its closing quote. The
// text is known to parse, so every escape is whole.
QString jsonString(const QByteArray& json, qsizetype at, qsizetype& end) {
    QString text;
    qsizetype run = at + 1;  // the start of the bytes not yet taken
    qsizetype i = run;
    while (i < json.size() && json[i] != '"') {
        if (json[i] != '\\') {
            ++i;
            continue;
        }
        text += QString::fromUtf8(json.constData() + run, i - run);
        const char escape = i + 1 < json.size() ? json[i + 1] : '\\';
        i += 2;
        switch (escape) {
            case 'b':
                text += u'\b';
                break;
            case 'f':
                text += u'\f';
                break;
            case 'n':
                text += u'\n';
                break;
            case 'r':
                text += u'\r';
                break;
            case 't':
                text += u'\t';
                break;
            case 'u': {
                // One UTF-16 unit; a surrogate pair is two escapes in a row, joined by the QString.
                bool ok = false;
                const ushort unit = json.mid(i, 4).toUShort(&ok, 16);
                if (ok) text += QChar(unit);
                i += 4;
                break;
            }
            default:  // a quote, a backslash or a slash
                text += QLatin1Char(escape);
                break;
        }
        i = std::min(i, json.size());
        run = i;
    }
    text += QString::fromUtf8(json.constData() + run, i - run);
    end = i + 1;
    return text;
}

// The first key an object of the JSON text holds twice, and that object's place (a JSON path as
// TStrictReader names places); none when every key is once. Qt's parser keeps the last of two
// silently, so a file with two answers for one field would read as one of them.
struct TDuplicateKey {
    QString place;
    QString key;
};
std::optional<TDuplicateKey> duplicateKey(const QByteArray& json) {
    struct Frame {
        bool object = false;
        QString place;
        QSet<QString> keys;
        QString key;          // an object's key whose value comes next
        qsizetype items = 0;  // an array's values so far
    };
    std::vector<Frame> frames;
    bool keyNext = false;
    // Where the value that begins now lies, counting it among its array's values.
    const auto valuePlace = [&]() -> QString {
        if (frames.empty()) return {};
        Frame& f = frames.back();
        return f.object ? field(f.place, f.key) : item(f.place, f.items++);
    };
    const auto isScalar = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '-' || c == '+' ||
               c == '.' || c == 'E';
    };
    for (qsizetype i = 0; i < json.size();) {
        const char c = json[i];
        if (c == '{' || c == '[') {
            frames.push_back({c == '{', valuePlace(), {}, {}, 0});
            keyNext = c == '{';
            ++i;
        } else if (c == '}' || c == ']') {
            if (!frames.empty()) frames.pop_back();
            keyNext = false;
            ++i;
        } else if (c == ',') {
            keyNext = !frames.empty() && frames.back().object;
            ++i;
        } else if (c == '"') {
            qsizetype end = i;
            const QString text = jsonString(json, i, end);
            i = end;
            if (keyNext && !frames.empty()) {
                Frame& f = frames.back();
                if (f.keys.contains(text)) return TDuplicateKey{f.place, text};
                f.keys.insert(text);
                f.key = text;
                keyNext = false;
            } else if (!frames.empty() && !frames.back().object) {
                ++frames.back().items;
            }
        } else if (isScalar(c)) {
            if (!frames.empty() && !frames.back().object) ++frames.back().items;
            while (i < json.size() && isScalar(json[i])) ++i;
        } else {
            ++i;  // white space and ':'
        }
    }
    return std::nullopt;
}

}  // namespace

QString GradingFilePath(const QStringList& scanFiles) {
    if (scanFiles.isEmpty()) return {};
    return scanFiles.front() + kSuffix.toString();
}

QByteArray GradingJson(const TGrading& grading, const QString& gradingFilePath) {
    const QDir folder = folderOf(gradingFilePath);
    QJsonArray files;
    for (const TScanFileFingerprint& f : grading.scanFiles)
        files.append(QJsonObject{{key::path, storedPath(folder, f.path)},
                                 {key::size, f.size},
                                 {key::sha256, QString::fromLatin1(f.sha256)}});
    QJsonArray sheets;
    for (const TGradedSheet& s : grading.sheets) {
        QJsonArray answers;
        for (int i = 0; i < kMarkProblems; ++i) {
            QJsonObject answer{{key::start, s.mark.problems[i].start},
                               {key::length, s.mark.problems[i].length},
                               {key::empty, s.empty[i]},
                               {key::mark, markWord(s.marks[i])}};
            // Only where true, so that a grading without such answers reads as before.
            if (s.unsure[i]) answer.insert(key::unsure, true);
            insertReading(answer, s, i);
            answers.append(answer);
        }
        QJsonObject sheet{{key::code, s.mark.code},
                          {key::sheet, s.mark.sheet},
                          {key::sheets, s.mark.sheets},
                          {key::unit, unitWord(s.mark.unit)},
                          {key::sheetHeight, s.mark.sheetHeight},
                          {key::markVersion, s.mark.version},
                          {key::file, storedPath(folder, s.file)},
                          {key::pageInFile, s.pageInFile},
                          {key::scanIndex, s.scanIndex},
                          {key::answers, answers}};
        // Only where true, so that a grading without hand-placed pages reads as before.
        if (s.byHand) sheet.insert(key::byHand, true);
        sheets.append(sheet);
    }
    QJsonObject root{{key::format, kFormat.toString()},
                     {key::version, kVersion},
                     {key::scanFiles, files},
                     {key::sheets, sheets}};
    // Only with a class list, so that a grading without one reads as before.
    if (!grading.pupils.empty()) {
        QJsonArray pupils;
        for (const TPupil& pupil : grading.pupils) {
            QJsonObject p{{key::number, pupil.number}, {key::name, pupil.name}};
            if (!pupil.kana.isEmpty()) p.insert(key::kana, pupil.kana);
            pupils.append(p);
        }
        root.insert(key::classList, pupils);
    }
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

TFileResult WriteGradingFile(const QString& path, const TGrading& grading) {
    const QString absolute = cleanAbsolute(path);
    return WriteWholeFile(absolute, GradingJson(grading, absolute));
}

TGradingFileBytes ReadGradingFileBytes(const QString& path) {
    const QString shown = ShownText(path, 4096);
    const auto failed = [](const QString& error) { return TGradingFileBytes{std::nullopt, error}; };
    // Never Qt's resource of that name: a path beginning with ":" is a file's.
    const QString absolute = cleanAbsolute(path);
    const QFileInfo info(absolute);
    // A device or a pipe may never end or block: only a regular file is read.
    if (info.exists() && !info.isFile())
        return failed(
            kCannotRead.toString().arg(shown, QStringLiteral("ふつうのファイルではありません")));
    QFile file(absolute);
    if (!file.open(QIODevice::ReadOnly))
        return failed(kCannotRead.toString().arg(shown, file.errorString()));
    if (file.size() > kMaxGradingFileBytes) return failed(kTooLarge.toString().arg(shown));
    // One piece of the size the file has, and one byte more to see that it ends there; a file
    // that grew meanwhile is read on in pieces, up to the limit and one byte more.
    qint64 wanted = file.size() + 1;
    // Allocated exactly: QByteArray::resize would round the first piece up to a power of two.
    QByteArray bytes(qsizetype(wanted), Qt::Uninitialized);
    qsizetype had = 0;
    for (;;) {
        const qint64 got = file.read(bytes.data() + had, wanted);
        if (got < 0) return failed(kCannotRead.toString().arg(shown, file.errorString()));
        bytes.resize(had + qsizetype(got));
        if (got < wanted || bytes.size() > kMaxGradingFileBytes) break;
        had = bytes.size();
        wanted = std::min(kReadChunk, kMaxGradingFileBytes + 1 - had);
        bytes.resize(had + qsizetype(wanted));
    }
    if (bytes.size() > kMaxGradingFileBytes) return failed(kTooLarge.toString().arg(shown));
    return {std::move(bytes), QString()};
}

TGradingRead ReadGradingFile(const QString& path) {
    const QString shown = ShownText(path, 4096);
    TGradingFileBytes file = ReadGradingFileBytes(path);
    if (!file.bytes) return refused(file.error);
    const QByteArray bytes = std::move(*file.bytes);

    const auto refusal = [&](const QString& what) {
        return refused(kRefused.toString().arg(shown, what) + kWhatToDo.toString());
    };
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error != QJsonParseError::NoError)
        return refusal(QStringLiteral("JSON として読めません（%1 バイト目: %2）")
                           .arg(parse.offset)
                           .arg(parse.errorString()));
    if (!document.isObject())
        return refusal(QStringLiteral("全体が JSON のオブジェクト（{ … }）ではありません"));
    const QJsonObject root = document.object();
    // The name and the version come first: a later version may change anything else.
    if (root[key::format] != QJsonValue(kFormat.toString()))
        return refusal(QStringLiteral("Oxtavel の採点ファイルではありません（「format」が「%1」"
                                      "ではありません）")
                           .arg(kFormat));
    const QJsonValue version = root[key::version];
    if (version.isDouble() && std::floor(version.toDouble()) == version.toDouble() &&
        version.toDouble() > kVersion && version.toDouble() < 1e9)
        return refused(kLaterVersion.toString().arg(shown).arg(qint64(version.toDouble())));
    TStrictReader reader;
    reader.integer(version, key::version, kVersion, kVersion);
    if (!reader.ok()) return refusal(reader.error());
    // Every key once: the parser above kept the last of two.
    if (const std::optional<TDuplicateKey> twice = duplicateKey(bytes))
        return refusal(QStringLiteral("%1に「%2」が 2 回あります")
                           .arg(TStrictReader::placeName(twice->place), ShownText(twice->key)));
    TGrading grading = readGrading(reader, root, folderOf(cleanAbsolute(path)));
    if (!reader.ok()) return refusal(reader.error());
    return {std::move(grading), QString()};
}
