/*
 * Builds one table with a row per setting and reaches a setting's member in the plain structures
 * by its id. SettingTable() makes the rows on first use, and the lookups by id and by key walk
 * that same vector. The accessors below expand OXTAVEL_SETTINGS into a switch, so a setting added
 * to the list gets its case in them by itself, while its row has to be added to makeTable by hand.
 * Values cross these functions as plain ints, whatever type the member has.
 */
#include "model/setting_table.h"

#include <cstddef>
#include <utility>

#include "model/choices.h"
#include "model/settings_file.h"
#include "model/summary.h"

namespace {

// The value of a word is its row's index in the choice table, so reordering a table changes what a
// stored number means, though not the keys.
template <typename Row, std::size_t N>
std::vector<TSettingWord> wordsOf(const Row (&table)[N]) {
    std::vector<TSettingWord> words;
    for (std::size_t i = 0; i < N; ++i)
        words.push_back({table[i].key.toString(), table[i].caption.toString(), int(i)});
    return words;
}

// Unlike wordsOf, the value comes from the row's checked state and not from its index, so the rows
// may stand in either order.
std::vector<TSettingWord> boxWords() {
    std::vector<TSettingWord> words;
    for (const TMarginChoice& row : kMarginChoices)
        words.push_back({row.key.toString(), row.caption.toString(), row.checked ? 1 : 0});
    return words;
}

// The chosen row's own piece, or none.
template <const auto& table>
QString chosenPiece(int index) {
    // With no row for the index, such as -1 for no choice, the piece is an empty string.
    const auto* row = ChoiceAt(table, index);
    return row ? row->summary.toString() : QString();
}

QString number(int millimetres) {
    return QString::number(millimetres);
}

// The limits stay at their default, since a choice is checked against its words.
TSettingRow choiceRow(TSettingId id, QStringView key, QStringView label,
                      std::vector<TSettingWord> words, QString (*piece)(int), TApplyStage stage,
                      int place) {
    return {id, key, label, TSettingField::Choice, std::move(words), {}, piece, stage, place};
}

TSettingRow boxRow(TSettingId id, QStringView key, QStringView label, QString (*piece)(int),
                   TApplyStage stage, int place) {
    return {id, key, label, TSettingField::CheckBox, boxWords(), {}, piece, stage, place};
}

// The words stay empty, so WordOf finds nothing for a number row, and callers must look at the
// field first.
TSettingRow numberRow(TSettingId id, QStringView key, QStringView label, TFieldLimits limits,
                      QString (*piece)(int), TApplyStage stage, int place) {
    return {id, key, label, TSettingField::Number, {}, limits, piece, stage, place};
}

// The order of the push_back calls is the order of files and of the settings line; the last
// argument is a separate order, within the stage. Margins stand first here but have place 3 in
// Look, after the lines and the figures. The lambdas capture nothing, which lets them convert to
// the plain function pointer a row holds.
std::vector<TSettingRow> makeTable() {
    using Id = TSettingId;
    using Stage = TApplyStage;
    std::vector<TSettingRow> table;
    table.push_back(boxRow(
        Id::Margins, u"margins", u"ものさし: 両端の余白",
        [](int checked) {
            // The row is found by its state, and any number but 0 counts as checked.
            for (const TMarginChoice& row : kMarginChoices)
                if (row.checked == (checked != 0)) return row.summary.toString();
            return QString();
        },
        Stage::Look, 3));
    table.push_back(choiceRow(Id::Lines, u"lines", u"ものさし: 目盛り: 線の間隔",
                              wordsOf(kLineChoices), chosenPiece<kLineChoices>, Stage::Look, 1));
    table.push_back(choiceRow(
        Id::Figures, u"figures", u"ものさし: 目盛り: 数字・記号", wordsOf(kFigureChoices),
        [](int index) {
            // This piece is put together from the caption between a fixed head and tail, so a
            // changed caption changes the settings line too.
            const TFigureChoice* row = ChoiceAt(kFigureChoices, index);
            if (!row) return QString();
            return kFigureSummaryHead.toString() + row->caption.toString() +
                   kFigureSummaryTail.toString();
        },
        Stage::Look, 2));
    table.push_back(numberRow(
        Id::ScaleMin, u"scale-min", u"ものさし: 目盛り: 範囲の最低", kScaleMinLimits,
        [](int v) { return QStringLiteral("目盛の範囲:") + number(v); }, Stage::Ranges, 4));
    // This piece continues the one before it: a minimum of 0 and a maximum of 100 read
    // 目盛の範囲:0～100mm, when set side by side. Moving one of the two rows would split the phrase.
    table.push_back(numberRow(
        Id::ScaleMax, u"scale-max", u"ものさし: 目盛り: 範囲の最大", kScaleMaxLimits,
        [](int v) { return QStringLiteral("～") + number(v) + QStringLiteral("mm, "); },
        Stage::Ranges, 2));
    // Every row but the first, and no row at all, reads as white.
    table.push_back(choiceRow(
        Id::Board, u"board", u"ものさし: 色", wordsOf(kBoardChoices),
        [](int index) { return kBoardChoices[index == 0 ? 0 : 1].summary.toString(); },
        Stage::Colours, 1));
    table.push_back(numberRow(
        Id::LengthMin, u"length-min", u"測定物: 長さ: 範囲の最低", kLengthMinLimits,
        [](int v) { return QStringLiteral("最小値:") + number(v) + QStringLiteral(", "); },
        Stage::Ranges, 5));
    table.push_back(numberRow(
        Id::LengthMax, u"length-max", u"測定物: 長さ: 範囲の最大", kLengthMaxLimits,
        [](int v) {
            return QStringLiteral("棒の長さの最大値:") + number(v) + QStringLiteral(", ");
        },
        Stage::Ranges, 3));
    table.push_back(choiceRow(Id::Step, u"step", u"測定物: 長さ: 刻み", wordsOf(kStepChoices),
                              chosenPiece<kStepChoices>, Stage::Ranges, 1));
    table.push_back(numberRow(
        Id::Start, u"start", u"測定物: 始点", kStartLimits,
        [](int v) { return QStringLiteral("棒の始点:") + number(v); }, Stage::StartPoint, 1));
    table.push_back(numberRow(
        Id::Spread, u"spread", u"測定物: 始点の ± の幅", kSpreadLimits,
        [](int v) { return QStringLiteral("±") + number(v) + QStringLiteral("mm,"); },
        Stage::StartPoint, 2));
    table.push_back(choiceRow(Id::BarColor, u"bar", u"測定物: 色", wordsOf(kBarColorChoices),
                              chosenPiece<kBarColorChoices>, Stage::Colours, 2));
    table.push_back(choiceRow(Id::Unit, u"unit", u"解答欄の単位", wordsOf(kUnitChoices),
                              chosenPiece<kUnitChoices>, Stage::Colours, 3));
    return table;
}

}  // namespace

const std::vector<TSettingRow>& SettingTable() {
    // The table is built once, on the first call, and is const afterwards, so references and
    // pointers to its rows stay valid while the program runs.
    static const std::vector<TSettingRow> table = makeTable();
    return table;
}

// Needs a row in makeTable for the id: running past the loop is undefined behaviour, not an error
// a caller could catch.
const TSettingRow& SettingRow(TSettingId id) {
    for (const TSettingRow& row : SettingTable())
        if (row.id == id) return row;
    Q_UNREACHABLE();
}

const TSettingRow* SettingNamed(QStringView key) {
    for (const TSettingRow& row : SettingTable())
        if (key.compare(row.key, Qt::CaseInsensitive) == 0) return &row;
    return nullptr;
}

// Compares values, not positions; -1 matches no word of a choice, because wordsOf counts from 0.
const TSettingWord* WordOf(const TSettingRow& row, int value) {
    for (const TSettingWord& word : row.words)
        if (word.value == value) return &word;
    return nullptr;
}

int SettingValue(const TSheetSettings& s, TSettingId id) {
    switch (id) {
// For Margins this expands to a case that returns int(s.margins), which is 1 or 0.
#define OXTAVEL_SETTING_GET(Id, member, Type, initial, piece) \
    case TSettingId::Id:                                      \
        return int(s.member);
        OXTAVEL_SETTINGS(OXTAVEL_SETTING_GET)
#undef OXTAVEL_SETTING_GET
    }
    Q_UNREACHABLE();
}

void SetSettingValue(TSheetSettings& s, TSettingId id, int value) {
    switch (id) {
// The cast turns any number but 0 into true for a bool member. Limits are not checked here, so the
// caller has to bring a valid value.
#define OXTAVEL_SETTING_SET(Id, member, Type, initial, piece) \
    case TSettingId::Id:                                      \
        s.member = Type(value);                               \
        return;
        OXTAVEL_SETTINGS(OXTAVEL_SETTING_SET)
#undef OXTAVEL_SETTING_SET
    }
}

std::optional<int> ChangeValue(const TSettingsChange& c, TSettingId id) {
    switch (id) {
// The test asks whether the member holds a value, not whether that value is nonzero: a box given
// as unchecked comes back as 0, and a setting not given as nullopt.
#define OXTAVEL_CHANGE_GET(Id, member, Type, initial, piece) \
    case TSettingId::Id:                                     \
        return c.member ? std::optional<int>(int(*c.member)) : std::nullopt;
        OXTAVEL_SETTINGS(OXTAVEL_CHANGE_GET)
#undef OXTAVEL_CHANGE_GET
    }
    Q_UNREACHABLE();
}

void SetChangeValue(TSettingsChange& c, TSettingId id, std::optional<int> value) {
    switch (id) {
// An empty value clears the member, which makes the setting count as not given again.
#define OXTAVEL_CHANGE_SET(Id, member, Type, initial, piece)                 \
    case TSettingId::Id:                                                     \
        c.member = value ? std::optional<Type>(Type(*value)) : std::nullopt; \
        return;
        OXTAVEL_SETTINGS(OXTAVEL_CHANGE_SET)
#undef OXTAVEL_CHANGE_SET
    }
}

namespace {

// Summary is deduced with its const, so one switch serves both overloads of SummaryPiece and
// returns a const or a plain reference to match. The reference points into the summary passed in
// and lives as long as that does.
template <typename Summary>
auto& pieceIn(Summary& summary, TSettingId id) {
    switch (id) {
#define OXTAVEL_PIECE_GET(Id, member, Type, initial, piece) \
    case TSettingId::Id:                                    \
        return summary.piece;
        OXTAVEL_SETTINGS(OXTAVEL_PIECE_GET)
#undef OXTAVEL_PIECE_GET
    }
    Q_UNREACHABLE();
}

}  // namespace

QString& SummaryPiece(TSettingsSummary& summary, TSettingId id) {
    return pieceIn(summary, id);
}

const QString& SummaryPiece(const TSettingsSummary& summary, TSettingId id) {
    return pieceIn(summary, id);
}
