#pragma once

#include <QCheckBox>

#include "controls/notify_event.h"

// A check box whose OnClick fires when the user toggles it (click, space, Alt+mnemonic)
// and when the program sets Checked to a different state; setting the state it already
// has fires nothing. OnClick always runs after the new state is in place.
class TCheckBox : public QCheckBox {
    Q_OBJECT

public:
    explicit TCheckBox(const QString& caption, QWidget* parent = nullptr);

    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked);

    void SetOnClick(TNotifyEvent handler) { m_onClick = std::move(handler); }

private:
    void fireOnClick();

    TNotifyEvent m_onClick;
};
