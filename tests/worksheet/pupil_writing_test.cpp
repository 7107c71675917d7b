// Class-set pages written as pupils write — digits 6 to 12 mm tall in handwriting faces, on, across
// and above the blank's line, filling the blank and running 2 mm past it — read back for every
// answer unit: every page is identified, every written cut-out holds the whole of its writing and
// is inked, every empty one is not. Pages printed with the first version's marks still read.
#include <gtest/gtest.h>
#include <QRectF>
#include <optional>
#include <string>
#include <vector>

#include "class_set_scan.h"
#include "expected_ink.h"
#include "model/choices.h"
#include "model/set_mark.h"
#include "model/set_page_layout.h"
#include "named_rows.h"
#include "output/sheet_pages.h"
#include "scan/scan_page.h"
#include "test_sheets.h"

namespace {

using ::PrintTo;  // a failing row prints its name

// How far inside its cut-out's edges the writing's bounding box must stay, millimetres: the
// registration's error and the pencil's antialiased rim.
constexpr double kInside = 0.4;

struct UnitRow {
    std::string name;
    QStringView key;  // of kUnitChoices
};

QRectF around(const QRectF& rect, double margin) {
    return rect.adjusted(-margin, -margin, margin, margin);
}

// Reads each page and checks what it found against what was written on it.
void expectReadAsWritten(const std::vector<class_set_scan::WrittenPage>& pages) {
    for (const class_set_scan::WrittenPage& written : pages) {
        SCOPED_TRACE(testing::Message() << "sheet " << written.mark.sheet);
        const TScanPage page = ReadScanPage(written.image, ClassSetPageLayout);
        ASSERT_EQ(page.kind, TScanPageKind::Pupil) << page.reason.toStdString();
        ASSERT_TRUE(page.mark.has_value());
        EXPECT_EQ(*page.mark, written.mark);
        const std::optional<TSetPageLayout> layout = ClassSetPageLayout(*page.mark);
        ASSERT_TRUE(layout.has_value());
        for (int answer = 0; answer < kMarkProblems; ++answer) {
            const auto& areas = layout->answers[std::size_t(answer)].areas;
            const auto& ink = written.ink[std::size_t(answer)];
            ASSERT_EQ(page.answers[std::size_t(answer)].size(), areas.size());
            ASSERT_EQ(ink.size(), areas.size());
            for (std::size_t area = 0; area < areas.size(); ++area) {
                SCOPED_TRACE(testing::Message() << "answer " << answer + 1 << ", area " << area);
                const bool wrote = !ink[area].isNull();
                EXPECT_EQ(page.answers[std::size_t(answer)][area].ink, ExpectedInk(wrote));
                if (!wrote) continue;
                const QRectF cutOut = around(areas[area], kWritingAreaClearance);
                EXPECT_TRUE(around(cutOut, -kInside).contains(ink[area]))
                    << "ink from (" << ink[area].left() << ", " << ink[area].top() << ") to ("
                    << ink[area].right() << ", " << ink[area].bottom() << ") mm, cut-out from ("
                    << cutOut.left() << ", " << cutOut.top() << ") to (" << cutOut.right() << ", "
                    << cutOut.bottom() << ") mm";
            }
        }
    }
}

class PupilWritingOfUnit : public testing::TestWithParam<UnitRow> {};

// Every blank filled on the first sheet; every other one on the second, the rest left empty.
TEST_P(PupilWritingOfUnit, EveryPageIsIdentifiedAndEveryCutOutHoldsItsWriting) {
    const int unit = test_sheets::unitRow(GetParam().key);
    ASSERT_GE(unit, 0);
    const auto pages = class_set_scan::writePupilPages(unit, {"wwwwww", ".w.w.w"});
    ASSERT_EQ(pages.size(), 2u);
    expectReadAsWritten(pages);
}

// The same pages through a school copier: turned a little, shifted, grey noise and JPEG. Empty
// blanks with the copier's noise stay empty; written ones keep all their writing.
TEST_P(PupilWritingOfUnit, ThroughACopierWithNoiseAndJpegStillHoldsItsWriting) {
    const int unit = test_sheets::unitRow(GetParam().key);
    ASSERT_GE(unit, 0);
    auto pages = class_set_scan::writePupilPages(unit, {"w.w.w.", ".w.w.w"});
    ASSERT_EQ(pages.size(), 2u);
    for (class_set_scan::WrittenPage& page : pages) {
        test_sheets::Copier copier;
        copier.dpi = 150;
        copier.angle = page.mark.sheet == 1 ? 0.8 : 179.4;  // the second fed upside down
        copier.shift = QPointF(1.5, -1);
        copier.noise = 6;
        copier.jpegQuality = 60;
        copier.seed = unsigned(page.mark.sheet);
        page.image = test_sheets::copyPage(page.image, page.dpi, copier);
    }
    expectReadAsWritten(pages);
}

INSTANTIATE_TEST_SUITE_P(Units, PupilWritingOfUnit,
                         testing::Values(UnitRow{"Centimetre", u"centimetre"}, UnitRow{"Cm", u"cm"},
                                         UnitRow{"CmAndMm", u"cm-mm"}, UnitRow{"NoUnit", u"none"}),
                         rowName<UnitRow>);

// Pencil as pupils press it, from soft and dark (0.4 of the paper's level) to hard and light
// (0.8), in digits small and big — big ones run over the cut-out's edges — through a school
// copier; the blanks left empty carry eraser smudges and show-through from the back. A written
// answer is never judged empty, an empty blank never written; the reader may say it cannot tell
// (要確認), but only for few of them.
struct PencilRow {
    std::string name;
    QStringView unit;  // key of kUnitChoices
    double share;
    bool big;
};

class PencilPages : public testing::TestWithParam<PencilRow> {};

TEST_P(PencilPages, NoWrittenAnswerIsEmptyAndNoEmptyBlankWritten) {
    const PencilRow& row = GetParam();
    class_set_scan::PencilStyle style;
    style.share = row.share;
    style.big = row.big;
    style.leftovers = true;
    auto pages = class_set_scan::writePupilPages(test_sheets::unitRow(row.unit),
                                                 {"w.w.w.", ".w.w.w"}, style);
    ASSERT_EQ(pages.size(), 2u);
    int unsureWritten = 0;
    int unsureEmpty = 0;
    int written = 0;
    int empty = 0;
    for (class_set_scan::WrittenPage& written_page : pages) {
        test_sheets::Copier copier;
        copier.dpi = 150;
        copier.angle = written_page.mark.sheet == 1 ? -0.6 : 180.5;
        copier.noise = 5;
        copier.jpegQuality = 60;
        copier.seed = unsigned(written_page.mark.sheet) + 10;
        const QImage image = test_sheets::copyPage(written_page.image, written_page.dpi, copier);
        const TScanPage page = ReadScanPage(image, ClassSetPageLayout);
        ASSERT_EQ(page.kind, TScanPageKind::Pupil) << page.reason.toStdString();
        for (int answer = 0; answer < kMarkProblems; ++answer)
            for (std::size_t area = 0; area < page.answers[std::size_t(answer)].size(); ++area) {
                SCOPED_TRACE(testing::Message() << "sheet " << written_page.mark.sheet
                                                << ", answer " << answer + 1 << ", area " << area);
                const bool wrote = !written_page.ink[std::size_t(answer)][area].isNull();
                const TInk ink = page.answers[std::size_t(answer)][area].ink;
                EXPECT_NE(ink, wrote ? TInk::Empty : TInk::Written);
                ++(wrote ? written : empty);
                if (ink == TInk::Unsure) ++(wrote ? unsureWritten : unsureEmpty);
            }
    }
    // 要確認 is for the few the reader cannot tell, not a way out of judging.
    EXPECT_LE(unsureWritten, written / 6) << unsureWritten << " of " << written;
    EXPECT_LE(unsureEmpty, empty / 2) << unsureEmpty << " of " << empty;
}

INSTANTIATE_TEST_SUITE_P(
    Greys, PencilPages,
    testing::Values(PencilRow{"SoftPencilCentimetres", u"centimetre", 0.4, false},
                    PencilRow{"MiddlePencilBigDigitsCm", u"cm", 0.6, true},
                    PencilRow{"HardLightPencilCmAndMm", u"cm-mm", 0.8, false},
                    PencilRow{"HardLightPencilBigDigitsNoUnit", u"none", 0.8, true}),
    rowName<PencilRow>);

// Pages printed before the marks moved out of the sheet carry version 1 and are read in their own
// layout: identified, written answers inked, empty ones not. (The second answer stays empty: on
// those pages its writing reaches the QR code, which is why the marks moved.)
TEST(PupilWritingOnVersion1Pages, AreStillRead) {
    const int unit = test_sheets::unitRow(u"cm");
    const auto pages =
        class_set_scan::writePupilPages(unit, {"w.w.ww"}, QStringLiteral("7K2MQX"), 1);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].mark.version, 1);
    const TScanPage page = ReadScanPage(pages[0].image, ClassSetPageLayout);
    ASSERT_EQ(page.kind, TScanPageKind::Pupil) << page.reason.toStdString();
    EXPECT_EQ(*page.mark, pages[0].mark);
    for (int answer = 0; answer < kMarkProblems; ++answer)
        EXPECT_EQ(page.answers[std::size_t(answer)][0].ink, ExpectedInk(answer != 1 && answer != 3))
            << "answer " << answer + 1;
}

}  // namespace
