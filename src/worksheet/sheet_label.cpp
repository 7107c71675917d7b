/*
 * Lays out and draws a caption on the sheet, sizing itself to the text. Each setter that really
 * changes something drops the cached layout and then reports the change; the next question about
 * size or lines, or the next Paint, breaks the caption again. Breaking and drawing both use the
 * installed face, so the measured size belongs to the glyphs drawn.
 */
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

// The layout is dropped before the callback runs, so a callback that asks for Bounds() gets the
// new size.
void TSheetLabel::changed() {
    m_layout.reset();
    if (m_onChanged) m_onChanged();
}

namespace {

// The longest head of text no wider than width, where the whole text is wider. Widths grow with
// length. The characters' own advances, added up, point at the place; the head's own measure
// confirms it in two shapings. Where kerning or shaping makes the sum miss, halving decides.
int longestHeadThatFits(const QFontMetricsF& metrics, const QString& text, int width) {
    const auto fits = [&](qsizetype n) { return metrics.horizontalAdvance(text.left(n)) <= width; };
    qsizetype guess = 0;
    for (qreal sum = 0; guess < text.size(); ++guess) {
        sum += metrics.horizontalAdvance(text.at(guess));
        if (sum > width) break;
    }
    // With a width of 50 and characters of 12 each, the sum passes the limit at the fifth (60), so
    // guess is 4; 48 fits and 60 does not, and 4 is returned. A guess of 0 needs no measuring, as
    // an empty head fits.
    if (guess < text.size() && (guess == 0 || fits(guess)) && !fits(guess + 1)) return int(guess);
    int fitting = 0;
    int tooLong = int(text.size());
    // The head of length fitting fits and the one of length tooLong does not, and each halving
    // keeps it so. The result is 0 when even one character is too wide.
    while (tooLong - fitting > 1) {
        const int mid = (fitting + tooLong) / 2;
        if (fits(mid))
            fitting = mid;
        else
            tooLong = mid;
    }
    return fitting;
}

}  // namespace

std::vector<std::pair<QString, qreal>> TSheetLabel::wrap() const {
    const QFontMetricsF metrics(m_drawnFont);
    QString rest = m_caption;
    qreal restWidth = metrics.horizontalAdvance(rest);
    std::vector<std::pair<QString, qreal>> result;
    while (m_wrapWidth > 0 && !rest.isEmpty() && restWidth > m_wrapWidth) {
        // The longest head that fits, then back to just after the last comma in it, with the
        // separator's space.
        const int fits = longestHeadThatFits(metrics, rest, m_wrapWidth);
        int cut = fits;
        // For "12, 34, 56" with six characters fitting, the search goes back to the comma and sets
        // cut to 3. The space after it is then taken too, so the line is "12, " and the next one
        // starts at "34".
        for (int i = fits; i > 0; --i) {
            if (rest.at(i - 1) == u',' || rest.at(i - 1) == u'、') {
                cut = i;
                break;
            }
        }
        while (cut < rest.size() && rest.at(cut) == u' ') ++cut;
        // At least one character leaves rest in each round; without this a width narrower than the
        // first character would loop for ever.
        if (cut == 0) cut = 1;
        const QString line = rest.left(cut);
        result.emplace_back(line, metrics.horizontalAdvance(line));
        rest = rest.mid(cut);
        restWidth = metrics.horizontalAdvance(rest);
    }
    // An empty caption still gives one empty line, so LineCount() is at least 1 and the label
    // keeps a line's height.
    if (!rest.isEmpty() || result.empty()) result.emplace_back(rest, restWidth);
    return result;
}

const TSheetLabel::Layout& TSheetLabel::layout() const {
    if (!m_layout) {
        Layout l;
        qreal widest = 0;
        for (auto& [line, width] : wrap()) {
            l.lines << line;
            widest = std::max(widest, width);
        }
        const QFontMetricsF metrics(m_drawnFont);
        l.width = int(std::ceil(widest));
        l.height = int(std::ceil(metrics.height())) * int(l.lines.size());
        m_layout = std::move(l);
    }
    return *m_layout;
}

int TSheetLabel::LineCount() const {
    return int(layout().lines.size());
}
QStringList TSheetLabel::Lines() const {
    return layout().lines;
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
    // Rounded up just as in layout(), so the painted lines fill exactly Height().
    const int lineHeight = int(std::ceil(metrics.height()));
    int y = Top();
    for (const QString& line : layout().lines) {
        painter.drawText(QPointF(Left(), y + metrics.ascent()), line);
        y += lineHeight;
    }
}
