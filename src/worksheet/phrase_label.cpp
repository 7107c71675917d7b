#include "worksheet/phrase_label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <utility>

namespace {
// Pixels between the field's right edge and the words after it.
constexpr int kTailGap = 2;
// Pixels kept clear of the parent's right edge (its frame).
constexpr int kParentFrame = 3;

// The first run of at least kRunLength spaces (single-byte or full-width) in caption, as the
// characters [first, last); none when there is no such run. A plain scan rather than a regular
// expression: compiling one at the first paint loaded the PCRE library and its JIT, some 400 KB
// of the window's memory.
constexpr qsizetype kRunLength = 3;

std::pair<qsizetype, qsizetype> spaceRun(const QString& caption) {
    const auto isSpace = [](QChar c) { return c == u' ' || c == u'\u3000'; };
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (!isSpace(caption.at(i))) continue;
        qsizetype end = i;
        while (end < caption.size() && isSpace(caption.at(end))) ++end;
        if (end - i >= kRunLength) return {i, end};
        i = end;
    }
    return {-1, -1};
}
}  // namespace

TPhraseLabel::TPhraseLabel(const QString& caption, QWidget* parent)
    : QWidget(parent), m_caption(caption) {
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

QString TPhraseLabel::Head() const {
    const auto [first, last] = spaceRun(m_caption);
    return first >= 0 ? m_caption.left(first) : m_caption;
}

QString TPhraseLabel::Tail() const {
    const auto [first, last] = spaceRun(m_caption);
    return first >= 0 ? m_caption.mid(last) : QString();
}

int TPhraseLabel::TailLeft() const {
    if (!m_field) return 0;
    return m_field->geometry().right() + 1 + kTailGap - x();
}

void TPhraseLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetricsF metrics(font());
    const qreal baseline = metrics.ascent();
    painter.drawText(QPointF(0, baseline), Head());

    const QString tail = Tail();
    if (tail.isEmpty() || !m_field) return;
    const int left = TailLeft();
    int room = width() - left;
    if (parentWidget()) room = std::min(room, parentWidget()->width() - kParentFrame - x() - left);
    const qreal advance = metrics.horizontalAdvance(tail);
    painter.translate(left, 0);
    if (room > 0 && advance > room) painter.scale(room / advance, 1.0);
    painter.drawText(QPointF(0, baseline), tail);
}
