// The worksheet window as laid out: every component's place, parent, caption and font, the
// texts drawn on the sheet, the radio groups' items, the captions that fit their controls, the
// spin edits' values and limits, the phrases around the fields, and the backgrounds.

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <optional>
#include <string>
#include <vector>

#include "controls/check_box.h"
#include "controls/radio_group.h"
#include "controls/spin_edit.h"
#include "form_fixture.h"
#include "named_rows.h"
#include "ruler/fonts.h"
#include "worksheet/form_oxtavel.h"
#include "worksheet/phrase_label.h"
#include "worksheet/sheet_label.h"

namespace {

using ::PrintTo;  // a failing row prints its name
using form_test::FormFixture;
using form_test::FormTable;
using form_test::inkBounds;
using form_test::isDark;
using form_test::namedSheetLabels;
using form_test::sheetLabelNamed;
using form_test::widgetNamed;
using form_test::widgetNamedAs;

// These are the families QFontInfo reports once Qt has matched a requested face to an installed
// font. They are compared apart from the requested names, so a substituted font fails the test
// even though the font object still carries the right face name.
const QString kIpaPGothic = QStringLiteral("IPAPGothic");
const QString kIpaGothic = QStringLiteral("IPAGothic");

// Columns of the image that hold at least one dark pixel.
std::vector<int> inkColumns(const QImage& image) {
    // The break below stops at the first dark pixel, so a column is listed once however much ink
    // it holds, and the outer loop over x keeps the list in ascending order. The phrase test
    // relies on that order when it takes the front and back of a list as the nearest and farthest
    // ink. A blank image gives an empty list.
    std::vector<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (isDark(image.pixel(x, y))) {
                columns.push_back(x);
                break;
            }
        }
    }
    return columns;
}

// Qt draws a mnemonic as an underline and not as a character, so measuring the raw text would
// count an ampersand that takes no room on the button. The copy passed by value is edited in
// place: "印刷(&P)" becomes "印刷(P)". Each ampersand goes, including both of a doubled one.
QString withoutMnemonic(QString caption) {
    return caption.remove(u'&');
}

// ---------------------------------------------------------------------------------------------
// Place, parent and caption of every control. Positions are relative to the parent's outer
// top-left corner; for the window's own components, to the sheet's (the client area's).

struct ComponentRow {
    std::string name;
    // Name of the widget that must be the direct parent; "Sheet" stands for the sheet itself and
    // is looked up through widgetNamed like the other names.
    std::string parent;
    QRect geometry;
    // An unset value skips the comparison, which differs from an empty string: that would demand
    // an empty caption. Ampersands belong to the expected text.
    std::optional<QString> caption;  // a button's or check box's text, a group box's title
};

class ComponentLayout : public FormTable<ComponentRow> {};

TEST_P(ComponentLayout, SitsAtItsDesignedPlaceWithItsCaptionAndTheWindowFont) {
    const ComponentRow& row = GetParam();
    QWidget* w = widgetNamed(*form, row.name);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->parentWidget(), widgetNamed(*form, row.parent));
    // Geometry is relative to the direct parent, so moving a group box leaves the rows of its
    // children unchanged. For the place on the sheet, add up the chain: SpinEditMMMax is at x 40 +
    // 8 + 8 + 184 + 334 = 574 and y 16 + 16 + 16 + 16 + 38 = 102.
    EXPECT_EQ(w->geometry(), row.geometry);

    // Push buttons and the check box share QAbstractButton and keep their caption in text(), while
    // group boxes keep it in title(). A row that gives a caption for a widget of neither kind
    // fails, so a caption in the table cannot go uncompared.
    if (row.caption) {
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            EXPECT_EQ(button->text(), *row.caption);
        } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
            EXPECT_EQ(box->title(), *row.caption);
        } else {
            ADD_FAILURE() << row.name << " has no caption to compare";
        }
    }

    // Every control uses the window's font: the proportional face, 12 pixels, no style.
    const QFont font = w->font();
    // The size must have been set in pixels, since pixelSize() returns -1 for a font sized in
    // points. family() gives the name that was asked for and QFontInfo the font really in use, so
    // both are checked.
    EXPECT_EQ(font.pixelSize(), 12);
    EXPECT_EQ(font.family(), kFacePGothic);
    EXPECT_EQ(QFontInfo(font).family(), kIpaPGothic);
    EXPECT_FALSE(font.underline());
    EXPECT_FALSE(font.bold());
    EXPECT_FALSE(font.italic());
}

// Rectangles are x, y, width, height. The rulers repeat every 112 pixels, 100 of height and a gap
// of 12, and the four buttons of PanelButtons adjoin: 1 + 89 = 90, 90 + 65 = 155, 155 + 75 = 230.
// Changing one width therefore means changing the rows to its right too. Empty braces at the end
// leave the caption unset.
INSTANTIATE_TEST_SUITE_P(
    Table, ComponentLayout,
    testing::Values(
        ComponentRow{"Measure1", "Sheet", {32, 40, 830, 100}, {}},
        ComponentRow{"Measure2", "Sheet", {32, 152, 830, 100}, {}},
        ComponentRow{"Measure3", "Sheet", {32, 264, 830, 100}, {}},
        ComponentRow{"Measure4", "Sheet", {32, 376, 830, 100}, {}},
        ComponentRow{"Measure5", "Sheet", {32, 488, 830, 100}, {}},
        ComponentRow{"Measure6", "Sheet", {32, 600, 830, 100}, {}},
        ComponentRow{"PanelButtons", "Sheet", {104, 40, 307, 28}, {}},
        ComponentRow{"ButtonPrinterSetup",
                     "PanelButtons",
                     {1, 1, 89, 25},
                     QStringLiteral("プリンタ設定(&U)")},
        ComponentRow{"ButtonPrintOut", "PanelButtons", {90, 1, 65, 25}, QStringLiteral("印刷(&P)")},
        ComponentRow{"ButtonNew", "PanelButtons", {155, 1, 75, 25}, QStringLiteral("更新(&N)")},
        ComponentRow{
            "ButtonStart", "PanelButtons", {230, 1, 75, 25}, QStringLiteral("初期設定(&S)")},
        ComponentRow{"GroupBoxStart", "Sheet", {334, 38, 355, 627}, QStringLiteral("初期設定")},
        ComponentRow{"ButtonRadioGroupStartClose",
                     "GroupBoxStart",
                     {6, 592, 75, 25},
                     QStringLiteral("閉じる(&X)")},
        ComponentRow{
            "GroupBoxMeasure", "GroupBoxStart", {8, 16, 161, 569}, QStringLiteral("ものさし")},
        ComponentRow{"CheckBoxMarginHorizontal",
                     "GroupBoxMeasure",
                     {8, 16, 97, 17},
                     QStringLiteral("両端の余白(&Y)")},
        ComponentRow{
            "GroupBoxScale", "GroupBoxMeasure", {8, 40, 145, 433}, QStringLiteral("目盛り")},
        ComponentRow{
            "RadioGroupLine", "GroupBoxScale", {7, 16, 130, 105}, QStringLiteral("線の間隔(&V)")},
        ComponentRow{"RadioGroupBoardCharacter",
                     "GroupBoxScale",
                     {7, 128, 130, 201},
                     QStringLiteral("数字・記号(&G)")},
        ComponentRow{
            "GroupBoxMeasureRange", "GroupBoxScale", {7, 336, 130, 81}, QStringLiteral("範囲(&R)")},
        ComponentRow{"SpinEditMeasureMax", "GroupBoxMeasureRange", {40, 16, 49, 21}, {}},
        ComponentRow{"SpinEditMeasureMin", "GroupBoxMeasureRange", {40, 48, 49, 21}, {}},
        ComponentRow{"RadioGroupBackGroundColor",
                     "GroupBoxMeasure",
                     {8, 480, 145, 73},
                     QStringLiteral("色(&C)")},
        ComponentRow{
            "GroupBoxRandom", "GroupBoxStart", {184, 16, 161, 457}, QStringLiteral("測定物")},
        ComponentRow{"GroupBoxLength", "GroupBoxRandom", {8, 16, 145, 225}, QStringLiteral("長さ")},
        ComponentRow{
            "GroupBoxMMRange", "GroupBoxLength", {8, 16, 129, 81}, QStringLiteral("範囲(&H)")},
        ComponentRow{"SpinEditMMMax", "GroupBoxMMRange", {40, 16, 49, 21}, {}},
        ComponentRow{"SpinEditMMMin", "GroupBoxMMRange", {40, 48, 49, 21}, {}},
        ComponentRow{"RadioGroupDivisionRandom",
                     "GroupBoxLength",
                     {8, 104, 129, 113},
                     QStringLiteral("刻み(&K)")},
        ComponentRow{
            "GroupBoxStartPoint", "GroupBoxRandom", {8, 248, 145, 49}, QStringLiteral("始点(&T)")},
        ComponentRow{"SpinEditStandard", "GroupBoxStartPoint", {9, 16, 40, 21}, {}},
        ComponentRow{"SpinEditWidth", "GroupBoxStartPoint", {83, 16, 40, 21}, {}},
        ComponentRow{
            "RadioGroupBarColor", "GroupBoxRandom", {8, 304, 145, 137}, QStringLiteral("色(&L)")},
        ComponentRow{"RadioGroupUnit",
                     "GroupBoxStart",
                     {184, 480, 161, 105},
                     QStringLiteral("解答欄の単位(&I)")}),
    rowName<ComponentRow>);

// ---------------------------------------------------------------------------------------------
// Texts drawn on the sheet: place, font and caption after start-up, and their drawing stays
// inside the box that decides where a double click counts as one on a text.

struct SheetLabelRow {
    std::string name;
    // In the sheet's coordinates, the same ones that Bounds() and Paint() work in.
    QPoint topLeft;
    int pixelSize;
    // The name the font asks for; installedFace below is the family that Qt must resolve it to.
    QString face;
    QString installedFace;
    bool underline;
    std::optional<QString> caption;  // after start-up; the summary line is checked elsewhere
};

class SheetLabelLayout : public FormTable<SheetLabelRow> {};

TEST_P(SheetLabelLayout, StandsAtItsPlaceInItsFontWithItsDrawingInsideItsBox) {
    const SheetLabelRow& row = GetParam();
    TSheetLabel* label = sheetLabelNamed(*form, row.name);
    // Sheet texts are not widgets, so they have their own lookup and are checked through
    // TSheetLabel's accessors instead of through QWidget's.
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(QPoint(label->Left(), label->Top()), row.topLeft);
    EXPECT_TRUE(label->Visible());
    EXPECT_EQ(label->Font().pixelSize(), row.pixelSize);
    EXPECT_EQ(label->Font().family(), row.face);
    EXPECT_EQ(QFontInfo(label->Font()).family(), row.installedFace);
    EXPECT_EQ(label->Font().underline(), row.underline);
    if (row.caption) {
        EXPECT_EQ(label->Caption(), *row.caption);
    }

    // The box holds at least one line of the character height and lies on the sheet.
    EXPECT_GE(label->Height(), row.pixelSize);
    EXPECT_TRUE(form->SheetRect().contains(label->Bounds()))
        << "box " << label->Bounds().x() << "," << label->Bounds().y() << " "
        << label->Bounds().width() << "x" << label->Bounds().height();

    // The image is as large as the sheet and the painter is not shifted, so ink found in the image
    // can be compared with Bounds() directly. An image of the label's size would cut off the very
    // ink that this test looks for outside the box. The white ground leaves the label's own
    // drawing as the dark part.
    QImage image(form->SheetRect().size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read below.
        QPainter painter(&image);
        label->Paint(painter);
    }
    const QRect ink = inkBounds(image);
    // A null rectangle means that no ink was found. The test stops here because the containment
    // check below has no meaning without a drawing.
    ASSERT_FALSE(ink.isNull()) << "nothing drawn";
    EXPECT_TRUE(label->Bounds().contains(ink))
        << "ink " << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height()
        << " outside box " << label->Bounds().x() << "," << label->Bounds().y() << " "
        << label->Bounds().width() << "x" << label->Bounds().height();
}

// Eight spaces for the answer and then the unit, shared by the six answer labels. The unit is the
// first item of RadioGroupUnit, which is the choice after start-up, so a change of that default
// changes this text as well.
const QString kAnswerBlankCentimetres = QStringLiteral("        センチメートル");

// The answer labels start at x 868, six pixels past the rulers' right edge (32 + 830 = 862). The
// first five stand 70 pixels below the top of their ruler, as in 40 + 70 = 110 and 488 + 70 = 558.
// The sixth stands 62 below, at 600 + 62 = 662, so its place does not follow from the step of 112.
// The row of LabelHyoudai1 leaves the caption unset, which skips the text comparison.
INSTANTIATE_TEST_SUITE_P(
    Table, SheetLabelLayout,
    testing::Values(
        SheetLabelRow{"Label00",
                      {64, 11},
                      29,
                      kFacePGothic,
                      kIpaPGothic,
                      false,
                      QStringLiteral("何センチメートルでしょう。")},
        SheetLabelRow{"LabelGappiNamae",
                      {456, 8},
                      29,
                      kFaceGothic,
                      kIpaGothic,
                      true,
                      QStringLiteral("\u3000月\u3000日（\u3000\u3000）名前\u3000\u3000\u3000\u3000"
                                     "    \u3000\u3000")},
        SheetLabelRow{
            "Label001", {64, 1}, 12, kFacePGothic, kIpaPGothic, false, QStringLiteral(" な ん")},
        SheetLabelRow{
            "LabelAnswer1", {868, 110}, 13, kFaceGothic, kIpaGothic, true, kAnswerBlankCentimetres},
        SheetLabelRow{
            "LabelAnswer2", {868, 222}, 13, kFaceGothic, kIpaGothic, true, kAnswerBlankCentimetres},
        SheetLabelRow{
            "LabelAnswer3", {868, 334}, 13, kFaceGothic, kIpaGothic, true, kAnswerBlankCentimetres},
        SheetLabelRow{
            "LabelAnswer4", {868, 446}, 13, kFaceGothic, kIpaGothic, true, kAnswerBlankCentimetres},
        SheetLabelRow{
            "LabelAnswer5", {868, 558}, 13, kFaceGothic, kIpaGothic, true, kAnswerBlankCentimetres},
        SheetLabelRow{
            "LabelAnswer6", {868, 662}, 13, kFaceGothic, kIpaGothic, true, kAnswerBlankCentimetres},
        SheetLabelRow{"LabelProjectName",
                      {8, 720},
                      12,
                      kFacePGothic,
                      kIpaPGothic,
                      false,
                      QStringLiteral("Oxtavel")},
        SheetLabelRow{"LabelHyoudai1", {160, 720}, 11, kFacePGothic, kIpaPGothic, false, {}}),
    rowName<SheetLabelRow>);

TEST_F(FormFixture, SheetTextsLieBeneathEveryControlInDesignedOrder) {
    // Texts are drawn by the sheet itself, beneath its child controls, in the layout's order.
    const auto& labels = form->SheetLabels();
    // The labels carry no name that is read here, so each one's name is found by comparing its
    // address with the named list. The outer loop runs over the sheet's own sequence, and that is
    // what puts the names in order. A label absent from the named list adds nothing to the result.
    std::vector<std::string> order;
    for (const auto& label : labels) {
        for (const auto& [n, l] : namedSheetLabels(*form))
            if (l == label.get()) order.push_back(n);
    }
    // The order is not sorted by name or by place: LabelProjectName and LabelHyoudai1 come between
    // the first and the second answer label.
    const std::vector<std::string> designed = {"Label00",      "LabelGappiNamae",  "Label001",
                                               "LabelAnswer1", "LabelProjectName", "LabelHyoudai1",
                                               "LabelAnswer2", "LabelAnswer3",     "LabelAnswer4",
                                               "LabelAnswer5", "LabelAnswer6"};
    EXPECT_EQ(order, designed);
    // The hidden problem table never shows.
    EXPECT_FALSE(form->StringGrid1->Visible());
}

// ---------------------------------------------------------------------------------------------
// Radio groups: items in one column inside the group, each readable, and the choice that
// start-up makes.

struct RadioGroupRow {
    std::string name;
    // Texts are compared exactly, so the leading space in " 1mm" counts.
    QStringList items;
    // Counted from 0: an index of 1 in RadioGroupDivisionRandom means " 2mm".
    int itemIndexAfterStartUp;
};

class RadioGroupLayout : public FormTable<RadioGroupRow> {};

TEST_P(RadioGroupLayout, ShowsItsItemsInOneReadableColumnWithTheStartUpChoice) {
    const RadioGroupRow& row = GetParam();
    auto* group = widgetNamedAs<TRadioGroup>(*form, row.name);
    ASSERT_NE(group, nullptr);
    // The loop below runs to the group's own count and indexes the expected items with it, so a
    // group with more items than the row would read past the end of the list. Hence the test stops
    // here on a mismatch.
    ASSERT_EQ(group->Count(), row.items.size());
    EXPECT_EQ(group->ItemIndex(), row.itemIndexAfterStartUp);

    // Starting at -1 lets the first item stand at row 0 as far as this check goes. QRect::bottom()
    // is the last row inside the rectangle, so an item at top 20 with height 17 ends at 36 and the
    // next may begin at 37; a strict comparison allows items that touch and rejects items that
    // overlap.
    int previousBottom = -1;
    for (int i = 0; i < group->Count(); ++i) {
        SCOPED_TRACE("item " + std::to_string(i));
        QRadioButton* item = group->Button(i);
        // The text is read twice, from the group's list and from the button that is shown, so the
        // two cannot drift apart. The comparison with isChecked() does the same for the choice:
        // the chosen item must be checked and the others must not be.
        EXPECT_EQ(group->Item(i), row.items[i]);
        EXPECT_EQ(item->text(), row.items[i]);
        EXPECT_EQ(item->isChecked(), i == row.itemIndexAfterStartUp);
        // isHidden() ignores hidden ancestors, so this asks about the item itself and does not
        // depend on whether the panel around it is open.
        EXPECT_FALSE(item->isHidden());

        // One column, top to bottom, within the group and below its caption band.
        const QRect r = item->geometry();
        EXPECT_TRUE(group->rect().contains(r));
        // The height of one line of the group's font serves as the height of the caption band.
        EXPECT_GE(r.top(), group->fontMetrics().height());
        EXPECT_GT(r.top(), previousBottom);
        if (i > 0) {
            EXPECT_EQ(r.left(), group->Button(0)->geometry().left());
        }
        previousBottom = r.bottom();

        // The item's text fits beside its indicator, and its line height in the item.
        QStyleOptionButton option;
        // initFrom() copies the widget's state, rectangle and font metrics but not its text, which
        // is why the text is set separately. The style then returns the area left for the caption
        // once the round indicator and its spacing are taken off.
        option.initFrom(item);
        option.text = item->text();
        const QRect contents =
            item->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, item);
        EXPECT_GE(contents.width(), item->fontMetrics().horizontalAdvance(item->text()))
            << "text cut: " << item->text().toStdString();
        EXPECT_GE(r.height(), item->fontMetrics().height());
    }
}

// Two of these choices show up in other tables: item 1 of RadioGroupDivisionRandom, " 2mm", goes
// with the increment of 2 in the spin edit rows, and item 0 of RadioGroupUnit with the unit in the
// answer labels.
INSTANTIATE_TEST_SUITE_P(
    Table, RadioGroupLayout,
    testing::Values(
        RadioGroupRow{"RadioGroupLine",
                      {QStringLiteral(" 1mm"), QStringLiteral(" 2mm"), QStringLiteral(" 5mm"),
                       QStringLiteral("10mm")},
                      0},
        RadioGroupRow{"RadioGroupBoardCharacter",
                      {QStringLiteral("1cmごと、連続"), QStringLiteral("1cmごと、更新"),
                       QStringLiteral("5cmごと、連続"), QStringLiteral("5cmごと、更新"),
                       QStringLiteral("10cmごと"), QStringLiteral("記号"), QStringLiteral("なし")},
                      0},
        RadioGroupRow{
            "RadioGroupBackGroundColor", {QStringLiteral("淡灰"), QStringLiteral("白")}, 0},
        RadioGroupRow{"RadioGroupDivisionRandom",
                      {QStringLiteral(" 1mm"), QStringLiteral(" 2mm"), QStringLiteral(" 5mm"),
                       QStringLiteral("10mm")},
                      1},
        RadioGroupRow{"RadioGroupBarColor",
                      {QStringLiteral("赤"), QStringLiteral("青"), QStringLiteral("銀"),
                       QStringLiteral("黒"), QStringLiteral("灰")},
                      3},
        RadioGroupRow{"RadioGroupUnit",
                      {QStringLiteral("センチメートル"), QStringLiteral("cm"),
                       QStringLiteral("cm, mm"), QStringLiteral("なし")},
                      0}),
    rowName<RadioGroupRow>);

// ---------------------------------------------------------------------------------------------
// Captions of buttons and the check box are not cut by their controls.

struct CaptionFitRow {
    std::string name;
    // The part of the control that its style reserves for the caption. It depends on the kind of
    // control: a push button loses its frame and margins, a check box its indicator.
    QStyle::SubElement contents;
};

class CaptionFit : public FormTable<CaptionFitRow> {};

TEST_P(CaptionFit, CaptionFitsInsideItsControl) {
    const CaptionFitRow& row = GetParam();
    auto* button = widgetNamedAs<QAbstractButton>(*form, row.name);
    ASSERT_NE(button, nullptr);
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QRect contents = button->style()->subElementRect(row.contents, &option, button);
    // The width is measured without the mnemonic marker, whereas the option above keeps the
    // button's full text.
    const QString shown = withoutMnemonic(button->text());
    EXPECT_GE(contents.width(), button->fontMetrics().horizontalAdvance(shown))
        << shown.toStdString() << " in " << contents.width() << " pixels";
    EXPECT_GE(contents.height(), button->fontMetrics().height());
}

INSTANTIATE_TEST_SUITE_P(
    Table, CaptionFit,
    testing::Values(CaptionFitRow{"ButtonPrinterSetup", QStyle::SE_PushButtonContents},
                    CaptionFitRow{"ButtonPrintOut", QStyle::SE_PushButtonContents},
                    CaptionFitRow{"ButtonNew", QStyle::SE_PushButtonContents},
                    CaptionFitRow{"ButtonStart", QStyle::SE_PushButtonContents},
                    CaptionFitRow{"ButtonRadioGroupStartClose", QStyle::SE_PushButtonContents},
                    CaptionFitRow{"CheckBoxMarginHorizontal", QStyle::SE_CheckBoxContents}),
    rowName<CaptionFitRow>);

TEST_F(FormFixture, CheckBoxStartsChecked) {
    // The control's own accessor and Qt's state are both read, so the test fails if they disagree.
    EXPECT_TRUE(form->CheckBoxMarginHorizontal->Checked());
    EXPECT_TRUE(form->CheckBoxMarginHorizontal->isChecked());
}

// ---------------------------------------------------------------------------------------------
// Spin edits: values and limits as laid out; start-up's step of 2 mm has set the increments of
// the four spin edits of the bar.

struct SpinEditRow {
    std::string name;
    int value;
    int minValue;
    int maxValue;
    int increment;
};

class SpinEditLayout : public FormTable<SpinEditRow> {};

TEST_P(SpinEditLayout, HoldsItsValueLimitsAndIncrement) {
    const SpinEditRow& row = GetParam();
    auto* edit = widgetNamedAs<TSpinEdit>(*form, row.name);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->Value(), row.value);
    // The number, the control's Text() and the text in the field must tell the same value. They
    // are checked separately because a wrong display could otherwise hide behind a right number.
    EXPECT_EQ(edit->Text(), QString::number(row.value));
    EXPECT_EQ(edit->text(), QString::number(row.value)) << "the field shows another text";
    EXPECT_EQ(edit->MinValue(), row.minValue);
    EXPECT_EQ(edit->MaxValue(), row.maxValue);
    EXPECT_EQ(edit->Increment(), row.increment);
}

// Columns are value, minimum, maximum and increment. The two edits of the ruler's range step by
// 10; the other four step by 2, following the start-up choice in RadioGroupDivisionRandom, so a
// new default there means new increments here.
INSTANTIATE_TEST_SUITE_P(Table, SpinEditLayout,
                         testing::Values(SpinEditRow{"SpinEditMeasureMax", 200, 0, 1000, 10},
                                         SpinEditRow{"SpinEditMeasureMin", 0, 0, 200, 10},
                                         SpinEditRow{"SpinEditMMMax", 200, 0, 200, 2},
                                         SpinEditRow{"SpinEditMMMin", 0, 0, 200, 2},
                                         SpinEditRow{"SpinEditStandard", 0, 0, 100, 2},
                                         SpinEditRow{"SpinEditWidth", 0, 0, 100, 2}),
                         rowName<SpinEditRow>);

// ---------------------------------------------------------------------------------------------
// A label and the spin edit over its spaces read as one phrase: the words before the field
// stand clear of it, the unit follows the field closely, and nothing runs into the group box's
// frame.

struct PhraseRow {
    std::string name;
    std::string parent;
    std::string field;
    QPoint topLeft;
    QString caption;
    // Head and tail are the words on either side of the wide gap that the field covers. A single
    // space does not part them: "mm ±" stays whole as the head of LabelRange.
    QString head;
    QString tail;
};

class PhraseLabelLayout : public FormTable<PhraseRow> {};

// Pixels between the field's right edge and the first ink of the words after it, at most.
constexpr int kTailGapMax = 8;
// The group box's frame at its right edge, in pixels.
constexpr int kGroupFrame = 2;

TEST_P(PhraseLabelLayout, ReadsAsOnePhraseAroundItsField) {
    const PhraseRow& row = GetParam();
    auto* label = widgetNamedAs<TPhraseLabel>(*form, row.name);
    QWidget* parent = widgetNamed(*form, row.parent);
    QWidget* field = widgetNamed(*form, row.field);
    ASSERT_NE(label, nullptr);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(label->parentWidget(), parent);
    EXPECT_EQ(label->pos(), row.topLeft);
    EXPECT_EQ(label->height(), 12);
    EXPECT_EQ(label->Caption(), row.caption);
    EXPECT_EQ(label->Head(), row.head);
    EXPECT_EQ(label->Tail(), row.tail);
    EXPECT_EQ(label->font().pixelSize(), 12);
    EXPECT_EQ(QFontInfo(label->font()).family(), kIpaPGothic);

    // The label's own drawing, without the field above it; columns in the parent's pixels.
    QImage image(label->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    // The empty flags leave out the window background and child widgets, so the white fill stays
    // as the ground. Rendering the label by itself also keeps the field, which lies over it in the
    // window, out of the picture; otherwise ink hidden under the field could not be found.
    label->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    std::vector<int> columns = inkColumns(image);
    ASSERT_FALSE(columns.empty()) << "nothing drawn";
    // The field's geometry is in the parent's coordinates, so the label's columns are moved there
    // first. LabelRange stands at x 49, which makes its column 5 the parent's column 54.
    for (int& c : columns) c += label->x();

    const int fieldLeft = field->geometry().left();
    // QRect::right() is the last column inside the field. SpinEditWidth at x 83 with width 40
    // covers 83 to 122, so ink at 82 falls before it and ink at 123 after it. Its unit must then
    // begin no later than column 130 (122 + 8) and end before column 143 (145 - 2).
    const int fieldRight = field->geometry().right();
    std::vector<int> before, under, after;
    for (int c : columns) {
        if (c < fieldLeft)
            before.push_back(c);
        else if (c <= fieldRight)
            under.push_back(c);
        else
            after.push_back(c);
    }
    EXPECT_FALSE(before.empty()) << "the words before the field are missing";
    EXPECT_TRUE(under.empty()) << under.size() << " ink columns hidden under the field, from x "
                               << (under.empty() ? 0 : under.front());
    // The test must stop on an empty list, because front() and back() below need at least one
    // element. As the columns are in ascending order, these are the first and last ink of the
    // unit.
    ASSERT_FALSE(after.empty()) << "the words after the field are missing";
    EXPECT_LE(after.front() - fieldRight, kTailGapMax) << "the unit stands apart from the field";
    EXPECT_LT(after.back(), parent->width() - kGroupFrame)
        << "the unit runs into the group box's frame";
}

// Seven ideographic spaces and one ordinary space make the gap for the field. Both maximum labels
// share this text, and both minimum labels the next one.
const QString kMaxPhrase = QStringLiteral("最大\u3000\u3000\u3000\u3000\u3000\u3000\u3000 mm");
const QString kMinPhrase = QStringLiteral("最低\u3000\u3000\u3000\u3000\u3000\u3000\u3000 mm");

INSTANTIATE_TEST_SUITE_P(Table, PhraseLabelLayout,
                         testing::Values(PhraseRow{"LabelMeasureMax",
                                                   "GroupBoxMeasureRange",
                                                   "SpinEditMeasureMax",
                                                   {8, 24},
                                                   kMaxPhrase,
                                                   QStringLiteral("最大"),
                                                   QStringLiteral("mm")},
                                         PhraseRow{"LabelMeasureMin",
                                                   "GroupBoxMeasureRange",
                                                   "SpinEditMeasureMin",
                                                   {8, 56},
                                                   kMinPhrase,
                                                   QStringLiteral("最低"),
                                                   QStringLiteral("mm")},
                                         PhraseRow{"LabelThermoMax",
                                                   "GroupBoxMMRange",
                                                   "SpinEditMMMax",
                                                   {8, 24},
                                                   kMaxPhrase,
                                                   QStringLiteral("最大"),
                                                   QStringLiteral("mm")},
                                         PhraseRow{"LabelThermoMIn",
                                                   "GroupBoxMMRange",
                                                   "SpinEditMMMin",
                                                   {8, 56},
                                                   kMinPhrase,
                                                   QStringLiteral("最低"),
                                                   QStringLiteral("mm")},
                                         PhraseRow{"LabelRange",
                                                   "GroupBoxStartPoint",
                                                   "SpinEditWidth",
                                                   {49, 24},
                                                   QStringLiteral("mm ±          mm"),
                                                   QStringLiteral("mm ±"),
                                                   QStringLiteral("mm")}),
                         rowName<PhraseRow>);

// ---------------------------------------------------------------------------------------------
// Backgrounds: the sheet and the settings panel white after start-up, the button row in the
// button face colour.

struct BackgroundRow {
    std::string name;
    // Given in the component's own coordinates. It has to miss the component's children and
    // whatever else lies over it, since the test reads the colour from a picture of the whole
    // window.
    QPoint point;  // a point of the component's own background
    bool buttonFace;
};

class Background : public FormTable<BackgroundRow> {};

TEST_P(Background, IsWhiteExceptTheButtonRow) {
    const BackgroundRow& row = GetParam();
    QWidget* w = widgetNamed(*form, row.name);
    ASSERT_NE(w, nullptr);
    const QColor expected =
        row.buttonFace ? QApplication::palette().color(QPalette::Button) : QColor(Qt::white);
    // The palette says which colour the component was given, the grabbed pixel what really appears
    // there. A child or neighbour drawn over the point would leave the first right and the second
    // wrong.
    EXPECT_EQ(w->palette().color(QPalette::Window), expected);
    const QImage grabbed = form->grab().toImage();
    // mapTo() turns the component's point into one of the window's, and that is used directly as a
    // pixel of the grabbed image. This needs one device pixel per widget pixel, as at 100 %.
    const QPoint at = w->mapTo(form.get(), row.point);
    EXPECT_EQ(QColor(grabbed.pixel(at)), expected) << "at " << at.x() << "," << at.y();
}

// The points lie in gaps of the layout. On the sheet, y 146 is between the first ruler's end at
// 140 and the second's start at 152, and x 700 is right of GroupBoxStart, which ends at 689. In
// PanelButtons, y 27 is below the buttons, which end at 26. Moving a control in the component
// table can therefore put one of these points on it.
INSTANTIATE_TEST_SUITE_P(Table, Background,
                         testing::Values(BackgroundRow{"Sheet", {10, 300}, false},
                                         BackgroundRow{"Sheet", {700, 146}, false},
                                         BackgroundRow{"PanelButtons", {200, 27}, true},
                                         BackgroundRow{"GroupBoxStart", {176, 300}, false},
                                         BackgroundRow{"GroupBoxScale", {70, 124}, false},
                                         BackgroundRow{"RadioGroupUnit", {150, 100}, false}),
                         [](const testing::TestParamInfo<BackgroundRow>& info) {
                             // Test names must be unique within a suite, and "Sheet" occurs twice,
                             // so the point is added: SheetAt10x300 and SheetAt700x146.
                             // Coordinates must not be negative, because a minus sign is not
                             // allowed in a test name.
                             return info.param.name + "At" + std::to_string(info.param.point.x()) +
                                    "x" + std::to_string(info.param.point.y());
                         });

}  // namespace
