// Settings files as text: what a file gives, every key and value, what is refused and where,
// the text written for a panel and read back, and the order of the writes that apply a file.
#include <gtest/gtest.h>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <set>
#include <string>
#include <vector>

#include "model/choices.h"
#include "model/field_limits.h"
#include "model/setting_table.h"
#include "model/settings_file.h"
#include "named_rows.h"

// What a failing comparison prints.
void PrintTo(const TSettingsError& e, std::ostream* os) {
    *os << "{line " << e.line << ", key \"" << e.key.toStdString() << "\", \""
        << e.message.toStdString() << "\"}";
}
void PrintTo(const TSettingsChange& c, std::ostream* os) {
    // Only given settings are printed, so an absent one is told from one given as 0. The
    // conversion to int lets one lambda take margins, an optional bool, as well as the optional
    // ints: margins = no prints as margins=0.
    const auto field = [os](const char* name, const auto& value) {
        if (value) *os << name << "=" << int(*value) << " ";
    };
    *os << "{ ";
    field("margins", c.margins);
    field("lines", c.lines);
    field("figures", c.figures);
    field("board", c.board);
    field("step", c.step);
    field("bar", c.barColor);
    field("unit", c.unit);
    field("scale-min", c.scaleMin);
    field("scale-max", c.scaleMax);
    field("length-min", c.lengthMin);
    field("length-max", c.lengthMax);
    field("start", c.start);
    field("spread", c.spread);
    *os << "}";
}
void PrintTo(const TPanelWrite& w, std::ostream* os) {
    *os << "{field " << int(w.field) << ", " << w.value << "}";
}

namespace {

using ::PrintTo;  // a failing row prints its name

// The panel after the first start: margins, 1 mm lines, figures every centimetre continuing,
// grey board, 2 mm step, black bars, the unit センチメートル; scale 0 .. 200, lengths 0 .. 200.
TSheetSettings startUp() {
    TSheetSettings s;
    s.margins = true;
    s.lines = 0;
    s.figures = 0;
    s.board = 0;
    // Choices hold the index of the panel's item, not its value: among 1, 2, 5 and 10 mm, item 1
    // is the 2 mm step, just as item 3 of the bar colours is black.
    s.step = 1;
    s.barColor = 3;
    s.unit = 0;
    s.scaleMin = 0;
    s.scaleMax = 200;
    s.lengthMin = 0;
    s.lengthMax = 200;
    s.start = 0;
    s.spread = 0;
    return s;
}

// A panel that differs from start-up in every setting.
TSheetSettings everyOther() {
    TSheetSettings s;
    s.margins = false;
    s.lines = 2;
    s.figures = 5;
    s.board = 1;
    s.step = 3;
    s.barColor = 0;
    s.unit = 2;
    // The numbers also fit one another: lengths 30 to 250 lie inside the scale 20 to 300, and the
    // spread 10 does not exceed the start 40.
    s.scaleMin = 20;
    s.scaleMax = 300;
    s.lengthMin = 30;
    s.lengthMax = 250;
    s.start = 40;
    s.spread = 10;
    return s;
}

// This constructor reads up to the first NUL, so a text with a NUL in it has to use the one that
// takes a length, as the row NulInANumber does.
QByteArray utf8(const char* text) {
    return QByteArray(text);
}

std::string str(const QString& text) {
    return text.toStdString();
}

// --- Files that are read ------------------------------------------------------------------

struct GoodFileRow {
    std::string name;
    QByteArray text;
    TSettingsChange change;
};

class GoodFile : public testing::TestWithParam<GoodFileRow> {};

// The whole change is compared, so a key the file does not give has to stay empty rather than take
// a default. The message after ASSERT_TRUE is evaluated only on failure, when parsed.error holds a
// value.
TEST_P(GoodFile, GivesExactlyItsSettings) {
    const TSettingsParse parsed = ParseSettingsFile(GetParam().text);
    ASSERT_TRUE(parsed.ok()) << str(parsed.error->message);
    EXPECT_EQ(parsed.change, GetParam().change);
}

TSettingsChange changeWith(void (*fill)(TSettingsChange&)) {
    TSettingsChange change;
    fill(change);
    return change;
}

// Section and version lines are optional, as "step = 5" alone shows, and keys may stand before the
// section. Values of choices become item indexes: lines = 5 is item 2 of 1, 2, 5, 10. The
// full-width literal is split before "bar" because a "b" right after "\x80" would be read as part
// of the hexadecimal escape.
INSTANTIATE_TEST_SUITE_P(
    Table, GoodFile,
    testing::Values(
        GoodFileRow{"EveryKey",
                    utf8("[oxtavel]\nversion = 1\nmargins = no\nlines = 5\nfigures = signs\n"
                         "scale-min = 20\nscale-max = 300\nboard = white\nlength-min = 30\n"
                         "length-max = 250\nstep = 10\nstart = 40\nspread = 10\nbar = red\n"
                         "unit = cm-mm\n"),
                    ChangeOf(everyOther())},
        GoodFileRow{"MissingKeysAreNotGiven", utf8("step = 5\n"),
                    changeWith([](TSettingsChange& c) { c.step = 2; })},
        GoodFileRow{"CommentsBlankLinesSectionAndVersion",
                    utf8("# a comment\n; another\n\n   \n[oxtavel]\nversion = 1\n# bar = red\n"
                         "bar = blue\n"),
                    changeWith([](TSettingsChange& c) { c.barColor = 1; })},
        GoodFileRow{"WindowsLineEndsAndAByteOrderMark",
                    utf8("\xEF\xBB\xBF[oxtavel]\r\nversion = 1\r\nstep = 10\r\n"),
                    changeWith([](TSettingsChange& c) { c.step = 3; })},
        GoodFileRow{"KeysAndWordsInAnyCase", utf8("Margins = NO\nFIGURES = Signs\n[OXTAVEL]\n"),
                    changeWith([](TSettingsChange& c) {
                        c.margins = false;
                        c.figures = 5;
                    })},
        GoodFileRow{"FullWidthTypingOfAJapaneseKeyboard",
                    // ｓｔｅｐ＝１０, and "bar = red" with a full-width space before it
                    utf8("\xEF\xBD\x93\xEF\xBD\x94\xEF\xBD\x85\xEF\xBD\x90\xEF\xBC\x9D\xEF\xBC"
                         "\x91\xEF\xBC\x90\n\xE3\x80\x80"
                         "bar = red\n"),
                    changeWith([](TSettingsChange& c) {
                        // The full-width equals sign and digits are read like ASCII ones: the
                        // first line becomes step=10, which is item 3. The full-width space before
                        // bar is dropped.
                        c.step = 3;
                        c.barColor = 0;
                    })},
        GoodFileRow{"SpacesAroundTheEqualsSignOrNone",
                    utf8("  scale-max=150  \nstart    =    +20\n"),
                    changeWith([](TSettingsChange& c) {
                        c.scaleMax = 150;
                        c.start = 20;
                    })},
        GoodFileRow{"NumbersAtTheirLimits",
                    utf8("scale-min = 200\nscale-max = 1000\nlength-min = 0\nlength-max = 1000\n"
                         "start = 100\nspread = 0\n"),
                    changeWith([](TSettingsChange& c) {
                        // Upper limits are 200 for scale-min, 1000 for both maximums and 100 for
                        // start. The parser checks each number against its own field only:
                        // length-min 0 lies below scale-min 200 here and is still accepted.
                        c.scaleMin = 200;
                        c.scaleMax = 1000;
                        c.lengthMin = 0;
                        c.lengthMax = 1000;
                        c.start = 100;
                        c.spread = 0;
                    })}),
    rowName<GoodFileRow>);

// Every value of every choice, in the panel's order of items.
struct ValueRow {
    std::string name;
    QString key;
    QString value;
    std::optional<int> TSettingsChange::*member;  // none for margins
    int item;
};

// Keys, values and item numbers are spelled out here instead of taken from the choice tables, so
// renaming a value or moving a row there fails a test. The six lists give 4 + 7 + 2 + 4 + 5 + 4 =
// 26 rows, which the test of the written header uses as well.
std::vector<ValueRow> everyChoiceValue() {
    struct Choice {
        QString key;
        std::optional<int> TSettingsChange::*member;
        QStringList values;  // in the order of the panel's items
    };
    const Choice choices[] = {
        {QStringLiteral("lines"), &TSettingsChange::lines, {"1", "2", "5", "10"}},
        {QStringLiteral("figures"),
         &TSettingsChange::figures,
         {"1cm-continue", "1cm-new", "5cm-continue", "5cm-new", "10cm", "signs", "none"}},
        {QStringLiteral("board"), &TSettingsChange::board, {"grey", "white"}},
        {QStringLiteral("step"), &TSettingsChange::step, {"1", "2", "5", "10"}},
        {QStringLiteral("bar"),
         &TSettingsChange::barColor,
         {"red", "blue", "silver", "black", "grey"}},
        {QStringLiteral("unit"), &TSettingsChange::unit, {"centimetre", "cm", "cm-mm", "none"}},
    };
    std::vector<ValueRow> rows;
    for (const Choice& choice : choices)
        for (int item = 0; item < choice.values.size(); ++item) {
            std::string name = str(choice.key + u'_' + choice.values[item]);
            // GoogleTest accepts only letters, digits and underscores in a parameter's name, so
            // figures_1cm-continue becomes figures_1cm_continue. The value that goes into the
            // parsed text keeps its hyphen.
            for (char& c : name)
                if (c == '-') c = '_';
            rows.push_back({name, choice.key, choice.values[item], choice.member, item});
        }
    return rows;
}

class ChoiceValue : public testing::TestWithParam<ValueRow> {};

TEST_P(ChoiceValue, ChoosesItsItem) {
    const ValueRow& row = GetParam();
    const TSettingsParse parsed =
        ParseSettingsFile((row.key + QStringLiteral(" = ") + row.value).toUtf8());
    ASSERT_TRUE(parsed.ok()) << str(parsed.error->message);
    TSettingsChange expected;
    // Just the member the row points to is set, so a value that also changed another setting would
    // fail the comparison.
    expected.*row.member = row.item;
    EXPECT_EQ(parsed.change, expected);
}

INSTANTIATE_TEST_SUITE_P(Table, ChoiceValue, testing::ValuesIn(everyChoiceValue()),
                         rowName<ValueRow>);

// Margins is an optional bool, which the table's pointers to optional int members cannot reach, so
// it has a test of its own.
TEST(SettingsFile, MarginsAreYesOrNo) {
    EXPECT_EQ(ParseSettingsFile("margins = yes").change.margins, std::optional<bool>(true));
    EXPECT_EQ(ParseSettingsFile("margins = no").change.margins, std::optional<bool>(false));
}

// --- Files that are refused ---------------------------------------------------------------

struct BadFileRow {
    std::string name;
    QByteArray text;
    // Lines count from 1, with the section line included; 0 means that the error belongs to no
    // line, as in a file without settings. The key is kept as typed, "BAR" and not "bar".
    TSettingsError error;
};

class BadFile : public testing::TestWithParam<BadFileRow> {};

TEST_P(BadFile, IsRefusedWithItsLineKeyAndReason) {
    const TSettingsParse parsed = ParseSettingsFile(GetParam().text);
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(*parsed.error, GetParam().error) << str(parsed.error->message);
}

// These are the keys in the order of the setting table. Error texts list them, the written header
// has to name each, and the table's own test compares its keys with this string.
const QString kKeys = QStringLiteral(
    "margins, lines, figures, scale-min, scale-max, board, length-min, length-max, step, start, "
    "spread, bar, unit");

INSTANTIATE_TEST_SUITE_P(
    Table, BadFile,
    testing::Values(
        BadFileRow{"UnknownKey",
                   utf8("[oxtavel]\nstep = 5\ncolour = red\n"),
                   {3, QStringLiteral("colour"),
                    QStringLiteral("「colour」という設定はありません。使える設定は %1 です。")
                        .arg(kKeys)}},
        BadFileRow{"UnknownValue",
                   utf8("figures = 2cm\n"),
                   {1, QStringLiteral("figures"),
                    QStringLiteral("「2cm」は figures の値として使えません。使える値は "
                                   "1cm-continue, 1cm-new, 5cm-continue, 5cm-new, 10cm, signs, "
                                   "none です。")}},
        BadFileRow{
            "AStepThePanelHasNot",
            utf8("step = 3\n"),
            {1, QStringLiteral("step"),
             QStringLiteral("「3」は step の値として使えません。使える値は 1, 2, 5, 10 です。")}},
        BadFileRow{"NoValue",
                   utf8("bar =\n"),
                   {1, QStringLiteral("bar"),
                    QStringLiteral("値が書かれていません。使える値は red, blue, silver, black, "
                                   "grey です。")}},
        BadFileRow{"ScaleMaxAboveItsLimit",
                   utf8("scale-max = 1001\n"),
                   {1, QStringLiteral("scale-max"),
                    QStringLiteral("1001 は範囲の外です。scale-max には 0 から 1000 までの整数"
                                   "（mm）を書きます。")}},
        BadFileRow{"LengthMinAboveItsLimit",
                   utf8("length-min = 201\n"),
                   {1, QStringLiteral("length-min"),
                    QStringLiteral("201 は範囲の外です。length-min には 0 から 200 までの整数"
                                   "（mm）を書きます。")}},
        BadFileRow{"NegativeStart",
                   utf8("start = -1\n"),
                   {1, QStringLiteral("start"),
                    QStringLiteral("-1 は範囲の外です。start には 0 から 100 までの整数（mm）を"
                                   "書きます。")}},
        BadFileRow{"NumberTooLongForAnyField",
                   utf8("spread = 99999999999999999999\n"),
                   {1, QStringLiteral("spread"),
                    QStringLiteral("99999999999999999999 は範囲の外です。spread には 0 から 100 "
                                   "までの整数（mm）を書きます。")}},
        BadFileRow{"NotAWholeNumber",
                   utf8("length-max = 1.5\n"),
                   {1, QStringLiteral("length-max"),
                    QStringLiteral("「1.5」は整数ではありません。length-max には 0 から 1000 "
                                   "までの整数（mm）を書きます。")}},
        BadFileRow{"ANumberWithItsUnit",
                   utf8("scale-min = 20mm\n"),
                   {1, QStringLiteral("scale-min"),
                    QStringLiteral("「20mm」は整数ではありません。scale-min には 0 から 200 "
                                   "までの整数（mm）を書きます。")}},
        BadFileRow{"AKeyTwice",
                   utf8("step = 5\nbar = red\nstep = 10\n"),
                   {3, QStringLiteral("step"),
                    QStringLiteral("step は1行目にも書かれています。一つにしてください。")}},
        BadFileRow{"AKeyTwiceInAnotherCase",
                   utf8("bar = red\nBAR = blue\n"),
                   {2, QStringLiteral("BAR"),
                    QStringLiteral("BAR は1行目にも書かれています。一つにしてください。")}},
        BadFileRow{"ANewerVersion",
                   utf8("[oxtavel]\nversion = 2\nstep = 5\n"),
                   {2, QStringLiteral("version"),
                    QStringLiteral("版 2 の設定ファイルは、このプログラムでは読めません"
                                   "（読めるのは版 1 です）。")}},
        BadFileRow{"AVersionThatIsNoNumber",
                   utf8("version = one\n"),
                   {1, QStringLiteral("version"),
                    QStringLiteral("「one」は版の番号ではありません。この版の設定ファイルは "
                                   "version = 1 です。")}},
        BadFileRow{"ALineWithoutEquals",
                   utf8("step = 5\nstep 10\n"),
                   {2, QString(),
                    QStringLiteral("「=」がありません。設定は「名前 = 値」の形で書きます。")}},
        BadFileRow{"ALineWithoutKey",
                   utf8("= 5\n"),
                   {1, QString(), QStringLiteral("「=」の前に設定の名前がありません。")}},
        BadFileRow{"AnotherSection",
                   utf8("[General]\nstep = 5\n"),
                   {1, QString(),
                    QStringLiteral(
                        "「[General]」という区切りは使えません。使えるのは [oxtavel] だけです。")}},
        BadFileRow{"TextThatIsNoUtf8",
                   utf8("step = 5\nbar = r\xFF\xFE"
                        "d\n"),
                   {2, QString(),
                    QStringLiteral("UTF-8 の文字として読めないところがあります。設定ファイルは "
                                   "UTF-8 で保存してください。")}},
        BadFileRow{"TheFirstErrorIsTheOneReported",
                   utf8("step = 5\ncolour = red\nstep = 11\n"),
                   {2, QStringLiteral("colour"),
                    QStringLiteral("「colour」という設定はありません。使える設定は %1 です。")
                        .arg(kKeys)}},
        BadFileRow{
            "AnEmptyFile",
            QByteArray(),
            {0, QString(),
             QStringLiteral("設定が一つも書かれていません。使える設定は %1 です。").arg(kKeys)}},
        BadFileRow{
            "OnlyCommentsAndTheVersion",
            utf8("# nothing yet\n[oxtavel]\nversion = 1\n"),
            {0, QString(),
             QStringLiteral("設定が一つも書かれていません。使える設定は %1 です。").arg(kKeys)}}),
    rowName<BadFileRow>);

// --- The command line's --set --------------------------------------------------------------

struct AssignmentRow {
    std::string name;
    QString assignment;
    TSettingsChange change;
    std::optional<TSettingsError> error;
};

class Assignment : public testing::TestWithParam<AssignmentRow> {};

TEST_P(Assignment, FollowsTheRulesOfAFileLine) {
    const TSettingsParse parsed = ParseSettingAssignment(GetParam().assignment);
    EXPECT_EQ(parsed.error, GetParam().error);
    EXPECT_EQ(parsed.change, GetParam().change);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Assignment,
    testing::Values(
        AssignmentRow{"AChoice", QStringLiteral("step=10"),
                      changeWith([](TSettingsChange& c) { c.step = 3; }), std::nullopt},
        AssignmentRow{"WithSpaces", QStringLiteral("figures = signs"),
                      changeWith([](TSettingsChange& c) { c.figures = 5; }), std::nullopt},
        AssignmentRow{"ANumber", QStringLiteral("scale-max=150"),
                      changeWith([](TSettingsChange& c) { c.scaleMax = 150; }), std::nullopt},
        AssignmentRow{"NoEqualsSign",
                      QStringLiteral("step"),
                      {},
                      TSettingsError{0, QString(),
                                     QStringLiteral("「名前=値」の形で書きます（例: step=10）。")}},
        AssignmentRow{"NoKey",
                      QStringLiteral("=10"),
                      {},
                      TSettingsError{0, QString(),
                                     QStringLiteral("「名前=値」の形で書きます（例: step=10）。")}},
        AssignmentRow{"UnknownKey",
                      QStringLiteral("colour=red"),
                      {},
                      TSettingsError{
                          0, QStringLiteral("colour"),
                          QStringLiteral("「colour」という設定はありません。使える設定は %1 です。")
                              .arg(kKeys)}},
        AssignmentRow{"OutOfRange",
                      QStringLiteral("spread=101"),
                      {},
                      TSettingsError{0, QStringLiteral("spread"),
                                     QStringLiteral("101 は範囲の外です。spread には 0 から 100 "
                                                    "までの整数（mm）を書きます。")}},
        AssignmentRow{
            "TheVersionBelongsInAFile",
            QStringLiteral("version=1"),
            {},
            TSettingsError{0, QStringLiteral("version"),
                           QStringLiteral("version は設定ファイルの中だけに書きます。")}}),
    rowName<AssignmentRow>);

TEST(SettingsChange, LaterSettingsReplaceEarlierOnesAndOthersStay) {
    TSettingsChange file;
    file.step = 3;
    file.barColor = 0;
    TSettingsChange set;
    set.barColor = 1;
    set.start = 20;
    // Each case occurs once: step is only in the first change and stays 3, the bar colour is in
    // both and takes the later 1, start is only in the second and is added as 20.
    file.mergeFrom(set);
    TSettingsChange expected;
    expected.step = 3;
    expected.barColor = 1;
    expected.start = 20;
    EXPECT_EQ(file, expected);
}

TEST(SettingsChange, AppliedToSettingsReplacesOnlyWhatItGives) {
    TSettingsChange change;
    change.margins = false;
    change.spread = 7;
    TSheetSettings expected = startUp();
    expected.margins = false;
    expected.spread = 7;
    const TSheetSettings applied = change.appliedTo(startUp());
    // The settings are compared through ChangeOf, which turns each into a change that gives all of
    // them, so a setting altered by mistake would show.
    EXPECT_EQ(ChangeOf(applied), ChangeOf(expected));
    EXPECT_EQ(ChangeOf(everyOther()).appliedTo(startUp()).scaleMax, 300);
}

// --- Written files ------------------------------------------------------------------------

struct WrittenRow {
    std::string name;
    TSheetSettings settings;
};

class WrittenFile : public testing::TestWithParam<WrittenRow> {};

TEST_P(WrittenFile, ReadsBackAsEverySettingOfThePanel) {
    // The text goes the way of a real file: written, encoded as UTF-8 and parsed. ChangeOf gives
    // every setting, so the comparison finds one the writer leaves out as well as one written
    // wrongly.
    const TSettingsParse parsed = ParseSettingsFile(SettingsFileText(GetParam().settings).toUtf8());
    ASSERT_TRUE(parsed.ok()) << str(parsed.error->message);
    EXPECT_EQ(parsed.change, ChangeOf(GetParam().settings));
}

// The last item of every choice and every number at its field's upper limit.
TSheetSettings lastItemsAndUpperLimits() {
    TSheetSettings s;
    s.margins = false;
    // The last index is the number of items less one: 3 for four line spacings, 6 for seven figure
    // styles, 4 for five bar colours. When a choice gains an item, the index here has to rise for
    // the last one to stay covered.
    s.lines = 3;
    s.figures = 6;
    s.board = 1;
    s.step = 3;
    s.barColor = 4;
    s.unit = 3;
    s.scaleMin = kScaleMinLimits.max;
    s.scaleMax = kScaleMaxLimits.max;
    s.lengthMin = kLengthMinLimits.max;
    s.lengthMax = kLengthMaxLimits.max;
    s.start = kStartLimits.max;
    s.spread = kSpreadLimits.max;
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Table, WrittenFile,
    testing::Values(WrittenRow{"StartUp", startUp()}, WrittenRow{"EveryOther", everyOther()},
                    WrittenRow{"LastItemsAndUpperLimits", lastItemsAndUpperLimits()}),
    rowName<WrittenRow>);

TEST(WrittenFile, ListsTheVersionAndEverySettingOnceUnderTheSection) {
    QStringList settingLines;
    for (const QString& line : SettingsFileText(everyOther()).split(u'\n'))
        if (!line.startsWith(u'#') && !line.isEmpty()) settingLines << line;
    // Comments and blank lines are skipped, which leaves 15 lines: the section, the version and
    // the 13 settings in the order of kKeys.
    EXPECT_EQ(settingLines,
              (QStringList{"[oxtavel]", "version = 1", "margins = no", "lines = 5",
                           "figures = signs", "scale-min = 20", "scale-max = 300", "board = white",
                           "length-min = 30", "length-max = 250", "step = 10", "start = 40",
                           "spread = 10", "bar = red", "unit = cm-mm"}));
}

TEST(WrittenFile, HeaderNamesEveryKeyEveryValueAndTheOrderOfApplying) {
    QString header;
    // split removes the line ends, so one is put back after each line; the pattern below needs a
    // newline before the # and white space after the key.
    for (const QString& line : SettingsFileText(startUp()).split(u'\n'))
        if (line.startsWith(u'#')) header += line + u'\n';
    // A key counts only as the first word of a comment line, so a mention inside another sentence
    // does not pass, nor does "step" inside a longer word. escape keeps a key's characters from
    // acting as pattern signs.
    for (const QString& key : kKeys.split(QStringLiteral(", ")))
        EXPECT_TRUE(header.contains(QRegularExpression(
            QStringLiteral("\\n#\\s+%1\\s").arg(QRegularExpression::escape(key)))))
            << str(key);
    for (const ValueRow& row : everyChoiceValue())
        EXPECT_TRUE(header.contains(row.value)) << row.name;
    for (const char* order :
         {"1. lines, figures, margins", "2. board, bar, unit", "3. step", "4. start"})
        EXPECT_TRUE(header.contains(QLatin1String(order))) << order;
    // Three ranges cover the six numbers: up to 200 for the two minimums, 1000 for the two
    // maximums, 100 for start and spread.
    for (const char* limit : {"0 から 200 まで", "0 から 1000 まで", "0 から 100 まで"})
        EXPECT_TRUE(header.contains(QString::fromUtf8(limit))) << limit;
}

TEST(WrittenFile, IsAnIniFileThatQSettingsReads) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("grade.ini"));
    {
        // The inner block ends the file's life before QSettings opens the path: QFile flushes and
        // closes then, and an earlier read could miss buffered text.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(SettingsFileText(everyOther()).toUtf8());
    }
    QSettings ini(path, QSettings::IniFormat);
    EXPECT_EQ(ini.status(), QSettings::NoError);
    EXPECT_EQ(ini.childGroups(), QStringList{QStringLiteral("oxtavel")});
    ini.beginGroup(QStringLiteral("oxtavel"));
    // Version and the 13 settings make 14 keys; lines of the header must not come out as keys of
    // their own.
    EXPECT_EQ(ini.childKeys().size(), 14) << str(ini.childKeys().join(u' '));
    EXPECT_EQ(ini.value(QStringLiteral("version")).toString(), QStringLiteral("1"));
    EXPECT_EQ(ini.value(QStringLiteral("figures")).toString(), QStringLiteral("signs"));
    EXPECT_EQ(ini.value(QStringLiteral("unit")).toString(), QStringLiteral("cm-mm"));
    EXPECT_EQ(ini.value(QStringLiteral("length-max")).toString(), QStringLiteral("250"));
}

TEST(ChoiceKeys, ArePlainLowerCaseWordsUniqueInTheirTable) {
    // Lower-case words and digits joined by single hyphens: "1cm-continue" matches, while "-cm",
    // "cm--mm" and "Cm" do not. Error texts list the values with commas, so a comma or space in a
    // key would blur the list.
    const QRegularExpression plain(QStringLiteral("^[a-z0-9]+(-[a-z0-9]+)*$"));
    const auto check = [&](const auto& table) {
        // The list starts empty for each table, since keys may repeat between tables: "none" is
        // both a figure style and a unit, "grey" both a board and a bar colour.
        QStringList keys;
        for (const auto& row : table) {
            EXPECT_TRUE(plain.match(row.key.toString()).hasMatch()) << str(row.key.toString());
            EXPECT_FALSE(keys.contains(row.key.toString())) << str(row.key.toString());
            keys << row.key.toString();
        }
    };
    check(kMarginChoices);
    check(kLineChoices);
    check(kFigureChoices);
    check(kBoardChoices);
    check(kStepChoices);
    check(kBarColorChoices);
    check(kUnitChoices);
}

TEST(SettingsErrorText, NamesWhatWasReadTheLineAndTheKey) {
    const QString source = QStringLiteral("設定ファイル「/home/t/grade2.oxtavel」");
    EXPECT_EQ(SettingsErrorText(source, {3, QStringLiteral("bar"), QStringLiteral("X。")}),
              QStringLiteral("設定ファイル「/home/t/grade2.oxtavel」の3行目（bar）: X。"));
    EXPECT_EQ(SettingsErrorText(source, {2, QString(), QStringLiteral("X。")}),
              QStringLiteral("設定ファイル「/home/t/grade2.oxtavel」の2行目: X。"));
    EXPECT_EQ(SettingsErrorText(source, {0, QString(), QStringLiteral("X。")}),
              QStringLiteral("設定ファイル「/home/t/grade2.oxtavel」: X。"));
    EXPECT_EQ(SettingsErrorText(QStringLiteral("--set bar=pink"),
                                {0, QStringLiteral("bar"), QStringLiteral("X。")}),
              QStringLiteral("--set bar=pink: X。"));
}

// --- The order of applying -----------------------------------------------------------------

struct WritesRow {
    std::string name;
    TSheetSettings current;
    TSettingsChange change;
    std::vector<TPanelWrite> writes;
};

class Writes : public testing::TestWithParam<WritesRow> {};

// Order and repeats both count: a field may be written several times on the way to its final
// value, and the vectors are compared element by element.
TEST_P(Writes, FollowTheFilesOrder) {
    EXPECT_EQ(PanelWrites(GetParam().current, GetParam().change), GetParam().writes);
}

using F = TPanelField;

INSTANTIATE_TEST_SUITE_P(
    Table, Writes,
    testing::Values(
        WritesRow{"NothingGivenNothingWritten", startUp(), {}, {}},
        WritesRow{"ChoicesInTheirOrder",
                  startUp(),
                  changeWith([](TSettingsChange& c) {
                      // Stage 1 holds lines, figures and margins, stage 2 board, bar and unit, so
                      // the writes come as lines, bar, unit, the reverse of the order in which
                      // they are filled in here.
                      c.unit = 1;
                      c.barColor = 0;
                      c.lines = 2;
                  }),
                  {{F::Lines, 2}, {F::BarColor, 0}, {F::Unit, 1}}},
        // The box already checked is clicked off and on, so its handler sets the rulers' ends.
        WritesRow{"MarginsTheBoxShowsAreClickedTwice",
                  startUp(),
                  changeWith([](TSettingsChange& c) { c.margins = true; }),
                  {{F::Margins, 0}, {F::Margins, 1}}},
        WritesRow{"MarginsTheBoxDoesNotShowAreClickedOnce",
                  startUp(),
                  changeWith([](TSettingsChange& c) { c.margins = false; }),
                  {{F::Margins, 0}}},
        WritesRow{"FiguresBeforeMargins",
                  startUp(),
                  changeWith([](TSettingsChange& c) {
                      c.margins = false;
                      c.figures = 5;
                  }),
                  {{F::Figures, 5}, {F::Margins, 0}}},
        // Step first; both lengths are placed from the scale's limit down; the scale last.
        WritesRow{"WholeCentimetres",
                  startUp(),
                  changeWith([](TSettingsChange& c) {
                      // Neither end of the scale is given, so the last two writes restore the
                      // panel's 200 and 0. The scale's maximum and the longest bar first go to
                      // 1000 and the scale's minimum to 0, which leaves room for 30. No write
                      // gives LengthMax the value 150: that number goes to ScaleMax, before the
                      // scale's own 200.
                      c.step = 3;
                      c.lengthMin = 30;
                      c.lengthMax = 150;
                  }),
                  {{F::Step, 3},
                   {F::ScaleMax, 1000},
                   {F::LengthMax, 1000},
                   {F::ScaleMin, 0},
                   {F::LengthMin, 30},
                   {F::ScaleMax, 150},
                   {F::ScaleMax, 200},
                   {F::ScaleMin, 0}}},
        // The scale's minimum waits at 0 until the shortest bar is in place.
        WritesRow{"ScaleMinimumAboveTheShortestBar",
                  startUp(),
                  changeWith([](TSettingsChange& c) {
                      // Step is written with its present item 1 although the change does not give
                      // it. ScaleMax gets 200 twice for two reasons: first as the longest bar's
                      // present length, then as the scale's present maximum. The last write puts
                      // the minimum at 50.
                      c.scaleMin = 50;
                      c.lengthMin = 20;
                  }),
                  {{F::Step, 1},
                   {F::ScaleMax, 1000},
                   {F::LengthMax, 1000},
                   {F::ScaleMin, 0},
                   {F::LengthMin, 20},
                   {F::ScaleMax, 200},
                   {F::ScaleMax, 200},
                   {F::ScaleMin, 50}}},
        // The start makes room for the spread first, then comes down to its own value.
        WritesRow{"StartBelowTheSpread",
                  startUp(),
                  changeWith([](TSettingsChange& c) {
                      // The first write is the larger of the two numbers: spread 30 exceeds start
                      // 10, so start goes to 30, the spread follows, and start then returns to 10.
                      c.start = 10;
                      c.spread = 30;
                  }),
                  {{F::Start, 30}, {F::Spread, 30}, {F::Start, 10}}},
        WritesRow{"StartAloneKeepsTheSpread",
                  [] {
                      TSheetSettings s = startUp();
                      // The spread is not given but is written again at its present 5. The larger
                      // of 40 and 5 is 40, so both writes of start are the same.
                      s.start = 20;
                      s.spread = 5;
                      return s;
                  }(),
                  changeWith([](TSettingsChange& c) { c.start = 40; }),
                  {{F::Start, 40}, {F::Spread, 5}, {F::Start, 40}}}),
    rowName<WritesRow>);

// Stage 5: a change that gives part of the panel runs the handlers' corrections once more.
struct CorrectingRow {
    std::string name;
    TSheetSettings current;
    TSettingsChange change;
    std::vector<TPanelWrite> writes;
};

class Correcting : public testing::TestWithParam<CorrectingRow> {};

TEST_P(Correcting, ClickTheGivenLengthsAndSpreadAgain) {
    EXPECT_EQ(CorrectingWrites(GetParam().current, GetParam().change), GetParam().writes);
    // ApplyingWrites has to be the two lists joined, corrections last and nothing in between; the
    // rows spell out only the corrections.
    std::vector<TPanelWrite> all = PanelWrites(GetParam().current, GetParam().change);
    all.insert(all.end(), GetParam().writes.begin(), GetParam().writes.end());
    EXPECT_EQ(ApplyingWrites(GetParam().current, GetParam().change), all);
}

// Every number of the panel, and no choice.
TSettingsChange everyNumber() {
    TSettingsChange change;
    const TSheetSettings s = everyOther();
    // The values are those of everyOther without its choices, step included, so a row can show
    // that the six numbers are enough to do without corrections.
    change.scaleMin = s.scaleMin;
    change.scaleMax = s.scaleMax;
    change.lengthMin = s.lengthMin;
    change.lengthMax = s.lengthMax;
    change.start = s.start;
    change.spread = s.spread;
    return change;
}

// A clicked number follows a different one: 1000 before a LengthMax, 0 before a LengthMin or a
// Spread, so the click is a change even where the field already shows that number. A change that
// gives all six numbers gets no corrections, as the last two rows show, whether or not it gives
// the choices too.
INSTANTIATE_TEST_SUITE_P(
    Table, Correcting,
    testing::Values(
        // The longest first, with the shortest at 0, then the shortest: it gives way.
        CorrectingRow{
            "BothLengthsWithinAStep",
            startUp(),
            changeWith([](TSettingsChange& c) {
                // Step item 1 is 2 mm, more than the 1 mm between 199 and 200. The shortest bar
                // waits at 0 while the longest is placed, and is written last.
                c.lengthMin = 199;
                c.lengthMax = 200;
            }),
            {{F::LengthMin, 0}, {F::LengthMax, 1000}, {F::LengthMax, 200}, {F::LengthMin, 199}}},
        CorrectingRow{
            "AStepWidensTheGapBetweenBoth",
            startUp(),
            changeWith([](TSettingsChange& c) {
                // Step item 3 is 10 mm, more than the 5 mm between 195 and the panel's 200. The
                // longest bar is clicked at that 200 too, although the change does not give it.
                c.step = 3;
                c.lengthMin = 195;
            }),
            {{F::LengthMin, 0}, {F::LengthMax, 1000}, {F::LengthMax, 200}, {F::LengthMin, 195}}},
        // A raised scale minimum waits at 0, so that it does not lift the shortest bar.
        CorrectingRow{"ShortestBarBesideARaisedScaleMinimum",
                      startUp(),
                      changeWith([](TSettingsChange& c) {
                          // The longest bar is not given and gets no click here. The scale's
                          // minimum returns to 50 in the last write, after the bar's own 20.
                          c.scaleMin = 50;
                          c.lengthMin = 20;
                      }),
                      {{F::ScaleMin, 0}, {F::LengthMin, 0}, {F::LengthMin, 20}, {F::ScaleMin, 50}}},
        CorrectingRow{"TheLongestAloneAgainstTheShortestThePanelHas",
                      [] {
                          TSheetSettings s = startUp();
                          // From 9 to 10 is 1 mm, less than the 2 mm step, but LengthMin gets no
                          // write: the change does not give the shortest bar, so only the longest
                          // is clicked.
                          s.lengthMin = 9;
                          return s;
                      }(),
                      changeWith([](TSettingsChange& c) { c.lengthMax = 10; }),
                      {{F::LengthMax, 1000}, {F::LengthMax, 10}}},
        CorrectingRow{"AShortestBarAtZeroNeedsNoClick",
                      startUp(),
                      changeWith([](TSettingsChange& c) { c.lengthMin = 0; }),
                      {}},
        CorrectingRow{"TheScaleAloneCorrectsNothingMore",
                      startUp(),
                      changeWith([](TSettingsChange& c) {
                          c.scaleMax = 100;
                          c.scaleMin = 20;
                      }),
                      {}},
        CorrectingRow{"TheSpreadComesDownToTheStart",
                      startUp(),
                      changeWith([](TSettingsChange& c) { c.spread = 30; }),
                      {{F::Spread, 0}, {F::Spread, 30}}},
        // A start lowered by a click keeps the spread: no correction runs on it.
        CorrectingRow{"TheStartAloneKeepsTheSpread",
                      [] {
                          TSheetSettings s = startUp();
                          s.start = 50;
                          s.spread = 30;
                          return s;
                      }(),
                      changeWith([](TSettingsChange& c) { c.start = 10; }),
                      {}},
        CorrectingRow{"ASavedPanelComesBackAsItWas", startUp(), ChangeOf(everyOther()), {}},
        CorrectingRow{"EveryNumberWithoutChoices", startUp(), everyNumber(), {}}),
    rowName<CorrectingRow>);

TEST(SettingsChange, GivesEveryNumberOnlyWithAllSix) {
    EXPECT_TRUE(ChangeOf(startUp()).givesEveryNumber());
    EXPECT_TRUE(everyNumber().givesEveryNumber());
    // Each of the six is emptied in turn in an otherwise full change, so a check that forgets one
    // number fails. Choices do not count: everyNumber gives none and still passes.
    for (std::optional<int> TSettingsChange::*number :
         {&TSettingsChange::scaleMin, &TSettingsChange::scaleMax, &TSettingsChange::lengthMin,
          &TSettingsChange::lengthMax, &TSettingsChange::start, &TSettingsChange::spread}) {
        TSettingsChange change = ChangeOf(everyOther());
        change.*number = std::nullopt;
        EXPECT_FALSE(change.givesEveryNumber());
    }
}

// --- Text from the file or --set in messages ------------------------------------------------

bool hasControlCharacter(const QString& text) {
    // The test covers the C0 controls, DEL with the C1 controls, and the bidirectional controls
    // U+202A to U+202E. Newline and tab count as well, so a message has to stay on one line.
    for (const uint c : text.toUcs4())
        if (c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0x202A && c <= 0x202E)) return true;
    return false;
}

struct ShownInMessageRow {
    std::string name;
    QByteArray file;       // read as a settings file when not empty
    QString assignment;    // else read as a --set
    TSettingsError error;  // its message with what was written as ShownText shows it
};

class ShownInMessage : public testing::TestWithParam<ShownInMessageRow> {};

TEST_P(ShownInMessage, HasNoControlCharacterAndNoPageOfText) {
    const ShownInMessageRow& row = GetParam();
    const TSettingsParse parsed =
        row.file.isEmpty() ? ParseSettingAssignment(row.assignment) : ParseSettingsFile(row.file);
    ASSERT_FALSE(parsed.ok());
    // The error's key is compared raw, with its control characters, while its message has them
    // escaped. SettingsErrorText escapes the key when it puts the text together, and the checks
    // that follow look at that result.
    EXPECT_EQ(*parsed.error, row.error) << str(parsed.error->message);
    const QString text =
        SettingsErrorText(QStringLiteral("設定ファイル「a.oxtavel」"), *parsed.error);
    EXPECT_FALSE(hasControlCharacter(text)) << str(text);
    // The bound lies far below the 102400 characters of the long rows but above a message that
    // lists all keys, so only a shortened quotation passes.
    EXPECT_LT(text.size(), 400);
}

const QString kHundredKilobytes(100 * 1024, u'c');

INSTANTIATE_TEST_SUITE_P(
    Table, ShownInMessage,
    testing::Values(
        ShownInMessageRow{"EscapeInAValue",
                          utf8("bar = r\x1B[31md\n"),
                          {},
                          {1, QStringLiteral("bar"),
                           QStringLiteral("「r\\x1B[31md」は bar の値として使えません。使える値は "
                                          "red, blue, silver, black, grey です。")}},
        ShownInMessageRow{"CarriageReturnInAKey",
                          utf8("co\rlour = red\n"),
                          {},
                          {1, QStringLiteral("co\rlour"),
                           QStringLiteral("「co\\x0Dlour」という設定はありません。使える設定は "
                                          "%1 です。")
                               .arg(kKeys)}},
        ShownInMessageRow{"NulInANumber",
                          QByteArray("scale-min = 2\0"
                                     "0\n",
                                     16),
                          {},
                          {1, QStringLiteral("scale-min"),
                           QStringLiteral("「2\\x000」は整数ではありません。scale-min には 0 から "
                                          "200 までの整数（mm）を書きます。")}},
        ShownInMessageRow{"AHundredKilobyteValue",
                          "unit = " + kHundredKilobytes.toUtf8() + "\n",
                          {},
                          {1, QStringLiteral("unit"),
                           QStringLiteral("「%1…（全 102400 文字）」は unit の値として使えません。"
                                          "使える値は centimetre, cm, cm-mm, none です。")
                               .arg(QString(60, u'c'))}},
        ShownInMessageRow{"EscapeInASection",
                          utf8("[ox\x1Btavel]\nbar = red\n"),
                          {},
                          {1, QString(),
                           QStringLiteral("「[ox\\x1Btavel]」という区切りは使えません。使えるのは "
                                          "[oxtavel] だけです。")}},
        ShownInMessageRow{"BidiOverrideInAVersion",
                          utf8("version = \xE2\x80\xAE"
                               "1\n"),
                          {},
                          {1, QStringLiteral("version"),
                           QStringLiteral("「\\u{202E}1」は版の番号ではありません。この版の設定"
                                          "ファイルは version = 1 です。")}},
        ShownInMessageRow{"DeleteInAKey",
                          utf8("step = 5\nSTEP\x7F = 10\n"),
                          {},
                          {2, QStringLiteral("STEP\x7F"),
                           QStringLiteral("「STEP\\x7F」という設定はありません。使える設定は "
                                          "%1 です。")
                               .arg(kKeys)}},
        ShownInMessageRow{
            "SetWithATerminalTitleSequence",
            {},
            QStringLiteral("bar=\x1B]0;owned\x07"),
            {0, QStringLiteral("bar"),
             QStringLiteral("「\\x1B]0;owned\\x07」は bar の値として使えません。使える"
                            "値は red, blue, silver, black, grey です。")}},
        ShownInMessageRow{
            "SetWithAHundredKilobyteNumber",
            {},
            QStringLiteral("spread=") + QString(100 * 1024, u'9'),
            {0, QStringLiteral("spread"),
             QStringLiteral("%1…（全 102400 文字） は範囲の外です。spread には 0 から "
                            "100 までの整数（mm）を書きます。")
                 .arg(QString(60, u'9'))}}),
    rowName<ShownInMessageRow>);

// The key goes in raw, as the parser's errors hold it, and has to come out with its escape
// character as \x1B.
TEST(SettingsErrorText, ShowsAKeyWithControlsEscaped) {
    EXPECT_EQ(SettingsErrorText(QStringLiteral("設定ファイル「a」"),
                                {3, QStringLiteral("b\x1B[2Jar"), QStringLiteral("X。")}),
              QStringLiteral("設定ファイル「a」の3行目（b\\x1B[2Jar）: X。"));
}

// --- The setting table ------------------------------------------------------------------------

TEST(SettingTable, HasOneRowPerSettingInTheOrderOfTheFileAndTheLine) {
    QStringList keys;
    std::set<int> ids;
    std::set<std::pair<int, int>> places;
    for (const TSettingRow& row : SettingTable()) {
        keys << row.key.toString();
        ids.insert(int(row.id));
        places.insert({int(row.stage), row.place});
        // Addresses are compared: SettingRow must return the table's own row, not an equal one
        // elsewhere. The name is then looked up in upper case, since files may write keys in any
        // case.
        EXPECT_EQ(&SettingRow(row.id), &row);
        EXPECT_EQ(SettingNamed(row.key.toString().toUpper()), &row);
    }
    EXPECT_EQ(keys.join(QStringLiteral(", ")), kKeys);
    EXPECT_EQ(ids.size(), SettingTable().size());
    // Stage and place together decide when a setting is written, so a pair used twice would leave
    // the order of two settings open.
    EXPECT_EQ(places.size(), SettingTable().size()) << "two settings share a place in applying";
    // The version is a line of the file but no setting, so looking it up by name gives null, and
    // callers have to handle that result.
    EXPECT_EQ(SettingNamed(u"version"), nullptr);
}

TEST(SettingTable, ReadsAndWritesEverySettingThroughItsRow) {
    TSheetSettings s;
    TSettingsChange change;
    int value = 0;
    for (const TSettingRow& row : SettingTable()) {
        // The check box gets 0 and the other twelve rows 1 to 12 in table order; distinct numbers
        // tell the members apart. The setters take numbers as they come, without a range check:
        // board gets 5 although it has two items.
        const int v = row.field == TSettingField::CheckBox ? 0 : ++value;
        SetSettingValue(s, row.id, v);
        SetChangeValue(change, row.id, v);
        EXPECT_EQ(SettingValue(s, row.id), v) << str(row.key.toString());
        EXPECT_EQ(ChangeValue(change, row.id), std::optional<int>(v)) << str(row.key.toString());
    }
    // Each row reached its own member: the settings all differ and the change gives them all.
    EXPECT_EQ(ChangeOf(s), change);
    EXPECT_FALSE(s.margins);
    // Reading the first and last numbered settings by member name catches accessors that agree
    // with one another but reach the wrong member.
    EXPECT_EQ(s.lines, 1);
    EXPECT_EQ(s.unit, 12);
}

// --- The examples that come with the program ---------------------------------------------------

class ExampleFile : public testing::TestWithParam<const char*> {};

// An example is a file the program writes for its settings, below a few lines about its class:
// its header says what this version does.
TEST_P(ExampleFile, IsWhatSavingItsSettingsWritesBelowItsOwnComment) {
    // The directory is a macro that has to expand to a string literal, since it is joined to "/"
    // at compile time; the build has to define it.
    QFile file(QStringLiteral(OXTAVEL_EXAMPLES_DIR "/") + QString::fromUtf8(GetParam()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << str(file.fileName());
    const QString text = QString::fromUtf8(file.readAll());
    const TSettingsParse parsed = ParseSettingsFile(text.toUtf8());
    ASSERT_TRUE(parsed.ok()) << str(parsed.error->message);
    ASSERT_TRUE(parsed.change.givesEveryNumber());
    // A choice the example omits would be filled from a default TSheetSettings and then stand in
    // the written text but not in the example, so the next check would fail.
    const QString written = SettingsFileText(parsed.change.appliedTo(TSheetSettings()));
    // The program's header is part of this ending. When its wording or a limit in it changes, the
    // examples have to be saved anew, with their own comment put back on top.
    ASSERT_TRUE(text.endsWith(written)) << str(text);
    const QString comment = text.left(text.size() - written.size());
    EXPECT_FALSE(comment.isEmpty());
    // Blank lines may stand in the example's own part; the rest must be comments, so no setting
    // can stand above the written text.
    for (const QString& line : comment.split(u'\n', Qt::SkipEmptyParts))
        EXPECT_TRUE(line.startsWith(u'#')) << str(line);
}

// An example is checked only if it is named here; the directory is not searched.
INSTANTIATE_TEST_SUITE_P(Examples, ExampleFile,
                         testing::Values("grade2-whole-centimetres.oxtavel",
                                         "grade3-millimetres-moving-start.oxtavel"));

}  // namespace
