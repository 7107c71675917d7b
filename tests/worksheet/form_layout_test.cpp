// The worksheet window as laid out: every component's place, caption, items, values and font;
// focus order and stacking; the settings panel's visibility; the double-click reset; the
// window's size and scrolling; printer set-up cancelled; keyboard mnemonics; and the one
// drawing path that the screen and the printer share.

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <csignal>

#include <algorithm>
#include <functional>
#include <ostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ruler/fonts.h"
#include "ruler/measure.h"
#include "named_rows.h"
#include "worksheet/check_box.h"
#include "worksheet/form_oxtavel.h"
#include "worksheet/phrase_label.h"
#include "worksheet/radio_group.h"
#include "worksheet/sheet_label.h"
#include "worksheet/sheet_view.h"
#include "worksheet/spin_edit.h"

namespace {

// A button pressed by its mnemonic clicks 100 ms later; a modal dialog needs a moment to open.
constexpr int kEventTimeoutMs = 5000;

// Font checks compare two names: font().family() gives the family asked for, QFontInfo gives the
// one the system matched. These two constants are the expected matches, so the layout tests fail
// on a machine that substitutes another font, where text widths would differ too.
const QString kIpaPGothic = QStringLiteral("IPAPGothic");
const QString kIpaGothic = QStringLiteral("IPAGothic");

// ---------------------------------------------------------------------------------------------
// Components by their designed names. "Sheet" is the window's own drawing area, the parent of
// everything the window holds directly.

std::vector<std::pair<std::string, QWidget*>> namedWidgets(const TFormOxtavel& f) {
    // The table is rebuilt from the form's members at each call, so its pointers belong to the
    // form passed in and live no longer than it. Names here are the keys of the test tables; a
    // component added to the window is unknown to the tests until it has an entry.
    return {
        {"Sheet", f.SheetView()},
        {"Measure1", f.Measure1},
        {"Measure2", f.Measure2},
        {"Measure3", f.Measure3},
        {"Measure4", f.Measure4},
        {"Measure5", f.Measure5},
        {"Measure6", f.Measure6},
        {"PanelButtons", f.PanelButtons},
        {"ButtonPrinterSetup", f.ButtonPrinterSetup},
        {"ButtonPrintOut", f.ButtonPrintOut},
        {"ButtonNew", f.ButtonNew},
        {"ButtonStart", f.ButtonStart},
        {"GroupBoxStart", f.GroupBoxStart},
        {"GroupBoxMeasure", f.GroupBoxMeasure},
        {"CheckBoxMarginHorizontal", f.CheckBoxMarginHorizontal},
        {"GroupBoxScale", f.GroupBoxScale},
        {"RadioGroupLine", f.RadioGroupLine},
        {"RadioGroupBoardCharacter", f.RadioGroupBoardCharacter},
        {"GroupBoxMeasureRange", f.GroupBoxMeasureRange},
        {"LabelMeasureMax", f.LabelMeasureMax},
        {"LabelMeasureMin", f.LabelMeasureMin},
        {"SpinEditMeasureMax", f.SpinEditMeasureMax},
        {"SpinEditMeasureMin", f.SpinEditMeasureMin},
        {"RadioGroupBackGroundColor", f.RadioGroupBackGroundColor},
        {"GroupBoxRandom", f.GroupBoxRandom},
        {"GroupBoxLength", f.GroupBoxLength},
        {"GroupBoxMMRange", f.GroupBoxMMRange},
        {"LabelThermoMax", f.LabelThermoMax},
        {"LabelThermoMIn", f.LabelThermoMIn},
        {"SpinEditMMMax", f.SpinEditMMMax},
        {"SpinEditMMMin", f.SpinEditMMMin},
        {"RadioGroupDivisionRandom", f.RadioGroupDivisionRandom},
        {"GroupBoxStartPoint", f.GroupBoxStartPoint},
        {"LabelRange", f.LabelRange},
        {"SpinEditStandard", f.SpinEditStandard},
        {"SpinEditWidth", f.SpinEditWidth},
        {"RadioGroupBarColor", f.RadioGroupBarColor},
        {"RadioGroupUnit", f.RadioGroupUnit},
        {"ButtonRadioGroupStartClose", f.ButtonRadioGroupStartClose},
    };
}

// A linear search that answers null for an unknown name. Tests turn that into a failure with
// ASSERT_NE before they use the pointer.
QWidget* widgetNamed(const TFormOxtavel& f, const std::string& name) {
    for (const auto& [n, w] : namedWidgets(f))
        if (n == name) return w;
    return nullptr;
}

// qobject_cast passes null through, so an unknown name and a widget of another class both come
// back as null, and one ASSERT_NE in the caller covers both cases.
template <typename T>
T* widgetNamedAs(const TFormOxtavel& f, const std::string& name) {
    return qobject_cast<T*>(widgetNamed(f, name));
}

// Sheet texts have a table of their own because they are no QWidgets: the sheet paints them,
// childAt() does not find them, and they have no place in the focus chain.
std::vector<std::pair<std::string, TSheetLabel*>> namedSheetLabels(const TFormOxtavel& f) {
    return {
        {"Label00", f.Label00},
        {"LabelGappiNamae", f.LabelGappiNamae},
        {"Label001", f.Label001},
        {"LabelAnswer1", f.LabelAnswer1},
        {"LabelProjectName", f.LabelProjectName},
        {"LabelHyoudai1", f.LabelHyoudai1},
        {"LabelAnswer2", f.LabelAnswer2},
        {"LabelAnswer3", f.LabelAnswer3},
        {"LabelAnswer4", f.LabelAnswer4},
        {"LabelAnswer5", f.LabelAnswer5},
        {"LabelAnswer6", f.LabelAnswer6},
    };
}

// Null here does not have to be an error: DoubleClick asks for a sheet text first and, when it
// gets null, looks the same name up among the widgets.
TSheetLabel* sheetLabelNamed(const TFormOxtavel& f, const std::string& name) {
    for (const auto& [n, l] : namedSheetLabels(f))
        if (n == name) return l;
    return nullptr;
}

// The name of a widget that can hold the keyboard focus: a component, or a radio item as
// "Group[index]".
std::string focusName(const TFormOxtavel& f, const QWidget* w) {
    // QApplication::focusWidget() is null when no widget has the focus; the walk tests then show
    // "(none)" in the list instead of crashing.
    if (!w) return "(none)";
    for (const auto& [n, c] : namedWidgets(f)) {
        if (c == w) return n;
        // Focus inside a radio group rests on one of its buttons, not on the group, so the buttons
        // are searched as well. The fourth button of RadioGroupBarColor gives
        // "RadioGroupBarColor[3]", the form that kTabWalk uses.
        if (auto* group = qobject_cast<TRadioGroup*>(c)) {
            for (int i = 0; i < group->Count(); ++i)
                if (group->Button(i) == w) return n + "[" + std::to_string(i) + "]";
        }
    }
    // WindowComponentsStackInDesignedOrder recognises unnamed helpers by the prefix "(unnamed";
    // changing this text means changing that test too.
    return std::string("(unnamed ") + w->metaObject()->className() + ")";
}

// qGray weights the channels (11 red + 16 green + 5 blue) / 32, so dark means dark to the eye and
// not only black: pure red gives 87 and counts as ink, a light grey of 192 does not. Thin
// antialiased edges on white may fall on the light side.
bool isDark(QRgb pixel) {
    return qGray(pixel) < 128;
}

// The smallest rectangle holding every dark pixel of the image (null if there is none).
QRect inkBounds(const QImage& image) {
    // A default QRect is null, and uniting it with a rectangle gives that rectangle, so the first
    // dark pixel needs no special case. Dark pixels at (3, 4) and (10, 4) give x 3, width 8,
    // height 1.
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (isDark(image.pixel(x, y))) ink |= QRect(x, y, 1, 1);
    return ink;
}

// Columns of the image that hold at least one dark pixel.
std::vector<int> inkColumns(const QImage& image) {
    // Columns come out in ascending order and without repeats. PhraseLabelLayout relies on that
    // when it takes front() and back() as the nearest and farthest ink.
    std::vector<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (isDark(image.pixel(x, y))) {
                columns.push_back(x);
                // One dark pixel settles the column; going on would add the same x again.
                break;
            }
        }
    }
    return columns;
}

// Colours in the order of Rulers(). Comparing with a vector of six equal colours checks in one
// step that there are six rulers and that none of them was missed.
std::vector<TColor> barColors(const TFormOxtavel& f) {
    std::vector<TColor> colors;
    for (TMeasure* ruler : f.Rulers()) colors.push_back(ruler->BarColor());
    return colors;
}

// Takes out the mnemonic marker before a width is measured, since Qt underlines the next character
// instead of drawing the ampersand: "印刷(&P)" becomes "印刷(P)". It removes every ampersand, so a
// caption meant to show one would be measured too narrow.
QString withoutMnemonic(QString caption) {
    return caption.remove(u'&');
}

// A user's double click: press and release, then the second press that the window system
// reports as a double click, and its release.
void doubleClick(QWidget* widget, QPoint pos) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, pos);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
}

// ---------------------------------------------------------------------------------------------
// One window per test, shown and active, as a teacher sees it after start-up.

class FormFixture : public testing::Test {
protected:
    // Builds the window that each test starts from. A window that is never exposed ends the test
    // here, because grabs and clicks would mean nothing. Activation is only recorded: some
    // platforms refuse it, and only the tests that send keys need it and assert it themselves.
    void SetUp() override {
        form = std::make_unique<TFormOxtavel>();
        // Messages that the form reports are collected here, so a test can require that an action
        // reported nothing. The lambda holds a pointer to the fixture and must not outlive it.
        form->SetErrorReporter([this](const QString& message) { errors << message; });
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        windowActive = QTest::qWaitForWindowActive(form.get());
    }
    // The form goes first, while errors still exists. Left to the destructor, members would die in
    // reverse order, errors before form, and a message reported during the form's destruction
    // would reach a dead list.
    void TearDown() override { form.reset(); }

    QWidget* sheet() const { return form->SheetView(); }
    // Finds the first scroll area at any depth below the form and gives null if there is none.
    QScrollArea* scrollArea() const { return form->findChild<QScrollArea*>(); }
    // A point of the sheet with nothing on it: left of the rulers, between two answer blanks.
    static QPoint sheetBackground() { return {10, 300}; }

    // Without a position QTest clicks the widget's centre. It sends the event straight to that
    // widget, whatever lies above it, so this helper alone does not prove that a user could reach
    // the button.
    void closePanel() { QTest::mouseClick(form->ButtonRadioGroupStartClose, Qt::LeftButton); }
    // ButtonStart may lie covered by the open panel. PanelVisibility therefore checks with topAt()
    // that it is uncovered before it calls this.
    void openPanel() { QTest::mouseClick(form->ButtonStart, Qt::LeftButton); }
    // Uses the sheet's background left of the rulers, a point that the settings panel does not
    // cover, so it works with the panel open or closed.
    void resetByDoubleClick() { doubleClick(sheet(), sheetBackground()); }

    // The component that a click at a point of the sheet reaches.
    QWidget* topAt(QPoint sheetPos) const { return sheet()->childAt(sheetPos); }

    std::unique_ptr<TFormOxtavel> form;
    // Tests that send keys assert this first, so that a platform without window activation is
    // named as the cause and not the focus order or a mnemonic.
    bool windowActive = false;
    QStringList errors;
};

// Joins the window fixture with a table row, so each row runs as a test of its own on a fresh
// window and cannot inherit settings from the row before.
template <typename Row>
class FormTable : public FormFixture, public testing::WithParamInterface<Row> {};

// ---------------------------------------------------------------------------------------------
// Place, parent and caption of every control. Positions are relative to the parent's outer
// top-left corner; for the window's own components, to the sheet's (the client area's).

struct ComponentRow {
    std::string name;
    std::string parent;
    QRect geometry;
    // Left empty for components without a caption; the test then compares none, which is different
    // from requiring an empty one.
    std::optional<QString> caption;  // a button's or check box's text, a group box's title
};

class ComponentLayout : public FormTable<ComponentRow> {};

// Checks one component against its row. A mistyped parent name gives a null expected parent and
// fails the comparison, so a wrong table entry cannot pass unnoticed.
TEST_P(ComponentLayout, SitsAtItsDesignedPlaceWithItsCaptionAndTheWindowFont) {
    const ComponentRow& row = GetParam();
    QWidget* w = widgetNamed(*form, row.name);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->parentWidget(), widgetNamed(*form, row.parent));
    EXPECT_EQ(w->geometry(), row.geometry);

    if (row.caption) {
        // The two branches cover the classes that carry captions here: buttons and the check box
        // through QAbstractButton, group boxes and the radio groups through QGroupBox.
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            EXPECT_EQ(button->text(), *row.caption);
        } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
            EXPECT_EQ(box->title(), *row.caption);
        } else {
            // Reached when a row gives a caption to a component of another class; without this the
            // caption would be skipped silently.
            ADD_FAILURE() << row.name << " has no caption to compare";
        }
    }

    // Every control uses the window's font: the proportional face, 12 pixels, no style.
    const QFont font = w->font();
    // A QFont whose size was set in points answers -1 here, so this also proves that the size was
    // given in pixels and does not vary with the screen's resolution.
    EXPECT_EQ(font.pixelSize(), 12);
    EXPECT_EQ(font.family(), kFacePGothic);
    EXPECT_EQ(QFontInfo(font).family(), kIpaPGothic);
    EXPECT_FALSE(font.underline());
    EXPECT_FALSE(font.bold());
    EXPECT_FALSE(font.italic());
}

// The numbers fit together, so changing one usually means changing its neighbours. Rulers are 100
// high at a pitch of 112, which leaves 12 free rows between them (40 to 139, then 152). The
// buttons adjoin: 1 + 89 = 90, 90 + 65 = 155, 155 + 75 = 230, 230 + 75 = 305, inside a row 307
// wide.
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
    QPoint topLeft;
    int pixelSize;
    QString face;
    // The family that the system must match for face, compared through QFontInfo.
    QString installedFace;
    bool underline;
    std::optional<QString> caption;  // after start-up; the summary line is checked elsewhere
};

class SheetLabelLayout : public FormTable<SheetLabelRow> {};

// Compares the label's place and font with the row, then paints the label alone on a blank sheet
// and requires that all its ink falls inside Bounds(). A box that is too small would let a double
// click on visible text count as one on the background.
TEST_P(SheetLabelLayout, StandsAtItsPlaceInItsFontWithItsDrawingInsideItsBox) {
    const SheetLabelRow& row = GetParam();
    TSheetLabel* label = sheetLabelNamed(*form, row.name);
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
    // The whole box must lie on the sheet, since whatever sticks out would be neither shown nor
    // printed.
    EXPECT_TRUE(form->SheetRect().contains(label->Bounds()))
        << "box " << label->Bounds().x() << "," << label->Bounds().y() << " "
        << label->Bounds().width() << "x" << label->Bounds().height();

    // The image is as large as the sheet because Paint() draws at the label's place on the sheet;
    // this lets the ink be compared with Bounds() without any shift.
    QImage image(form->SheetRect().size(), QImage::Format_RGB32);
    // A new QImage has undefined contents, and leftover dark pixels would count as ink.
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read; a QImage must not be examined
        // while a painter is still active on it.
        QPainter painter(&image);
        label->Paint(painter);
    }
    const QRect ink = inkBounds(image);
    // Separates a label that draws nothing from one that draws outside its box; the check after it
    // would fail in both cases and hide which one it was.
    ASSERT_FALSE(ink.isNull()) << "nothing drawn";
    EXPECT_TRUE(label->Bounds().contains(ink))
        << "ink " << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height()
        << " outside box " << label->Bounds().x() << "," << label->Bounds().y() << " "
        << label->Bounds().width() << "x" << label->Bounds().height();
}

// The unit after the eight spaces is the first item of RadioGroupUnit, the choice made at
// start-up. If that choice changes, this caption changes with it.
const QString kAnswerBlankCentimetres = QStringLiteral("        センチメートル");

// The answer blanks start at x 868, 6 pixels right of the rulers, which end at 32 + 830 = 862. The
// first five lie 70 below the top of their ruler (40 + 70 = 110), the sixth 62 below its own (600
// + 62 = 662), so their tops cannot be computed from one pitch.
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
    // SheetLabels() is turned into names in its own order, which is the order of drawing. A label
    // that namedSheetLabels() does not know adds nothing to the list.
    std::vector<std::string> order;
    for (const auto& label : labels) {
        for (const auto& [n, l] : namedSheetLabels(*form))
            if (l == label.get()) order.push_back(n);
    }
    const std::vector<std::string> designed = {"Label00",      "LabelGappiNamae",  "Label001",
                                               "LabelAnswer1", "LabelProjectName", "LabelHyoudai1",
                                               "LabelAnswer2", "LabelAnswer3",     "LabelAnswer4",
                                               "LabelAnswer5", "LabelAnswer6"};
    // Compares names, not pointers, so a failure prints both orders in readable form; a label that
    // is absent or stands twice shows up as well.
    EXPECT_EQ(order, designed);
    // The hidden problem table never shows.
    EXPECT_FALSE(form->StringGrid1->Visible());
}

// ---------------------------------------------------------------------------------------------
// Radio groups: items in one column inside the group, each readable, and the choice that
// start-up makes.

struct RadioGroupRow {
    std::string name;
    QStringList items;
    // The index after start-up code has run. The Tab walk, the focus rows of the mnemonics and the
    // double-click reset expect the same choices, so a new default has to be changed there too.
    int itemIndexAfterStartUp;
};

class RadioGroupLayout : public FormTable<RadioGroupRow> {};

// Checks the items against the row, then their geometry from top to bottom, then whether each text
// has room beside its indicator.
TEST_P(RadioGroupLayout, ShowsItsItemsInOneReadableColumnWithTheStartUpChoice) {
    const RadioGroupRow& row = GetParam();
    auto* group = widgetNamedAs<TRadioGroup>(*form, row.name);
    ASSERT_NE(group, nullptr);
    // Stops the test if the counts differ, because the loop below uses one index for both the
    // buttons and row.items.
    ASSERT_EQ(group->Count(), row.items.size());
    EXPECT_EQ(group->ItemIndex(), row.itemIndexAfterStartUp);

    // One less than the smallest possible top, so the first item passes the comparison in the loop
    // without a special case.
    int previousBottom = -1;
    for (int i = 0; i < group->Count(); ++i) {
        SCOPED_TRACE("item " + std::to_string(i));
        QRadioButton* item = group->Button(i);
        EXPECT_EQ(group->Item(i), row.items[i]);
        EXPECT_EQ(item->text(), row.items[i]);
        // Exactly the chosen item may be checked, so this finds a group whose ItemIndex()
        // disagrees with its buttons.
        EXPECT_EQ(item->isChecked(), i == row.itemIndexAfterStartUp);
        EXPECT_FALSE(item->isHidden());

        // One column, top to bottom, within the group and below its caption band.
        const QRect r = item->geometry();
        EXPECT_TRUE(group->rect().contains(r));
        // Takes one line height of the group's font as the band that the caption needs; an item
        // starting higher would be drawn into the caption.
        EXPECT_GE(r.top(), group->fontMetrics().height());
        // QRect::bottom() is top + height - 1, so items that adjoin pass and items that share a
        // row fail: an item at 10 with height 20 has bottom 29, and the next may start at 30.
        EXPECT_GT(r.top(), previousBottom);
        if (i > 0) {
            EXPECT_EQ(r.left(), group->Button(0)->geometry().left());
        }
        previousBottom = r.bottom();

        // The item's text fits beside its indicator, and its line height in the item.
        QStyleOptionButton option;
        // initFrom() copies the size, state, palette and font metrics but not the text, which is
        // why the text is set separately.
        option.initFrom(item);
        option.text = item->text();
        // The style itself is asked for the area beside the round indicator, so the check holds
        // for the style in use and not for an assumed indicator width.
        const QRect contents =
            item->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, item);
        EXPECT_GE(contents.width(), item->fontMetrics().horizontalAdvance(item->text()))
            << "text cut: " << item->text().toStdString();
        EXPECT_GE(r.height(), item->fontMetrics().height());
    }
}

// The leading spaces in " 1mm" belong to the texts and are compared exactly. The start-up choices
// to remember are index 1 of RadioGroupDivisionRandom, " 2mm", which sets the increments that
// SpinEditLayout expects, and index 3 of RadioGroupBarColor, black, which a reset brings back.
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
    // Which rectangle to ask the style for: a push button loses room to its frame, a check box to
    // its indicator.
    QStyle::SubElement contents;
};

class CaptionFit : public FormTable<CaptionFitRow> {};

// Asks the style how much room the caption gets and compares that with the width and line height
// of the text as drawn, without the mnemonic marker.
TEST_P(CaptionFit, CaptionFitsInsideItsControl) {
    const CaptionFitRow& row = GetParam();
    auto* button = widgetNamedAs<QAbstractButton>(*form, row.name);
    ASSERT_NE(button, nullptr);
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QRect contents = button->style()->subElementRect(row.contents, &option, button);
    // Measuring the raw text would count the ampersand, which is not drawn, and could report a
    // caption as cut that in fact fits.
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
    // Asks both the class's own accessor and Qt's, so a stored state that differs from the box on
    // the screen is noticed.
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
    // The amount of one step. For the four fields of the bar it follows from the step chosen at
    // start-up, not from the layout.
    int increment;
};

class SpinEditLayout : public FormTable<SpinEditRow> {};

// Value(), Text() and text() must agree, because the number held and the text shown in the field
// could otherwise drift apart without notice.
TEST_P(SpinEditLayout, HoldsItsValueLimitsAndIncrement) {
    const SpinEditRow& row = GetParam();
    auto* edit = widgetNamedAs<TSpinEdit>(*form, row.name);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->Value(), row.value);
    EXPECT_EQ(edit->Text(), QString::number(row.value));
    EXPECT_EQ(edit->text(), QString::number(row.value)) << "the field shows another text";
    EXPECT_EQ(edit->MinValue(), row.minValue);
    EXPECT_EQ(edit->MaxValue(), row.maxValue);
    EXPECT_EQ(edit->Increment(), row.increment);
}

// The two scale fields step by 10. The other four step by 2, matching the choice " 2mm" in
// RadioGroupDivisionRandom; if start-up chose another step, these four increments would have to
// follow.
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
    // The spin edit that lies over the gap in the label's caption; the drawing is judged by this
    // field's edges.
    std::string field;
    QPoint topLeft;
    QString caption;
    QString head;
    // The words that must appear right of the field, as head holds those left of it; the spaces
    // between them belong to neither.
    QString tail;
};

class PhraseLabelLayout : public FormTable<PhraseRow> {};

// Pixels between the field's right edge and the first ink of the words after it, at most.
constexpr int kTailGapMax = 8;
// The group box's frame at its right edge, in pixels.
constexpr int kGroupFrame = 2;

// Renders the label alone, sorts its ink columns into those left of, under and right of the field,
// and requires ink on both sides and none hidden beneath. For LabelMeasureMax the field spans x 40
// to 88, so the unit must start by 96 and end before 128 in a box 130 wide.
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
    // The empty flags leave out the widget's background and children, so only the label's own
    // drawing lands on the white image and only text can be dark.
    label->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    std::vector<int> columns = inkColumns(image);
    ASSERT_FALSE(columns.empty()) << "nothing drawn";
    // Moves the columns from the label's pixels to the parent's, the ones in which the field's
    // geometry is given.
    for (int& c : columns) c += label->x();

    const int fieldLeft = field->geometry().left();
    // QRect::right() is left + width - 1, the last column that the field covers; that is why the
    // sorting below uses <= for it.
    const int fieldRight = field->geometry().right();
    std::vector<int> before, under, after;
    // The columns arrive in ascending order and each part keeps that order, so after.front() is
    // the ink nearest to the field and after.back() the ink nearest to the frame.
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
    // Has to stop the test, since front() and back() of an empty vector are undefined.
    ASSERT_FALSE(after.empty()) << "the words after the field are missing";
    EXPECT_LE(after.front() - fieldRight, kTailGapMax) << "the unit stands apart from the field";
    EXPECT_LT(after.back(), parent->width() - kGroupFrame)
        << "the unit runs into the group box's frame";
}

// Seven full-width spaces and an ordinary one hold the place of the field. The caption is compared
// exactly, so another number of spaces fails even if the phrase still looks right.
const QString kMaxPhrase = QStringLiteral("最大\u3000\u3000\u3000\u3000\u3000\u3000\u3000 mm");
const QString kMinPhrase = QStringLiteral("最低\u3000\u3000\u3000\u3000\u3000\u3000\u3000 mm");

// In the last row the head is "mm ±": a single space stays inside the head, and only the long run
// of spaces separates it from the tail.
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
    // Must hit the component itself and no child, text or frame, or the grabbed pixel would belong
    // to something else.
    QPoint point;  // a point of the component's own background
    bool buttonFace;
};

class Background : public FormTable<BackgroundRow> {};

// Checks both the palette and a pixel of the grabbed window: the palette tells what colour is set,
// the pixel whether it is really painted and not covered.
TEST_P(Background, IsWhiteExceptTheButtonRow) {
    const BackgroundRow& row = GetParam();
    QWidget* w = widgetNamed(*form, row.name);
    ASSERT_NE(w, nullptr);
    // The button colour is read from the application's palette instead of being fixed, so the row
    // holds under any system theme.
    const QColor expected =
        row.buttonFace ? QApplication::palette().color(QPalette::Button) : QColor(Qt::white);
    EXPECT_EQ(w->palette().color(QPalette::Window), expected);
    const QImage grabbed = form->grab().toImage();
    // The grab covers the whole window, so the point is moved into the window's pixels. Reading
    // the image at that point assumes one image pixel for each widget pixel.
    const QPoint at = w->mapTo(form.get(), row.point);
    EXPECT_EQ(QColor(grabbed.pixel(at)), expected) << "at " << at.x() << "," << at.y();
}

// The points lie in narrow gaps. (700, 146) of the sheet is between rulers 1 and 2, rows 140 to
// 151, and right of the panel, which ends at 689. (200, 27) of the button row is below the
// buttons, whose last row is 25. (70, 124) of GroupBoxScale is between its two radio groups, rows
// 121 to 127.
INSTANTIATE_TEST_SUITE_P(Table, Background,
                         testing::Values(BackgroundRow{"Sheet", {10, 300}, false},
                                         BackgroundRow{"Sheet", {700, 146}, false},
                                         BackgroundRow{"PanelButtons", {200, 27}, true},
                                         BackgroundRow{"GroupBoxStart", {176, 300}, false},
                                         BackgroundRow{"GroupBoxScale", {70, 124}, false},
                                         BackgroundRow{"RadioGroupUnit", {150, 100}, false}),
                         [](const testing::TestParamInfo<BackgroundRow>& info) {
                             // Test names must be unique within a suite and "Sheet" stands here
                             // twice, so the point joins the name: SheetAt10x300 and
                             // SheetAt700x146.
                             return info.param.name + "At" + std::to_string(info.param.point.x()) +
                                    "x" + std::to_string(info.param.point.y());
                         });

// ---------------------------------------------------------------------------------------------
// Focus order: within every container the designed Tab order; and Tab walks the whole window
// in reading order, entering each radio group on its chosen item.

struct TabOrderRow {
    std::string name;  // the container
    // Direct children only, in the expected order; a name of a deeper descendant would never be
    // met and would make the row fail.
    std::vector<std::string> children;
};

class TabOrder : public FormTable<TabOrderRow> {};

// Compares relative order, not adjacency: other widgets may stand between two listed children in
// the chain without failing the row.
TEST_P(TabOrder, FollowsTheDesignedOrderWithinItsContainer) {
    const TabOrderRow& row = GetParam();
    QWidget* container = widgetNamed(*form, row.name);
    ASSERT_NE(container, nullptr);
    std::vector<QWidget*> listed;
    for (const std::string& name : row.children) listed.push_back(widgetNamed(*form, name));

    // The listed children in the order the focus chain meets them.
    std::vector<std::string> order;
    // Begins after the container and stops on coming back to it, since the chain is a ring through
    // the whole window.
    for (QWidget* w = container->nextInFocusChain(); w && w != container;
         w = w->nextInFocusChain()) {
        if (w->parentWidget() != container) continue;
        // Passes over direct children that the row does not list, such as the rulers on the sheet
        // or helper widgets without a designed name.
        if (std::find(listed.begin(), listed.end(), w) == listed.end()) continue;
        order.push_back(focusName(*form, w));
    }
    EXPECT_EQ(order, row.children);
}

// ButtonStart is listed although it is hidden at start-up: the focus chain contains hidden widgets
// too, whereas the key presses of the walk tests skip them.
INSTANTIATE_TEST_SUITE_P(
    Table, TabOrder,
    testing::Values(
        TabOrderRow{"Sheet", {"PanelButtons", "GroupBoxStart"}},
        TabOrderRow{"PanelButtons",
                    {"ButtonPrinterSetup", "ButtonPrintOut", "ButtonNew", "ButtonStart"}},
        TabOrderRow{
            "GroupBoxStart",
            {"GroupBoxMeasure", "GroupBoxRandom", "RadioGroupUnit", "ButtonRadioGroupStartClose"}},
        TabOrderRow{"GroupBoxMeasure",
                    {"CheckBoxMarginHorizontal", "GroupBoxScale", "RadioGroupBackGroundColor"}},
        TabOrderRow{"GroupBoxScale",
                    {"RadioGroupLine", "RadioGroupBoardCharacter", "GroupBoxMeasureRange"}},
        TabOrderRow{"GroupBoxMeasureRange", {"SpinEditMeasureMax", "SpinEditMeasureMin"}},
        TabOrderRow{"GroupBoxRandom",
                    {"GroupBoxLength", "GroupBoxStartPoint", "RadioGroupBarColor"}},
        TabOrderRow{"GroupBoxLength", {"GroupBoxMMRange", "RadioGroupDivisionRandom"}},
        TabOrderRow{"GroupBoxMMRange", {"SpinEditMMMax", "SpinEditMMMin"}},
        TabOrderRow{"GroupBoxStartPoint", {"SpinEditStandard", "SpinEditWidth"}}),
    rowName<TabOrderRow>);

// The controls that Tab visits after start-up, from the first button round to it again.
const std::vector<std::string> kTabWalk = {
    "ButtonPrinterSetup",
    "ButtonPrintOut",
    "ButtonNew",
    // ButtonStart is hidden while the panel is open.
    "CheckBoxMarginHorizontal",
    "RadioGroupLine[0]",
    "RadioGroupBoardCharacter[0]",
    "SpinEditMeasureMax",
    "SpinEditMeasureMin",
    "RadioGroupBackGroundColor[0]",
    "SpinEditMMMax",
    "SpinEditMMMin",
    "RadioGroupDivisionRandom[1]",
    "SpinEditStandard",
    "SpinEditWidth",
    "RadioGroupBarColor[3]",
    "RadioGroupUnit[0]",
    "ButtonRadioGroupStartClose",
    "ButtonPrinterSetup",
};

// Presses real Tab keys, so unlike the chain test it also covers what is hidden, what accepts
// focus and which radio button a group is entered on.
TEST_F(FormFixture, TabWalksTheWindowInReadingOrder) {
    ASSERT_TRUE(windowActive) << "the platform does not activate the window";
    form->ButtonPrinterSetup->setFocus(Qt::TabFocusReason);
    std::vector<std::string> walk = {focusName(*form, QApplication::focusWidget())};
    for (std::size_t i = 1; i < kTabWalk.size(); ++i) {
        // Each press goes to the widget that has the focus at that moment; sending them all to one
        // widget would not follow the walk.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walk.push_back(focusName(*form, QApplication::focusWidget()));
    }
    EXPECT_EQ(walk, kTabWalk);
}

TEST_F(FormFixture, ShiftTabWalksBackwards) {
    ASSERT_TRUE(windowActive) << "the platform does not activate the window";
    form->ButtonPrinterSetup->setFocus(Qt::BacktabFocusReason);
    std::vector<std::string> walk = {focusName(*form, QApplication::focusWidget())};
    for (std::size_t i = 1; i < kTabWalk.size(); ++i) {
        // Shift+Tab reaches a widget as the key Backtab with Shift held, so both are sent.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        walk.push_back(focusName(*form, QApplication::focusWidget()));
    }
    // The list begins and ends with the same button, so its reverse is the expected backward round
    // from the same start.
    std::vector<std::string> expected(kTabWalk.rbegin(), kTabWalk.rend());
    EXPECT_EQ(walk, expected);
}

// ---------------------------------------------------------------------------------------------
// Stacking: where two components overlap by design, the later one is on top and takes the
// mouse.

struct StackingRow {
    std::string name;
    std::string container;
    // Has to lie inside both components, which the test verifies; elsewhere the row would say
    // nothing about their stacking.
    QPoint point;  // in the container's pixels, inside both components
    std::string top;
    std::string covered;
    // ButtonStart is hidden after start-up and appears when the panel closes. Closing and
    // reopening is the way to get it shown and covered at the same time.
    bool startButtonShown;  // close and reopen the panel first
};

class Stacking : public FormTable<StackingRow> {};

// First makes sure that both components are visible and contain the point, then asks the container
// which widget a click there reaches.
TEST_P(Stacking, LaterComponentLiesAbove) {
    const StackingRow& row = GetParam();
    if (row.startButtonShown) {
        closePanel();
        openPanel();
        ASSERT_FALSE(form->ButtonStart->isHidden());
        ASSERT_FALSE(form->GroupBoxStart->isHidden());
    }
    QWidget* container = widgetNamed(*form, row.container);
    QWidget* top = widgetNamed(*form, row.top);
    QWidget* covered = widgetNamed(*form, row.covered);
    ASSERT_NE(container, nullptr);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(covered, nullptr);
    // Both really are there.
    ASSERT_TRUE(covered->isVisible());
    // isVisible() stays true for a widget that others cover, so it can be required of both. A
    // hidden widget would be skipped by childAt(), and the row would pass without any overlap.
    ASSERT_TRUE(top->isVisible());
    ASSERT_TRUE(covered->rect().contains(covered->mapFrom(container, row.point)));
    ASSERT_TRUE(top->rect().contains(top->mapFrom(container, row.point)));

    // childAt() gives the innermost widget, which may be a part of the upper component, such as a
    // box inside the panel; hence the ancestor test below.
    QWidget* hit = container->childAt(row.point);
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit == top || top->isAncestorOf(hit))
        << "reached " << focusName(*form, hit) << " instead of " << row.top;
}

// Points follow from the layout. ButtonNew starts at 104 + 155 = 259 on the sheet and is 75 wide,
// so x 296 is its middle. (409, 66) lies in the strip of the button row below its buttons, under
// the panel that starts at x 334. (371, 53) is the centre of ButtonStart.
INSTANTIATE_TEST_SUITE_P(
    Table, Stacking,
    testing::Values(
        StackingRow{
            "PanelButtonsOverMeasure1", "Sheet", {200, 66}, "PanelButtons", "Measure1", false},
        StackingRow{"ButtonNewOverMeasure1", "Sheet", {296, 53}, "ButtonNew", "Measure1", false},
        StackingRow{"PanelOverMeasure1", "Sheet", {500, 90}, "GroupBoxStart", "Measure1", false},
        StackingRow{"PanelOverMeasure2", "Sheet", {500, 202}, "GroupBoxStart", "Measure2", false},
        StackingRow{"PanelOverMeasure3", "Sheet", {500, 314}, "GroupBoxStart", "Measure3", false},
        StackingRow{"PanelOverMeasure4", "Sheet", {500, 426}, "GroupBoxStart", "Measure4", false},
        StackingRow{"PanelOverMeasure5", "Sheet", {500, 538}, "GroupBoxStart", "Measure5", false},
        StackingRow{"PanelOverMeasure6", "Sheet", {500, 650}, "GroupBoxStart", "Measure6", false},
        StackingRow{
            "PanelOverButtonRow", "Sheet", {409, 66}, "GroupBoxStart", "PanelButtons", false},
        StackingRow{
            "PanelOverShownStartButton", "Sheet", {371, 53}, "GroupBoxStart", "ButtonStart", true},
        StackingRow{"ScaleMaxFieldOverItsLabel",
                    "GroupBoxMeasureRange",
                    {64, 28},
                    "SpinEditMeasureMax",
                    "LabelMeasureMax",
                    false},
        StackingRow{"ScaleMinFieldOverItsLabel",
                    "GroupBoxMeasureRange",
                    {64, 60},
                    "SpinEditMeasureMin",
                    "LabelMeasureMin",
                    false},
        StackingRow{"LengthMaxFieldOverItsLabel",
                    "GroupBoxMMRange",
                    {64, 28},
                    "SpinEditMMMax",
                    "LabelThermoMax",
                    false},
        StackingRow{"LengthMinFieldOverItsLabel",
                    "GroupBoxMMRange",
                    {64, 60},
                    "SpinEditMMMin",
                    "LabelThermoMIn",
                    false},
        StackingRow{"SpreadFieldOverItsLabel",
                    "GroupBoxStartPoint",
                    {100, 28},
                    "SpinEditWidth",
                    "LabelRange",
                    false}),
    rowName<StackingRow>);

TEST_F(FormFixture, WindowComponentsStackInDesignedOrder) {
    // Bottom first, as in the layout: Measure2 .. Measure6, Measure1, the button row, the panel.
    std::vector<std::string> order;
    // Qt keeps sibling widgets in children() from bottom to top, so this list is the stacking
    // order itself. Only the sheet's direct children appear in it.
    for (QObject* child : sheet()->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        // children() also holds objects that are no widgets; these have no place in the stacking.
        if (!w) continue;
        const std::string name = focusName(*form, w);
        // Drops helpers by the fallback text of focusName(), so an internal widget without a
        // designed name does not disturb the comparison.
        if (name.rfind("(unnamed", 0) != 0) order.push_back(name);
    }
    const std::vector<std::string> designed = {"Measure2",     "Measure3",     "Measure4",
                                               "Measure5",     "Measure6",     "Measure1",
                                               "PanelButtons", "GroupBoxStart"};
    EXPECT_EQ(order, designed);
}

// ---------------------------------------------------------------------------------------------
// The settings panel and its opening button.

enum class Step { ClosePanel, OpenPanel, Reset };

struct VisibilityRow {
    std::string name;
    // Carried out in order on a fresh window; an empty list checks the state right after start-up.
    std::vector<Step> steps;
    bool panelShown;
    bool startButtonShown;
};

class PanelVisibility : public FormTable<VisibilityRow> {};

// Plays the steps, each one only if a user could take it, then checks which of the panel and the
// opening button are shown and which of them a click at the button's place reaches.
TEST_P(PanelVisibility, FollowsTheVisibilityTable) {
    const VisibilityRow& row = GetParam();
    for (Step step : row.steps) {
        switch (step) {
            case Step::ClosePanel:
                // QTest would send the click to a hidden button as well, so visibility is required
                // before the step.
                ASSERT_TRUE(form->ButtonRadioGroupStartClose->isVisible());
                closePanel();
                break;
            case Step::OpenPanel:
                ASSERT_TRUE(form->ButtonStart->isVisible());
                // The button's geometry is relative to PanelButtons and topAt() wants sheet
                // pixels, so the row's position is added: (267, 13) + (104, 40) = (371, 53).
                ASSERT_EQ(topAt(form->ButtonStart->geometry().center() + form->PanelButtons->pos()),
                          form->ButtonStart)
                    << "the opening button is covered";
                openPanel();
                break;
            case Step::Reset:
                resetByDoubleClick();
                break;
        }
    }
    EXPECT_EQ(form->GroupBoxStart->isVisible(), row.panelShown);
    EXPECT_EQ(form->ButtonStart->isVisible(), row.startButtonShown);
    EXPECT_TRUE(form->PanelButtons->isVisible());

    // Where the opening button lies, the click reaches the panel while it is open and the
    // button when the panel is closed and the button shown.
    QWidget* hit = topAt(form->ButtonStart->geometry().center() + form->PanelButtons->pos());
    // Being shown and being reachable are separate results: after reopening, both widgets are
    // shown but the panel takes the click, so the open panel is tested first.
    if (row.panelShown) {
        EXPECT_TRUE(form->GroupBoxStart->isAncestorOf(hit)) << focusName(*form, hit);
    } else if (row.startButtonShown) {
        EXPECT_EQ(hit, form->ButtonStart) << focusName(*form, hit);
    }
}

// The pairs show the rule: closing reveals the opening button, reopening leaves it shown beneath
// the panel, and a reset hides it again only while the panel is open.
INSTANTIATE_TEST_SUITE_P(
    Table, PanelVisibility,
    testing::Values(
        VisibilityRow{"AfterStartUp", {}, true, false},
        VisibilityRow{"ClosingShowsTheOpeningButton", {Step::ClosePanel}, false, true},
        VisibilityRow{
            "OpeningLeavesTheButtonCovered", {Step::ClosePanel, Step::OpenPanel}, true, true},
        VisibilityRow{"ClosingAgainUncoversIt",
                      {Step::ClosePanel, Step::OpenPanel, Step::ClosePanel},
                      false,
                      true},
        VisibilityRow{"ResetWithThePanelOpen", {Step::Reset}, true, false},
        VisibilityRow{"ResetAfterReopeningHidesTheButton",
                      {Step::ClosePanel, Step::OpenPanel, Step::Reset},
                      true,
                      false},
        // The settings stay reachable: a reset hides the opening button only under the panel.
        VisibilityRow{
            "ResetWithThePanelClosedKeepsTheButton", {Step::ClosePanel, Step::Reset}, false, true}),
    rowName<VisibilityRow>);

// ---------------------------------------------------------------------------------------------
// Double click: only the window's own background resets the settings. The bars are made red
// first; a reset makes them black again.

struct DoubleClickRow {
    std::string name;
    std::string target;           // a component, or a sheet text (its box's centre)
    // Needed where the centre would hit something else: the centre of the sheet lies under rulers
    // and panel, and that of a group box usually on an inner control.
    std::optional<QPoint> point;  // in the component's pixels; its centre if not given
    bool resets;
};

class DoubleClick : public FormTable<DoubleClickRow> {};

// Makes the bars red, double-clicks the row's target, and takes the colour as the sign: black bars
// and index 3 mean a reset, red bars and index 0 mean none.
TEST_P(DoubleClick, ResetsOnlyOnTheWindowBackground) {
    const DoubleClickRow& row = GetParam();
    form->RadioGroupBarColor->SetItemIndex(0);  // "赤"
    // Confirms that the choice reached the six rulers. Without it, bars that never turned red
    // would look like a successful reset.
    ASSERT_EQ(barColors(*form), std::vector<TColor>(6, clRed));

    QWidget* target = nullptr;
    QPoint point;
    // A sheet text has no widget of its own, so the sheet receives the click at the centre of the
    // text's box and must itself decide that this is not background.
    if (TSheetLabel* label = sheetLabelNamed(*form, row.target)) {
        target = sheet();
        point = label->Bounds().center();
        // Null means that no child widget of the sheet lies there, so the click really falls on
        // the drawn text.
        ASSERT_EQ(topAt(point), nullptr) << "a control covers the text";
    } else {
        QWidget* component = widgetNamed(*form, row.target);
        ASSERT_NE(component, nullptr);
        ASSERT_TRUE(component->isVisible());
        // The double click goes where the window system would send it: to the innermost
        // widget under the point, which must be the component or a part of it.
        const QPoint inWindow =
            component->mapTo(form.get(), row.point.value_or(component->rect().center()));
        target = form->childAt(inWindow);
        ASSERT_NE(target, nullptr);
        // The controls are descendants of the sheet, so for the sheet an ancestor test would
        // accept a point on any of them; here the sheet itself must be hit.
        if (component == sheet()) {
            ASSERT_EQ(target, sheet()) << "the point reaches " << focusName(*form, target);
        } else {
            ASSERT_TRUE(target == component || component->isAncestorOf(target))
                << "the point reaches " << focusName(*form, target);
        }
        // The position is converted again because the widget that receives the events may be an
        // inner part of the component, with its own origin.
        point = target->mapFrom(form.get(), inWindow);
    }

    doubleClick(target, point);

    if (row.resets) {
        // Both the radio group and the rulers are checked, since a reset must change the choice as
        // well as the drawing that depends on it.
        EXPECT_EQ(form->RadioGroupBarColor->ItemIndex(), 3);
        EXPECT_EQ(barColors(*form), std::vector<TColor>(6, clBlack));
    } else {
        EXPECT_EQ(form->RadioGroupBarColor->ItemIndex(), 0);
        EXPECT_EQ(barColors(*form), std::vector<TColor>(6, clRed));
    }
    // A double click never opens or closes the panel.
    EXPECT_TRUE(form->GroupBoxStart->isVisible());
    EXPECT_TRUE(errors.isEmpty());
}

// Background points keep clear of their neighbours: (600, 710) is below the last ruler, which ends
// at 700, and above the texts at 720; (940, 300) is between the answer blanks at 222 and 334.
// Ruler points avoid the panels: (40, 60) in Measure1 is (72, 100) on the sheet, (780, 50) in
// Measure6 is (812, 650).
INSTANTIATE_TEST_SUITE_P(
    Table, DoubleClick,
    testing::Values(DoubleClickRow{"SheetLeftOfTheRulers", "Sheet", QPoint(10, 300), true},
                    DoubleClickRow{"SheetBetweenTwoRulers", "Sheet", QPoint(700, 146), true},
                    DoubleClickRow{"SheetBetweenTwoAnswerBlanks", "Sheet", QPoint(940, 300), true},
                    DoubleClickRow{"SheetBelowTheLastRuler", "Sheet", QPoint(600, 710), true},
                    DoubleClickRow{"Title", "Label00", {}, false},
                    DoubleClickRow{"ReadingAid", "Label001", {}, false},
                    DoubleClickRow{"DateAndName", "LabelGappiNamae", {}, false},
                    DoubleClickRow{"FirstAnswerBlank", "LabelAnswer1", {}, false},
                    DoubleClickRow{"LastAnswerBlank", "LabelAnswer6", {}, false},
                    DoubleClickRow{"ProjectName", "LabelProjectName", {}, false},
                    DoubleClickRow{"SummaryLine", "LabelHyoudai1", {}, false},
                    DoubleClickRow{"FirstRuler", "Measure1", QPoint(40, 60), false},
                    DoubleClickRow{"LastRuler", "Measure6", QPoint(780, 50), false},
                    DoubleClickRow{"RenewButton", "ButtonNew", {}, false},
                    DoubleClickRow{"ButtonRowBackground", "PanelButtons", QPoint(200, 27), false},
                    DoubleClickRow{"PanelBackground", "GroupBoxStart", QPoint(176, 300), false},
                    DoubleClickRow{"PanelCaption", "GroupBoxStart", QPoint(20, 5), false},
                    DoubleClickRow{"InnerGroupBackground", "GroupBoxScale", QPoint(70, 124), false},
                    DoubleClickRow{"RadioGroupCaption", "RadioGroupUnit", QPoint(30, 5), false},
                    DoubleClickRow{"RadioItem", "RadioGroupLine", QPoint(120, 30), false},
                    DoubleClickRow{"CheckBox", "CheckBoxMarginHorizontal", {}, false},
                    DoubleClickRow{"PhraseLabelWords", "LabelMeasureMax", QPoint(6, 6), false},
                    DoubleClickRow{"SpinEdit", "SpinEditStandard", QPoint(12, 10), false}),
    rowName<DoubleClickRow>);

TEST_F(FormFixture, DoubleClickBeyondTheSheetResets) {
    // A window larger than the sheet: its background there is the window's too.
    form->resize(form->SheetRect().width() + 200, form->SheetRect().height() + 100);
    // Lets the scroll area lay itself out at the new size before its viewport is measured.
    QApplication::processEvents();
    QWidget* viewport = scrollArea()->viewport();
    // In the viewport's pixels, 100 right of the sheet's right edge; this works because the sheet
    // sits at the viewport's top-left corner.
    const QPoint beyond(form->SheetRect().width() + 100, 100);
    ASSERT_TRUE(viewport->rect().contains(beyond));
    // Makes sure that the point is on the bare viewport and not on the sheet, so the event takes
    // another path than the rows of DoubleClick.
    ASSERT_EQ(viewport->childAt(beyond), nullptr);
    form->RadioGroupBarColor->SetItemIndex(0);

    doubleClick(viewport, beyond);

    EXPECT_EQ(form->RadioGroupBarColor->ItemIndex(), 3);
    EXPECT_EQ(barColors(*form), std::vector<TColor>(6, clBlack));
}

TEST_F(FormFixture, RightDoubleClickDoesNotReset) {
    // Index 0 differs from the start-up choice 3, so a reset would be visible.
    form->RadioGroupBarColor->SetItemIndex(0);
    // Writes out the event sequence of doubleClick() because that helper is bound to the left
    // button.
    QTest::mouseClick(sheet(), Qt::RightButton, {}, sheetBackground());
    QTest::mouseDClick(sheet(), Qt::RightButton, {}, sheetBackground());
    QTest::mouseRelease(sheet(), Qt::RightButton, {}, sheetBackground());
    EXPECT_EQ(form->RadioGroupBarColor->ItemIndex(), 0);
}

// ---------------------------------------------------------------------------------------------
// The window: caption, the whole sheet in view at start-up, no control moving when resized,
// scroll bars when smaller than the sheet.

TEST_F(FormFixture, CaptionIsTheProgramName) {
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Oxtavel"));
}

// Requires that the sheet fills its place from the window's top-left corner, holds its components,
// fits the window and needs no scroll bars.
TEST_F(FormFixture, OpensWithTheWholeSheetInView) {
    const QRect sheetRect = form->SheetRect();
    // Every designed component of the sheet lies inside it.
    EXPECT_GE(sheetRect.width(), 1022);
    EXPECT_GE(sheetRect.height(), 732);
    EXPECT_EQ(sheetRect.topLeft(), QPoint(0, 0));
    for (const auto& [name, w] : namedWidgets(*form)) {
        // Only direct children have a geometry in the sheet's pixels; one nested deeper is
        // relative to its own parent and would be compared in the wrong system.
        if (w->parentWidget() != sheet()) continue;
        EXPECT_TRUE(sheetRect.contains(w->geometry())) << name;
    }
    EXPECT_EQ(sheet()->size(), sheetRect.size());

    QScrollArea* scroll = scrollArea();
    ASSERT_NE(scroll, nullptr);
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
    // The sheet's rectangle as seen from the window, through the scroll area between them; a frame
    // or centring would show as a shifted corner.
    const QRect shown = QRect(sheet()->mapTo(form.get(), QPoint(0, 0)), sheetRect.size());
    EXPECT_TRUE(form->rect().contains(shown));
    EXPECT_EQ(shown.topLeft(), QPoint(0, 0));
    // Where the window opens on the screen.
    EXPECT_EQ(form->pos(), QPoint(1, 1));
}

struct ResizeRow {
    std::string name;
    QSize size;
    bool horizontalBar;
    bool verticalBar;
};

class WindowResize : public FormTable<ResizeRow> {};

// Notes where the components stand in the window, resizes it, and requires the same places and
// sizes. Only afterwards does it scroll, to show that the far corner can be reached.
TEST_P(WindowResize, MovesNoControlAndScrollsWhenSmaller) {
    const ResizeRow& row = GetParam();
    std::vector<std::pair<std::string, QRect>> before;
    // Window coordinates are used because a place relative to the parent would stay the same even
    // if the parent had moved.
    for (const auto& [name, w] : namedWidgets(*form))
        before.emplace_back(name, QRect(w->mapTo(form.get(), QPoint(0, 0)), w->size()));
    const QSize sheetSize = sheet()->size();

    form->resize(row.size);
    QApplication::processEvents();
    // If the platform or a minimum size refused the new size, the scroll bars expected by the row
    // would mean nothing.
    ASSERT_EQ(form->size(), row.size);

    for (const auto& [name, rect] : before) {
        QWidget* w = widgetNamed(*form, name);
        EXPECT_EQ(QRect(w->mapTo(form.get(), QPoint(0, 0)), w->size()), rect) << name;
    }
    EXPECT_EQ(sheet()->size(), sheetSize);
    QScrollArea* scroll = scrollArea();
    EXPECT_EQ(scroll->horizontalScrollBar()->isVisible(), row.horizontalBar);
    EXPECT_EQ(scroll->verticalScrollBar()->isVisible(), row.verticalBar);

    // Scrolled to the far end, the sheet's bottom-right corner comes into view.
    scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
    // Scrolling comes after the comparison of places, because it moves the sheet and its controls
    // in the window. Without a range the maximum is where the bar already stands, so nothing
    // moves.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QApplication::processEvents();
    // The last pixel of the sheet is (width - 1, height - 1); the point (width, height) would
    // already lie outside.
    const QPoint corner =
        sheet()->mapTo(scroll->viewport(), QPoint(sheetSize.width() - 1, sheetSize.height() - 1));
    EXPECT_TRUE(scroll->viewport()->rect().contains(corner))
        << "corner at " << corner.x() << "," << corner.y();
}

// The two middle rows leave ample room in the other direction: a scroll bar takes space away
// itself and could otherwise call for the second bar.
INSTANTIATE_TEST_SUITE_P(Table, WindowResize,
                         testing::Values(ResizeRow{"Larger", {1300, 950}, false, false},
                                         ResizeRow{"Narrower", {600, 900}, true, false},
                                         ResizeRow{"Shorter", {1200, 400}, false, true},
                                         ResizeRow{"Smaller", {500, 300}, true, true}),
                         rowName<ResizeRow>);

TEST_F(FormFixture, BeyondTheSheetTheWindowIsWhite) {
    form->resize(form->SheetRect().width() + 200, form->SheetRect().height() + 100);
    QApplication::processEvents();
    const QImage grabbed = form->grab().toImage();
    // One point right of the sheet and one below it, so both margins that appear in a larger
    // window are covered.
    EXPECT_EQ(QColor(grabbed.pixel(form->SheetRect().width() + 100, 100)), QColor(Qt::white));
    EXPECT_EQ(QColor(grabbed.pixel(100, form->SheetRect().height() + 50)), QColor(Qt::white));
}

// ---------------------------------------------------------------------------------------------
// Printer set-up: cancelling the dialog leaves the printer as it was.
//
// The dialog behaves differently with and without printers, so the tests bring their own CUPS
// scheduler with two queues that print to /dev/null. CUPS clients remember their server from
// their first request: the scheduler takes effect only in a process that has not yet made a
// printer, as under ctest, where every test runs in a process of its own. Elsewhere the tests
// see the machine's printers, and rows that need a printer are skipped when there is none.

const QString kTestQueue = QStringLiteral("OxtavelTestPrinter");
// The second queue exists for the row that needs a printer other than the default one.
const QString kOtherTestQueue = QStringLiteral("OxtavelOtherPrinter");
// Limits both the wait for the scheduler to answer and each command line tool that run() starts.
constexpr int kSchedulerTimeoutMs = 15000;

// Runs a CUPS scheduler of its own in a temporary directory and makes two queues on it.
// PrinterSetup asks for it before its window is built, and PrivateCupsStopper ends it after the
// last test. If any stage fails, the reason is kept and the tests go on with the machine's
// printers.
class PrivateCups {
public:
    // The one scheduler of this process, started at the first call; empty if it cannot run.
    static PrivateCups& instance() {
        // A function-local static: the constructor, with all its waiting, runs at the first call
        // only, and a failed start is not tried again.
        static PrivateCups cups;
        return cups;
    }
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;
    ~PrivateCups() { stop(); }

    void stop() {
        // Makes a second call harmless: the stopper calls this at the end of the run and the
        // destructor calls it again.
        if (m_cupsd.state() == QProcess::NotRunning) return;
        m_cupsd.terminate();
        // terminate() asks politely so that the scheduler can clean up; only after five seconds
        // without an end is it killed.
        if (!m_cupsd.waitForFinished(5000)) {
            m_cupsd.kill();
            m_cupsd.waitForFinished(5000);
        }
    }

    // Tells whether the set-up was completed, queues included; it is the constructor's result, not
    // the present state of the process.
    bool running() const { return m_running; }
    // Empty after a successful start, otherwise the stage that failed; it ends up in the message
    // of a skipped row.
    const QString& why() const { return m_why; }

private:
    // The stages are in a fixed order: directories and configuration, the process, its first
    // answer, the queues, and the environment last. Each failure notes its reason in m_why and
    // returns with m_running still false.
    PrivateCups() {
        if (QStandardPaths::findExecutable(QStringLiteral("cupsd")).isEmpty() &&
            !QFileInfo::exists(QStringLiteral("/usr/sbin/cupsd"))) {
            m_why = QStringLiteral("cupsd is not installed");
            return;
        }
        // A short path: the socket's name must fit a sockaddr_un.
        m_dir = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/oxcups-XXXXXX"));
        // The directory could not be made, for instance on a full or read-only disk; everything
        // after this writes into it.
        if (!m_dir->isValid()) {
            m_why = QStringLiteral("no temporary directory");
            return;
        }
        const QString root = m_dir->path();
        for (const char* sub : {"spool", "cache", "state", "tmp", "log"})
            QDir(root).mkdir(QString::fromLatin1(sub));
        // The scheduler works under the lp account and must reach its directories.
        QFile::setPermissions(root, QFileDevice::Permissions(0x7777));
        // mkdir() is subject to the process's umask, so the rights are set explicitly once the
        // directories exist.
        for (const char* sub : {"spool", "cache", "state", "tmp", "log"})
            QFile::setPermissions(root + u'/' + QString::fromLatin1(sub),
                                  QFileDevice::Permissions(0x7777));
        // Used twice: as the address on which the scheduler listens and as CUPS_SERVER for the
        // clients, so both sides always name the same socket.
        m_socket = root + QStringLiteral("/cups.sock");
        // arg() replaces each %1, so spool, cache, state, temporary files and logs all go below
        // the temporary directory and the machine's own CUPS data stay untouched.
        writeFile(root + QStringLiteral("/cups-files.conf"),
                  QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\n"
                                 "StateDir %1/state\nTempDir %1/tmp\n"
                                 "AccessLog %1/log/access_log\nErrorLog %1/log/error_log\n"
                                 "PageLog %1/log/page_log\nFileDevice Yes\nSandboxing Relaxed\n")
                      .arg(root));
        writeFile(root + QStringLiteral("/cupsd.conf"),
                  QStringLiteral("Listen %1\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                                 "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                 "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                                 "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                 "  </Limit>\n</Policy>\n")
                      .arg(m_socket));
        // Joins error output to standard output, so the readAll() below can put the scheduler's
        // complaint into m_why.
        m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
        // The scheduler ends with the test process, however that ends.
        m_cupsd.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        // -f keeps cupsd in the foreground. As a daemon it would leave this QProcess, and state(),
        // terminate() and the signal at the parent's death would no longer apply to it.
        m_cupsd.start(
            QStringLiteral("cupsd"),
            {QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/cupsd.conf"),
             QStringLiteral("-s"), root + QStringLiteral("/cups-files.conf")});
        if (!m_cupsd.waitForStarted(5000)) {
            m_why = QStringLiteral("cupsd did not start");
            return;
        }
        // A started process is not yet a listening one, so lpstat is asked repeatedly until it
        // reports a running scheduler or the time is up.
        const bool up = QTest::qWaitFor(
            [&] {
                // The state is tested first, so no lpstat is launched once cupsd has ended.
                return m_cupsd.state() == QProcess::Running &&
                       run(QStringLiteral("lpstat"), {QStringLiteral("-r")})
                           .contains("scheduler is running");
            },
            kSchedulerTimeoutMs);
        if (!up) {
            m_why = QStringLiteral("the scheduler does not answer: ") +
                    QString::fromLocal8Bit(m_cupsd.readAll());
            return;
        }
        // The output of lpadmin is not examined here; the lpstat listing below shows whether both
        // queues really exist.
        for (const QString& queue : {kTestQueue, kOtherTestQueue}) {
            run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), queue, QStringLiteral("-v"),
                                            QStringLiteral("file:/dev/null"), QStringLiteral("-E"),
                                            QStringLiteral("-m"), QStringLiteral("raw")});
        }
        // The row with another printer needs a default to differ from, so the first queue is made
        // the default.
        run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), kTestQueue});
        const QByteArray queues = run(QStringLiteral("lpstat"), {QStringLiteral("-p")});
        if (!queues.contains(kTestQueue.toLatin1()) ||
            !queues.contains(kOtherTestQueue.toLatin1())) {
            m_why = QStringLiteral("the test queues were not made");
            return;
        }
        // Set only after everything has succeeded. From here on, printing code in this process
        // talks to the test scheduler; after an earlier return the variable stays as it was and
        // the machine's scheduler is used.
        qputenv("CUPS_SERVER", m_socket.toLocal8Bit());
        m_running = true;
    }

    // Runs a command against the test scheduler and returns its joined output. A program that
    // cannot start or does not finish in time gives an empty result, which the callers' contains()
    // checks treat as failure.
    QByteArray run(const QString& program, const QStringList& args) const {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Passed explicitly because the constructor calls this before it sets the variable for the
        // process itself.
        env.insert(QStringLiteral("CUPS_SERVER"), m_socket);
        // lpstat's messages are translated; the search for "scheduler is running" needs the
        // untranslated text.
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, args);
        if (!process.waitForFinished(kSchedulerTimeoutMs)) {
            process.kill();
            process.waitForFinished(1000);
            return {};
        }
        return process.readAll();
    }

    static void writeFile(const QString& path, const QString& text) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write(text.toUtf8());
    }

    // Deleted with its contents on destruction. It is declared before m_cupsd and so destroyed
    // after it, when nothing uses the directory any more. It stays null if cupsd is not installed.
    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_cupsd;
    QString m_socket;
    QString m_why;
    bool m_running = false;
};

// Stops the scheduler, if a test started it, while the application still runs.
class PrivateCupsStopper : public testing::Environment {
public:
    void TearDown() override {
        // Without this test, instance() would start a scheduler at the end of a run that never
        // needed one, just to stop it.
        if (s_started) PrivateCups::instance().stop();
    }
    // Set by PrinterSetup before its first call of instance(), so it is also true when the start
    // failed; stop() then finds no process and returns.
    static inline bool s_started = false;
};
// Registered while static objects are initialised, before the tests run. GoogleTest takes
// ownership of the environment, so it must not be deleted here.
testing::Environment* const kPrivateCupsStopper =
    testing::AddGlobalTestEnvironment(new PrivateCupsStopper);

// The two ways differ for the test: a click opens the dialog within the call, a mnemonic only
// after the call has returned.
enum class OpenBy { Click, Mnemonic };

// The printer's state before the dialog opens.
enum class Chosen {
    Starting,            // as the window made it
    PdfFile,             // "print to file" chosen earlier: a PDF file, landscape A5
    OtherPrinterA5Wide,  // a printer other than the default, landscape A5 (needs two printers)
};

struct PrinterSetupRow {
    std::string name;
    OpenBy openBy;
    Chosen chosen;
};

// A copy of the settings that the test compares. The printer is held by reference and changes in
// place, so the state before the dialog has to be saved as values.
struct PrinterState {
    QString printerName;
    QPrinter::OutputFormat outputFormat;
    QString outputFileName;
    QPageLayout pageLayout;
    int copyCount;
    QPrinter::ColorMode colorMode;

    explicit PrinterState(const QPrinter& p)
        : printerName(p.printerName()),
          outputFormat(p.outputFormat()),
          outputFileName(p.outputFileName()),
          pageLayout(p.pageLayout()),
          copyCount(p.copyCount()),
          colorMode(p.colorMode()) {}
};

class PrinterSetup : public FormTable<PrinterSetupRow> {
protected:
    // The order matters: the scheduler must be up and CUPS_SERVER set before the window creates
    // its printer, because the first request decides which server this process uses.
    void SetUp() override {
        PrivateCupsStopper::s_started = true;
        cupsNote = PrivateCups::instance().running() ? QString() : PrivateCups::instance().why();
        FormFixture::SetUp();
    }
    // The reason why the test scheduler is missing, or empty; it is added to the skip message,
    // where it explains why there are too few printers.
    QString cupsNote;
};

// Brings the printer into the row's state, saves it, opens the dialog, has a timer cancel it, and
// compares the settings with those saved.
TEST_P(PrinterSetup, CancelLeavesThePrinterUnchanged) {
    const PrinterSetupRow& row = GetParam();
    QTemporaryDir dir;
    // Only a path: the file is not created here, so finding it at the end would mean that
    // cancelling had printed.
    const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
    QPrinter& printer = form->Printer();
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    switch (row.chosen) {
        case Chosen::Starting:
            break;
        case Chosen::PdfFile:
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setPageSize(QPageSize(QPageSize::A5));
            printer.setPageOrientation(QPageLayout::Landscape);
            break;
        case Chosen::OtherPrinterA5Wide: {
            const QString defaultName = QPrinterInfo::defaultPrinterName();
            // Takes the first printer whose name differs from the default's, so the row works with
            // the test queues as well as with a machine's own printers.
            const auto other = std::find_if(printers.begin(), printers.end(),
                                            [&](const QString& n) { return n != defaultName; });
            // A missing printer is a property of the machine and not an error of the window, so
            // the row is skipped. The macro returns from the test body.
            if (printers.size() < 2 || defaultName.isEmpty() || other == printers.end())
                GTEST_SKIP() << "needs two printers, one of them the default; "
                             << cupsNote.toStdString();
            printer.setPrinterName(*other);
            printer.setPageSize(QPageSize(QPageSize::A5));
            printer.setPageOrientation(QPageLayout::Landscape);
            break;
        }
    }
    // Taken after the row's settings were applied, so the comparison also shows whether the dialog
    // puts the printer back to its defaults.
    const PrinterState before(printer);
    RecordProperty("printers", printers.join(u',').toStdString());

    bool found = false;
    bool modal = false;
    int ticks = 0;
    // Declared after the variables its handler captures by reference, so it is destroyed before
    // them if the test leaves early.
    QTimer closer;
    closer.setInterval(20);
    // The dialog runs an event loop of its own and holds up the code that opened it. The timer
    // goes on firing in that loop, which makes it the place from which the dialog can be found and
    // cancelled.
    QObject::connect(&closer, &QTimer::timeout, &closer, [&] {
        QWidget* active = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QPrintDialog*>(active)) {
            found = true;
            modal = dialog->isModal();
            dialog->reject();
            closer.stop();
        } else if (++ticks > kEventTimeoutMs / 20) {
            if (active) active->close();  // not the dialog expected: do not hang
            closer.stop();
        }
    });
    // Has to run before the click, because with a mouse click control returns only after the
    // dialog is closed.
    closer.start();
    if (row.openBy == OpenBy::Click) {
        QTest::mouseClick(form->ButtonPrinterSetup, Qt::LeftButton);
    } else {
        ASSERT_TRUE(windowActive) << "the platform does not activate the window";
        QTest::keyClick(form.get(), Qt::Key_U, Qt::AltModifier);
        // The mnemonic's click comes later from the event loop, so the test waits until the dialog
        // was found or the timer has given up.
        EXPECT_TRUE(QTest::qWaitFor([&] { return found || !closer.isActive(); }, kEventTimeoutMs));
    }
    closer.stop();

    // Without a dialog the comparisons below would pass trivially, since nothing would have
    // touched the printer.
    ASSERT_TRUE(found) << "no print dialog opened";
    EXPECT_TRUE(modal);
    const PrinterState after(printer);
    const std::string context = "printers: " + printers.join(u',').toStdString();
    // Converted to std::string so that a failure prints readable names.
    EXPECT_EQ(after.printerName.toStdString(), before.printerName.toStdString()) << context;
    EXPECT_EQ(after.outputFormat, before.outputFormat) << context;
    EXPECT_EQ(after.outputFileName.toStdString(), before.outputFileName.toStdString());
    EXPECT_TRUE(after.pageLayout.isEquivalentTo(before.pageLayout))
        << "page " << after.pageLayout.pageSize().name().toStdString() << ", was "
        << before.pageLayout.pageSize().name().toStdString();
    EXPECT_EQ(after.pageLayout.orientation(), before.pageLayout.orientation());
    EXPECT_EQ(after.copyCount, before.copyCount);
    EXPECT_EQ(after.colorMode, before.colorMode);
    // Nothing printed, nothing reported.
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_TRUE(errors.isEmpty());
}

// The PDF rows are the ones that a dialog offering only real printers could upset, so that state
// is tried with both ways of opening it.
INSTANTIATE_TEST_SUITE_P(
    Table, PrinterSetup,
    testing::Values(PrinterSetupRow{"ClickWithTheStartingPrinter", OpenBy::Click, Chosen::Starting},
                    PrinterSetupRow{"ClickWithAPdfFileChosen", OpenBy::Click, Chosen::PdfFile},
                    PrinterSetupRow{"MnemonicWithAPdfFileChosen", OpenBy::Mnemonic,
                                    Chosen::PdfFile},
                    PrinterSetupRow{"ClickWithAnotherPrinterChosen", OpenBy::Click,
                                    Chosen::OtherPrinterA5Wide}),
    rowName<PrinterSetupRow>);

// ---------------------------------------------------------------------------------------------
// Mnemonics: Alt with the underlined key presses a button, toggles the check box or moves the
// focus into a group.

struct MnemonicRow {
    std::string name;
    Qt::Key key;
    // Prepares the window before the key is sent; null where the start-up state will do. dir is a
    // temporary directory of this row alone.
    std::function<void(TFormOxtavel&, const QString& dir)> before;
    // Tells whether the key's effect has happened. It is called repeatedly while waiting and so
    // must only look, not change anything.
    std::function<bool(const TFormOxtavel&, const QString& dir)> done;
};

class Mnemonic : public FormTable<MnemonicRow> {};

// Requires that done is false before the key and true within the time limit after it, so an effect
// that was already there cannot pass for the key's work.
TEST_P(Mnemonic, AltWithTheKeyActs) {
    const MnemonicRow& row = GetParam();
    ASSERT_TRUE(windowActive) << "the platform does not activate the window";
    QTemporaryDir dir;
    if (row.before) row.before(*form, dir.path());
    // Start from a field that no mnemonic names.
    form->ButtonNew->setFocus(Qt::OtherFocusReason);
    ASSERT_FALSE(row.done(*form, dir.path())) << "already done before the key";

    // Sent to the form and not to the focused control, as the mnemonic must work for the window as
    // a whole.
    QTest::keyClick(form.get(), row.key, Qt::AltModifier);

    // Polls instead of checking once, because a button pressed by its mnemonic acts later, from
    // the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return row.done(*form, dir.path()); }, kEventTimeoutMs))
        << "focus on " << focusName(*form, QApplication::focusWidget());
}

bool focusOn(const QWidget* w) {
    return QApplication::focusWidget() == w;
}

// Gives the bars a length that newProblemsDrawn() rejects, 1 % 2 = 1, so that drawing new problems
// becomes visible.
void markBarsUndrawn(TFormOxtavel& f, const QString&) {
    // An odd length: problems drawn on the 2 mm step are never odd.
    for (TMeasure* ruler : f.Rulers()) ruler->SetBarLength(1);
}

// A single odd length makes this false, so a ruler that was passed over and still has length 1 is
// noticed. The test depends on the 2 mm step chosen at start-up; with a step of 1 or 5 mm a new
// length could be odd as well.
bool newProblemsDrawn(const TFormOxtavel& f, const QString&) {
    for (TMeasure* ruler : f.Rulers())
        if (ruler->BarLength() % 2 != 0) return false;
    return true;
}

// Builds a row whose effect is only a move of the focus. The target is a function because the rows
// are made before any window exists; it is resolved on each test's own form.
MnemonicRow focusRow(const std::string& name, Qt::Key key,
                     std::function<const QWidget*(const TFormOxtavel&)> target) {
    return {name, key, nullptr,
            [target](const TFormOxtavel& f, const QString&) { return focusOn(target(f)); }};
}

// The rows with Button(1) and Button(3) expect the focus on the item chosen at start-up, not on
// the first one; they match the bracketed indexes in kTabWalk.
INSTANTIATE_TEST_SUITE_P(
    Table, Mnemonic,
    testing::Values(
        MnemonicRow{"AltNDrawsNewProblems", Qt::Key_N, markBarsUndrawn, newProblemsDrawn},
        MnemonicRow{"AltYTogglesTheEndMargins", Qt::Key_Y, nullptr,
                    [](const TFormOxtavel& f, const QString&) {
                        // Looks at the box and at the first and last ruler, so a box that changes
                        // without passing its state on to the rulers does not count as done.
                        return !f.CheckBoxMarginHorizontal->Checked() &&
                               f.Measure1->MarginHorizontalLeft() == 0 &&
                               f.Measure6->MarginHorizontalLeft() == 0;
                    }},
        MnemonicRow{"AltXClosesThePanel", Qt::Key_X, nullptr,
                    [](const TFormOxtavel& f, const QString&) {
                        return f.GroupBoxStart->isHidden() && !f.ButtonStart->isHidden();
                    }},
        MnemonicRow{
            "AltSOpensTheClosedPanel", Qt::Key_S,
            [](TFormOxtavel& f, const QString&) {
                // ButtonStart is hidden after start-up and a hidden button has no working
                // mnemonic, so the panel is closed first, here by calling the handler directly.
                f.ButtonRadioGroupStartCloseClick(f.ButtonRadioGroupStartClose);
            },
            [](const TFormOxtavel& f, const QString&) { return !f.GroupBoxStart->isHidden(); }},
        MnemonicRow{"AltPPrintsAndDrawsNewProblems", Qt::Key_P,
                    [](TFormOxtavel& f, const QString& dir) {
                        // Sends the print job to a file, so no printer is needed and the result
                        // can be checked on disk.
                        f.Printer().setOutputFormat(QPrinter::PdfFormat);
                        f.Printer().setOutputFileName(dir + QStringLiteral("/sheet.pdf"));
                        // Printing is expected to draw new problems afterwards, so the bars are
                        // marked as in the row for Alt+N.
                        markBarsUndrawn(f, dir);
                    },
                    [](const TFormOxtavel& f, const QString& dir) {
                        // size() is 0 for a missing file, so this waits for a file with contents;
                        // the new problems must be there as well.
                        return QFileInfo(dir + QStringLiteral("/sheet.pdf")).size() > 0 &&
                               newProblemsDrawn(f, dir);
                    }},
        focusRow("AltVEntersTheTickIntervalOnItsChoice", Qt::Key_V,
                 [](const TFormOxtavel& f) { return f.RadioGroupLine->Button(0); }),
        focusRow("AltGEntersTheFiguresOnItsChoice", Qt::Key_G,
                 [](const TFormOxtavel& f) { return f.RadioGroupBoardCharacter->Button(0); }),
        focusRow("AltREntersTheScaleRange", Qt::Key_R,
                 [](const TFormOxtavel& f) { return f.SpinEditMeasureMax; }),
        focusRow("AltCEntersTheBoardColourOnItsChoice", Qt::Key_C,
                 [](const TFormOxtavel& f) { return f.RadioGroupBackGroundColor->Button(0); }),
        focusRow("AltHEntersTheLengthRange", Qt::Key_H,
                 [](const TFormOxtavel& f) { return f.SpinEditMMMax; }),
        focusRow("AltKEntersTheStepOnItsChoice", Qt::Key_K,
                 [](const TFormOxtavel& f) { return f.RadioGroupDivisionRandom->Button(1); }),
        focusRow("AltTEntersTheStartPoint", Qt::Key_T,
                 [](const TFormOxtavel& f) { return f.SpinEditStandard; }),
        focusRow("AltLEntersTheBarColourOnItsChoice", Qt::Key_L,
                 [](const TFormOxtavel& f) { return f.RadioGroupBarColor->Button(3); }),
        focusRow("AltIEntersTheAnswerUnitOnItsChoice", Qt::Key_I,
                 [](const TFormOxtavel& f) { return f.RadioGroupUnit->Button(0); })),
    rowName<MnemonicRow>);

// ---------------------------------------------------------------------------------------------
// One drawing path: with the panels hidden, the screen shows exactly what PaintSheet draws for
// the printer, pixel for pixel.

struct DrawingRow {
    std::string name;
    // Applied before the comparison; null leaves the window as start-up made it.
    std::function<void(TFormOxtavel&)> settings;
};

class OneDrawingPath : public FormTable<DrawingRow> {};

// Hides the two panels, grabs the sheet from the screen, has PaintSheet() draw into an image of
// the same size, and compares the two pixel by pixel. Then it makes sure that the common result is
// not simply blank.
TEST_P(OneDrawingPath, ScreenEqualsThePaintedSheet) {
    const DrawingRow& row = GetParam();
    if (row.settings) row.settings(*form);
    // The panels are child widgets of the sheet and would appear in the grab, while the painted
    // sheet is to be compared without them.
    form->GroupBoxStart->hide();
    form->PanelButtons->hide();
    QApplication::processEvents();

    const QRect sheetRect = form->SheetRect();
    // Both images are brought to the same format, so that pixel() returns values that can be
    // compared directly.
    const QImage screen = sheet()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage painted(sheetRect.size(), QImage::Format_RGB32);
    painted.fill(Qt::magenta);  // any pixel that PaintSheet leaves alone shows up
    {
        // The block ends the painter, and with it the drawing, before the image is read.
        QPainter painter(&painted);
        form->PaintSheet(painter);
    }
    // The loops take their limits from the screen image and read both, so different sizes must
    // stop the test here.
    ASSERT_EQ(screen.size(), painted.size());

    int differing = 0;
    // Stays outside the image until a difference is found; it is used as a pixel position only in
    // the failure message, when it has been set.
    QPoint first(-1, -1);
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            if (screen.pixel(x, y) != painted.pixel(x, y)) {
                // The old count is tested, so only the first difference in reading order is kept
                // while the counting goes on.
                if (differing++ == 0) first = QPoint(x, y);
            }
        }
    }
    EXPECT_EQ(differing, 0) << "first at " << first.x() << "," << first.y() << ": screen "
                            << std::hex << screen.pixel(first) << ", painted "
                            << painted.pixel(first);

    // Not two blank pages: the rulers' boards, bars and the title are there.
    EXPECT_FALSE(inkBounds(painted.copy(form->Label00->Bounds())).isNull());
    // Counts dark pixels over the six rulers together. Red counts as dark too, so the row with red
    // bars can reach the same limit as those with black ones.
    int darkInRulers = 0;
    for (TMeasure* ruler : form->Rulers()) {
        const QImage r = painted.copy(ruler->geometry());
        for (int y = 0; y < r.height(); ++y)
            for (int x = 0; x < r.width(); ++x) darkInRulers += isDark(r.pixel(x, y));
    }
    // A low threshold against an empty drawing, not a measure of the right one: 1200 dark pixels
    // among 6 × 83000.
    EXPECT_GT(darkInRulers, 6 * 200);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OneDrawingPath,
    testing::Values(DrawingRow{"AfterStartUp", nullptr},
                    DrawingRow{"SignsRedBarsWhiteBoardsCentimetresAndMillimetres",
                               [](TFormOxtavel& f) {
                                   // Index 5 is "記号", 0 for the bars "赤", 1 for the boards "白" and
                                   // 2 for the unit "cm, mm"; the four choices differ from those
                                   // at start-up.
                                   f.RadioGroupBoardCharacter->SetItemIndex(5);
                                   f.RadioGroupBarColor->SetItemIndex(0);
                                   f.RadioGroupBackGroundColor->SetItemIndex(1);
                                   f.RadioGroupUnit->SetItemIndex(2);
                               }},
                    DrawingRow{"NoMarginsTenMillimetreTicksNoUnit",
                               [](TFormOxtavel& f) {
                                   // Turns off the margins, then takes "10mm" for the lines and
                                   // "なし" for the unit, index 3 in both groups, which gives a
                                   // drawing with less on it than the start-up one.
                                   f.CheckBoxMarginHorizontal->SetChecked(false);
                                   f.RadioGroupLine->SetItemIndex(3);
                                   f.RadioGroupUnit->SetItemIndex(3);
                               }}),
    rowName<DrawingRow>);

}  // namespace
