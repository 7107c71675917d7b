// The window's layout: every component with its designed place, size, caption and font.
// Positions are design pixels relative to the parent's outer top-left corner.
#include <QFrame>
#include <QGroupBox>
#include <QMenuBar>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "controls/check_box.h"
#include "controls/radio_group.h"
#include "controls/spin_edit.h"
#include "model/choices.h"
#include "model/sheet_design.h"
#include "ruler/fonts.h"
#include "ruler/measure.h"
#include "worksheet/form_oxtavel.h"
#include "worksheet/phrase_label.h"
#include "worksheet/sheet_label.h"
#include "worksheet/sheet_view.h"

namespace {

// The sheet's fixed size before a wrapped summary line adds to it (design pixels): the
// answer blanks end at x 1022, the foot line at y 732.
constexpr QSize kSheetSize = kSheetDesignSize;
constexpr QPoint kWindowPosition(1, 1);

// The height is set in pixels, not points, so the text keeps to the pixel layout whatever the
// screen's resolution.
QFont face(const QString& family, int pixelHeight, bool underline = false) {
    QFont font(family);
    font.setPixelSize(pixelHeight);
    font.setUnderline(underline);
    return font;
}

// The window's font: the proportional face, 12 pixels high.
QFont windowFont() {
    return face(kFacePGothic, 12);
}

// One text of the sheet. The pointer to member names the form's field that receives the label, so
// a single loop can build every row.
struct LabelRow {
    TSheetLabel* TFormOxtavel::*member;
    QPoint topLeft;
    QFont font;
    QString caption;
};

// One ruler's field and place; the same rows serve for making the rulers and for painting them.
struct RulerRow {
    TMeasure* TFormOxtavel::*member;
    QPoint topLeft;
};

// In stacking order, the bottom one first: Measure2 .. Measure6, then Measure1 above them.
// The screen (the order the rulers are made in) and the printed sheet both follow it.
constexpr RulerRow kRulersBottomUp[] = {
    {&TFormOxtavel::Measure2, kRulerDesignTopLeft[1]},
    {&TFormOxtavel::Measure3, kRulerDesignTopLeft[2]},
    {&TFormOxtavel::Measure4, kRulerDesignTopLeft[3]},
    {&TFormOxtavel::Measure5, kRulerDesignTopLeft[4]},
    {&TFormOxtavel::Measure6, kRulerDesignTopLeft[5]},
    {&TFormOxtavel::Measure1, kRulerDesignTopLeft[0]},
};

constexpr QSize kRulerSize = kRulerDesignSize;
constexpr std::uint8_t kSheetRulerFontSize = 12;  // points

// The four ideographic spaces are the blank itself: the answer font is underlined, so they show as
// a line to write on before the unit.
QString answerBlank() {
    return QStringLiteral("\u3000\u3000\u3000\u3000センチメートル");
}

QGroupBox* groupBox(QWidget* parent, const QString& caption, QRect bounds) {
    auto* box = new QGroupBox(caption, parent);
    box->setGeometry(bounds);
    return box;
}

// Auto-default is off so that Enter does not press a button merely because it has the focus in a
// dialog.
QPushButton* button(QWidget* parent, const QString& caption, QRect bounds) {
    auto* b = new QPushButton(caption, parent);
    b->setGeometry(bounds);
    b->setAutoDefault(false);
    return b;
}

// The range goes in before the value, so that the value is set against its final limits and not
// against the field's initial ones.
TSpinEdit* spinEdit(QWidget* parent, QRect bounds, int value, int minValue, int maxValue,
                    int increment) {
    auto* edit = new TSpinEdit(parent);
    edit->setGeometry(bounds);
    edit->SetMinValue(minValue);
    edit->SetMaxValue(maxValue);
    edit->SetIncrement(increment);
    edit->SetValue(value);
    return edit;
}

// A label whose run of spaces the field covers; it reaches to the parent's right edge so
// that the words after the field have room.
TPhraseLabel* phraseLabel(QWidget* parent, const QString& caption, QPoint topLeft, int height) {
    // In a box 129 pixels wide a label starting at x 8 becomes 121 wide. The parent must therefore
    // have its final geometry before this is called.
    auto* label = new TPhraseLabel(caption, parent);
    label->setGeometry(topLeft.x(), topLeft.y(), parent->width() - topLeft.x(), height);
    return label;
}

// The command row keeps the button face colour; its caption lies under the buttons.
class ButtonPanel : public QFrame {
public:
    ButtonPanel(const QString& caption, QWidget* parent) : QFrame(parent), m_caption(caption) {
        setFrameShape(QFrame::NoFrame);
        setAutoFillBackground(true);
        QPalette p = palette();
        // Auto-fill paints with the Window colour, so the button face colour is copied into that
        // role.
        p.setColor(QPalette::Window, p.color(QPalette::Button));
        setPalette(p);
    }

protected:
    // A parent paints before its children, so the buttons cover the caption wherever they lie.
    void paintEvent(QPaintEvent* event) override {
        QFrame::paintEvent(event);
        QPainter painter(this);
        // Drawn without the mnemonic flag, the "&" would appear as a character; it is removed from
        // a copy and stays in m_caption.
        painter.drawText(rect(), Qt::AlignCenter, QString(m_caption).remove(u'&'));
    }

private:
    QString m_caption;
};

}  // namespace

// Builds the form for the screen or for writing files only. In the second case m_scroll stays null
// and no menu bar is built, so code that touches either must check for it or run for the window
// only. The controls and the sheet are made in both cases, as the drawing reads its settings from
// them.
TFormOxtavel::TFormOxtavel(QWidget* parent, TUse use)
    : QWidget(parent), m_grid(std::make_unique<TStringGrid>()) {
    setWindowTitle(QStringLiteral("Oxtavel"));
    setFont(use == TUse::Window ? windowFont() : FilesOnlyFont());

    // Made first because the rulers, the button row and the settings panel are created as its
    // children.
    m_sheet = new TSheetView(this);
    // The scroll area and the menu bar belong to the window: a form for files has neither.
    if (use == TUse::Window) {
        m_scroll = new QScrollArea(this);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setFocusPolicy(Qt::NoFocus);  // the sheet is no Tab stop of its own
        m_scroll->setWidgetResizable(false);
        m_scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_scroll);
        buildMenuBar();
        layout->setMenuBar(MenuBar);
    }

    // The order sets the stacking: later children lie above earlier ones, so the settings panel
    // covers the rulers and the right end of the button row.
    buildSheet();
    buildButtonRow();
    buildSettingsPanel();
    // Needs the labels from buildSheet, since SheetRect asks the summary line for its height.
    m_sheet->resize(SheetRect().size());
    if (m_scroll) {
        // The scroll area becomes the sheet's parent here. It does not resize the sheet, so
        // sheetChanged has to do that.
        m_scroll->setWidget(m_sheet);
        m_scroll->viewport()->installEventFilter(this);
    }

    // Connected only after building, so the starting values written by the build functions call no
    // handler of a half-made form. FormCreate comes after that and finds every control in place.
    connectHandlers();
    FormCreate(this);
    // The client area shows the whole sheet below the menu bar; a smaller window scrolls.
    move(kWindowPosition);
    if (use == TUse::Window) resize(SheetRect().size() + QSize(0, MenuBar->sizeHint().height()));
}

// The window's font mapped to an installed face, static so that it can be had without a form.
QFont TFormOxtavel::FilesOnlyFont() {
    return InstalledFace(windowFont());
}

TFormOxtavel::~TFormOxtavel() {
    // The controls outlive this part of the window: a field that loses the focus while the
    // children go would commit its typed text into a handler of a form already destroyed.
    // Typed text that was never committed is dropped with the window.
    for (TSpinEdit* edit : SpinEdits()) edit->SetOnChange(nullptr);
    for (TRadioGroup* group : {RadioGroupLine, RadioGroupBoardCharacter, RadioGroupBackGroundColor,
                               RadioGroupBarColor, RadioGroupUnit, RadioGroupDivisionRandom})
        group->SetOnClick(nullptr);
    CheckBoxMarginHorizontal->SetOnClick(nullptr);
}

// The form owns the label through m_labels, and the plain pointer returned stays valid when the
// vector grows, because only the unique_ptr moves. The order of the calls is the order of
// painting. A change in the label reaches the sheet through sheetChanged, as a label is no widget
// that could repaint itself.
TSheetLabel* TFormOxtavel::addLabel(QPoint topLeft, const QFont& font, const QString& caption) {
    m_labels.push_back(std::make_unique<TSheetLabel>(topLeft, font, caption));
    TSheetLabel* label = m_labels.back().get();
    label->SetOnChanged([this] { sheetChanged(); });
    return label;
}

// Makes the sheet's texts and rulers. The texts are painted by the sheet and the rulers are child
// widgets, which is why no text can lie above a ruler on the screen.
void TFormOxtavel::buildSheet() {
    const QFont title = face(kFacePGothic, kTitlePixels);
    const QFont dateName = face(kFaceGothic, 29, true);
    const QFont answer = face(kFaceGothic, kBlankPixels, true);
    const QFont foot = face(kFacePGothic, 11);
    // Bottom first: texts lie beneath every control.
    const LabelRow labels[] = {
        {&TFormOxtavel::Label00, kTitleDesignTopLeft, title,
         QStringLiteral("何センチメートルでしょう。")},
        {&TFormOxtavel::LabelGappiNamae,
         {kDateLineLeft, 8},
         dateName,
         QStringLiteral(
             "\u3000月\u3000日（\u3000\u3000）名前\u3000\u3000\u3000\u3000    \u3000\u3000")},
        {&TFormOxtavel::Label001, {64, 1}, windowFont(), QStringLiteral(" な ん")},
        {&TFormOxtavel::LabelAnswer1, kBlankDesignTopLeft[0], answer, answerBlank()},
        {&TFormOxtavel::LabelProjectName, {8, 720}, windowFont(), QStringLiteral("Oxtavel")},
        {&TFormOxtavel::LabelHyoudai1, {160, 720}, foot, QStringLiteral("表題１")},
        {&TFormOxtavel::LabelAnswer2, kBlankDesignTopLeft[1], answer, answerBlank()},
        {&TFormOxtavel::LabelAnswer3, kBlankDesignTopLeft[2], answer, answerBlank()},
        {&TFormOxtavel::LabelAnswer4, kBlankDesignTopLeft[3], answer, answerBlank()},
        {&TFormOxtavel::LabelAnswer5, kBlankDesignTopLeft[4], answer, answerBlank()},
        {&TFormOxtavel::LabelAnswer6, kBlankDesignTopLeft[5], answer, answerBlank()},
    };
    // Stores each label in the form's field named by its row; code below and SheetRect use these
    // fields, so this loop must come before them.
    for (const LabelRow& row : labels)
        this->*row.member = addLabel(row.topLeft, row.font, row.caption);
    // The foot line wraps at the sheet's right edge instead of running off it.
    LabelHyoudai1->SetWrapWidth(kSheetSize.width() - LabelHyoudai1->Left());

    // Qt puts a newer sibling on top, so walking the table from the bottom gives the stacking it
    // describes.
    for (const RulerRow& row : kRulersBottomUp) {
        auto* ruler = new TMeasure(m_sheet);
        ruler->setGeometry(QRect(row.topLeft, kRulerSize));
        // The stored layout's values, applied through the writers in published order.
        ruler->SetFontSizeCM(kSheetRulerFontSize);
        ruler->SetTypeUnitKind(TTypeUnitKind::ukEnglish);
        this->*row.member = ruler;
    }
    // A plain alias; m_grid keeps the ownership.
    StringGrid1 = m_grid.get();
}

// The four buttons stand edge to edge: 1 + 89 = 90, 90 + 65 = 155, 155 + 75 = 230, and the last
// ends at 305 in a panel 307 wide. A change to one width moves all those after it.
void TFormOxtavel::buildButtonRow() {
    PanelButtons = new ButtonPanel(QStringLiteral("初期設定(&S)"), m_sheet);
    PanelButtons->setGeometry(104, 40, 307, 28);
    ButtonPrinterSetup = button(PanelButtons, QStringLiteral("プリンタ設定(&U)"), {1, 1, 89, 25});
    ButtonPrintOut = button(PanelButtons, QStringLiteral("印刷(&P)"), {90, 1, 65, 25});
    ButtonPrintOut->setFont(font());  // its own font, the same as the window's
    ButtonNew = button(PanelButtons, QStringLiteral("更新(&N)"), {155, 1, 75, 25});
    ButtonStart = button(PanelButtons, QStringLiteral("初期設定(&S)"), {230, 1, 75, 25});
}

// Builds the panel from the outside in: a group box must exist with its size before the fields
// inside it are placed, as positions count from the parent's corner and phrase labels take their
// width from it.
void TFormOxtavel::buildSettingsPanel() {
    GroupBoxStart = groupBox(m_sheet, QStringLiteral("初期設定"), {334, 38, 355, 627});
    // Without its own background the sheet's texts and rulers would show through the panel.
    GroupBoxStart->setAutoFillBackground(true);

    // Rulers: margins, ticks, figures, scale range, board colour.
    GroupBoxMeasure = groupBox(GroupBoxStart, QStringLiteral("ものさし"), {8, 16, 161, 569});
    CheckBoxMarginHorizontal = new TCheckBox(QStringLiteral("両端の余白(&Y)"), GroupBoxMeasure);
    CheckBoxMarginHorizontal->setGeometry(8, 16, 97, 17);
    GroupBoxScale = groupBox(GroupBoxMeasure, QStringLiteral("目盛り"), {8, 40, 145, 433});
    // The captions come from the same table that RadioGroupLineClick looks up by row, so rows and
    // choices cannot drift apart. The other groups filled from a choice table work alike.
    RadioGroupLine = new TRadioGroup(QStringLiteral("線の間隔(&V)"), ChoiceCaptions(kLineChoices),
                                     GroupBoxScale);
    RadioGroupLine->setGeometry(7, 16, 130, 105);
    RadioGroupBoardCharacter = new TRadioGroup(QStringLiteral("数字・記号(&G)"),
                                               ChoiceCaptions(kFigureChoices), GroupBoxScale);
    RadioGroupBoardCharacter->setGeometry(7, 128, 130, 201);
    GroupBoxMeasureRange = groupBox(GroupBoxScale, QStringLiteral("範囲(&R)"), {7, 336, 130, 81});
    // The run of wide spaces leaves room for the number field, which is laid over it between the
    // word and "mm". Both range boxes share these two phrases.
    const QString maxPhrase = QStringLiteral("最大\u3000\u3000\u3000\u3000\u3000\u3000\u3000 mm");
    const QString minPhrase = QStringLiteral("最低\u3000\u3000\u3000\u3000\u3000\u3000\u3000 mm");
    LabelMeasureMax = phraseLabel(GroupBoxMeasureRange, maxPhrase, {8, 24}, 12);
    LabelMeasureMin = phraseLabel(GroupBoxMeasureRange, minPhrase, {8, 56}, 12);
    // The four numbers are value, lowest, highest and step: the scale's end starts at 200 and runs
    // from 0 to 1000 in tens.
    SpinEditMeasureMax = spinEdit(GroupBoxMeasureRange, {40, 16, 49, 21}, 200, 0, 1000, 10);
    SpinEditMeasureMin = spinEdit(GroupBoxMeasureRange, {40, 48, 49, 21}, 0, 0, 200, 10);
    // Can only be told once the field exists. The field was also made after its label and so lies
    // above it.
    LabelMeasureMax->SetCoveringField(SpinEditMeasureMax);
    LabelMeasureMin->SetCoveringField(SpinEditMeasureMin);
    RadioGroupBackGroundColor =
        new TRadioGroup(QStringLiteral("色(&C)"), ChoiceCaptions(kBoardChoices), GroupBoxMeasure);
    RadioGroupBackGroundColor->setGeometry(8, 480, 145, 73);

    // The bar to be measured: length range, step, start point, colour.
    GroupBoxRandom = groupBox(GroupBoxStart, QStringLiteral("測定物"), {184, 16, 161, 457});
    GroupBoxLength = groupBox(GroupBoxRandom, QStringLiteral("長さ"), {8, 16, 145, 225});
    GroupBoxMMRange = groupBox(GroupBoxLength, QStringLiteral("範囲(&H)"), {8, 16, 129, 81});
    LabelThermoMax = phraseLabel(GroupBoxMMRange, maxPhrase, {8, 24}, 12);
    LabelThermoMIn = phraseLabel(GroupBoxMMRange, minPhrase, {8, 56}, 12);
    // The bar's length goes up to 200 in steps of 1, while the scale's end above may reach 1000 in
    // steps of 10.
    SpinEditMMMax = spinEdit(GroupBoxMMRange, {40, 16, 49, 21}, 200, 0, 200, 1);
    SpinEditMMMin = spinEdit(GroupBoxMMRange, {40, 48, 49, 21}, 0, 0, 200, 1);
    LabelThermoMax->SetCoveringField(SpinEditMMMax);
    LabelThermoMIn->SetCoveringField(SpinEditMMMin);
    RadioGroupDivisionRandom =
        new TRadioGroup(QStringLiteral("刻み(&K)"), ChoiceCaptions(kStepChoices), GroupBoxLength);
    RadioGroupDivisionRandom->setGeometry(8, 104, 129, 113);
    GroupBoxStartPoint = groupBox(GroupBoxRandom, QStringLiteral("始点(&T)"), {8, 248, 145, 49});
    // The label starts at x 49, just where the first field ends (9 + 40). The second field covers
    // x 83 to 123, inside the gap between "±" and the last "mm".
    LabelRange = phraseLabel(GroupBoxStartPoint, QStringLiteral("mm ±          mm"), {49, 24}, 12);
    SpinEditStandard = spinEdit(GroupBoxStartPoint, {9, 16, 40, 21}, 0, 0, 100, 1);
    SpinEditWidth = spinEdit(GroupBoxStartPoint, {83, 16, 40, 21}, 0, 0, 100, 1);
    LabelRange->SetCoveringField(SpinEditWidth);
    RadioGroupBarColor =
        new TRadioGroup(QStringLiteral("色(&L)"), ChoiceCaptions(kBarColorChoices), GroupBoxRandom);
    RadioGroupBarColor->setGeometry(8, 304, 145, 137);

    // The unit of the answer blanks, and closing the panel.
    RadioGroupUnit = new TRadioGroup(QStringLiteral("解答欄の単位(&I)"),
                                     ChoiceCaptions(kUnitChoices), GroupBoxStart);
    RadioGroupUnit->setGeometry(184, 480, 161, 105);
    ButtonRadioGroupStartClose =
        button(GroupBoxStart, QStringLiteral("閉じる(&X)"), {6, 592, 75, 25});
}

// Push buttons report through Qt signals, the form's own controls through one callback each. Those
// callbacks hold a pointer to this form, and the destructor clears them; a control added here
// needs the same there.
void TFormOxtavel::connectHandlers() {
    connect(ButtonPrinterSetup, &QPushButton::clicked, this,
            [this] { ButtonPrinterSetupClick(ButtonPrinterSetup); });
    connect(ButtonPrintOut, &QPushButton::clicked, this,
            [this] { ButtonPrintOutClick(ButtonPrintOut); });
    connect(ButtonNew, &QPushButton::clicked, this, [this] { Renew(ButtonNew); });
    connect(ButtonStart, &QPushButton::clicked, this, [this] { ButtonStartClick(ButtonStart); });
    connect(ButtonRadioGroupStartClose, &QPushButton::clicked, this,
            [this] { ButtonRadioGroupStartCloseClick(ButtonRadioGroupStartClose); });

    CheckBoxMarginHorizontal->SetOnClick([this](QObject* s) { CheckBoxMarginHorizontalClick(s); });
    RadioGroupLine->SetOnClick([this](QObject* s) { RadioGroupLineClick(s); });
    RadioGroupBoardCharacter->SetOnClick([this](QObject* s) { RadioGroupBoardCharacterClick(s); });
    RadioGroupBackGroundColor->SetOnClick(
        [this](QObject* s) { RadioGroupBackGroundColorClick(s); });
    RadioGroupBarColor->SetOnClick([this](QObject* s) { RadioGroupBarColorClick(s); });
    RadioGroupUnit->SetOnClick([this](QObject* s) { RadioGroupUnitClick(s); });
    RadioGroupDivisionRandom->SetOnClick([this](QObject* s) { RadioGroupDivisionRandomClick(s); });
    SpinEditMeasureMax->SetOnChange([this](QObject* s) { SpinEditMeasureMaxChange(s); });
    SpinEditMeasureMin->SetOnChange([this](QObject* s) { SpinEditMeasureMinChange(s); });
    SpinEditMMMax->SetOnChange([this](QObject* s) { SpinEditMMMaxChange(s); });
    SpinEditMMMin->SetOnChange([this](QObject* s) { SpinEditMMMinChange(s); });
    SpinEditStandard->SetOnChange([this](QObject* s) { SpinEditStandardChange(s); });
    SpinEditWidth->SetOnChange([this](QObject* s) { SpinEditWidthChange(s); });
}

// In problem order, Measure1 first, unlike the stacking order of kRulersBottomUp. Entry i belongs
// with entry i of AnswerLabels, and SheetPlaces pairs them by that index.
std::array<TMeasure*, 6> TFormOxtavel::Rulers() const {
    return {Measure1, Measure2, Measure3, Measure4, Measure5, Measure6};
}

// Must keep the order of Rulers: a swap here would put an answer beside the wrong bar.
std::array<TSheetLabel*, 6> TFormOxtavel::AnswerLabels() const {
    return {LabelAnswer1, LabelAnswer2, LabelAnswer3, LabelAnswer4, LabelAnswer5, LabelAnswer6};
}

// The destructor clears the change callbacks through this list, so a new number field has to be
// entered here too.
std::array<TSpinEdit*, 6> TFormOxtavel::SpinEdits() const {
    return {SpinEditMeasureMax, SpinEditMeasureMin, SpinEditMMMax,
            SpinEditMMMin,      SpinEditStandard,   SpinEditWidth};
}

QRect TFormOxtavel::SheetRect() const {
    // The designed sheet; a summary line that wraps adds its further lines below it.
    int extra = 0;
    if (LabelHyoudai1->Visible() && LabelHyoudai1->LineCount() > 1)
        extra =
            LabelHyoudai1->Height() / LabelHyoudai1->LineCount() * (LabelHyoudai1->LineCount() - 1);
    return QRect(QPoint(0, 0), kSheetSize + QSize(0, extra));
}

// Called by a label after a change. A summary that wraps to more or fewer lines changes the
// sheet's height, so the size is compared before the repaint is asked for; most changes leave it
// alone.
void TFormOxtavel::sheetChanged() {
    if (!m_sheet) return;
    const QSize size = SheetRect().size();
    if (m_sheet->size() != size) m_sheet->resize(size);
    m_sheet->update();
}

// The area limits only the fill; the texts are all painted, and the painter's clip decides what
// shows.
void TFormOxtavel::PaintSheetBackground(QPainter& painter, const QRect& area) const {
    painter.fillRect(area, m_sheet->palette().color(QPalette::Window));
    paintSheetTexts(painter, nullptr);
}

// Paints in the order the labels were added, the first one lowest. A null exception matches no
// label, so all are painted; PaintKeyBase passes the date and name line to leave it out.
void TFormOxtavel::paintSheetTexts(QPainter& painter, const TSheetLabel* except) const {
    for (const auto& label : m_labels)
        if (label.get() != except) label->Paint(painter);
}

// Paints the whole sheet without the buttons and the settings panel, in design pixels from the
// top-left corner; the caller scales the painter beforehand if it needs another size. Its state is
// restored at the end.
void TFormOxtavel::PaintSheet(QPainter& painter) const {
    painter.save();
    PaintSheetBackground(painter, SheetRect());
    paintRulers(painter);
    painter.restore();
}

void TFormOxtavel::paintRulers(QPainter& painter) const {
    for (const RulerRow& row : kRulersBottomUp) {
        TMeasure* ruler = this->*row.member;
        // Asks isHidden rather than isVisible: in a form that was never shown no child counts as
        // visible, yet its rulers must still be painted.
        if (ruler->isHidden()) continue;
        // Saved and restored for each ruler, or the offsets would add up and one ruler's clip
        // would cut the next.
        painter.save();
        painter.translate(ruler->Left(), ruler->Top());
        // Set after the translation, so it is in the ruler's own coordinates and holds the drawing
        // inside its bounds, as the widget's edge does on the screen.
        painter.setClipRect(QRect(0, 0, ruler->Width(), ruler->Height()));
        ruler->PaintTo(painter);
        painter.restore();
    }
}
