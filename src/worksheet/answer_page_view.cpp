#include "worksheet/answer_page_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace {

// Around an answer's writing areas, millimetres on the paper.
constexpr double kRulerEndShown = 25;  // left: the ruler's last centimetres and its frame
constexpr double kUnitWordShown = 16;  // right: "cm", "mm" or the start of センチメートル
constexpr double kAroundShown = 3;     // above and below the ruler's row
constexpr double kBelowLineShown = 6;  // below the blank's line: digits running past it

// The view's measures, logical pixels. At most this many a millimetre of paper (12 mm digits
// 144 pixels tall): a large view shows more of the page around the answer rather than blowing
// the answer up further.
constexpr double kMaxPixelsPerMm = 12;
constexpr int kMargin = 8;
constexpr int kCaptionGap = 6;

const QColor kBackground(0x70, 0x70, 0x70);
const QColor kAreaOutline(0x1E, 0x64, 0xDC);
const QColor kCaptionText(Qt::white);

}  // namespace

QRectF AnswerPageRegion(const TSetPageLayout& layout, int question) {
    if (question < 0 || question >= kMarkProblems) return {};
    const std::vector<QRectF>& areas = layout.answers[std::size_t(question)].areas;
    if (areas.empty()) return {};
    QRectF writing;
    for (const QRectF& area : areas) writing = writing.united(area);
    const QRectF& ruler = layout.rulers[std::size_t(question)];
    const double top = ruler.isEmpty() ? writing.top() : std::min(writing.top(), ruler.top());
    const double bottom = writing.bottom() + kBelowLineShown;
    const QRectF region(
        QPointF(writing.left() - kRulerEndShown, top - kAroundShown),
        QPointF(writing.right() + kUnitWordShown,
                ruler.isEmpty() ? bottom : std::max(bottom, ruler.bottom() + kAroundShown)));
    return region.intersected(QRectF(QPointF(0, 0), layout.paper));
}

TAnswerPageView::TAnswerPageView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TAnswerPageView::SetPage(const QImage& page, const QTransform& paperToImage) {
    m_page = page;
    m_imageToPaper = paperToImage.inverted();
    m_failure.clear();
    update();
}

void TAnswerPageView::SetFailure(const QString& message) {
    m_page = QImage();
    m_failure = message;
    update();
}

void TAnswerPageView::SetAnswer(const QRectF& regionMm, const std::vector<QRectF>& areasMm,
                                const QString& caption) {
    m_region = regionMm;
    m_areas = areasMm;
    m_caption = caption;
    update();
}

QRect TAnswerPageView::pageRect(const QSize& size) const {
    const int caption = QFontMetrics(font()).height() + kCaptionGap;
    return QRect(QPoint(0, 0), size).adjusted(kMargin, kMargin + caption, -kMargin, -kMargin);
}

QTransform TAnswerPageView::paperToView(const QSize& size) const {
    const QRect target = pageRect(size);
    if (m_region.isEmpty() || target.isEmpty()) return {};
    const double scale = std::min(
        {target.width() / m_region.width(), target.height() / m_region.height(), kMaxPixelsPerMm});
    // The region centred in the target; the paper beyond it fills the rest.
    const QPointF shownTopLeft =
        m_region.center() - QPointF(target.width(), target.height()) / (2 * scale);
    QTransform toView;
    toView.translate(target.left(), target.top());
    toView.scale(scale, scale);
    toView.translate(-shownTopLeft.x(), -shownTopLeft.y());
    return toView;
}

void TAnswerPageView::paint(QPainter& painter, const QSize& size) const {
    painter.fillRect(QRect(QPoint(0, 0), size), kBackground);
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(kCaptionText);
    painter.drawText(
        QRect(kMargin, kMargin, size.width() - 2 * kMargin, QFontMetrics(bold).height()),
        Qt::AlignLeft | Qt::AlignVCenter, m_caption);

    const QRect target = pageRect(size);
    if (m_page.isNull()) {
        painter.setFont(font());
        painter.drawText(target, Qt::AlignCenter | Qt::TextWordWrap, m_failure);
        return;
    }
    const QTransform toView = paperToView(size);
    painter.save();
    painter.setClipRect(target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Image pixels to millimetres to the view: the scan is sampled once, at the view's scale.
    painter.setTransform(m_imageToPaper * toView);
    painter.drawImage(QPointF(0, 0), m_page);
    painter.restore();

    painter.save();
    painter.setClipRect(target);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(kAreaOutline, 1.5, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    for (const QRectF& area : m_areas) painter.drawRect(toView.mapRect(area));
    painter.restore();
}

void TAnswerPageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, size());
}
