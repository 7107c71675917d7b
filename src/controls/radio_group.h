#pragma once

#include <QGroupBox>
#include <QStringList>
#include <vector>

#include "controls/notify_event.h"

class QButtonGroup;
class QRadioButton;

// A captioned group of radio items in one column.
//
// ItemIndex is the chosen item, -1 for none. The program setting ItemIndex fires OnClick
// once, at once and inside the call, only when the index changes (it is first limited to
// -1 .. Count() - 1). A user's click or arrow key on another item chooses it and fires
// OnClick after ItemIndex holds it; a click on the chosen item fires nothing. The arrow keys
// wrap round at the ends of the column; Tab and the caption's mnemonic enter the group on
// the chosen item.
class TRadioGroup : public QGroupBox {
    Q_OBJECT

public:
    // The caption may carry a '&' mnemonic: Alt with that key moves the focus into the group.
    TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);

    int ItemIndex() const { return m_itemIndex; }
    void SetItemIndex(int index);

    int Count() const { return int(m_buttons.size()); }
    QString Item(int index) const;
    QRadioButton* Button(int index) const { return m_buttons.at(std::size_t(index)); }

    void SetOnClick(TNotifyEvent handler) { m_onClick = std::move(handler); }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutItems();
    void userChose(int index);
    void showChosen(int index);
    void updateTabStops();
    void moveChoice(int from, int step);
    void fireOnClick();

    QButtonGroup* m_group = nullptr;
    std::vector<QRadioButton*> m_buttons;
    int m_itemIndex = -1;
    TNotifyEvent m_onClick;
};
