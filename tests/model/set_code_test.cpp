// Set codes: what a teacher may type, the codes the program makes, and the seeds of a set's
// sheets.
#include <gtest/gtest.h>
#include <QString>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/set_code.h"
#include "named_rows.h"

namespace {

using ::PrintTo;  // a failing row prints its name

// Ten digits and 22 letters make 32 characters; I, L, O and U are not among them. Generated codes
// are checked against this string, and the 32 expected of first characters further down is its
// length.
const QString kAlphabet = QStringLiteral("0123456789ABCDEFGHJKMNPQRSTVWXYZ");

// A parse result as plain UTF-8, so that a failure prints the text rather than its bytes.
std::optional<std::string> parsed(const std::string& typed) {
    const std::optional<QString> code = ParseSetCode(QString::fromStdString(typed));
    if (!code) return std::nullopt;
    return code->toStdString();
}

// ---------------------------------------------------------------------------------------------
// Typed codes

struct ParseRow {
    std::string name;
    std::string typed;                     // UTF-8
    std::optional<std::string> canonical;  // none: refused
};

class ParseSetCodeTable : public testing::TestWithParam<ParseRow> {};

TEST_P(ParseSetCodeTable, GivesTheCanonicalCodeOrRefuses) {
    EXPECT_EQ(parsed(GetParam().typed), GetParam().canonical);
}

INSTANTIATE_TEST_SUITE_P(
    Typed, ParseSetCodeTable,
    testing::Values(ParseRow{"CanonicalStaysAsItIs", "7K2MQX", "7K2MQX"},
                    ParseRow{"LowerCaseReadsAsUpper", "7k2mqx", "7K2MQX"},
                    ParseRow{"MixedCaseReadsAsUpper", "7k2MqX", "7K2MQX"},
                    ParseRow{"HyphensAreIgnored", "7K2-MQX", "7K2MQX"},
                    ParseRow{"ManyHyphensAreIgnored", "-7-K-2-M-Q-X-", "7K2MQX"},
                    ParseRow{"SpacesAreIgnored", " 7K2 MQX ", "7K2MQX"},
                    ParseRow{"TabIsIgnored", "7K2\tMQX", "7K2MQX"},
                    ParseRow{"IdeographicSpaceIsIgnored", "7K2\u3000MQX", "7K2MQX"},
                    ParseRow{"IAndLInAnyCaseReadAsOne", "IiLl11", "111111"},
                    ParseRow{"OInAnyCaseReadsAsZero", "Oo0123", "000123"},
                    ParseRow{"EveryLetterOfTheAlphabet", "abcdef", "ABCDEF"},
                    ParseRow{"LastLettersOfTheAlphabet", "vwxyz9", "VWXYZ9"},
                    ParseRow{"FullWidthCapitalsAndDigits", "７Ｋ２ＭＱＸ", "7K2MQX"},
                    ParseRow{"FullWidthLowerCase", "７ｋ２ｍｑｘ", "7K2MQX"},
                    ParseRow{"FullWidthHyphenIsIgnored", "７Ｋ２－ＭＱＸ", "7K2MQX"},
                    ParseRow{"ProlongedSoundMarkIsIgnoredAsAHyphen", "7K2ーMQX", "7K2MQX"},
                    ParseRow{"FullWidthIAndOReadAsOneAndZero", "ＩＯＬ234", "101234"},
                    ParseRow{"URefused", "7K2MQU", std::nullopt},
                    ParseRow{"LowerCaseURefused", "u7K2MQ", std::nullopt},
                    ParseRow{"FullWidthURefused", "７Ｋ２ＭＱＵ", std::nullopt},
                    ParseRow{"FiveCharactersRefused", "7K2MQ", std::nullopt},
                    ParseRow{"FiveCharactersAmongHyphensRefused", "7-K-2-M-Q", std::nullopt},
                    ParseRow{"SevenCharactersRefused", "7K2MQXA", std::nullopt},
                    ParseRow{"EmptyRefused", "", std::nullopt},
                    ParseRow{"OnlySeparatorsRefused", "- -\u3000-", std::nullopt},
                    ParseRow{"PunctuationRefused", "7K2.MQX", std::nullopt},
                    ParseRow{"UnderscoreRefused", "7K2_MQ", std::nullopt},
                    ParseRow{"KanaRefused", "7K2MQあ", std::nullopt},
                    ParseRow{"AccentedLetterRefused", "7K2MQÉ", std::nullopt}),
    rowName<ParseRow>);

// A change to the code's length or alphabet has to change this sentence too. It tells of the
// canonical form: I, L and O are named as left out, although the parser still takes them as 1, 1
// and 0.
TEST(SetCodeRule, NamesTheLengthAndTheLettersLeftOut) {
    EXPECT_EQ(SetCodeRule().toStdString(),
              "セット番号は 6 文字です。使える文字: 0-9 と A-Z（I, L, O, U を除く）");
}

// ---------------------------------------------------------------------------------------------
// New codes, from a range of entropies (consecutive clock readings in milliseconds)

struct EntropyRow {
    std::string name;
    std::uint64_t first;
};

class NewSetCodeTable : public testing::TestWithParam<EntropyRow> {};

constexpr int kEntropies = 10000;

// Each generated code also goes through the parser, which must return it unchanged. ASSERT stops
// at the first bad code instead of reporting up to 10000 of them.
TEST_P(NewSetCodeTable, GivesCanonicalCodesOfTheAlphabet) {
    for (int i = 0; i < kEntropies; ++i) {
        const QString code = NewSetCode(GetParam().first + std::uint64_t(i));
        ASSERT_EQ(code.size(), kSetCodeLength) << "entropy " << i;
        for (const QChar c : code) ASSERT_TRUE(kAlphabet.contains(c)) << code.toStdString();
        ASSERT_EQ(parsed(code.toStdString()), code.toStdString());
    }
}

TEST_P(NewSetCodeTable, ConsecutiveEntropiesGiveDifferentCodes) {
    std::set<QString> codes;
    for (int i = 0; i < kEntropies; ++i) codes.insert(NewSetCode(GetParam().first + i));
    // Up to ten repeats are allowed, since 64 bits of entropy cannot all map to codes of their
    // own. Six characters of 32 give 32^6 = 1073741824 codes; 10000 random draws would repeat
    // about 0.05 times on average.
    EXPECT_GE(codes.size(), std::size_t(kEntropies - 10));
}

TEST_P(NewSetCodeTable, EveryCharacterOfTheAlphabetStartsSomeCode) {
    std::set<QChar> firsts;
    for (int i = 0; i < kEntropies; ++i) firsts.insert(NewSetCode(GetParam().first + i).front());
    // With an even spread about 312 of the 10000 codes start with each character, so a missing one
    // means the first character follows too little of the entropy, such as only the slow upper
    // part of a clock reading.
    EXPECT_EQ(firsts.size(), std::size_t(32));
}

// The top row begins 20000 below the largest 64-bit value, so its last entropy, 9999 further on,
// is still 10001 below it and the sums do not wrap round into the range of the first row.
INSTANTIATE_TEST_SUITE_P(Ranges, NewSetCodeTable,
                         testing::Values(EntropyRow{"FromZero", 0},
                                         EntropyRow{"ClockInMilliseconds", 1717200000000ull},
                                         EntropyRow{"TopOfTheRange", ~std::uint64_t(0) - 20000}),
                         rowName<EntropyRow>);

// ---------------------------------------------------------------------------------------------
// Sheet seeds

constexpr int kSeedCodes = 50;
constexpr int kSeedSheets = 100;

std::vector<QString> distinctCodes() {
    std::vector<QString> codes;
    for (int i = 0; i < kSeedCodes; ++i) codes.push_back(NewSetCode(std::uint64_t(i)));
    return codes;
}

TEST(SheetSeed, EveryCodeAndSheetHasItsOwnSeed) {
    const std::vector<QString> codes = distinctCodes();
    // If two entropies gave one code, the seed count further down would fall short and blame
    // SheetSeed, so the codes are counted first.
    EXPECT_EQ(std::set<QString>(codes.begin(), codes.end()).size(), std::size_t(kSeedCodes));
    std::set<std::uint64_t> seeds;
    for (const QString& code : codes)
        for (int sheet = 1; sheet <= kSeedSheets; ++sheet) seeds.insert(SheetSeed(code, sheet));
    EXPECT_EQ(seeds.size(), std::size_t(kSeedCodes * kSeedSheets));
}

TEST(SheetSeed, SameCodeAndSheetGiveTheSameSeedWhateverCameBefore) {
    std::vector<std::uint64_t> first;
    for (const QString& code : distinctCodes())
        for (int sheet = 1; sheet <= kSeedSheets; ++sheet) first.push_back(SheetSeed(code, sheet));
    // Other work in between: new codes, other seeds, the same codes built anew.
    for (int i = 0; i < 1000; ++i) SheetSeed(NewSetCode(std::uint64_t(i) * 7919), i);
    std::vector<std::uint64_t> second;
    // The characters are copied into a new string, so a seed that depended on the string's storage
    // rather than its text would differ here. The loops run in the same order as before, which the
    // comparison needs.
    for (const QString& code : distinctCodes())
        for (int sheet = 1; sheet <= kSeedSheets; ++sheet)
            second.push_back(SheetSeed(QString(code.data(), code.size()), sheet));
    EXPECT_EQ(second, first);
}

// The seed is of the code, not of how it was typed.
struct TypedSeedRow {
    std::string name;
    std::string typed;
};

class SheetSeedOfTypedCode : public testing::TestWithParam<TypedSeedRow> {};

// The typed text goes to SheetSeed without ParseSetCode in between, so SheetSeed has to bring it
// to the canonical form itself: "7k2mqx" and "7K2-MQX" must seed like 7K2MQX.
TEST_P(SheetSeedOfTypedCode, EqualsTheSeedOfTheCanonicalCode) {
    const QString typed = QString::fromStdString(GetParam().typed);
    for (int sheet = 1; sheet <= 30; ++sheet)
        EXPECT_EQ(SheetSeed(typed, sheet), SheetSeed(QStringLiteral("7K2MQX"), sheet))
            << "sheet " << sheet;
}

INSTANTIATE_TEST_SUITE_P(Typed, SheetSeedOfTypedCode,
                         testing::Values(TypedSeedRow{"LowerCase", "7k2mqx"},
                                         TypedSeedRow{"WithHyphen", "7K2-MQX"},
                                         TypedSeedRow{"FullWidth", "７Ｋ２ＭＱＸ"}),
                         rowName<TypedSeedRow>);

// SheetSeed takes text that ParseSetCode refuses: one with the letter U, one of five characters
// and a null string each get a seed unlike each other's and unlike those of the 50 generated
// codes, 53 in all for sheet 1.
TEST(SheetSeed, TextThatIsNotACodeStillGetsSeedsOfItsOwn) {
    std::set<std::uint64_t> seeds;
    for (const QString& code : distinctCodes()) seeds.insert(SheetSeed(code, 1));
    seeds.insert(SheetSeed(QStringLiteral("7K2MQU"), 1));
    seeds.insert(SheetSeed(QStringLiteral("7K2MQ"), 1));
    seeds.insert(SheetSeed(QString(), 1));
    EXPECT_EQ(seeds.size(), std::size_t(kSeedCodes + 3));
}

}  // namespace
