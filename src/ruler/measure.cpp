#include "ruler/measure.h"

#include <QPainter>

#include "ruler/bar_rules.h"

namespace {
constexpr int kDefaultWidth = 830;   // pixels
constexpr int kDefaultHeight = 100;  // pixels
constexpr int kMinimumHeight = 100;  // pixels
constexpr std::uint8_t kMinimumBarWidth = 4;
}  // namespace

TMeasure::TMeasure(QWidget* owner) : QWidget(owner) {
    // The base's own setters: no resize rule runs while the control is being built.
    resize(kDefaultWidth, kDefaultHeight);
    // Every paint covers the whole control after filling it with the background colour.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TMeasure::changed() {
    update();
    NotifyChange();
}

void TMeasure::NotifyChange() {
    if (m_OnChange) m_OnChange(this);
}

void TMeasure::SetColor(TColor v) {
    if (m_Color == v) return;
    m_Color = v;
    m_ParentColor = false;
    update();
}

void TMeasure::SetParentColor(bool v) {
    if (m_ParentColor == v) return;
    m_ParentColor = v;
    update();
}

void TMeasure::SetBarLength(std::int32_t v) {
    // The value written is compared before it is clamped.
    if (v == m_BarLength) return;
    m_BarLength = ClampBarLength(v, m_ScaleMin, m_ScaleMax);
    changed();
}

void TMeasure::SetBarStartPoint(std::int32_t v) {
    if (v == m_BarStartPoint) return;
    m_BarStartPoint = ClampBarStart(v, m_ScaleMin, m_ScaleMax);
    changed();
}

void TMeasure::SetBarWidth(std::uint8_t v) {
    setPlain(m_BarWidth, std::max(v, kMinimumBarWidth));
}

void TMeasure::SetTypeUnitKind(TTypeUnitKind v) {
    m_TypeUnitKind = v;
    changed();
}

void TMeasure::SetScaleMax(std::int32_t v) {
    m_ScaleMax = v;
    if (v <= m_ScaleMin) m_ScaleMax = m_ScaleMin + 1;
    if (m_ScaleMax < m_BarLength) m_BarLength = m_ScaleMax;
    changed();
}

void TMeasure::SetScaleMin(std::int32_t v) {
    m_ScaleMin = v;
    if (v >= m_ScaleMax) m_ScaleMin = m_ScaleMax - 1;
    if (m_ScaleMin > m_BarLength) m_BarLength = m_ScaleMin;
    changed();
}

void TMeasure::setSize(int w, int h) {
    if (w == width() && h == height()) return;
    const QSize before = size();
    resize(w, h);
    // Size limits may refuse the new size; a resize that changed nothing runs no rule, so a
    // maximum height below 100 cannot make the rule raise the height again and again.
    if (size() == before) return;
    Resize();
}

void TMeasure::SetLeft(int v) {
    move(v, y());
}
void TMeasure::SetTop(int v) {
    move(x(), v);
}
void TMeasure::SetWidth(int v) {
    setSize(v, height());
}
void TMeasure::SetHeight(int v) {
    setSize(width(), v);
}

void TMeasure::Resize() {
    // Raising the height resizes again, and that nested run notifies too.
    if (height() < kMinimumHeight) SetHeight(kMinimumHeight);
    changed();
}

ScaleMapping TMeasure::Mapping() const {
    return ScaleMapping{width(), m_MarginHorizontalLeft, m_MarginHorizontalRight, m_ScaleMin,
                        m_ScaleMax};
}

long double TMeasure::ScaleToX(std::int32_t pos) const {
    return ::ScaleToX(Mapping(), pos);
}

void TMeasure::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintTo(painter);
}
