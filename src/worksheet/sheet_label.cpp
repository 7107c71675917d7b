#include "worksheet/sheet_label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>
#include <cmath>

TSheetLabel::TSheetLabel(QPoint topLeft, const QFont& font, const QString& caption)
    : m_topLeft(topLeft), m_font(font), m_caption(caption) {}

void TSheetLabel::SetCaption(const QString& caption) {
    if (caption == m_caption) return;
    m_caption = caption;
    changed();
}

void TSheetLabel::SetVisible(bool visible) {
    if (visible == m_visible) return;
    m_visible = visible;
    changed();
}

void TSheetLabel::SetWrapWidth(int width) {
    if (width == m_wrapWidth) return;
    m_wrapWidth = width;
    changed();
}

void TSheetLabel::changed() {
    if (m_onChanged) m_onChanged();
}

QStringList TSheetLabel::lines() const {
    const QFontMetricsF metrics(m_font);
    if (m_wrapWidth <= 0 || metrics.horizontalAdvance(m_caption) <= m_wrapWidth)
        return {m_caption};
    QStringList result;
    QString rest = m_caption;
    while (!rest.isEmpty() && metrics.horizontalAdvance(rest) > m_wrapWidth) {
        // The longest head that fits, preferably ending just after a comma (and its space).
        int fit = 0;
        while (fit < rest.size() && metrics.horizontalAdvance(rest.left(fit + 1)) <= m_wrapWidth)
            ++fit;
        int cut = fit;
        for (int i = fit; i > 0; --i) {
            if (rest.at(i - 1) == u',' || rest.at(i - 1) == u'、') {
                cut = i;
                break;
            }
        }
        while (cut < rest.size() && rest.at(cut) == u' ') ++cut;  // the separator's space
        if (cut == 0) cut = 1;
        result << rest.left(cut);
        rest = rest.mid(cut);
    }
    if (!rest.isEmpty()) result << rest;
    return result;
}

int TSheetLabel::Width() const {
    const QFontMetricsF metrics(m_font);
    qreal widest = 0;
    for (const QString& line : lines()) widest = std::max(widest, metrics.horizontalAdvance(line));
    return int(std::ceil(widest));
}

int TSheetLabel::Height() const {
    return int(std::ceil(QFontMetricsF(m_font).height())) * LineCount();
}

void TSheetLabel::Paint(QPainter& painter) const {
    if (!m_visible) return;
    painter.setFont(m_font);
    const QFontMetricsF metrics(m_font);
    const int lineHeight = int(std::ceil(metrics.height()));
    int y = Top();
    for (const QString& line : lines()) {
        painter.drawText(QPointF(Left(), y + metrics.ascent()), line);
        y += lineHeight;
    }
}
