// The ruler's model: construction defaults, the property writers with their clamps and
// change notifications, the resize rule, and the geometry the ruler derives from them.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstdint>
#include <functional>
#include <string>

#include "named_rows.h"
#include "ruler/measure.h"

namespace {

using ::PrintTo;  // a failing row prints its name

using Reader = std::function<std::int64_t(const TMeasure&)>;
using Action = std::function<void(TMeasure&)>;

// A fresh ruler that counts its change notifications.
class CountingRuler {
public:
    // The handler holds a raw pointer to this object, so a CountingRuler has to stay at the
    // address where it was built. It is installed in the constructor body, after m_ruler is
    // complete, so the count covers writes made through ruler() and not the construction itself.
    CountingRuler() {
        m_ruler.SetOnChange([this](QObject* sender) {
            ++m_notifications;
            // Kept as the plain QObject pointer that the handler received, so a test can check
            // that the sender is the ruler itself.
            m_lastSender = sender;
        });
    }
    TMeasure& ruler() { return m_ruler; }
    int notifications() const { return m_notifications; }
    QObject* lastSender() const { return m_lastSender; }
    // Clears only the recorded notifications. The ruler keeps its property values and its handler,
    // so a test can set a state up, call this, and then count what one further action causes.
    void reset() {
        m_notifications = 0;
        m_lastSender = nullptr;
    }

private:
    TMeasure m_ruler;
    int m_notifications = 0;
    QObject* m_lastSender = nullptr;
};

// Construction defaults ---------------------------------------------------------------

struct DefaultRow {
    std::string name;
    // Widens the property to a 64-bit integer, so that one row type can hold pixel counts,
    // colours, flags and enum values. A bool reads as 0 or 1.
    Reader read;
    std::int64_t expected;
};

class ConstructionDefaultTest : public ::testing::TestWithParam<DefaultRow> {};

TEST_P(ConstructionDefaultTest, StartsAtDefault) {
    // The ruler is const, so a reader can only call const getters and cannot change what it
    // measures.
    const TMeasure ruler;
    EXPECT_EQ(GetParam().read(ruler), GetParam().expected);
}

// Turns an enumerator into its number for the integer fields of the rows. The explicit cast works
// for scoped enums too, which do not convert implicitly. It takes whichever enum type it is given,
// so both sides of a comparison must use the same enum.
std::int64_t Ord(auto e) {
    return static_cast<std::int64_t>(e);
}

// Other tests build on these numbers. Width 830 less the two margins of 15 leaves 800 pixels for
// the 200 scale positions, which is 4 pixels per position. MarginVertical 5 plus BarWidth 10 puts
// the ruler's top edge at row 15. A changed default therefore also moves the expected values of
// the geometry tests and of the pixel tests in paint_pixels_test.cpp.
INSTANTIATE_TEST_SUITE_P(
    Table, ConstructionDefaultTest,
    ::testing::Values(
        DefaultRow{"Width", [](const TMeasure& m) { return m.Width(); }, 830},
        DefaultRow{"Height", [](const TMeasure& m) { return m.Height(); }, 100},
        DefaultRow{"Color", [](const TMeasure& m) { return m.Color(); }, clWindow},
        DefaultRow{"ParentColor", [](const TMeasure& m) { return m.ParentColor(); }, true},
        DefaultRow{"BarColor", [](const TMeasure& m) { return m.BarColor(); }, clBlack},
        DefaultRow{"BarLength", [](const TMeasure& m) { return m.BarLength(); }, 100},
        DefaultRow{"BarStartPoint", [](const TMeasure& m) { return m.BarStartPoint(); }, 0},
        DefaultRow{"BarWidth", [](const TMeasure& m) { return m.BarWidth(); }, 10},
        DefaultRow{"BoardColor", [](const TMeasure& m) { return m.BoardColor(); }, clBtnFace},
        DefaultRow{"FontSizeCM", [](const TMeasure& m) { return m.FontSizeCM(); }, 8},
        DefaultRow{"MarginVertical", [](const TMeasure& m) { return m.MarginVertical(); }, 5},
        DefaultRow{"MarginHorizontalRight",
                   [](const TMeasure& m) { return m.MarginHorizontalRight(); }, 15},
        DefaultRow{"MarginHorizontalLeft",
                   [](const TMeasure& m) { return m.MarginHorizontalLeft(); }, 15},
        DefaultRow{"TypeCharacterCM", [](const TMeasure& m) { return Ord(m.TypeCharacterCM()); },
                   Ord(TTypeCharacterCM::cm01Continue)},
        DefaultRow{"TypeFigureBothEnds",
                   [](const TMeasure& m) { return Ord(m.TypeFigureBothEnds()); },
                   Ord(TTypeFigureBothEnds::fbeExist)},
        DefaultRow{"TypeScaleBothEnds",
                   [](const TMeasure& m) { return Ord(m.TypeScaleBothEnds()); },
                   Ord(TTypeScaleBothEnds::sbeExist)},
        DefaultRow{"TypeScaleInterval",
                   [](const TMeasure& m) { return Ord(m.TypeScaleInterval()); },
                   Ord(TTypeScaleInterval::si01)},
        DefaultRow{"TypeUnitKind", [](const TMeasure& m) { return Ord(m.TypeUnitKind()); },
                   Ord(TTypeUnitKind::ukJapanese)},
        DefaultRow{"ScaleMax", [](const TMeasure& m) { return m.ScaleMax(); }, 200},
        DefaultRow{"ScaleMin", [](const TMeasure& m) { return m.ScaleMin(); }, 0},
        DefaultRow{"WidthOutline", [](const TMeasure& m) { return m.WidthOutline(); }, 1},
        DefaultRow{"WidthScale001mm", [](const TMeasure& m) { return m.WidthScale001mm(); }, 1},
        DefaultRow{"WidthScale005mm", [](const TMeasure& m) { return m.WidthScale005mm(); }, 1},
        DefaultRow{"WidthScale010mm", [](const TMeasure& m) { return m.WidthScale010mm(); }, 1},
        DefaultRow{"WidthScale050mm", [](const TMeasure& m) { return m.WidthScale050mm(); }, 1},
        DefaultRow{"WidthScale100mm", [](const TMeasure& m) { return m.WidthScale100mm(); }, 1},
        DefaultRow{"LengthScale001mm", [](const TMeasure& m) { return m.LengthScale001mm(); }, 6},
        DefaultRow{"LengthScale005mm", [](const TMeasure& m) { return m.LengthScale005mm(); }, 9},
        DefaultRow{"LengthScale010mm", [](const TMeasure& m) { return m.LengthScale010mm(); }, 14},
        DefaultRow{"LengthScale050mm", [](const TMeasure& m) { return m.LengthScale050mm(); }, 21},
        DefaultRow{"LengthScale100mm", [](const TMeasure& m) { return m.LengthScale100mm(); }, 30}),
    rowName<DefaultRow>);

// The ruler has not been painted here, so the rectangle and the text still hold their initial
// values. PaintingChangesNoPropertyAndDoesNotNotify checks what the same two fields hold after a
// paint.
TEST(ConstructionTest, PaintFieldsStartEmptyAndNoHandlerIsSet) {
    const TMeasure ruler;
    EXPECT_EQ(ruler.TextRect(), TRect{});
    EXPECT_TRUE(ruler.DrawnText().isEmpty());
    EXPECT_FALSE(ruler.OnChange());
}

// Plain writers -----------------------------------------------------------------------

struct PlainRow {
    std::string name;
    // Takes the 64-bit value that the row carries; Writer() builds this function and casts back to
    // the setter's own parameter type.
    std::function<void(TMeasure&, std::int64_t)> write;
    Reader read;
    // It must also be a value that the writer stores unaltered, because the test reads back
    // exactly this number. A property that clamps its input belongs in the WriterRuleTest table.
    std::int64_t other;  // a value different from the default
};

class PlainWriterTest : public ::testing::TestWithParam<PlainRow> {};

TEST_P(PlainWriterTest, WritingTheStoredValueDoesNothing) {
    CountingRuler counting;
    TMeasure& ruler = counting.ruler();
    // Reads the current value instead of repeating the default, so this test needs no change when
    // a default changes.
    const std::int64_t before = GetParam().read(ruler);
    GetParam().write(ruler, before);
    EXPECT_EQ(GetParam().read(ruler), before);
    EXPECT_EQ(counting.notifications(), 0);
}

TEST_P(PlainWriterTest, WritingANewValueStoresAndNotifiesOnce) {
    CountingRuler counting;
    TMeasure& ruler = counting.ruler();
    GetParam().write(ruler, GetParam().other);
    EXPECT_EQ(GetParam().read(ruler), GetParam().other);
    EXPECT_EQ(counting.notifications(), 1);
    EXPECT_EQ(counting.lastSender(), &ruler);

    // The count is not reset in between, so a total that stays at 1 shows that the second write
    // was compared with the newly stored value and not with the construction default.
    GetParam().write(ruler, GetParam().other);
    EXPECT_EQ(counting.notifications(), 1);
}

// Adapts a setter to the common signature of PlainRow. T is deduced from the setter's parameter,
// so the same helper serves int, colour and enum properties, and the cast restores that type from
// the 64-bit value. The member pointer is captured by value, so the returned function does not
// depend on the argument's lifetime.
template <typename T>
std::function<void(TMeasure&, std::int64_t)> Writer(void (TMeasure::*setter)(T)) {
    return [setter](TMeasure& m, std::int64_t v) { (m.*setter)(static_cast<T>(v)); };
}

// Several values are chosen at the edge to show that these writers do not limit their input: a
// vertical margin of 200 on a ruler 100 pixels high, a right margin of 0, an outline width of 0
// and a 100 mm tick length of 0 are stored as given. SetTypeUnitKind is absent because it notifies
// even for an unchanged value, which WritingTheStoredValueDoesNothing would reject.
INSTANTIATE_TEST_SUITE_P(
    Table, PlainWriterTest,
    ::testing::Values(PlainRow{"BarColor", Writer(&TMeasure::SetBarColor),
                               [](const TMeasure& m) { return m.BarColor(); }, clRed},
                      PlainRow{"BoardColor", Writer(&TMeasure::SetBoardColor),
                               [](const TMeasure& m) { return m.BoardColor(); }, clWhite},
                      PlainRow{"FontSizeCM", Writer(&TMeasure::SetFontSizeCM),
                               [](const TMeasure& m) { return m.FontSizeCM(); }, 12},
                      PlainRow{"MarginVertical", Writer(&TMeasure::SetMarginVertical),
                               [](const TMeasure& m) { return m.MarginVertical(); }, 200},
                      PlainRow{"MarginHorizontalRight", Writer(&TMeasure::SetMarginHorizontalRight),
                               [](const TMeasure& m) { return m.MarginHorizontalRight(); }, 0},
                      PlainRow{"MarginHorizontalLeft", Writer(&TMeasure::SetMarginHorizontalLeft),
                               [](const TMeasure& m) { return m.MarginHorizontalLeft(); }, 40},
                      PlainRow{"TypeCharacterCM", Writer(&TMeasure::SetTypeCharacterCM),
                               [](const TMeasure& m) { return Ord(m.TypeCharacterCM()); },
                               Ord(TTypeCharacterCM::cmSign)},
                      PlainRow{"TypeFigureBothEnds", Writer(&TMeasure::SetTypeFigureBothEnds),
                               [](const TMeasure& m) { return Ord(m.TypeFigureBothEnds()); },
                               Ord(TTypeFigureBothEnds::fbeRightOnly)},
                      PlainRow{"TypeScaleBothEnds", Writer(&TMeasure::SetTypeScaleBothEnds),
                               [](const TMeasure& m) { return Ord(m.TypeScaleBothEnds()); },
                               Ord(TTypeScaleBothEnds::sbeNone)},
                      PlainRow{"TypeScaleInterval", Writer(&TMeasure::SetTypeScaleInterval),
                               [](const TMeasure& m) { return Ord(m.TypeScaleInterval()); },
                               Ord(TTypeScaleInterval::si10)},
                      PlainRow{"WidthOutline", Writer(&TMeasure::SetWidthOutline),
                               [](const TMeasure& m) { return m.WidthOutline(); }, 0},
                      PlainRow{"WidthScale001mm", Writer(&TMeasure::SetWidthScale001mm),
                               [](const TMeasure& m) { return m.WidthScale001mm(); }, 2},
                      PlainRow{"WidthScale005mm", Writer(&TMeasure::SetWidthScale005mm),
                               [](const TMeasure& m) { return m.WidthScale005mm(); }, 2},
                      PlainRow{"WidthScale010mm", Writer(&TMeasure::SetWidthScale010mm),
                               [](const TMeasure& m) { return m.WidthScale010mm(); }, 2},
                      PlainRow{"WidthScale050mm", Writer(&TMeasure::SetWidthScale050mm),
                               [](const TMeasure& m) { return m.WidthScale050mm(); }, 3},
                      PlainRow{"WidthScale100mm", Writer(&TMeasure::SetWidthScale100mm),
                               [](const TMeasure& m) { return m.WidthScale100mm(); }, 4},
                      PlainRow{"LengthScale001mm", Writer(&TMeasure::SetLengthScale001mm),
                               [](const TMeasure& m) { return m.LengthScale001mm(); }, 5},
                      PlainRow{"LengthScale005mm", Writer(&TMeasure::SetLengthScale005mm),
                               [](const TMeasure& m) { return m.LengthScale005mm(); }, 10},
                      PlainRow{"LengthScale010mm", Writer(&TMeasure::SetLengthScale010mm),
                               [](const TMeasure& m) { return m.LengthScale010mm(); }, 15},
                      PlainRow{"LengthScale050mm", Writer(&TMeasure::SetLengthScale050mm),
                               [](const TMeasure& m) { return m.LengthScale050mm(); }, 22},
                      PlainRow{"LengthScale100mm", Writer(&TMeasure::SetLengthScale100mm),
                               [](const TMeasure& m) { return m.LengthScale100mm(); }, 0}),
    rowName<PlainRow>);

// Writers with rules of their own -----------------------------------------------------

struct RuleRow {
    std::string name;
    Action arrange;  // runs before notifications are counted
    Action act;
    Reader read;
    std::int64_t expected;
    // The total for the whole act step, so an act with two effective writes expects 2.
    int notifications;
};

class WriterRuleTest : public ::testing::TestWithParam<RuleRow> {};

TEST_P(WriterRuleTest, StoresAndNotifies) {
    const RuleRow& row = GetParam();
    CountingRuler counting;
    row.arrange(counting.ruler());
    // The arrange step may notify as well. Without this reset, its writes would be added to the
    // count expected of the act step.
    counting.reset();
    row.act(counting.ruler());
    EXPECT_EQ(row.read(counting.ruler()), row.expected);
    EXPECT_EQ(counting.notifications(), row.notifications);
}

// Stands for "start from the defaults". The geometry rows further down use it too.
const Action kNothing = [](TMeasure&) {};
const Reader kBarLength = [](const TMeasure& m) { return m.BarLength(); };
const Reader kBarStartPoint = [](const TMeasure& m) { return m.BarStartPoint(); };
const Reader kBarWidth = [](const TMeasure& m) { return m.BarWidth(); };
const Reader kScaleMin = [](const TMeasure& m) { return m.ScaleMin(); };
const Reader kScaleMax = [](const TMeasure& m) { return m.ScaleMax(); };

// Worked cases from the default scale 0 to 200 with BarLength 100. SetScaleMin(500) stores 199,
// one below the maximum, and the bar length, now below the scale, rises to 199 in the same single
// notification. SetScaleMax(0) stores 1 and pulls the length down to 1. BarLength is a position on
// the scale and not a distance from its start, so with ScaleMin 50 a written 30 becomes 50. The
// upper limit of BarStartPoint is uneven: 200 is kept, while 201 becomes 199.
INSTANTIATE_TEST_SUITE_P(
    Table, WriterRuleTest,
    ::testing::Values(
        // BarLength is clamped to the scale's positions.
        RuleRow{"BarLengthAboveMaxBecomesMax", kNothing, [](TMeasure& m) { m.SetBarLength(300); },
                kBarLength, 200, 1},
        RuleRow{"BarLengthBelowMinBecomesMin", kNothing, [](TMeasure& m) { m.SetBarLength(-5); },
                kBarLength, 0, 1},
        RuleRow{"BarLengthClampedToScaleMinNotSpan", [](TMeasure& m) { m.SetScaleMin(50); },
                [](TMeasure& m) { m.SetBarLength(30); }, kBarLength, 50, 1},
        RuleRow{"BarLengthSameValueTwiceNotifiesOnce", kNothing,
                [](TMeasure& m) {
                    // The value has to lie inside the scale for this row. A length of 300 written
                    // twice would be stored as 200, differ from it again on the second write, and
                    // notify twice.
                    m.SetBarLength(150);
                    m.SetBarLength(150);
                },
                kBarLength, 150, 1},
        // The written value is compared before clamping: 300 differs from the stored 200.
        RuleRow{"BarLengthComparedBeforeClamping", [](TMeasure& m) { m.SetBarLength(200); },
                [](TMeasure& m) { m.SetBarLength(300); }, kBarLength, 200, 1},
        RuleRow{"BarLengthUnchangedDoesNothing", kNothing, [](TMeasure& m) { m.SetBarLength(100); },
                kBarLength, 100, 0},
        // BarStartPoint above the scale goes one short of ScaleMax.
        RuleRow{"BarStartAboveMaxBecomesOneShort", kNothing,
                [](TMeasure& m) { m.SetBarStartPoint(201); }, kBarStartPoint, 199, 1},
        RuleRow{"BarStartAtMaxStays", kNothing, [](TMeasure& m) { m.SetBarStartPoint(200); },
                kBarStartPoint, 200, 1},
        RuleRow{"BarStartBelowMinBecomesMin", [](TMeasure& m) { m.SetScaleMin(50); },
                [](TMeasure& m) { m.SetBarStartPoint(10); }, kBarStartPoint, 50, 1},
        RuleRow{"BarStartUnchangedDoesNothing", kNothing,
                [](TMeasure& m) { m.SetBarStartPoint(0); }, kBarStartPoint, 0, 0},
        // BarWidth is raised to 4 before the comparison.
        RuleRow{"BarWidthRaisedToFour", kNothing, [](TMeasure& m) { m.SetBarWidth(1); }, kBarWidth,
                4, 1},
        RuleRow{"BarWidthRaisedValueUnchangedDoesNothing", [](TMeasure& m) { m.SetBarWidth(1); },
                [](TMeasure& m) { m.SetBarWidth(1); }, kBarWidth, 4, 0},
        RuleRow{"BarWidthZeroAtFourDoesNothing", [](TMeasure& m) { m.SetBarWidth(4); },
                [](TMeasure& m) { m.SetBarWidth(0); }, kBarWidth, 4, 0},
        // These three notify even when the value does not change.
        RuleRow{"TypeUnitKindSameValueNotifies", kNothing,
                [](TMeasure& m) { m.SetTypeUnitKind(TTypeUnitKind::ukJapanese); },
                [](const TMeasure& m) { return Ord(m.TypeUnitKind()); },
                Ord(TTypeUnitKind::ukJapanese), 1},
        RuleRow{"ScaleMaxSameValueNotifies", kNothing, [](TMeasure& m) { m.SetScaleMax(200); },
                kScaleMax, 200, 1},
        RuleRow{"ScaleMinSameValueNotifies", kNothing, [](TMeasure& m) { m.SetScaleMin(0); },
                kScaleMin, 0, 1},
        // The scale writers keep ScaleMin < ScaleMax and pull BarLength along silently.
        RuleRow{"ScaleMaxAtMinBecomesMinPlusOne", kNothing, [](TMeasure& m) { m.SetScaleMax(0); },
                kScaleMax, 1, 1},
        RuleRow{"ScaleMaxAtMinPullsBarLength", kNothing, [](TMeasure& m) { m.SetScaleMax(0); },
                kBarLength, 1, 1},
        RuleRow{"ScaleMaxBelowBarLengthPullsIt", kNothing, [](TMeasure& m) { m.SetScaleMax(80); },
                kBarLength, 80, 1},
        RuleRow{"ScaleMaxAboveBarLengthLeavesIt", kNothing, [](TMeasure& m) { m.SetScaleMax(300); },
                kBarLength, 100, 1},
        RuleRow{"ScaleMinAboveMaxBecomesMaxMinusOne", kNothing,
                [](TMeasure& m) { m.SetScaleMin(500); }, kScaleMin, 199, 1},
        RuleRow{"ScaleMinAboveMaxRaisesBarLength", kNothing,
                [](TMeasure& m) { m.SetScaleMin(500); }, kBarLength, 199, 1},
        RuleRow{"ScaleMinBelowBarLengthLeavesIt", kNothing, [](TMeasure& m) { m.SetScaleMin(-50); },
                kBarLength, 100, 1},
        RuleRow{"ScaleChangeLeavesBarStartOutside", [](TMeasure& m) { m.SetBarStartPoint(40); },
                [](TMeasure& m) {
                    // Each of the two writes notifies once, hence the expected 2. The default
                    // length 100 still fits the range 100 to 150 and is not moved, while the start
                    // stays at 40, now below ScaleMin: only a write to BarStartPoint applies its
                    // limits.
                    m.SetScaleMax(150);
                    m.SetScaleMin(100);
                },
                kBarStartPoint, 40, 2}),
    rowName<RuleRow>);

TEST(NotificationTest, RunsInsideTheWriteAfterTheValueIsStored) {
    TMeasure ruler;
    std::int64_t seenMax = 0;
    std::int64_t seenLength = 0;
    ruler.SetOnChange([&](QObject* sender) {
        // The downcast is valid because the sender is the ruler itself, which the PlainWriterTest
        // rows confirm by comparing pointers.
        const auto* m = static_cast<TMeasure*>(sender);
        seenMax = m->ScaleMax();
        seenLength = m->BarLength();
    });
    // 60 lies below the default BarLength of 100, so this one write changes two properties. The
    // handler must see both new values; if the notification ran before the length was pulled down,
    // seenLength would be 100.
    ruler.SetScaleMax(60);
    EXPECT_EQ(seenMax, 60);
    EXPECT_EQ(seenLength, 60);
}

TEST(NotificationTest, NoHandlerIsNotAnError) {
    TMeasure ruler;
    // Covers both ways to a notification without a handler: a write that changes a value, here 100
    // to 50, and the direct call to NotifyChange.
    ruler.SetBarLength(50);
    ruler.NotifyChange();
    EXPECT_EQ(ruler.BarLength(), 50);
}

TEST(NotificationTest, PaintingChangesNoPropertyAndDoesNotNotify) {
    CountingRuler counting;
    TMeasure& ruler = counting.ruler();
    // Size 12 and the English unit replace the defaults 8 and Japanese, which fixes the caption
    // rectangle and text expected at the end. Both writes notify, so the count is cleared before
    // painting.
    ruler.SetFontSizeCM(12);
    ruler.SetTypeUnitKind(TTypeUnitKind::ukEnglish);
    counting.reset();

    // The image has the ruler's own size, so the painting coordinates are the ruler's pixel
    // coordinates.
    QImage image(ruler.Width(), ruler.Height(), QImage::Format_RGB32);
    QPainter painter(&image);
    ruler.PaintTo(painter);
    painter.end();

    EXPECT_EQ(counting.notifications(), 0);
    // Figures at 100 mm are drawn one and a half times as large, 18 for a size of 12, so this
    // shows that painting does not leave the enlarged size in the property.
    EXPECT_EQ(ruler.FontSizeCM(), 12);
    EXPECT_EQ(ruler.BarLength(), 100);
    EXPECT_EQ(ruler.Width(), 830);
    EXPECT_EQ(ruler.Height(), 100);
    // The paint fields end holding the unit caption.
    EXPECT_EQ(ruler.TextRect(), (TRect{719, 73, 815, 101}));
    // The rectangle above ends at x 815, where ScaleToX places the scale's end. It is 96 pixels
    // wide at size 12, against 64 at size 8 in the caption rows of paint_pixels_test.cpp. Its
    // bottom, 101, lies one past the control's height of 100.
    EXPECT_EQ(ruler.DrawnText(), QStringLiteral("cm"));
}

// The resize rule ---------------------------------------------------------------------

struct ResizeRow {
    std::string name;
    // Runs on a fresh ruler of 830 by 100 with no arrange step, so the expected count covers
    // everything since construction.
    Action act;
    int width;
    int height;
    int notifications;
};

class ResizeRuleTest : public ::testing::TestWithParam<ResizeRow> {};

TEST_P(ResizeRuleTest, KeepsHeightAtLeastHundred) {
    const ResizeRow& row = GetParam();
    CountingRuler counting;
    row.act(counting.ruler());
    EXPECT_EQ(counting.ruler().Width(), row.width);
    EXPECT_EQ(counting.ruler().Height(), row.height);
    // In the low-height row the final size equals the starting size, so this count is the only
    // check that shows a resize took place at all.
    EXPECT_EQ(counting.notifications(), row.notifications);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ResizeRuleTest,
    ::testing::Values(
        // The raise to 100 resizes again, and that nested run notifies as well.
        ResizeRow{"LowHeightRaisedAndNotifiesTwice", [](TMeasure& m) { m.SetHeight(60); }, 830, 100,
                  2},
        ResizeRow{"TallerHeightKept", [](TMeasure& m) { m.SetHeight(150); }, 830, 150, 1},
        ResizeRow{"WidthHasNoMinimum", [](TMeasure& m) { m.SetWidth(20); }, 20, 100, 1},
        ResizeRow{"SameSizeIsNoResize", [](TMeasure& m) { m.SetHeight(100); }, 830, 100, 0}),
    rowName<ResizeRow>);

// Derived geometry --------------------------------------------------------------------

struct ScaleToXRow {
    std::string name;
    Action arrange;
    std::int32_t pos;
    // The exact, unrounded x coordinate. Rounding to a pixel column happens only when something is
    // drawn.
    long double expected;
};

class RulerScaleToXTest : public ::testing::TestWithParam<ScaleToXRow> {};

TEST_P(RulerScaleToXTest, FollowsWidthMarginsAndScale) {
    TMeasure ruler;
    GetParam().arrange(ruler);
    // Both sides are narrowed to double because the macro compares doubles, allowing a few units
    // in the last place. That tolerance matters for quotients such as 800 / 130, which have no
    // exact binary form.
    EXPECT_DOUBLE_EQ(double(ruler.ScaleToX(GetParam().pos)), double(GetParam().expected));
}

// With ScaleMin at 0, the expected x is the left margin plus pos times the usable width divided by
// ScaleMax. By default that is 800 / 200 = 4 pixels per position, so position 1 lies at 15 + 4 =
// 19 and position 200 at 15 + 800 = 815. With a maximum of 130 a position takes about 6.15 pixels,
// so position 1 lies near 21.15.
INSTANTIATE_TEST_SUITE_P(Table, RulerScaleToXTest,
                         ::testing::Values(ScaleToXRow{"DefaultAtZero", kNothing, 0, 15.0L},
                                           ScaleToXRow{"DefaultAtOne", kNothing, 1, 19.0L},
                                           ScaleToXRow{"DefaultAtMax", kNothing, 200, 815.0L},
                                           ScaleToXRow{"Max130AtOne",
                                                       [](TMeasure& m) { m.SetScaleMax(130); }, 1,
                                                       15.0L + 800.0L / 130.0L},
                                           ScaleToXRow{"NarrowNoMargins",
                                                       [](TMeasure& m) {
                                                           // Width 800 without margins leaves the same 800
                                                           // usable pixels as the default, but the scale now
                                                           // begins at x 0, so position 50 lies at 50 * 4 =
                                                           // 200.
                                                           m.SetWidth(800);
                                                           m.SetMarginHorizontalLeft(0);
                                                           m.SetMarginHorizontalRight(0);
                                                       },
                                                       50, 200.0L}),
                         rowName<ScaleToXRow>);

TEST(RulerTopYTest, IsMarginPlusBarWidth) {
    TMeasure ruler;
    // The default margin 5 plus the bar width 10. After the writes below it is 7 + 12 = 19, so the
    // value follows the current properties; 12 is above the bar width's minimum of 4 and is stored
    // as given.
    EXPECT_EQ(ruler.RulerTopY(), 15);
    ruler.SetMarginVertical(7);
    ruler.SetBarWidth(12);
    EXPECT_EQ(ruler.RulerTopY(), 19);
}

}  // namespace
