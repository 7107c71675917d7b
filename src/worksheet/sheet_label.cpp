#include "worksheet/sheet_label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>
#include <cmath>

#include "ruler/fonts.h"

TSheetLabel::TSheetLabel(QPoint topLeft, const QFont& font, const QString& caption)
    : m_topLeft(topLeft), m_font(font), m_drawnFont(InstalledFace(font)), m_caption(caption) {}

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
    m_layout.reset();
    if (m_onChanged) m_onChanged();
}

QStringList TSheetLabel::wrap() const {
    const QFontMetricsF metrics(m_drawnFont);
    if (m_wrapWidth <= 0 || metrics.horizontalAdvance(m_caption) <= m_wrapWidth) return {m_caption};
    QStringList result;
    QString rest = m_caption;
    while (!rest.isEmpty() && metrics.horizontalAdvance(rest) > m_wrapWidth) {
        // The longest head that fits (widths grow with length, so halve the search), then
        // back to just after the last comma in it, with the separator's space.
        int fits = 0;
        int tooLong = int(rest.size());
        while (tooLong - fits > 1) {
            const int mid = (fits + tooLong) / 2;
            if (metrics.horizontalAdvance(rest.left(mid)) <= m_wrapWidth)
                fits = mid;
            else
                tooLong = mid;
        }
        int cut = fits;
        for (int i = fits; i > 0; --i) {
            if (rest.at(i - 1) == u',' || rest.at(i - 1) == u'、') {
                cut = i;
                break;
            }
        }
        while (cut < rest.size() && rest.at(cut) == u' ') ++cut;
        if (cut == 0) cut = 1;
        result << rest.left(cut);
        rest = rest.mid(cut);
    }
    if (!rest.isEmpty()) result << rest;
    return result;
}

const TSheetLabel::Layout& TSheetLabel::layout() const {
    if (!m_layout) {
        Layout l;
        l.lines = wrap();
        const QFontMetricsF metrics(m_drawnFont);
        qreal widest = 0;
        for (const QString& line : l.lines)
            widest = std::max(widest, metrics.horizontalAdvance(line));
        l.width = int(std::ceil(widest));
        l.height = int(std::ceil(metrics.height())) * int(l.lines.size());
        m_layout = std::move(l);
    }
    return *m_layout;
}

int TSheetLabel::LineCount() const {
    return int(layout().lines.size());
}
int TSheetLabel::Width() const {
    return layout().width;
}
int TSheetLabel::Height() const {
    return layout().height;
}

void TSheetLabel::Paint(QPainter& painter) const {
    if (!m_visible) return;
    painter.setFont(m_drawnFont);
    const QFontMetricsF metrics(m_drawnFont);
    const int lineHeight = int(std::ceil(metrics.height()));
    int y = Top();
    for (const QString& line : layout().lines) {
        painter.drawText(QPointF(Left(), y + metrics.ascent()), line);
        y += lineHeight;
    }
}
