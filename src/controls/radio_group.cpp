#include "controls/radio_group.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QRadioButton>
#include <QSignalBlocker>
#include <algorithm>

namespace {

// Item placement of a classic radio group, in designed pixels: the items stand in one column
// 8 px from the left edge, take the group's width less 10 px, and share the height below the
// caption band (the text height plus 1 px, and 5 px less at the bottom) evenly; what the
// division leaves over is split above and below the column.
constexpr int kItemLeft = 8;
constexpr int kWidthMargin = 10;
constexpr int kCaptionGap = 1;
constexpr int kHeightMargin = 5;

}  // namespace

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), m_group(new QButtonGroup(this)) {
    m_group->setExclusive(true);
    m_buttons.reserve(std::size_t(items.size()));
    for (const QString& item : items) {
        auto* button = new QRadioButton(item, this);
        button->installEventFilter(this);
        m_group->addButton(button, Count());
        m_buttons.push_back(button);
    }
    // idClicked is the one signal a user's choice raises exactly once (mouse, space, the
    // arrow keys below); toggled would also come from the program's writes and fires twice.
    connect(m_group, &QButtonGroup::idClicked, this, &TRadioGroup::userChose);
    updateTabStops();
    layoutItems();
}

QString TRadioGroup::Item(int index) const {
    return m_buttons.at(std::size_t(index))->text();
}

void TRadioGroup::SetItemIndex(int index) {
    index = std::clamp(index, -1, Count() - 1);
    if (index == m_itemIndex) return;
    showChosen(index);
    m_itemIndex = index;
    updateTabStops();
    fireOnClick();
}

void TRadioGroup::showChosen(int index) {
    // Blocked, so that no toggled or clicked signal of the buttons or the group reports the
    // program's own write.
    const QSignalBlocker groupBlocker(m_group);
    std::vector<QSignalBlocker> buttonBlockers;
    buttonBlockers.reserve(m_buttons.size());
    for (QRadioButton* button : m_buttons) buttonBlockers.emplace_back(button);

    if (index >= 0) {
        m_buttons[std::size_t(index)]->setChecked(true);
        return;
    }
    // An exclusive group refuses to uncheck its checked button.
    m_group->setExclusive(false);
    for (QRadioButton* button : m_buttons) button->setChecked(false);
    m_group->setExclusive(true);
}

void TRadioGroup::userChose(int index) {
    // A click on the chosen item is reported too, but only a change is a choice.
    if (index == m_itemIndex || !m_buttons[std::size_t(index)]->isChecked()) return;
    m_itemIndex = index;
    updateTabStops();
    fireOnClick();
}

void TRadioGroup::updateTabStops() {
    // As in a classic radio group only the chosen item is a Tab stop, so Tab enters the group
    // on it; with no choice the first item takes the stop.
    const int stop = std::max(m_itemIndex, 0);
    for (int i = 0; i < Count(); ++i) {
        m_buttons[std::size_t(i)]->setFocusPolicy(i == stop ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

void TRadioGroup::moveChoice(int from, int step) {
    // The arrow keys walk the column and wrap round at its ends, skipping items that cannot
    // be chosen; the item reached takes the focus and is chosen, as a click would choose it.
    int to = from;
    for (int tries = 0; tries < Count(); ++tries) {
        to = (to + step + Count()) % Count();
        QRadioButton* candidate = m_buttons[std::size_t(to)];
        if (candidate->isEnabled() && candidate->isVisibleTo(this)) break;
    }
    QRadioButton* target = m_buttons[std::size_t(to)];
    if (!target->isEnabled() || !target->isVisibleTo(this)) return;
    target->setFocus(step < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    target->click();
}

void TRadioGroup::fireOnClick() {
    FireHandler(m_onClick, this);
}

bool TRadioGroup::event(QEvent* event) {
    // QGroupBox sends its mnemonic to the child that last had the focus, which may be an item
    // that is no longer chosen; a classic group moves the focus to its chosen item.
    if (event->type() == QEvent::Shortcut && !isCheckable() && m_itemIndex >= 0) {
        QRadioButton* chosen = m_buttons[std::size_t(m_itemIndex)];
        if (chosen->isEnabled() && chosen->isVisibleTo(this)) {
            chosen->setFocus(Qt::ShortcutFocusReason);
            return true;
        }
    }
    return QGroupBox::event(event);
}

bool TRadioGroup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QGroupBox::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const auto it = std::find(m_buttons.begin(), m_buttons.end(), watched);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (it == m_buttons.end() || modifiers != Qt::NoModifier) {
        return QGroupBox::eventFilter(watched, event);
    }
    // Qt's own arrow handling moves the focus by geometry and chooses only when the focused
    // item is already the chosen one; a classic group always chooses the item it moves to.
    int step = 0;
    switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Left:
            step = -1;
            break;
        case Qt::Key_Down:
        case Qt::Key_Right:
            step = 1;
            break;
        default:
            return QGroupBox::eventFilter(watched, event);
    }
    moveChoice(int(it - m_buttons.begin()), step);
    return true;
}

void TRadioGroup::changeEvent(QEvent* event) {
    QGroupBox::changeEvent(event);
    // The caption band is one text line high, so a new font moves the items.
    if (event->type() == QEvent::FontChange) layoutItems();
}

void TRadioGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    layoutItems();
}

void TRadioGroup::layoutItems() {
    if (m_buttons.empty()) return;
    const int textHeight = fontMetrics().height();
    const int client = std::max(0, height() - textHeight - kHeightMargin);
    const int itemHeight = client / Count();
    const int top = textHeight + kCaptionGap + (client % Count()) / 2;
    const int itemWidth = std::max(0, width() - kWidthMargin);
    for (int i = 0; i < Count(); ++i) {
        m_buttons[std::size_t(i)]->setGeometry(kItemLeft, top + i * itemHeight, itemWidth,
                                               itemHeight);
    }
}
