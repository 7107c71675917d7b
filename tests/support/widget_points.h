#pragma once

// Where to click on a control's parts, from the style in use (widget coordinates).

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QPoint>
#include <QStyle>
#include <QStyleOption>

#include "controls/spin_edit.h"

// The centre of a check box's or radio button's indicator (or label).
inline QPoint indicatorCenter(QAbstractButton* button, QStyle::SubElement element) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    return button->style()->subElementRect(element, &option, button).center();
}

// The centre of a spin edit's up or down button.
inline QPoint spinButtonCenter(TSpinEdit* spin, QStyle::SubControl control) {
    QStyleOptionSpinBox option;
    option.initFrom(spin);
    option.subControls = QStyle::SC_All;
    option.buttonSymbols = spin->buttonSymbols();
    option.frame = spin->hasFrame();
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    return spin->style()->subControlRect(QStyle::CC_SpinBox, &option, control, spin).center();
}
