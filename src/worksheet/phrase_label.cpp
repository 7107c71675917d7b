#include "worksheet/phrase_label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>

namespace {
// Pixels between the field's right edge and the words after it.
constexpr int kTailGap = 2;
// Pixels kept clear of the parent's right edge (its frame).
constexpr int kParentFrame = 3;

const QRegularExpression& spaceRun() {
    static const QRegularExpression run(QStringLiteral("[ \u3000]{3,}"));
    return run;
}
}  // namespace

TPhraseLabel::TPhraseLabel(const QString& caption, QWidget* parent)
    : QWidget(parent), m_caption(caption) {
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

QString TPhraseLabel::Head() const {
    const auto match = spaceRun().match(m_caption);
    return match.hasMatch() ? m_caption.left(match.capturedStart()) : m_caption;
}

QString TPhraseLabel::Tail() const {
    const auto match = spaceRun().match(m_caption);
    return match.hasMatch() ? m_caption.mid(match.capturedEnd()) : QString();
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
