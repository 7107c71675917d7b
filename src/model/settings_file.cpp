#include "model/settings_file.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>
#include <algorithm>
#include <map>

#include "model/choices.h"
#include "model/field_limits.h"

namespace {

const QString kSection = QStringLiteral("oxtavel");
const QString kVersionKey = QStringLiteral("version");

// A choice's row as a file names it, with the panel's caption for the file's header.
struct ChoiceName {
    QString key;
    QString caption;
};
using ChoiceNames = std::vector<ChoiceName>;

template <typename Row, std::size_t N>
ChoiceNames namesOf(const Row (&table)[N]) {
    ChoiceNames names;
    for (const Row& row : table) names.push_back({row.key.toString(), row.caption.toString()});
    return names;
}

ChoiceNames marginNames() {
    return {{kMarginChoices[0].key.toString(), QStringLiteral("あり")},
            {kMarginChoices[1].key.toString(), QStringLiteral("なし")}};
}

// One key of the file: a choice (its rows' names) or a number (its limits); how it reads from
// the settings and goes into a change.
struct Field {
    QStringView key;
    QStringView label;  // where it is on the panel, for the file's header
    TPanelField field;
    ChoiceNames (*choices)();  // none for a number
    TFieldLimits limits;
    int (*get)(const TSheetSettings&);
    void (*set)(TSettingsChange&, int);
};

// In the order of the panel and of the settings line, which is the order a file lists them.
const std::vector<Field>& fields() {
    static const std::vector<Field> table = {
        {u"margins",
         u"ものさし: 両端の余白",
         TPanelField::Margins,
         marginNames,
         {},
         [](const TSheetSettings& s) { return s.margins ? 0 : 1; },
         [](TSettingsChange& c, int row) { c.margins = kMarginChoices[row].checked; }},
        {u"lines",
         u"ものさし: 目盛り: 線の間隔",
         TPanelField::Lines,
         [] { return namesOf(kLineChoices); },
         {},
         [](const TSheetSettings& s) { return s.lines; },
         [](TSettingsChange& c, int row) { c.lines = row; }},
        {u"figures",
         u"ものさし: 目盛り: 数字・記号",
         TPanelField::Figures,
         [] { return namesOf(kFigureChoices); },
         {},
         [](const TSheetSettings& s) { return s.figures; },
         [](TSettingsChange& c, int row) { c.figures = row; }},
        {u"scale-min", u"ものさし: 目盛り: 範囲の最低", TPanelField::ScaleMin, nullptr,
         kScaleMinLimits, [](const TSheetSettings& s) { return s.scaleMin; },
         [](TSettingsChange& c, int v) { c.scaleMin = v; }},
        {u"scale-max", u"ものさし: 目盛り: 範囲の最大", TPanelField::ScaleMax, nullptr,
         kScaleMaxLimits, [](const TSheetSettings& s) { return s.scaleMax; },
         [](TSettingsChange& c, int v) { c.scaleMax = v; }},
        {u"board",
         u"ものさし: 色",
         TPanelField::Board,
         [] { return namesOf(kBoardChoices); },
         {},
         [](const TSheetSettings& s) { return s.board; },
         [](TSettingsChange& c, int row) { c.board = row; }},
        {u"length-min", u"測定物: 長さ: 範囲の最低", TPanelField::LengthMin, nullptr,
         kLengthMinLimits, [](const TSheetSettings& s) { return s.lengthMin; },
         [](TSettingsChange& c, int v) { c.lengthMin = v; }},
        {u"length-max", u"測定物: 長さ: 範囲の最大", TPanelField::LengthMax, nullptr,
         kLengthMaxLimits, [](const TSheetSettings& s) { return s.lengthMax; },
         [](TSettingsChange& c, int v) { c.lengthMax = v; }},
        {u"step",
         u"測定物: 長さ: 刻み",
         TPanelField::Step,
         [] { return namesOf(kStepChoices); },
         {},
         [](const TSheetSettings& s) { return s.step; },
         [](TSettingsChange& c, int row) { c.step = row; }},
        {u"start", u"測定物: 始点", TPanelField::Start, nullptr, kStartLimits,
         [](const TSheetSettings& s) { return s.start; },
         [](TSettingsChange& c, int v) { c.start = v; }},
        {u"spread", u"測定物: 始点の ± の幅", TPanelField::Spread, nullptr, kSpreadLimits,
         [](const TSheetSettings& s) { return s.spread; },
         [](TSettingsChange& c, int v) { c.spread = v; }},
        {u"bar",
         u"測定物: 色",
         TPanelField::BarColor,
         [] { return namesOf(kBarColorChoices); },
         {},
         [](const TSheetSettings& s) { return s.barColor; },
         [](TSettingsChange& c, int row) { c.barColor = row; }},
        {u"unit",
         u"解答欄の単位",
         TPanelField::Unit,
         [] { return namesOf(kUnitChoices); },
         {},
         [](const TSheetSettings& s) { return s.unit; },
         [](TSettingsChange& c, int row) { c.unit = row; }},
    };
    return table;
}

const Field* fieldNamed(const QString& key) {
    for (const Field& f : fields())
        if (key.compare(f.key, Qt::CaseInsensitive) == 0) return &f;
    return nullptr;
}

QString keyList() {
    QStringList keys;
    for (const Field& f : fields()) keys << f.key.toString();
    return keys.join(QStringLiteral(", "));
}

QString valueList(const ChoiceNames& names) {
    QStringList keys;
    for (const ChoiceName& n : names) keys << n.key;
    return keys.join(QStringLiteral(", "));
}

QString numberRule(const Field& f) {
    return QStringLiteral("%1 には %2 から %3 までの整数（mm）を書きます。")
        .arg(f.key)
        .arg(f.limits.min)
        .arg(f.limits.max);
}

TSettingsError errorAt(const TSettingsEntry& entry, const QString& message) {
    return {entry.line, entry.key, message};
}

// A whole number as written: digits with an optional sign, of any length.
std::optional<long long> wholeNumber(const QString& text, bool* tooLong) {
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    *tooLong = false;
    if (!digits.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const long long value = text.toLongLong(&ok);
    if (!ok) *tooLong = true;
    return ok ? std::optional<long long>(value) : std::nullopt;
}

// The value of one entry put into change, or what is wrong with it.
std::optional<TSettingsError> readValue(const Field& f, const TSettingsEntry& entry,
                                        TSettingsChange& change) {
    if (entry.value.isEmpty())
        return errorAt(entry, f.choices
                                  ? QStringLiteral("値が書かれていません。使える値は %1 です。")
                                        .arg(valueList(f.choices()))
                                  : QStringLiteral("値が書かれていません。") + numberRule(f));
    if (f.choices) {
        const ChoiceNames names = f.choices();
        for (std::size_t row = 0; row < names.size(); ++row) {
            if (entry.value.compare(names[row].key, Qt::CaseInsensitive) == 0) {
                f.set(change, int(row));
                return std::nullopt;
            }
        }
        return errorAt(entry,
                       QStringLiteral("「%1」は %2 の値として使えません。使える値は %3 です。")
                           .arg(entry.value, f.key.toString(), valueList(names)));
    }
    bool tooLong = false;
    const std::optional<long long> number = wholeNumber(entry.value, &tooLong);
    if (!number && !tooLong)
        return errorAt(
            entry, QStringLiteral("「%1」は整数ではありません。").arg(entry.value) + numberRule(f));
    if (!number || !f.limits.contains(*number))
        return errorAt(entry,
                       QStringLiteral("%1 は範囲の外です。").arg(entry.value) + numberRule(f));
    f.set(change, int(*number));
    return std::nullopt;
}

std::optional<TSettingsError> readVersion(const TSettingsEntry& entry) {
    bool tooLong = false;
    const std::optional<long long> version = wholeNumber(entry.value, &tooLong);
    if (!version)
        return errorAt(entry,
                       QStringLiteral("「%1」は版の番号ではありません。この版の設定ファイルは "
                                      "version = %2 です。")
                           .arg(entry.value)
                           .arg(kSettingsFileVersion));
    if (*version != kSettingsFileVersion)
        return errorAt(entry, QStringLiteral("版 %1 の設定ファイルは、このプログラムでは読めません"
                                             "（読めるのは版 %2 です）。")
                                  .arg(entry.value)
                                  .arg(kSettingsFileVersion));
    return std::nullopt;
}

QString choiceText(const Field& f) {
    QStringList values;
    for (const ChoiceName& n : f.choices()) {
        const QString caption = n.caption.trimmed();
        values << (caption == n.key ? n.key : QStringLiteral("%1（%2）").arg(n.key, caption));
    }
    return values.join(QStringLiteral(", "));
}

// Full-width letters, digits, signs and spaces, as a Japanese input method types them, read as
// their plain forms ("ｙｅｓ", "１０", "＝"); then the spaces around are dropped.
QString readable(const QString& text) {
    return text.normalized(QString::NormalizationForm_KC).trimmed();
}

}  // namespace

bool TSettingsChange::isEmpty() const {
    return *this == TSettingsChange();
}

void TSettingsChange::mergeFrom(const TSettingsChange& later) {
    const auto take = [](auto& mine, const auto& theirs) {
        if (theirs) mine = theirs;
    };
    take(margins, later.margins);
    take(lines, later.lines);
    take(figures, later.figures);
    take(board, later.board);
    take(step, later.step);
    take(barColor, later.barColor);
    take(unit, later.unit);
    take(scaleMin, later.scaleMin);
    take(scaleMax, later.scaleMax);
    take(lengthMin, later.lengthMin);
    take(lengthMax, later.lengthMax);
    take(start, later.start);
    take(spread, later.spread);
}

TSheetSettings TSettingsChange::appliedTo(TSheetSettings s) const {
    s.margins = margins.value_or(s.margins);
    s.lines = lines.value_or(s.lines);
    s.figures = figures.value_or(s.figures);
    s.board = board.value_or(s.board);
    s.step = step.value_or(s.step);
    s.barColor = barColor.value_or(s.barColor);
    s.unit = unit.value_or(s.unit);
    s.scaleMin = scaleMin.value_or(s.scaleMin);
    s.scaleMax = scaleMax.value_or(s.scaleMax);
    s.lengthMin = lengthMin.value_or(s.lengthMin);
    s.lengthMax = lengthMax.value_or(s.lengthMax);
    s.start = start.value_or(s.start);
    s.spread = spread.value_or(s.spread);
    return s;
}

TSettingsChange ChangeOf(const TSheetSettings& s) {
    TSettingsChange change;
    for (const Field& f : fields()) f.set(change, f.get(s));
    return change;
}

TSettingsEntries ReadSettingsEntries(const QByteArray& bytes) {
    TSettingsEntries result;
    QByteArray text = bytes;
    if (text.startsWith("\xEF\xBB\xBF")) text.remove(0, 3);
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int lineNumber = int(i) + 1;
        QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
        const QString line = readable(QString(utf8.decode(lines[i])));
        if (utf8.hasError()) {
            result.error = TSettingsError{
                lineNumber, QString(),
                QStringLiteral("UTF-8 の文字として読めないところがあります。設定ファイルは UTF-8 "
                               "で保存してください。")};
            return result;
        }
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';')) continue;
        if (line.startsWith(u'[')) {
            if (line.endsWith(u']') &&
                line.mid(1, line.size() - 2).trimmed().compare(kSection, Qt::CaseInsensitive) == 0)
                continue;
            result.error = TSettingsError{
                lineNumber, QString(),
                QStringLiteral("「%1」という区切りは使えません。使えるのは [%2] だけです。")
                    .arg(line, kSection)};
            return result;
        }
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
        result.entries.push_back({key, line.mid(equals + 1).trimmed(), lineNumber});
    }
    return result;
}

TSettingsParse ChangeFromEntries(const std::vector<TSettingsEntry>& entries) {
    TSettingsParse result;
    std::map<QString, int> firstLine;  // lower-case key: the line it was first given on
    for (const TSettingsEntry& entry : entries) {
        const QString lower = entry.key.toLower();
        const Field* field = fieldNamed(entry.key);
        if (!field && lower != kVersionKey) {
            result.error = errorAt(
                entry, QStringLiteral("「%1」という設定はありません。使える設定は %2 です。")
                           .arg(entry.key, keyList()));
            return result;
        }
        if (const auto seen = firstLine.find(lower); seen != firstLine.end()) {
            result.error =
                errorAt(entry, QStringLiteral("%1 は%2行目にも書かれています。一つにしてください。")
                                   .arg(entry.key)
                                   .arg(seen->second));
            return result;
        }
        firstLine.emplace(lower, entry.line);
        result.error = field ? readValue(*field, entry, result.change) : readVersion(entry);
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
    const QString assignment = readable(written);
    const qsizetype equals = assignment.indexOf(u'=');
    const QString key = assignment.left(equals).trimmed();
    if (equals < 0 || key.isEmpty())
        return {{},
                TSettingsError{0, QString(),
                               QStringLiteral("「名前=値」の形で書きます（例: step=10）。")}};
    if (key.compare(kVersionKey, Qt::CaseInsensitive) == 0)
        return {
            {},
            TSettingsError{0, key, QStringLiteral("version は設定ファイルの中だけに書きます。")}};
    return ChangeFromEntries({{key, assignment.mid(equals + 1).trimmed(), 0}});
}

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
    for (const Field& f : fields()) {
        const QString values =
            f.choices ? choiceText(f)
                      : QStringLiteral("%1 から %2 まで").arg(f.limits.min).arg(f.limits.max);
        lines << QStringLiteral("#   %1 %2: %3")
                     .arg(f.key.toString().leftJustified(11), f.label, values);
    }
    lines << QStringLiteral("#")
          << QStringLiteral(
                 "# 読み込むときは、画面でクリックしたのと同じように、次の順に設定パネル"
                 "へ入れます。")
          << QStringLiteral(
                 "# そのため、食い違う値は画面と同じように直ります（たとえば "
                 "length-max が scale-max")
          << QStringLiteral("# より大きければ scale-max になります）。")
          << QStringLiteral(
                 "#   1. lines, figures, margins（両端の余白は margins のとおりになります）")
          << QStringLiteral("#   2. board, bar, unit")
          << QStringLiteral(
                 "#   3. step か範囲があるとき: step; scale-max と length-max をいったん "
                 "%1 に;")
                 .arg(kScaleMaxLimits.max)
          << QStringLiteral(
                 "#      scale-min をいったん 0 に; length-min; scale-max をいったん "
                 "length-max に;")
          << QStringLiteral("#      scale-max; scale-min")
          << QStringLiteral(
                 "#   4. start か spread があるとき: start をいったん start と spread の"
                 "大きいほうに;")
          << QStringLiteral("#      spread; start") << QString()
          << QStringLiteral("[%1]").arg(kSection)
          << QStringLiteral("%1 = %2").arg(kVersionKey).arg(kSettingsFileVersion);
    for (const Field& f : fields()) {
        const int value = f.get(s);
        if (f.choices) {
            const ChoiceNames names = f.choices();
            // A choice with no row chosen is left out: reading the file keeps what is there.
            if (value < 0 || std::size_t(value) >= names.size()) continue;
            lines << QStringLiteral("%1 = %2").arg(f.key.toString(), names[value].key);
        } else {
            lines << QStringLiteral("%1 = %2").arg(f.key).arg(value);
        }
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
        .arg(error.key, error.message);
}

std::vector<TPanelWrite> PanelWrites(const TSheetSettings& current, const TSettingsChange& change) {
    const TSheetSettings target = change.appliedTo(current);
    std::vector<TPanelWrite> writes;
    const auto write = [&writes](TPanelField field, int value) {
        writes.push_back({field, value});
    };
    if (change.lines) write(TPanelField::Lines, target.lines);
    if (change.figures) write(TPanelField::Figures, target.figures);
    if (change.margins) {
        // Clicked twice when it shows the value already, so that its handler sets the ends.
        if (current.margins == target.margins) write(TPanelField::Margins, !target.margins);
        write(TPanelField::Margins, target.margins);
    }
    if (change.board) write(TPanelField::Board, target.board);
    if (change.barColor) write(TPanelField::BarColor, target.barColor);
    if (change.unit) write(TPanelField::Unit, target.unit);
    if (change.step || change.scaleMin || change.scaleMax || change.lengthMin || change.lengthMax) {
        write(TPanelField::Step, target.step);
        write(TPanelField::ScaleMax, kScaleMaxLimits.max);
        write(TPanelField::LengthMax, kScaleMaxLimits.max);
        write(TPanelField::ScaleMin, kScaleMinLimits.min);
        write(TPanelField::LengthMin, target.lengthMin);
        write(TPanelField::ScaleMax, target.lengthMax);
        write(TPanelField::ScaleMax, target.scaleMax);
        write(TPanelField::ScaleMin, target.scaleMin);
    }
    if (change.start || change.spread) {
        write(TPanelField::Start, std::max(target.start, target.spread));
        write(TPanelField::Spread, target.spread);
        write(TPanelField::Start, target.start);
    }
    return writes;
}
