// A class set: the names of the answer placements, the order of a set's pages, the page footer.
#include <gtest/gtest.h>
#include <QString>
#include <QStringView>
#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "model/class_set.h"
#include "named_rows.h"

// A failing page order prints its pages: "3" for a pupil's page, "key 3" for its key.
void PrintTo(const TSetPage& page, std::ostream* os) {
    *os << (page.key ? "key " : "") << page.sheet;
}

namespace {

using ::PrintTo;  // a failing row prints its name

using P = TAnswerPlacement;

// Builds the pupil's page of sheet k, counted from 1. Together with key below it keeps the
// expected orders short enough to read as a sequence.
TSetPage sheet(int k) {
    return {k, false};
}
// Builds the answer key's page for the same sheet number k.
TSetPage key(int k) {
    return {k, true};
}

// ---------------------------------------------------------------------------------------------
// Names

struct NameRow {
    std::string name;
    P placement;
    QString text;
};

class PlacementNameTable : public testing::TestWithParam<NameRow> {};

// Compares std::string values so that a failure prints the words themselves.
TEST_P(PlacementNameTable, NameIsTheCommandLinesWord) {
    EXPECT_EQ(AnswerPlacementName(GetParam().placement).toStdString(),
              GetParam().text.toStdString());
}

// The same rows are read in the other direction, so a name and its placement cannot drift apart.
// The result is an optional, which equals the placement only if it holds one.
TEST_P(PlacementNameTable, NameReadsBackAsItsPlacement) {
    EXPECT_EQ(AnswerPlacementFromName(GetParam().text), GetParam().placement);
}

INSTANTIATE_TEST_SUITE_P(Placements, PlacementNameTable,
                         testing::Values(NameRow{"None", P::None, QStringLiteral("none")},
                                         NameRow{"Each", P::Each, QStringLiteral("each")},
                                         NameRow{"End", P::End, QStringLiteral("end")},
                                         NameRow{"Only", P::Only, QStringLiteral("only")}),
                         rowName<NameRow>);

struct UnknownNameRow {
    std::string name;
    QString text;
};

class UnknownPlacementName : public testing::TestWithParam<UnknownNameRow> {};

// An unknown word must give nullopt, so a caller can tell it from the valid name "none".
TEST_P(UnknownPlacementName, IsRefused) {
    EXPECT_EQ(AnswerPlacementFromName(GetParam().text), std::nullopt);
}

// Names match exactly: no change of case, no trimming of spaces, no completing of "on" to "only".
// The caption shown for a choice is not accepted in place of its name.
INSTANTIATE_TEST_SUITE_P(Names, UnknownPlacementName,
                         testing::Values(UnknownNameRow{"Empty", QString()},
                                         UnknownNameRow{"Capitalised", QStringLiteral("Each")},
                                         UnknownNameRow{"UpperCase", QStringLiteral("NONE")},
                                         UnknownNameRow{"LeadingSpace", QStringLiteral(" end")},
                                         UnknownNameRow{"TrailingSpace", QStringLiteral("only ")},
                                         UnknownNameRow{"Prefix", QStringLiteral("on")},
                                         UnknownNameRow{"OtherWord", QStringLiteral("both")},
                                         UnknownNameRow{"JapaneseCaption", QStringLiteral("なし")}),
                         rowName<UnknownNameRow>);

// ---------------------------------------------------------------------------------------------
// Page order

struct OrderRow {
    std::string name;
    // May be zero or negative; both are expected to give no pages, whatever the placement.
    int sheets;
    P placement;
    std::vector<TSetPage> pages;
};

class SetPageOrderTable : public testing::TestWithParam<OrderRow> {};

// Compares the complete sequence, so a missing, extra or misplaced page fails.
TEST_P(SetPageOrderTable, PrintsThePagesInOrder) {
    EXPECT_EQ(SetPageOrder(GetParam().sheets, GetParam().placement), GetParam().pages);
}

// With a single sheet, Each and End both give the sheet and then its key. Only the rows with three
// sheets tell them apart: Each alternates sheet and key, while End prints sheets 1 to 3 and then
// keys 1 to 3.
INSTANTIATE_TEST_SUITE_P(
    Placements, SetPageOrderTable,
    testing::Values(OrderRow{"NoneOneSheet", 1, P::None, {sheet(1)}},
                    OrderRow{"NoneThreeSheets", 3, P::None, {sheet(1), sheet(2), sheet(3)}},
                    OrderRow{"EachOneSheet", 1, P::Each, {sheet(1), key(1)}},
                    OrderRow{"EachThreeSheetsKeyAfterItsSheet",
                             3,
                             P::Each,
                             {sheet(1), key(1), sheet(2), key(2), sheet(3), key(3)}},
                    OrderRow{"EndOneSheet", 1, P::End, {sheet(1), key(1)}},
                    OrderRow{"EndThreeSheetsKeysAfterAllSheets",
                             3,
                             P::End,
                             {sheet(1), sheet(2), sheet(3), key(1), key(2), key(3)}},
                    OrderRow{"OnlyOneSheet", 1, P::Only, {key(1)}},
                    OrderRow{"OnlyThreeSheetsKeysAlone", 3, P::Only, {key(1), key(2), key(3)}},
                    OrderRow{"NoSheetsNoPages", 0, P::Each, {}},
                    OrderRow{"NegativeSheetsNoPages", -5, P::End, {}},
                    OrderRow{"NoSheetsNoKeysEither", 0, P::Only, {}}),
    rowName<OrderRow>);

// What a set of the greatest size must contain: the total number of pages, and whether the pupils'
// pages and the keys are among them.
struct HundredRow {
    std::string name;
    P placement;
    std::size_t pages;
    bool pupilPages;
    bool keys;
};

class HundredSheets : public testing::TestWithParam<HundredRow> {};

// The total and the single counts work together. For Each, 100 sheets and 100 keys found once make
// 200 pages, which is also the size, so there is no room for a repeated page or one with a number
// out of range.
TEST_P(HundredSheets, PrintEveryPageOnce) {
    const std::vector<TSetPage> pages = SetPageOrder(kMaxSheets, GetParam().placement);
    EXPECT_EQ(pages.size(), GetParam().pages);
    // The range comes from the constants, but the totals in the rows are written out as 100 and
    // 200; a different kMaxSheets needs new totals.
    for (int k = kMinSheets; k <= kMaxSheets; ++k) {
        // A placement without pupils' pages expects a count of 0, so a page that should not be
        // there fails too.
        EXPECT_EQ(std::count(pages.begin(), pages.end(), sheet(k)), GetParam().pupilPages ? 1 : 0)
            << "sheet " << k;
        EXPECT_EQ(std::count(pages.begin(), pages.end(), key(k)), GetParam().keys ? 1 : 0)
            << "key " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Placements, HundredSheets,
                         testing::Values(HundredRow{"None", P::None, 100, true, false},
                                         HundredRow{"Each", P::Each, 200, true, true},
                                         HundredRow{"End", P::End, 200, true, true},
                                         HundredRow{"Only", P::Only, 100, false, true}),
                         rowName<HundredRow>);

// ---------------------------------------------------------------------------------------------
// Footer

struct FooterRow {
    std::string name;
    int sheet;
    int sheets;
    QString code;
    std::string footer;
    // Zero stands for no attendance number, and the footer then has no part in brackets. It is the
    // last member with a default, so rows that do not need it can leave it out.
    int attendanceNumber = 0;
};

class SetPageFooterTable : public testing::TestWithParam<FooterRow> {};

TEST_P(SetPageFooterTable, NamesTheSheetAndItsSet) {
    // The row is taken by reference because four of its members go into one call.
    const FooterRow& row = GetParam();
    EXPECT_EQ(SetPageFooter(row.sheet, row.sheets, row.code, row.attendanceNumber).toStdString(),
              row.footer);
}

// A code may contain text such as "%1". If the footer were filled by chained QString::arg calls, a
// marker brought in with the code could be replaced by a later value, so these rows expect it to
// come out unchanged. The last one sets an attendance number of 1 beside the code "%1", so both
// insertions happen in one footer.
INSTANTIATE_TEST_SUITE_P(
    Footers, SetPageFooterTable,
    testing::Values(
        FooterRow{"ThirdOfThirty", 3, 30, QStringLiteral("7K2MQX"), "No. 3/30  セット 7K2MQX"},
        FooterRow{"OnlySheet", 1, 1, QStringLiteral("000000"), "No. 1/1  セット 000000"},
        FooterRow{"LastOfAHundred", 100, 100, QStringLiteral("ZZZZZZ"),
                  "No. 100/100  セット ZZZZZZ"},
        FooterRow{"PlaceMarkerInTheCodeStaysText", 2, 5, QStringLiteral("%1%2"),
                  "No. 2/5  セット %1%2"},
        FooterRow{"WithThePupilsAttendanceNumber", 3, 30, QStringLiteral("7K2MQX"),
                  "No. 3/30（出席番号 12）  セット 7K2MQX", 12},
        FooterRow{"AttendanceNumberBesideAPlaceMarker", 2, 5, QStringLiteral("%1"),
                  "No. 2/5（出席番号 1）  セット %1", 1}),
    rowName<FooterRow>);

}  // namespace

// ---------------------------------------------------------------------------------------------
// Pupils

TEST(PupilOfSheet, SheetKGoesToTheKthPupilOfTheList) {
    // The numbers 12 and 3 are neither sorted nor equal to the positions, so the test can tell a
    // lookup by place in the list from one by attendance number.
    const std::vector<TPupil> pupils{{12, QStringLiteral("髙橋 一郎"), {}},
                                     {3, QStringLiteral("山﨑 花子"), {}}};
    // Ends the test on a null result, which the next line would otherwise dereference.
    ASSERT_NE(PupilOfSheet(pupils, 1), nullptr);
    EXPECT_EQ(PupilOfSheet(pupils, 1)->number, 12);
    EXPECT_EQ(PupilOfSheet(pupils, 2)->name, QStringLiteral("山﨑 花子"));
    // Sheets count from 1, so 0 lies before the first pupil.
    EXPECT_EQ(PupilOfSheet(pupils, 0), nullptr);
    // There is a pupil with number 3, but no third pupil in the list, so the answer is null.
    EXPECT_EQ(PupilOfSheet(pupils, 3), nullptr);
    // An empty list, as for a set printed without names, has no pupil even for the first sheet.
    EXPECT_EQ(PupilOfSheet({}, 1), nullptr);
}
