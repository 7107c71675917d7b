// The mark a class-set page carries in its QR code: the text a mark becomes, reading it back,
// and refusing every text that is not exactly a mark this program reads.
#include <gtest/gtest.h>
#include <QString>
#include <optional>
#include <ostream>
#include <string>

#include "model/choices.h"
#include "model/set_mark.h"
#include "named_rows.h"
#include "typical_mark.h"

// A mark prints as its fields, so that a failing comparison says what differs.
void PrintTo(const TSetMark& mark, std::ostream* os) {
    *os << 'v' << mark.version << ' ' << mark.code.toStdString() << ' ' << mark.sheet << '/'
        << mark.sheets << (mark.key ? " key" : " pupil") << " unit " << mark.unit;
    // Bars print as start+length, the form they have in the mark's text, so a failure can be laid
    // beside the text of its row.
    for (const TMarkProblem& problem : mark.problems)
        *os << ' ' << problem.start << '+' << problem.length;
}

namespace {

using ::PrintTo;  // a failing row prints its name

// Tokens stand in a fixed order with one space between them: OX and the version, the set code,
// sheet/sheets, P for a pupil's page or K for a key page with the unit's digit, then six bars as
// start+length in millimetres. A height token such as H744 stands before the bars only when the
// height differs from the designed 732.
const std::string kTypicalText = "OX2 7K2MQX 12/30 P2 20+35 0+120 5+60 10+45 0+100 30+25";

// A mark that cannot be written comes out as "", which is what the out-of-range tests look for.
std::string textOf(const TSetMark& mark) {
    return SetMarkText(mark).toStdString();
}

std::optional<TSetMark> parsed(const std::string& text) {
    return ParseSetMark(QString::fromStdString(text));
}

// The characters of a QR code's alphanumeric mode.
const std::string kAlphanumeric = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";

// ---------------------------------------------------------------------------------------------
// Marks and their texts: the text is fixed for good (printed sheets carry it), and reads back.

struct RoundTripRow {
    std::string name;
    TSetMark mark;
    std::string text;
};

// The mark is taken by value, so each row alters its own copy of the typical mark. The change is a
// plain function pointer, which a lambda converts to only if it captures nothing.
TSetMark changed(TSetMark mark, void (*change)(TSetMark&)) {
    change(mark);
    return mark;
}

class SetMarkRoundTrip : public testing::TestWithParam<RoundTripRow> {};

// The text is compared with a literal and parsed from that literal, not from what SetMarkText just
// gave. A writer and a reader that agreed on a changed format would therefore still fail.
TEST_P(SetMarkRoundTrip, GivesTheTextAndReadsItBack) {
    EXPECT_EQ(textOf(GetParam().mark), GetParam().text);
    EXPECT_EQ(parsed(GetParam().text), GetParam().mark);
}

// Alphanumeric mode of a QR code packs two characters into 11 bits, against 8 bits for each
// character in byte mode. One character outside its 45, such as a lower-case letter, would rule
// that mode out for the text holding it.
TEST_P(SetMarkRoundTrip, UsesOnlyTheQrCodesAlphanumericCharacters) {
    for (const char c : textOf(GetParam().mark))
        EXPECT_NE(kAlphanumeric.find(c), std::string::npos) << "character " << c;
}

// Rows start from the typical mark, so the expected text differs from kTypicalText only in the
// tokens of the changed fields: unit 0 turns P2 into P0, and sheetHeight 744 adds H744 between the
// unit and the bars.
INSTANTIATE_TEST_SUITE_P(
    Marks, SetMarkRoundTrip,
    testing::Values(
        RoundTripRow{"TypicalPupilsPage", typicalMark(), kTypicalText},
        // Pages printed before the marks moved out of the sheet carry version 1: the same
        // tokens, read and written back as they are.
        RoundTripRow{"PageOfVersion1", changed(typicalMark(), [](TSetMark& m) { m.version = 1; }),
                     "OX1 7K2MQX 12/30 P2 20+35 0+120 5+60 10+45 0+100 30+25"},
        RoundTripRow{"KeyPageOfVersion1",
                     changed(typicalMark(),
                             [](TSetMark& m) {
                                 // The version is a field of the mark and is written as it was
                                 // read: OX1 stays OX1, so writing an old page's mark again does
                                 // not turn it into version 2.
                                 m.version = 1;
                                 m.key = true;
                             }),
                     "OX1 7K2MQX 12/30 K2 20+35 0+120 5+60 10+45 0+100 30+25"},
        RoundTripRow{"KeyPage", changed(typicalMark(), [](TSetMark& m) { m.key = true; }),
                     "OX2 7K2MQX 12/30 K2 20+35 0+120 5+60 10+45 0+100 30+25"},
        RoundTripRow{"UnitCentimetreIsDigitZero",
                     changed(typicalMark(), [](TSetMark& m) { m.unit = 0; }),
                     "OX2 7K2MQX 12/30 P0 20+35 0+120 5+60 10+45 0+100 30+25"},
        RoundTripRow{"UnitCmIsDigitOne", changed(typicalMark(), [](TSetMark& m) { m.unit = 1; }),
                     "OX2 7K2MQX 12/30 P1 20+35 0+120 5+60 10+45 0+100 30+25"},
        RoundTripRow{"UnitNoneIsDigitThree",
                     changed(typicalMark(), [](TSetMark& m) { m.unit = 3; }),
                     "OX2 7K2MQX 12/30 P3 20+35 0+120 5+60 10+45 0+100 30+25"},
        RoundTripRow{"SmallestSet",
                     changed(typicalMark(),
                             [](TSetMark& m) {
                                 // Both numbers change together: sheet 12 of 1 would lie after the
                                 // last sheet and give no text. Sheets count from 1, not from 0.
                                 m.sheet = 1;
                                 m.sheets = 1;
                             }),
                     "OX2 7K2MQX 1/1 P2 20+35 0+120 5+60 10+45 0+100 30+25"},
        RoundTripRow{"LastSheetOfTheLargestSet",
                     changed(typicalMark(),
                             [](TSetMark& m) {
                                 // 100 is the most sheets a mark can carry: 101 gives no text when
                                 // written and is refused when read.
                                 m.sheet = 100;
                                 m.sheets = 100;
                             }),
                     "OX2 7K2MQX 100/100 P2 20+35 0+120 5+60 10+45 0+100 30+25"},
        RoundTripRow{"BarsAtZero", changed(typicalMark(), [](TSetMark& m) { m.problems = {}; }),
                     "OX2 7K2MQX 12/30 P2 0+0 0+0 0+0 0+0 0+0 0+0"},
        // The largest scale runs to 1000 mm: a bar may start there, be as long, or end there.
        RoundTripRow{
            "BarsEndingOnTheLargestScale",
            changed(
                typicalMark(),
                [](TSetMark& m) {
                    // Five of the six bars end exactly at 1000, as 500+500 and 999+1 do: the limit
                    // applies to start plus length and includes 1000 itself. A bar of no length is
                    // allowed, even one that starts at 1000.
                    m.problems = {{{1000, 0}, {0, 1000}, {500, 500}, {999, 1}, {1, 999}, {0, 0}}};
                    m.key = true;
                }),
            "OX2 7K2MQX 12/30 K2 1000+0 0+1000 500+500 999+1 1+999 0+0"},
        RoundTripRow{"CodeOfZeros",
                     changed(typicalMark(), [](TSetMark& m) { m.code = QStringLiteral("000000"); }),
                     "OX2 000000 12/30 P2 20+35 0+120 5+60 10+45 0+100 30+25"},
        RoundTripRow{"CodeOfTheLastLetters",
                     changed(typicalMark(), [](TSetMark& m) { m.code = QStringLiteral("ZYXWVT"); }),
                     "OX2 ZYXWVT 12/30 P2 20+35 0+120 5+60 10+45 0+100 30+25"},
        // A sheet whose settings line wraps is taller, and printed smaller: the mark says so.
        RoundTripRow{"TallerSheet",
                     changed(typicalMark(), [](TSetMark& m) { m.sheetHeight = 744; }),
                     "OX2 7K2MQX 12/30 P2 H744 20+35 0+120 5+60 10+45 0+100 30+25"},
        RoundTripRow{"TallestSheet",
                     changed(typicalMark(), [](TSetMark& m) { m.sheetHeight = 2000; }),
                     "OX2 7K2MQX 12/30 P2 H2000 20+35 0+120 5+60 10+45 0+100 30+25"}),
    rowName<RoundTripRow>);

TEST(SetMarkUnit, DigitsNameTheUnitTableRowsByTheirKeys) {
    // The digits are fixed by the rows' keys, not by the table's order.
    const std::string keys[] = {"centimetre", "cm", "cm-mm", "none"};
    for (int digit = 0; digit < 4; ++digit) {
        // Only the digit differs between the four texts; the single sheet and the bars of 0+1 just
        // make the rest a valid mark.
        const std::optional<TSetMark> mark =
            parsed("OX2 7K2MQX 1/1 P" + std::to_string(digit) + " 0+1 0+1 0+1 0+1 0+1 0+1");
        ASSERT_TRUE(mark.has_value()) << digit;
        // The mark's unit is a row index of kUnitChoices. Reading the key through the table keeps
        // this test true when rows move, as long as digit 2 still leads to the row "cm-mm".
        EXPECT_EQ(kUnitChoices[mark->unit].key.toString().toStdString(), keys[digit]);
    }
}

// ---------------------------------------------------------------------------------------------
// Marks a text cannot hold: no text at all, rather than a text that reads as something else.

struct OutOfRangeRow {
    std::string name;
    void (*change)(TSetMark&);
};

class SetMarkOutOfRange : public testing::TestWithParam<OutOfRangeRow> {};

// SetMarkText reports a mark it cannot write by an empty string, so code that calls it has to
// check for empty text before using the result.
TEST_P(SetMarkOutOfRange, GivesNoText) {
    EXPECT_EQ(textOf(changed(typicalMark(), GetParam().change)), "");
}

// The bar rows each reach a different bar: positions 0, 5, 2, 3, 1 and 4 cover all six, so a range
// check that skipped one bar would fail a row. Heights 731 and 2001 lie one outside the accepted
// 732 to 2000.
INSTANTIATE_TEST_SUITE_P(
    Fields, SetMarkOutOfRange,
    testing::Values(
        OutOfRangeRow{"VersionZero", [](TSetMark& m) { m.version = 0; }},
        OutOfRangeRow{"VersionNotYetWritten", [](TSetMark& m) { m.version = 3; }},
        OutOfRangeRow{"SheetZero", [](TSetMark& m) { m.sheet = 0; }},
        OutOfRangeRow{"SheetAfterTheLast", [](TSetMark& m) { m.sheet = 31; }},
        OutOfRangeRow{"NoSheets",
                      [](TSetMark& m) {
                          // Zero of zero keeps the sheet from lying after the last one, so the
                          // refusal has to come from the lower bounds.
                          m.sheet = 0;
                          m.sheets = 0;
                      }},
        OutOfRangeRow{"MoreSheetsThanASetHas",
                      [](TSetMark& m) {
                          // Sheet 101 of 101 is in order by itself; only the limit of 100 sheets
                          // refuses it.
                          m.sheet = 101;
                          m.sheets = 101;
                      }},
        OutOfRangeRow{"UnitBeforeTheTable", [](TSetMark& m) { m.unit = -1; }},
        OutOfRangeRow{"UnitAfterTheTable", [](TSetMark& m) { m.unit = 4; }},
        OutOfRangeRow{"NegativeStart", [](TSetMark& m) { m.problems[0].start = -1; }},
        OutOfRangeRow{"StartPastTheScalesLimit", [](TSetMark& m) { m.problems[5].start = 1001; }},
        OutOfRangeRow{"NegativeLength", [](TSetMark& m) { m.problems[2].length = -1; }},
        OutOfRangeRow{"LengthPastTheScalesLimit", [](TSetMark& m) { m.problems[3].length = 1001; }},
        OutOfRangeRow{"BarEndingPastTheLargestScale",
                      [](TSetMark& m) {
                          // Start and length each pass their own limit of 1000, but the bar would
                          // end at 2000.
                          m.problems[1] = {1000, 1000};
                      }},
        OutOfRangeRow{"BarEndingAMillimetrePastTheLargestScale",
                      [](TSetMark& m) {
                          // 501 + 500 = 1001, the smallest end that is refused; 500 + 500 is
                          // accepted among the round-trip rows.
                          m.problems[4] = {501, 500};
                      }},
        OutOfRangeRow{"LowerCaseCode", [](TSetMark& m) { m.code = QStringLiteral("7k2mqx"); }},
        OutOfRangeRow{"CodeWithAHyphen", [](TSetMark& m) { m.code = QStringLiteral("7K2-MQX"); }},
        OutOfRangeRow{"CodeWithAnO", [](TSetMark& m) { m.code = QStringLiteral("7K2MQO"); }},
        OutOfRangeRow{"ShortCode", [](TSetMark& m) { m.code = QStringLiteral("7K2MQ"); }},
        OutOfRangeRow{"NoCode", [](TSetMark& m) { m.code.clear(); }},
        OutOfRangeRow{"SheetLowerThanDesigned", [](TSetMark& m) { m.sheetHeight = 731; }},
        OutOfRangeRow{"SheetTallerThanAnyWrap", [](TSetMark& m) { m.sheetHeight = 2001; }}),
    rowName<OutOfRangeRow>);

// ---------------------------------------------------------------------------------------------
// Texts that are not exactly a mark of a version this program reads.

struct MalformedRow {
    std::string name;
    std::string text;
};

class SetMarkMalformed : public testing::TestWithParam<MalformedRow> {};

TEST_P(SetMarkMalformed, IsRefused) {
    EXPECT_EQ(parsed(GetParam().text), std::nullopt);
}

// A mark has exactly one text, which is why the rows refuse spellings that would be easy to
// understand: leading zeros (012/30, H0744, 020+35), a doubled or outer space, lower-case letters,
// or H732 for the height that goes unwritten. Digits must be ASCII, though Unicode also counts １
// and the Arabic-Indic forms as digits. 99999999999 exceeds a 32-bit int and must be refused, not
// wrapped into some smaller length.
INSTANTIATE_TEST_SUITE_P(
    Texts, SetMarkMalformed,
    testing::Values(
        MalformedRow{"Empty", ""}, MalformedRow{"MagicAlone", "OX2"},
        MalformedRow{"DesignedHeightWritten",
                     "OX2 7K2MQX 12/30 P2 H732 20+35 0+120 5+60 10+45 0+100 30+25"},
        MalformedRow{"HeightLeadingZero",
                     "OX2 7K2MQX 12/30 P2 H0744 20+35 0+120 5+60 10+45 0+100 30+25"},
        MalformedRow{"HeightAfterTheBars",
                     "OX2 7K2MQX 12/30 P2 20+35 0+120 5+60 10+45 0+100 30+25 H744"},
        MalformedRow{"HeightWithoutNumber",
                     "OX2 7K2MQX 12/30 P2 H 20+35 0+120 5+60 10+45 0+100 30+25"},
        MalformedRow{"HeightTwice",
                     "OX2 7K2MQX 12/30 P2 H744 H744 20+35 0+120 5+60 10+45 0+100 30+25"},
        MalformedRow{"MagicAndSpace", "OX2 "},
        MalformedRow{"LowerCaseMagic", "ox1 7K2MQX 12/30 P2 20+35 0+120 5+60 10+45 0+100 30+25"},
        MalformedRow{"LowerCaseCode", "OX2 7k2mqx 12/30 P2 20+35 0+120 5+60 10+45 0+100 30+25"},
        MalformedRow{"CodeWithAnI", "OX2 7K2MQI 12/30 P2 20+35 0+120 5+60 10+45 0+100 30+25"},
        MalformedRow{"CodeTooLong", "OX2 7K2MQXA 12/30 P2 20+35 0+120 5+60 10+45 0+100 30+25"},
        MalformedRow{"FiveBars", "OX2 7K2MQX 12/30 P2 20+35 0+120 5+60 10+45 0+100"},
        MalformedRow{"SevenBars", "OX2 7K2MQX 12/30 P2 20+35 0+120 5+60 10+45 0+100 30+25 1+1"},
        MalformedRow{"LeadingSpace", " OX2 7K2MQX 12/30 P2 20+35 0+120 5+60 10+45 0+100 30+25"},
        MalformedRow{"TrailingSpace", "OX2 7K2MQX 12/30 P2 20+35 0+120 5+60 10+45 0+100 30+25 "},
        MalformedRow{"DoubledSpace", "OX2 7K2MQX  12/30 P2 20+35 0+120 5+60 10+45 0+100 30+25"},
        MalformedRow{"TabForASpace", "OX2 7K2MQX\t12/30 P2 20+35 0+120 5+60 10+45 0+100 30+25"},
        MalformedRow{"SheetZero", "OX2 7K2MQX 0/30 P2 20+35 0+120 5+60 10+45 0+100 30+25"},
        MalformedRow{"SheetAfterTheLast", "OX2 7K2MQX 31/30 P2 20+35 0+120 5+60 10+45 0+100 30+25"},
        MalformedRow{"TooManySheets", "OX2 7K2MQX 1/101 P2 20+35 0+120 5+60 10+45 0+100 30+25"},
        MalformedRow{"SheetWithoutSlash", "OX2 7K2MQX 1230 P2 20+35 0+120 5+60 10+45 0+100 30+25"},
        MalformedRow{"SheetLeadingZero", "OX2 7K2MQX 012/30 P2 20+35 0+120 5+60 10+45 0+100 30+25"},
        MalformedRow{"NoSheetNumber", "OX2 7K2MQX /30 P2 20+35 0+120 5+60 10+45 0+100 30+25"},
        MalformedRow{"TwoSlashes", "OX2 7K2MQX 1/2/30 P2 20+35 0+120 5+60 10+45 0+100 30+25"},
        MalformedRow{"UnknownKind", "OX2 7K2MQX 12/30 X2 20+35 0+120 5+60 10+45 0+100 30+25"},
        MalformedRow{"LowerCaseKind", "OX2 7K2MQX 12/30 p2 20+35 0+120 5+60 10+45 0+100 30+25"},
        MalformedRow{"UnknownUnit", "OX2 7K2MQX 12/30 P4 20+35 0+120 5+60 10+45 0+100 30+25"},
        MalformedRow{"KindWithoutUnit", "OX2 7K2MQX 12/30 P 20+35 0+120 5+60 10+45 0+100 30+25"},
        MalformedRow{"UnitTwoDigits", "OX2 7K2MQX 12/30 P02 20+35 0+120 5+60 10+45 0+100 30+25"},
        MalformedRow{"BarWithoutPlus", "OX2 7K2MQX 12/30 P2 2035 0+120 5+60 10+45 0+100 30+25"},
        MalformedRow{"BarWithMinus", "OX2 7K2MQX 12/30 P2 20-35 0+120 5+60 10+45 0+100 30+25"},
        MalformedRow{"BarWithoutLength", "OX2 7K2MQX 12/30 P2 20+ 0+120 5+60 10+45 0+100 30+25"},
        MalformedRow{"BarWithoutStart", "OX2 7K2MQX 12/30 P2 +35 0+120 5+60 10+45 0+100 30+25"},
        MalformedRow{"BarLeadingZero", "OX2 7K2MQX 12/30 P2 020+35 0+120 5+60 10+45 0+100 30+25"},
        MalformedRow{"BarPastTheLimit", "OX2 7K2MQX 12/30 P2 20+1001 0+120 5+60 10+45 0+100 30+25"},
        // Start and length each within the limit, the bar's end past every scale.
        MalformedRow{"BarEndingPastTheLargestScale",
                     "OX2 7K2MQX 12/30 P2 1000+1000 0+120 5+60 10+45 0+100 30+25"},
        MalformedRow{"BarEndingAMillimetrePastTheLargestScale",
                     "OX2 7K2MQX 12/30 P2 20+35 0+120 5+60 10+45 0+100 1+1000"},
        MalformedRow{"BarOfFiveDigits",
                     "OX2 7K2MQX 12/30 P2 20+10000 0+120 5+60 10+45 0+100 30+25"},
        MalformedRow{"BarOverflowingAnInt",
                     "OX2 7K2MQX 12/30 P2 20+99999999999 0+120 5+60 10+45 0+100 30+25"},
        MalformedRow{"FullWidthDigits", "OX2 7K2MQX １２/30 P2 20+35 0+120 5+60 10+45 0+100 30+25"},
        MalformedRow{"ArabicIndicDigits",
                     "OX2 7K2MQX \u0661\u0662/30 P2 20+35 0+120 5+60 10+45 0+100 30+25"},
        MalformedRow{"ZeroWidthSpaceInAToken",
                     "OX2 7K2MQX 12/30 P2 20+35 0+120 5+60 10+45 0+1\u200b00 30+25"},
        MalformedRow{"AWebAddress", "HTTPS://EXAMPLE.COM/"}),
    rowName<MalformedRow>);

// ---------------------------------------------------------------------------------------------
// Versions: a later version's sheet is told from a foreign code, and neither is read as a mark.

struct VersionRow {
    std::string name;
    std::string text;
    std::optional<int> version;
};

class SetMarkVersionTable : public testing::TestWithParam<VersionRow> {};

// Only the start of the text counts: OX, a number and a space. "OX3 ANYTHING A LATER VERSION
// WRITES" gives 3 whatever follows, whereas "OX2" with no space gives none. A version found here
// does not mean that ParseSetMark reads the text: "OX0 A" gives 0.
TEST_P(SetMarkVersionTable, IsTheVersionOfAMarkLikeText) {
    EXPECT_EQ(SetMarkVersion(QString::fromStdString(GetParam().text)), GetParam().version);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SetMarkVersionTable,
    testing::Values(VersionRow{"ThisVersion", kTypicalText, 2},
                    VersionRow{"TheFirstVersion",
                               "OX1 7K2MQX 12/30 P2 20+35 0+120 5+60 10+45 0+100 30+25", 1},
                    VersionRow{"ALaterVersion", "OX3 ANYTHING A LATER VERSION WRITES", 3},
                    VersionRow{"AMuchLaterVersion", "OX117 A B C", 117},
                    VersionRow{"VersionZero", "OX0 A", 0},
                    VersionRow{"NoVersionNumber", "OX 7K2MQX", std::nullopt},
                    VersionRow{"NoSpaceAfterTheVersion", "OX2", std::nullopt},
                    VersionRow{"OtherMagic", "QX1 7K2MQX", std::nullopt},
                    VersionRow{"AForeignCode", "HTTPS://EXAMPLE.COM/ A", std::nullopt},
                    VersionRow{"Empty", "", std::nullopt}),
    rowName<VersionRow>);

// The tokens after the version are those of the typical mark, so the version alone causes each
// refusal. OX02 has the value 2 but a leading zero, and is refused too.
TEST(SetMarkVersions, ALaterOrNoVersionsMarkIsNotRead) {
    EXPECT_EQ(parsed("OX0 7K2MQX 12/30 P2 20+35 0+120 5+60 10+45 0+100 30+25"), std::nullopt);
    const std::string later = "OX3 7K2MQX 12/30 P2 20+35 0+120 5+60 10+45 0+100 30+25";
    EXPECT_EQ(parsed(later), std::nullopt);
    EXPECT_EQ(parsed("OX02 7K2MQX 12/30 P2 20+35 0+120 5+60 10+45 0+100 30+25"), std::nullopt);
}

// Every text one character away from a mark (a misread module, a character lost or added) is
// either refused or a mark whose own text it is: no two texts read as the same mark, and
// nothing crashes.
TEST(SetMarkMutations, AreRefusedOrReadExactly) {
    const QString text = QString::fromStdString(kTypicalText);
    // Two characters outside the QR alphabet are added, a lower-case letter and a non-ASCII one,
    // which makes 47 to try at each place.
    const QString characters = QString::fromStdString(kAlphanumeric) + QStringLiteral("a\u00e9");
    int refused = 0;
    int read = 0;
    const auto check = [&](const QString& mutated) {
        const std::optional<TSetMark> mark = ParseSetMark(mutated);
        if (!mark) {
            ++refused;
            return;
        }
        ++read;
        // Writing the mark again must give the mutated text itself. A reader that took 020+35 as
        // 20+35 would fail here, since the rewritten text loses the zero.
        EXPECT_EQ(SetMarkText(*mark).toStdString(), mutated.toStdString());
    };
    // The loop runs one past the last character because a character can also be inserted at the
    // end; removing and replacing stop before it. For 54 characters that makes 54 removals, 55 ×
    // 47 = 2585 insertions and 54 × 47 = 2538 replacements, 5177 texts. Each edit works on a copy,
    // since QString edits in place.
    for (qsizetype at = 0; at <= text.size(); ++at) {
        if (at < text.size()) check(QString(text).remove(at, 1));
        for (const QChar c : characters) {
            check(QString(text).insert(at, c));
            // Replacing a character by itself gives the typical text back, so the unchanged mark
            // is among the texts read.
            if (at < text.size()) check(QString(text).replace(at, 1, c));
        }
    }
    // Both outcomes occur: a changed digit of a bar is still a mark, a changed magic is not.
    EXPECT_GT(refused, 0);
    EXPECT_GT(read, 0);
}

}  // namespace
