// The fit rule: the printed size of an image on a page's printable area, in device pixels.
#include <gtest/gtest.h>
#include <QSize>

#include "model/page_fit.h"
#include "named_rows.h"

namespace {

using ::PrintTo;  // a failing row prints its name

struct FitRow {
    const char* name;
    QSize image;
    QSize page;
    QSize printed;
};

class FitToPageTest : public testing::TestWithParam<FitRow> {};

TEST_P(FitToPageTest, KeepsAspectAndFillsOneSide) {
    const FitRow& row = GetParam();
    EXPECT_EQ(FitToPage(row.image, row.page), row.printed);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, FitToPageTest,
    testing::Values(
        // 1000 * 4000 / 700 = 5714.29: narrower than the page, the strip is at the right.
        FitRow{"FillsHeight", {1000, 700}, {6000, 4000}, {5714, 4000}},
        // 1000 * 4000 / 500 = 8000 is too wide: fill the width instead, strip at the bottom.
        FitRow{"FillsWidth", {1000, 500}, {6000, 4000}, {6000, 3000}},
        // Exactly the page's width takes the second branch.
        FitRow{"ExactWidth", {1500, 1000}, {6000, 4000}, {6000, 4000}},
        // 3 * 10 / 4 = 7.5 rounds half up to 8.
        FitRow{"HalfRoundsUp", {3, 4}, {100, 10}, {8, 10}},
        // Products beyond 32 bits.
        FitRow{"WideProducts", {100000, 70000}, {60000, 40000}, {57143, 40000}}),
    rowName<FitRow>);

}  // namespace
