/*
 * Turns the bytes of a settings file into a change, writes a file from plain settings, and plans
 * the writes that bring a change onto the panel. Reading goes in two steps: the bytes are split
 * into entries with their line numbers, then the entries are checked against the setting table.
 * Both steps stop at the first error and hand it back as a value. ApplyingWrites only lists the
 * writes, in an order that matters because the panel's fields correct one another. The header of a
 * written file describes that order in words, so applyingText has to change together with
 * PanelWrites and CorrectingWrites.
 */
#include "model/settings_file.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>
#include <algorithm>
#include <map>

#include "model/field_limits.h"
#include "model/user_text.h"

namespace {

// Compared with the result of FoldTypedText, as is the version key below, so both must be spelled
// in folded form.
const QString kSection = QStringLiteral("oxtavel");
const QString kVersionKey = QStringLiteral("version");

QString keyList() {
    QStringList keys;
    for (const TSettingRow& row : SettingTable()) keys << row.key.toString();
    return keys.join(QStringLiteral(", "));
}

QString wordList(const TSettingRow& row) {
    QStringList keys;
    for (const TSettingWord& word : row.words) keys << word.key;
    return keys.join(QStringLiteral(", "));
}

// A full sentence, so that it can be appended to the messages of readValue.
QString numberRule(const TSettingRow& row) {
    return QStringLiteral("%1 には %2 から %3 までの整数（mm）を書きます。")
        .arg(row.key)
        .arg(row.limits.min)
        .arg(row.limits.max);
}

TSettingsError errorAt(const TSettingsEntry& entry, const QString& message) {
    return {entry.line, entry.key, message};
}

// A whole number as written: digits with an optional sign, of any length.
std::optional<long long> wholeNumber(const QString& text, bool* tooLong) {
    // Static, so that the pattern is compiled once and not for each number read.
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    *tooLong = false;
    if (!digits.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    // The digits are known to be well formed here, so a failure means the number does not fit 64
    // bits. 99999999999999999999 gives no value with tooLong set, while 12.5 gives no value with
    // tooLong false; readValue words its message by that difference.
    const long long value = text.toLongLong(&ok);
    if (!ok) *tooLong = true;
    return ok ? std::optional<long long>(value) : std::nullopt;
}

// The value of one entry put into change, or what is wrong with it. A message quotes what was
// written through ShownText, so that no control character or page of text reaches the teacher.
std::optional<TSettingsError> readValue(const TSettingRow& row, const TSettingsEntry& entry,
                                        TSettingsChange& change) {
    const bool isNumber = row.field == TSettingField::Number;
    // An empty value gets its own message, since quoting it would show nothing between the
    // brackets.
    if (entry.value.isEmpty())
        return errorAt(
            entry,
            isNumber
                ? QStringLiteral("値が書かれていません。") + numberRule(row)
                : QStringLiteral("値が書かれていません。使える値は %1 です。").arg(wordList(row)));
    // The folded text is for comparing and the shown text for messages; neither can stand in for
    // the other.
    const QString written = FoldTypedText(entry.value);
    const QString shown = ShownText(entry.value);
    if (!isNumber) {
        // The comparison is exact, so the keys in the choice tables must be in the form
        // FoldTypedText gives.
        for (const TSettingWord& word : row.words) {
            if (written == word.key) {
                SetChangeValue(change, row.id, word.value);
                return std::nullopt;
            }
        }
        // The three texts go in with one call of arg, so a %2 that somebody wrote in the value is
        // not taken for a placeholder.
        return errorAt(entry,
                       QStringLiteral("「%1」は %2 の値として使えません。使える値は %3 です。")
                           .arg(shown, row.key.toString(), wordList(row)));
    }
    bool tooLong = false;
    const std::optional<long long> number = wholeNumber(written, &tooLong);
    if (!number && !tooLong)
        return errorAt(entry,
                       QStringLiteral("「%1」は整数ではありません。").arg(shown) + numberRule(row));
    // Without a number at this point the digits were too long, which is reported as out of range
    // and not as a malformed number.
    if (!number || !row.limits.contains(*number))
        return errorAt(entry, QStringLiteral("%1 は範囲の外です。").arg(shown) + numberRule(row));
    // Reached once the limits accept the number, so change is left as it was when the entry is
    // wrong.
    SetChangeValue(change, row.id, int(*number));
    return std::nullopt;
}

// Checks the version and stores nothing. It runs when the entry is there; a file without a version
// line is read all the same.
std::optional<TSettingsError> readVersion(const TSettingsEntry& entry) {
    bool tooLong = false;
    const std::optional<long long> version = wholeNumber(FoldTypedText(entry.value), &tooLong);
    // A number too long for 64 bits ends here as well, since tooLong is not looked at.
    if (!version)
        return errorAt(entry,
                       QStringLiteral("「%1」は版の番号ではありません。この版の設定ファイルは "
                                      "version = %2 です。")
                           .arg(ShownText(entry.value))
                           .arg(kSettingsFileVersion));
    if (*version != kSettingsFileVersion)
        return errorAt(entry, QStringLiteral("版 %1 の設定ファイルは、このプログラムでは読めません"
                                             "（読めるのは版 %2 です）。")
                                  .arg(ShownText(entry.value))
                                  .arg(kSettingsFileVersion));
    return std::nullopt;
}

QString wordText(const TSettingRow& row) {
    QStringList values;
    for (const TSettingWord& word : row.words) {
        // A caption equal to its key is not repeated: key 5 with caption 5 prints as 5, key a with
        // caption b as a（b）.
        const QString caption = word.caption.trimmed();
        values << (caption == word.key ? word.key
                                       : QStringLiteral("%1（%2）").arg(word.key, caption));
    }
    return values.join(QStringLiteral(", "));
}

// The rows of a stage, in their order of application.
std::vector<const TSettingRow*> rowsOf(TApplyStage stage) {
    std::vector<const TSettingRow*> rows;
    for (const TSettingRow& row : SettingTable())
        if (row.stage == stage) rows.push_back(&row);
    // Places differ within each stage, so the order is fully determined although std::sort does
    // not keep equal elements in order. The pointers stay valid because the table is static.
    std::sort(rows.begin(), rows.end(),
              [](const TSettingRow* a, const TSettingRow* b) { return a->place < b->place; });
    return rows;
}

// For Look this gives "lines, figures, margins", the order of application and not that of the
// table.
QString keysOf(TApplyStage stage) {
    QStringList keys;
    for (const TSettingRow* row : rowsOf(stage)) keys << row->key.toString();
    return keys.join(QStringLiteral(", "));
}

// Asks whether a setting is given at all; one given as 0 or unchecked counts too.
bool givesAny(const TSettingsChange& change, TApplyStage stage) {
    for (const TSettingRow* row : rowsOf(stage))
        if (ChangeValue(change, row->id)) return true;
    return false;
}

QString keyOf(TSettingId id) {
    return SettingRow(id).key.toString();
}

// Columns a line of the file's header takes in a terminal or an editor: two for a wide
// character (kana, kanji, full-width signs), one for the others.
int columnsOf(const QString& text) {
    int columns = 0;
    // Going through UCS-4 counts a character outside the basic plane once and not as its two
    // surrogates. "mm の" takes 1 + 1 + 1 + 2 = 5 columns.
    for (const uint c : text.toUcs4()) columns += c >= 0x1100 ? 2 : 1;
    return columns;
}

// Two phrases are joined by a space, as Japanese text sets English words apart, except between
// two Japanese phrases and next to Japanese punctuation.
bool spaceBetween(const QString& before, const QString& after) {
    const auto wide = [](QChar c) { return c.unicode() >= 0x1100; };
    const auto punctuation = [](QChar c) { return QStringView(u"、。（）「」").contains(c); };
    // Both phrases must be non-empty, because back() and front() have no character to return
    // otherwise.
    const QChar last = before.back();
    const QChar first = after.front();
    // Punctuation is tested first, as it also settles the pairs with an English word on one side.
    // "step;" before a kana gets a space, two kana get none.
    if (punctuation(last) || punctuation(first)) return false;
    return !(wide(last) && wide(first));
}

// Phrases joined into lines of the header ("#   " and head, then "#   " and as many spaces as
// head is long), each at most kHeaderColumns wide where its phrases allow.
constexpr int kHeaderColumns = 92;
// Needs at least one phrase, as the first is placed without a check. With the head "1. " the
// following lines start after 4 + 3 = 7 columns, right under the first phrase.
QStringList wrapped(const QString& head, const QStringList& phrases) {
    const QString indent = QStringLiteral("#   ") + QString(head.size(), u' ');
    QStringList lines;
    QString line = QStringLiteral("#   ") + head + phrases.front();
    for (qsizetype i = 1; i < phrases.size(); ++i) {
        const QString& phrase = phrases[i];
        const QString space =
            spaceBetween(phrases[i - 1], phrase) ? QStringLiteral(" ") : QString();
        // The space counts towards the width, but it is dropped when the phrase starts a new line.
        // A phrase that is too wide by itself still gets its line, uncut.
        if (columnsOf(line + space + phrase) > kHeaderColumns) {
            lines << line;
            line = indent + phrase;
        } else {
            line += space + phrase;
        }
    }
    // The last line is still open when the loop ends and is added here.
    return lines << line;
}

// How a file is applied, for the file's header: the stages of the setting table, with the keys
// of their settings, and what each does.
QStringList applyingText() {
    using Id = TSettingId;
    // The keys and limits are taken from the table and the constants, so the text follows when one
    // of them is changed.
    const QString scaleMin = keyOf(Id::ScaleMin);
    const QString scaleMax = keyOf(Id::ScaleMax);
    const QString lengthMin = keyOf(Id::LengthMin);
    const QString lengthMax = keyOf(Id::LengthMax);
    const QString step = keyOf(Id::Step);
    const QString start = keyOf(Id::Start);
    const QString spread = keyOf(Id::Spread);
    QStringList numbers;  // in the table's order
    QStringList rangeKeys;
    // The step is a choice and so is missing from both lists, although it belongs to the Ranges
    // stage; the text names it separately.
    for (const TSettingRow& row : SettingTable()) {
        if (row.field != TSettingField::Number) continue;
        numbers << row.key.toString();
        if (row.stage == TApplyStage::Ranges) rangeKeys << row.key.toString();
    }
    QStringList lines;
    lines << wrapped(
        QStringLiteral("1. "),
        {keysOf(TApplyStage::Look),
         QStringLiteral("（両端の余白は %1 のとおりになります）").arg(keyOf(Id::Margins))});
    lines << wrapped(QStringLiteral("2. "), {keysOf(TApplyStage::Colours)});
    // These phrases repeat the eight writes of the Ranges stage in PanelWrites one after another,
    // with the two maxima that are opened first joined into one phrase.
    lines << wrapped(
        QStringLiteral("3. "),
        {QStringLiteral("%1 か範囲（%2）があるとき:")
             .arg(step, rangeKeys.join(QStringLiteral(", "))),
         step + u';',
         QStringLiteral("%1 と %2 をいったん %3 に;")
             .arg(scaleMax, lengthMax)
             .arg(kScaleMaxLimits.max),
         QStringLiteral("%1 をいったん %2 に;").arg(scaleMin).arg(kScaleMinLimits.min),
         lengthMin + u';', QStringLiteral("%1 をいったん %2 に;").arg(scaleMax, lengthMax),
         scaleMax + u';', scaleMin});
    lines << wrapped(QStringLiteral("4. "),
                     {QStringLiteral("%1 か %2 があるとき:").arg(start, spread),
                      QStringLiteral("%1 をいったん %1 と %2 の大きいほうに;").arg(start, spread),
                      spread + u';', start});
    // Describes CorrectingWrites, including its condition that a number is missing from the file.
    lines << wrapped(
        QStringLiteral("5. "),
        {QStringLiteral("数（%1）が").arg(numbers.join(QStringLiteral(", "))),
         QStringLiteral("一つでも書かれていないときは、"),
         QStringLiteral("画面と同じ直しをもう一度:"),
         QStringLiteral("%1, %2 か %3 があれば、").arg(step, lengthMin, lengthMax),
         QStringLiteral("%1 をいったん %2 にしてから").arg(lengthMin).arg(kLengthMinLimits.min),
         QStringLiteral("%1, %2 の順に入れ直し").arg(lengthMax, lengthMin),
         QStringLiteral("（%1 はその間 %2）、").arg(scaleMin).arg(kScaleMinLimits.min),
         QStringLiteral("%1 は %2 でなければ").arg(lengthMin).arg(kLengthMinLimits.min),
         QStringLiteral("%1 より刻み一つ以上短くなります;").arg(lengthMax),
         QStringLiteral("%1 があれば入れ直し、").arg(spread),
         QStringLiteral("%1 は %2 より大きくなりません。").arg(spread, start)});
    lines << QStringLiteral("#")
          << QStringLiteral(
                 "# 数がすべて書かれたファイル（「設定を保存…」で作ったもの）は、"
                 "保存したときのパネルに")
          << QStringLiteral("# そのまま戻ります。");
    return lines;
}

}  // namespace

bool TSettingsChange::isEmpty() const {
    return *this == TSettingsChange();
}

// What later gives replaces what is here, and what it leaves out is kept, so merging several
// changes in turn lets the last one win.
void TSettingsChange::mergeFrom(const TSettingsChange& later) {
    for (const TSettingRow& row : SettingTable())
        if (const std::optional<int> value = ChangeValue(later, row.id))
            SetChangeValue(*this, row.id, value);
}

// Works on its own copy of s. The test is for presence, so a setting given as 0 is applied as
// well.
TSheetSettings TSettingsChange::appliedTo(TSheetSettings s) const {
    for (const TSettingRow& row : SettingTable())
        if (const std::optional<int> value = ChangeValue(*this, row.id))
            SetSettingValue(s, row.id, *value);
    return s;
}

// Counts the spin edits alone: a file without step can still give every number.
bool TSettingsChange::givesEveryNumber() const {
    for (const TSettingRow& row : SettingTable())
        if (row.field == TSettingField::Number && !ChangeValue(*this, row.id)) return false;
    return true;
}

// Each setting counts as given afterwards, even a choice at -1, so CorrectingWrites has nothing to
// add for such a change.
TSettingsChange ChangeOf(const TSheetSettings& s) {
    TSettingsChange change;
    for (const TSettingRow& row : SettingTable())
        SetChangeValue(change, row.id, SettingValue(s, row.id));
    return change;
}

// The entries come back as written, without a check of their names or values. On an error the
// entries read before it stay in the result, so the caller has to look at error first.
TSettingsEntries ReadSettingsEntries(const QByteArray& bytes) {
    TSettingsEntries result;
    QByteArray text = bytes;
    // A byte order mark would otherwise become part of the first line.
    if (text.startsWith("\xEF\xBB\xBF")) text.remove(0, 3);
    // Splitting before decoding is sound in UTF-8, where the byte of a line break does not occur
    // inside a longer character. It also lets a decoding error be tied to its line.
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int lineNumber = int(i) + 1;
        // A new decoder per line keeps a broken sequence from spoiling the lines after it.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
        // Full-width signs read as plain ones, so "＝", "＃" and "［" work as "=", "#" and "[".
        const QString line = PlainTypedText(QString(utf8.decode(lines[i])));
        // Has to come after the conversion to QString above, since decoding takes place there.
        if (utf8.hasError()) {
            result.error = TSettingsError{
                lineNumber, QString(),
                QStringLiteral("UTF-8 の文字として読めないところがあります。設定ファイルは UTF-8 "
                               "で保存してください。")};
            return result;
        }
        // A sign of comment counts at the start of a line; after a value it is part of that value.
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';')) continue;
        if (line.startsWith(u'[')) {
            // The section line is accepted but not required, and it may stand anywhere and more
            // than once.
            if (line.endsWith(u']') && FoldTypedText(line.mid(1, line.size() - 2)) == kSection)
                continue;
            result.error = TSettingsError{
                lineNumber, QString(),
                QStringLiteral("「%1」という区切りは使えません。使えるのは [%2] だけです。")
                    .arg(ShownText(line), kSection)};
            return result;
        }
        // The first sign splits the line, so "a = b = c" has the name "a" and the value "b = c".
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0) {
            result.error = TSettingsError{
                lineNumber, QString(),
                QStringLiteral("「=」がありません。設定は「名前 = 値」の形で書きます。")};
            return result;
        }
        const QString key = line.left(equals).trimmed();
        if (key.isEmpty()) {
            result.error = TSettingsError{lineNumber, QString(),
                                          QStringLiteral("「=」の前に設定の名前がありません。")};
            return result;
        }
        // An empty value is passed on; readValue reports it together with the values that can be
        // used.
        result.entries.push_back({key, line.mid(equals + 1).trimmed(), lineNumber});
    }
    return result;
}

TSettingsParse ChangeFromEntries(const std::vector<TSettingsEntry>& entries) {
    TSettingsParse result;
    std::map<QString, int> firstLine;  // folded key: the line it was first given on
    for (const TSettingsEntry& entry : entries) {
        // The folded key is used for looking up, for the version and for duplicates, so two
        // spellings that fold alike count as the same setting.
        const QString folded = FoldTypedText(entry.key);
        const TSettingRow* row = SettingNamed(folded);
        if (!row && folded != kVersionKey) {
            result.error = errorAt(
                entry, QStringLiteral("「%1」という設定はありません。使える設定は %2 です。")
                           .arg(ShownText(entry.key), keyList()));
            return result;
        }
        // A repeated setting is an error and does not override the earlier one. The version is in
        // the map too, so it may not be repeated either.
        if (const auto seen = firstLine.find(folded); seen != firstLine.end()) {
            result.error =
                errorAt(entry, QStringLiteral("%1 は%2行目にも書かれています。一つにしてください。")
                                   .arg(ShownText(entry.key))
                                   .arg(seen->second));
            return result;
        }
        firstLine.emplace(folded, entry.line);
        // No error means the entry was taken. After an error, change still holds the settings of
        // the entries before it.
        result.error = row ? readValue(*row, entry, result.change) : readVersion(entry);
        if (result.error) return result;
    }
    return result;
}

TSettingsParse ParseSettingsFile(const QByteArray& bytes) {
    const TSettingsEntries read = ReadSettingsEntries(bytes);
    if (read.error) return {{}, read.error};
    TSettingsParse parsed = ChangeFromEntries(read.entries);
    if (parsed.ok() && parsed.change.isEmpty())
        parsed.error = TSettingsError{0, QString(),
                                      QStringLiteral("設定が一つも書かれていません。使える設定は "
                                                     "%1 です。")
                                          .arg(keyList())};
    return parsed;
}

TSettingsParse ParseSettingAssignment(const QString& written) {
    const QString assignment = PlainTypedText(written);
    // Without the sign, left(-1) returns the whole text, which is why equals is tested as well as
    // the key.
    const qsizetype equals = assignment.indexOf(u'=');
    const QString key = assignment.left(equals).trimmed();
    if (equals < 0 || key.isEmpty())
        return {{},
                TSettingsError{0, QString(),
                               QStringLiteral("「名前=値」の形で書きます（例: step=10）。")}};
    // ChangeFromEntries would accept a version and return an empty change, so it is turned away
    // before that.
    if (FoldTypedText(key) == kVersionKey)
        return {
            {},
            TSettingsError{0, key, QStringLiteral("version は設定ファイルの中だけに書きます。")}};
    return ChangeFromEntries({{key, assignment.mid(equals + 1).trimmed(), 0}});
}

// The explanatory lines all begin with #, so ReadSettingsEntries skips them and takes in the part
// from the section line on.
QString SettingsFileText(const TSheetSettings& s) {
    QStringList lines = {
        QStringLiteral("# Oxtavel の設定ファイル（版 %1）").arg(kSettingsFileVersion),
        QStringLiteral("#"),
        QStringLiteral(
            "# 「ファイル → 設定を開く…」で読み込むと、設定パネルがこのとおりになります。"),
        QStringLiteral(
            "# コマンドラインでは oxtavel --settings このファイル --pdf 出力.pdf のように"
            "使います。"),
        QStringLiteral("# 「#」か「;」で始まる行は注釈です。値は書き換えてかまいません。"),
        QStringLiteral("# 書かれていない設定は、読み込む前の値のままです。"),
        QStringLiteral("#"),
        QStringLiteral("# 設定と、書ける値（長さはすべて mm の整数）:"),
    };
    for (const TSettingRow& row : SettingTable()) {
        const QString values =
            row.field == TSettingField::Number
                ? QStringLiteral("%1 から %2 まで").arg(row.limits.min).arg(row.limits.max)
                : wordText(row);
        // Padding to 11 fits the longest keys, the 10 characters of length-min and length-max,
        // with one space to spare. A longer key would not be cut, but its label would move out of
        // line.
        lines << QStringLiteral("#   %1 %2: %3")
                     .arg(row.key.toString().leftJustified(11), row.label, values);
    }
    lines << QStringLiteral("#")
          << QStringLiteral(
                 "# 読み込むときは、画面でクリックしたのと同じように、次の順に設定パネル"
                 "へ入れます。")
          << QStringLiteral(
                 "# そのため、食い違う値は画面と同じように直ります（たとえば "
                 "length-max が scale-max")
          << QStringLiteral("# より大きければ scale-max になります）。");
    lines << applyingText();
    lines << QString() << QStringLiteral("[%1]").arg(kSection)
          << QStringLiteral("%1 = %2").arg(kVersionKey).arg(kSettingsFileVersion);
    for (const TSettingRow& row : SettingTable()) {
        const int value = SettingValue(s, row.id);
        // A number is written as it is, without a check against the limits that readValue applies
        // when the file is read again.
        if (row.field == TSettingField::Number) {
            lines << QStringLiteral("%1 = %2").arg(row.key).arg(value);
        } else if (const TSettingWord* word = WordOf(row, value)) {
            lines << QStringLiteral("%1 = %2").arg(row.key.toString(), word->key);
        }
        // A choice with no row chosen is left out: reading the file keeps what is there.
    }
    return lines.join(u'\n') + u'\n';
}

QString SettingsErrorText(const QString& source, const TSettingsError& error) {
    if (error.line <= 0) return QStringLiteral("%1: %2").arg(source, error.message);
    if (error.key.isEmpty())
        return QStringLiteral("%1の%2行目: %3").arg(source).arg(error.line).arg(error.message);
    return QStringLiteral("%1の%2行目（%3）: %4")
        .arg(source)
        .arg(error.line)
        .arg(ShownText(error.key), error.message);
}

std::vector<TPanelWrite> PanelWrites(const TSheetSettings& current, const TSettingsChange& change) {
    using Id = TSettingId;
    // Settings the change leaves out have their current values in target, so a stage can write all
    // its fields even if one of them was given.
    const TSheetSettings target = change.appliedTo(current);
    std::vector<TPanelWrite> writes;
    const auto write = [&writes](Id field, int value) { writes.push_back({field, value}); };
    // Stages 1 and 2: each setting given, one click each.
    for (const TApplyStage stage : {TApplyStage::Look, TApplyStage::Colours}) {
        for (const TSettingRow* row : rowsOf(stage)) {
            // In these two stages a setting that was not given gets no write, unlike in the two
            // stages below.
            if (!ChangeValue(change, row->id)) continue;
            const int value = SettingValue(target, row->id);
            // A box is clicked twice when it shows the value already, so that its handler runs.
            if (row->field == TSettingField::CheckBox && SettingValue(current, row->id) == value)
                write(row->id, value != 0 ? 0 : 1);
            write(row->id, value);
        }
    }
    // One given setting is enough to place all five again, since the step and the ranges limit one
    // another.
    if (givesAny(change, TApplyStage::Ranges)) {
        write(Id::Step, target.step);
        // Both maxima are opened to the same limit and the scale's minimum is lowered, so that
        // limits left from the old settings do not cut the new lengths.
        write(Id::ScaleMax, kScaleMaxLimits.max);
        write(Id::LengthMax, kScaleMaxLimits.max);
        write(Id::ScaleMin, kScaleMinLimits.min);
        write(Id::LengthMin, target.lengthMin);
        // LengthMax is not written with its target: it follows a scale maximum that falls below
        // it. For length-max 80 and scale-max 100, the scale goes to 80, which brings the length
        // down to 80, and then back up to 100. For length-max 120 and scale-max 100, the second
        // write brings the length to 100.
        write(Id::ScaleMax, target.lengthMax);
        write(Id::ScaleMax, target.scaleMax);
        write(Id::ScaleMin, target.scaleMin);
    }
    if (givesAny(change, TApplyStage::StartPoint)) {
        // The start is first made large enough for the new spread, so that an old, smaller start
        // does not narrow it. Start 5 with spread 10 gives the writes 10, 10 and 5; start 20 with
        // spread 10 gives 20, 10 and 20.
        write(Id::Start, std::max(target.start, target.spread));
        write(Id::Spread, target.spread);
        write(Id::Start, target.start);
    }
    return writes;
}

std::vector<TPanelWrite> CorrectingWrites(const TSheetSettings& current,
                                          const TSettingsChange& change) {
    using Id = TSettingId;
    std::vector<TPanelWrite> writes;
    // A file that gives all numbers is to bring back the panel as it was saved, so its values are
    // not corrected again.
    if (change.givesEveryNumber()) return writes;
    const TSheetSettings target = change.appliedTo(current);
    const auto write = [&writes](Id field, int value) { writes.push_back({field, value}); };
    // The lengths. A write runs a field's correction only when it changes the field, so each
    // field is moved away and back. The longest first, with the shortest out of its way at 0, so
    // that the shortest gives way where the two are closer than a step; the scale's minimum at 0
    // meanwhile, so that it does not lift the shortest bar (stage 3 leaves a shortest bar below
    // it where the file puts one).
    const bool longest = change.lengthMax || change.step;
    // A shortest length already at its minimum has nothing to give way, so it is not moved.
    const bool shortest =
        (change.lengthMin || change.step) && target.lengthMin > kLengthMinLimits.min;
    const bool moveScaleMin = shortest && target.scaleMin != kScaleMinLimits.min;
    // With step alone given and targets of scale-min 10, length-min 30 and length-max 50, the
    // writes are scale-min to its minimum, length-min to its minimum, length-max to its maximum
    // and then 50, length-min 30, scale-min 10.
    if (moveScaleMin) write(Id::ScaleMin, kScaleMinLimits.min);
    if (shortest) write(Id::LengthMin, kLengthMinLimits.min);
    if (longest) {
        write(Id::LengthMax, kLengthMaxLimits.max);
        write(Id::LengthMax, target.lengthMax);
    }
    if (shortest) write(Id::LengthMin, target.lengthMin);
    // Put back last, after the shortest length has its value, or it could lift that length on the
    // way.
    if (moveScaleMin) write(Id::ScaleMin, target.scaleMin);
    // The spread, no wider than the start.
    if (change.spread && target.spread > kSpreadLimits.min) {
        // Moved away and back so that the second write is a change and runs the correction. A
        // spread at its minimum cannot be too wide and is left alone.
        write(Id::Spread, kSpreadLimits.min);
        write(Id::Spread, target.spread);
    }
    return writes;
}

std::vector<TPanelWrite> ApplyingWrites(const TSheetSettings& current,
                                        const TSettingsChange& change) {
    // The corrections assume the fields already hold the target values, so they must follow the
    // panel writes. Both lists are worked out from the same current settings and thus the same
    // target. An empty change gives no writes at all.
    std::vector<TPanelWrite> writes = PanelWrites(current, change);
    const std::vector<TPanelWrite> correcting = CorrectingWrites(current, change);
    writes.insert(writes.end(), correcting.begin(), correcting.end());
    return writes;
}
