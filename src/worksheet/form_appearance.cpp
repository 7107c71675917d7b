// How the rulers and answer blanks look: margins, figures, ticks, unit, colours. Every
// handler writes all six rulers in order, stores its summary piece and recomposes the line;
// none of them draws new problems.
#include "controls/check_box.h"
#include "controls/radio_group.h"
#include "model/choices.h"
#include "model/summary.h"
#include "ruler/measure.h"
#include "worksheet/form_oxtavel.h"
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
constexpr EndsAndMargins kWithoutMargins{TTypeFigureBothEnds::fbeNone, TTypeScaleBothEnds::sbeNone,
                                         0, 800, 47};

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

void TFormOxtavel::CheckBoxMarginHorizontalClick(QObject* sender) {
    applyEndsAndMargins(CheckBoxMarginHorizontal->Checked(), true);
    UpdatePiece(m_summary, TSettingId::Margins, CurrentSettings());
    ReDisplay(sender);
}

void TFormOxtavel::RadioGroupBoardCharacterClick(QObject* sender) {
    const TFigureChoice* figures = ChoiceAt(kFigureChoices, RadioGroupBoardCharacter->ItemIndex());
    if (figures) {
        for (TMeasure* ruler : Rulers()) ruler->SetTypeCharacterCM(figures->mode);
        UpdatePiece(m_summary, TSettingId::Figures, CurrentSettings());
    }
    // Signs and no figures use the whole width; figures need room at the ends.
    applyEndsAndMargins(!figures || figures->needsEndMargins, false);
    ReDisplay(sender);
}

void TFormOxtavel::RadioGroupLineClick(QObject* sender) {
    if (const TLineChoice* line = ChoiceAt(kLineChoices, RadioGroupLine->ItemIndex())) {
        for (TMeasure* ruler : Rulers()) ruler->SetTypeScaleInterval(line->interval);
        UpdatePiece(m_summary, TSettingId::Lines, CurrentSettings());
    }
    ReDisplay(sender);
}

void TFormOxtavel::RadioGroupUnitClick(QObject* sender) {
    if (const TUnitChoice* unit = ChoiceAt(kUnitChoices, RadioGroupUnit->ItemIndex())) {
        for (TMeasure* ruler : Rulers()) ruler->SetTypeUnitKind(unit->kind);
        for (TSheetLabel* blank : AnswerLabels()) blank->SetCaption(unit->answerBlank.toString());
        UpdatePiece(m_summary, TSettingId::Unit, CurrentSettings());
        Label001->SetCaption(unit->reading.toString());
        Label00->SetCaption(unit->title.toString());
    }
    ReDisplay(sender);
}

void TFormOxtavel::RadioGroupBarColorClick(QObject* sender) {
    if (const TBarColorChoice* bar = ChoiceAt(kBarColorChoices, RadioGroupBarColor->ItemIndex())) {
        for (TMeasure* ruler : Rulers()) ruler->SetBarColor(bar->color);
        UpdatePiece(m_summary, TSettingId::BarColor, CurrentSettings());
    }
    ReDisplay(sender);
}

void TFormOxtavel::RadioGroupBackGroundColorClick(QObject* sender) {
    // Every row but the first, and no row at all, is white.
    const int index = RadioGroupBackGroundColor->ItemIndex();
    const TColor board = kBoardChoices[index == 0 ? 0 : 1].color;
    for (TMeasure* ruler : Rulers()) ruler->SetBoardColor(board);
    UpdatePiece(m_summary, TSettingId::Board, CurrentSettings());
    ReDisplay(sender);
}
