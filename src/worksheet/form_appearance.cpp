// How the rulers and answer blanks look: margins, figures, ticks, unit, colours. Every
// handler writes all six rulers in order, stores its summary piece and recomposes the line;
// none of them draws new problems.
#include "ruler/measure.h"
#include "worksheet/check_box.h"
#include "worksheet/form_oxtavel.h"
#include "worksheet/radio_group.h"
#include "worksheet/sheet_label.h"

namespace {

// Ruler bounds and ends with and without the 15-pixel end margins; either way the scale
// runs from window x 47 to 847.
struct EndsAndMargins {
    TTypeFigureBothEnds figureEnds;
    TTypeScaleBothEnds scaleEnds;
    std::uint8_t margin;  // pixels
    int width;            // pixels
    int left;             // window pixels
};
constexpr EndsAndMargins kWithMargins{TTypeFigureBothEnds::fbeExist, TTypeScaleBothEnds::sbeExist,
                                      15, 830, 32};
constexpr EndsAndMargins kWithoutMargins{TTypeFigureBothEnds::fbeNone,
                                         TTypeScaleBothEnds::sbeNone, 0, 800, 47};

constexpr TTypeCharacterCM kFigureModes[] = {
    TTypeCharacterCM::cm01Continue, TTypeCharacterCM::cm01New, TTypeCharacterCM::cm05Continue,
    TTypeCharacterCM::cm05New,      TTypeCharacterCM::cm10,    TTypeCharacterCM::cmSign,
    TTypeCharacterCM::cmNone,
};
constexpr int kFigureItemSigns = 5;
constexpr int kFigureItemNone = 6;

constexpr TTypeScaleInterval kIntervals[] = {TTypeScaleInterval::si01, TTypeScaleInterval::si02,
                                             TTypeScaleInterval::si05, TTypeScaleInterval::si10};
const char16_t* const kLineTexts[] = {u"線:1mmごと, ", u"線:2mmごと, ", u"線:5mmごと, ",
                                      u"線:10mmごと, "};

struct UnitRow {
    TTypeUnitKind kind;
    const char16_t* answerBlank;
    const char16_t* unitText;
    const char16_t* reading;
    const char16_t* title;
};
const UnitRow kUnits[] = {
    {TTypeUnitKind::ukJapanese, u"        センチメートル", u"単位:センチメートル", u" な ん",
     u"何センチメートルでしょう。"},
    {TTypeUnitKind::ukEnglish, u"                    cm", u"単位:cm", u" な ん",
     u"何cmでしょう。"},
    {TTypeUnitKind::ukEnglish, u"        cm     \u3000  mm", u"単位:cm", u" な が",
     u"長さはいくらでしょう。"},
    {TTypeUnitKind::ukNone, u"答             \u3000    ", u"単位:なし", u" な が",
     u"長さはいくらでしょう。"},
};

struct BarColorRow {
    TColor color;
    const char16_t* text;
};
const BarColorRow kBarColors[] = {
    {clRed, u"棒の色:赤, "},    {clBlue, u"棒の色:青, "}, {clSilver, u"棒の色:銀, "},
    {clBlack, u"棒の色:黒, "}, {clGray, u"棒の色:灰, "},
};

template <typename Table>
const auto* row(const Table& table, int index) {
    if (index < 0 || index >= int(std::size(table))) return static_cast<decltype(&table[0])>(nullptr);
    return &table[index];
}

}  // namespace

void TFormOxtavel::applyEndsAndMargins(bool withMargins, bool figuresFirst) {
    const EndsAndMargins& v = withMargins ? kWithMargins : kWithoutMargins;
    for (TMeasure* ruler : Rulers()) {
        // The two handlers write the same values in their own orders.
        if (figuresFirst) {
            ruler->SetTypeFigureBothEnds(v.figureEnds);
            ruler->SetTypeScaleBothEnds(v.scaleEnds);
            ruler->SetMarginHorizontalLeft(v.margin);
            ruler->SetMarginHorizontalRight(v.margin);
            ruler->SetWidth(v.width);
            ruler->SetLeft(v.left);
        } else {
            ruler->SetMarginHorizontalRight(v.margin);
            ruler->SetMarginHorizontalLeft(v.margin);
            ruler->SetTypeFigureBothEnds(v.figureEnds);
            ruler->SetTypeScaleBothEnds(v.scaleEnds);
            ruler->SetLeft(v.left);
            ruler->SetWidth(v.width);
        }
    }
}

QString TFormOxtavel::marginPiece() const {
    return CheckBoxMarginHorizontal->Checked() ? QStringLiteral("両端の余白:あり, ")
                                               : QStringLiteral("両端の余白:なし, ");
}

void TFormOxtavel::CheckBoxMarginHorizontalClick(QObject* sender) {
    applyEndsAndMargins(CheckBoxMarginHorizontal->Checked(), true);
    m_summary.MarginText = marginPiece();
    ReDisplay(sender);
}

QString TFormOxtavel::figurePiece() const {
    const int index = RadioGroupBoardCharacter->ItemIndex();
    if (index < 0) return QString();
    return QStringLiteral("目盛の数字・記号:") + RadioGroupBoardCharacter->Item(index) +
           QStringLiteral(", ");
}

void TFormOxtavel::RadioGroupBoardCharacterClick(QObject* sender) {
    const int index = RadioGroupBoardCharacter->ItemIndex();
    if (const auto* mode = row(kFigureModes, index)) {
        for (TMeasure* ruler : Rulers()) ruler->SetTypeCharacterCM(*mode);
        m_summary.FigureText = figurePiece();
    }
    // Signs and no figures use the whole width; figures need room at the ends.
    const bool bare = index == kFigureItemSigns || index == kFigureItemNone;
    applyEndsAndMargins(!bare, false);
    ReDisplay(sender);
}

QString TFormOxtavel::linePiece() const {
    const auto* text = row(kLineTexts, RadioGroupLine->ItemIndex());
    return text ? QString::fromUtf16(*text) : QString();
}

void TFormOxtavel::RadioGroupLineClick(QObject* sender) {
    if (const auto* interval = row(kIntervals, RadioGroupLine->ItemIndex())) {
        for (TMeasure* ruler : Rulers()) ruler->SetTypeScaleInterval(*interval);
        m_summary.LineText = linePiece();
    }
    ReDisplay(sender);
}

QString TFormOxtavel::unitPiece() const {
    const UnitRow* unit = row(kUnits, RadioGroupUnit->ItemIndex());
    return unit ? QString::fromUtf16(unit->unitText) : QString();
}

void TFormOxtavel::RadioGroupUnitClick(QObject* sender) {
    if (const UnitRow* unit = row(kUnits, RadioGroupUnit->ItemIndex())) {
        for (TMeasure* ruler : Rulers()) ruler->SetTypeUnitKind(unit->kind);
        for (TSheetLabel* blank : AnswerLabels())
            blank->SetCaption(QString::fromUtf16(unit->answerBlank));
        m_summary.UnitText = unitPiece();
        Label001->SetCaption(QString::fromUtf16(unit->reading));
        Label00->SetCaption(QString::fromUtf16(unit->title));
    }
    ReDisplay(sender);
}

QString TFormOxtavel::barColorPiece() const {
    const BarColorRow* bar = row(kBarColors, RadioGroupBarColor->ItemIndex());
    return bar ? QString::fromUtf16(bar->text) : QString();
}

void TFormOxtavel::RadioGroupBarColorClick(QObject* sender) {
    if (const BarColorRow* bar = row(kBarColors, RadioGroupBarColor->ItemIndex())) {
        for (TMeasure* ruler : Rulers()) ruler->SetBarColor(bar->color);
        m_summary.BarColorText = barColorPiece();
    }
    ReDisplay(sender);
}

QString TFormOxtavel::boardPiece() const {
    return RadioGroupBackGroundColor->ItemIndex() == 0 ? QStringLiteral("盤の色:clBtnFace,")
                                                       : QStringLiteral("盤の色:clWhite,");
}

void TFormOxtavel::RadioGroupBackGroundColorClick(QObject* sender) {
    const TColor board = RadioGroupBackGroundColor->ItemIndex() == 0 ? clBtnFace : clWhite;
    for (TMeasure* ruler : Rulers()) ruler->SetBoardColor(board);
    m_summary.BoardText = boardPiece();
    ReDisplay(sender);
}
