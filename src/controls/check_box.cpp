#include "controls/check_box.h"

#include <QSignalBlocker>

TCheckBox::TCheckBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent) {
    // clicked() comes only from the user (mouse, space, mnemonic), never from setChecked(),
    // so a program write cannot reach OnClick a second time through it.
    connect(this, &QAbstractButton::clicked, this, &TCheckBox::fireOnClick);
}

void TCheckBox::SetChecked(bool checked) {
    if (checked == isChecked()) return;
    {
        const QSignalBlocker blocker(this);
        setChecked(checked);
    }
    fireOnClick();
}

void TCheckBox::fireOnClick() {
    FireHandler(m_onClick, this);
}
