// Start-up and reset, the settings line, and the panel's own buttons.
#include <QPushButton>
#include <QScrollArea>

#include "controls/check_box.h"
#include "controls/radio_group.h"
#include "controls/spin_edit.h"
#include "model/choices.h"
#include "ruler/measure.h"
#include "worksheet/form_oxtavel.h"
#include "worksheet/settings_io.h"
#include "worksheet/sheet_label.h"
#include "worksheet/sheet_view.h"

namespace {

// The form whose start-up is choosing the defaults. Every choice fires its handler, and every
// handler writes its piece of the settings line and shows the line again; the start-up shows the
// whole line once at its end, so the pieces in between are not laid out on the sheet (the long
// line is measured some twenty times for each, a twentieth of writing a one-page PDF).
struct DefaultChoices {
    static inline const TFormOxtavel* beingChosen = nullptr;
};

}  // namespace

void TFormOxtavel::FormCreate(QObject* sender) {
    commitTyping();

    // The window: white, sizeable (a top-level QWidget always is).
    QPalette white = m_sheet->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_sheet->setPalette(white);
    if (m_scroll) {
        m_scroll->viewport()->setPalette(white);
        m_scroll->viewport()->setAutoFillBackground(true);
    }

    // Default choices; each one that changes a control fires its handler at once.
    DefaultChoices::beingChosen = this;
    CheckBoxMarginHorizontal->SetChecked(kMarginChoices[DefaultChoice(kMarginChoices)].checked);
    RadioGroupBoardCharacter->SetItemIndex(DefaultChoice(kFigureChoices));
    RadioGroupLine->SetItemIndex(DefaultChoice(kLineChoices));
    RadioGroupUnit->SetItemIndex(DefaultChoice(kUnitChoices));
    RadioGroupDivisionRandom->SetItemIndex(DefaultChoice(kStepChoices));
    RadioGroupBarColor->SetItemIndex(DefaultChoice(kBarColorChoices));
    RadioGroupBackGroundColor->SetItemIndex(DefaultChoice(kBoardChoices));
    DefaultChoices::beingChosen = nullptr;

    // The opening button lies under the open panel; with the panel closed it stays, so
    // the settings can always be reached.
    if (!GroupBoxStart->isHidden()) ButtonStart->hide();
    StringGrid1->SetVisible(false);

    StringGrid1->SetColWidths(0, 36);
    for (int c = 1; c <= 6; ++c) {
        StringGrid1->SetCells(c, 0, QString::number(c));
        StringGrid1->SetCells(c, 1, QStringLiteral("0"));
        StringGrid1->SetCells(c, 2, QStringLiteral("0"));
    }
    StringGrid1->SetCells(0, 0, QStringLiteral("乱数"));
    StringGrid1->SetCells(0, 1, QStringLiteral("長さ"));
    StringGrid1->SetCells(0, 2, QStringLiteral("始点"));

    // The settings line records every setting in force, whichever handlers ran.
    writeAllSummaryPieces();
    Renew(sender);
}

void TFormOxtavel::FormDblClick(QObject* sender) {
    FormCreate(sender);
}

void TFormOxtavel::writeAllSummaryPieces() {
    m_summary = SummaryOf(CurrentSettings());
}

TSheetSettings TFormOxtavel::CurrentSettings() const {
    TSheetSettings s;
    for (const TSettingRow& row : SettingTable())
        SetSettingValue(s, row.id, SettingControl(*this, row.id).Value());
    return s;
}

void TFormOxtavel::ReDisplay(QObject*) {
    // Shown whole at the end of the start-up (Renew).
    if (DefaultChoices::beingChosen == this) return;
    LabelHyoudai1->SetCaption(m_summary.Joined());
}

void TFormOxtavel::commitTyping() {
    for (TSpinEdit* edit : SpinEdits())
        if (edit->HasPendingText()) edit->Commit();
}

void TFormOxtavel::ButtonStartClick(QObject*) {
    GroupBoxStart->show();
}

void TFormOxtavel::ButtonRadioGroupStartCloseClick(QObject*) {
    ButtonStart->show();
    GroupBoxStart->hide();
}
