#include "output/qr_code.h"

#include <QPainter>
#include <QTransform>
#include <cmath>

#include "modules/qr_module.h"

namespace {

// ZXing's writer takes levels 0 .. 8 for L, M, Q and H: 5 and 6 give Q.
constexpr int kZxingLevelQ = 5;

bool axisAligned(const QTransform& t) {
    return t.type() <= QTransform::TxScale ||
           (qFuzzyIsNull(t.m11()) && qFuzzyIsNull(t.m22()));  // a right angle
}

}  // namespace

TQrMatrix::TQrMatrix(int size, std::vector<std::uint8_t> modules)
    : m_size(size), m_modules(std::move(modules)) {}

std::optional<TQrMatrix> MakeQrCode(const QString& text) {
    const TQrFunctions& qr = QrFunctions();
    if (text.isEmpty() || !qr.encode) return std::nullopt;
    int size = 0;
    std::vector<std::uint8_t> modules;
    if (!qr.encode(text.toStdString(), kZxingLevelQ, &size, &modules)) return std::nullopt;
    return TQrMatrix(size, std::move(modules));
}

QString QrCodesUnavailable() {
    return QrFunctions().failure;
}

QRectF PaintQrCode(QPainter& painter, const QRectF& target, const TQrMatrix& code) {
    const int n = code.size();
    if (n <= 0 || target.isEmpty()) return {};
    // Device pixels: the painter's whole transform, with the device's pixel ratio. Under a turn
    // by other than a right angle the code is laid out in painter units instead.
    const QTransform toDevice = painter.deviceTransform();
    bool invertible = false;
    const QTransform toPainter = toDevice.inverted(&invertible);
    const bool snap = invertible && axisAligned(toDevice);
    const QTransform toFrame = snap ? toDevice : QTransform();
    const QTransform fromFrame = snap ? toPainter : QTransform();

    // The directions of the code's rows and columns in the frame: under a turn by a right angle
    // or a mirror the code turns with the painter.
    const auto direction = [&](QPointF step) {
        const QPointF d = toFrame.map(step) - toFrame.map(QPointF());
        const double length = std::hypot(d.x(), d.y());
        return QPointF(d.x() / length, d.y() / length);
    };
    const QPointF across = direction({1, 0});
    const QPointF down = direction({0, 1});
    const QRectF frameTarget = toFrame.mapRect(target);
    double module = std::min(frameTarget.width(), frameTarget.height()) / n;
    if (snap) module = std::floor(module);
    if (module <= 0 || (snap && module < 1)) return {};
    QPointF origin = frameTarget.center() - (across + down) * (module * n / 2);
    if (snap) origin = QPointF(std::round(origin.x()), std::round(origin.y()));
    // The frame's rectangle of modules x0 .. x1 of row y.
    const auto cells = [&](int x0, int x1, int y0, int y1) {
        return QRectF(origin + across * (x0 * module) + down * (y0 * module),
                      origin + across * (x1 * module) + down * (y1 * module))
            .normalized();
    };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // One rectangle per run of dark modules in a row: fewer, seamless shapes in a PDF.
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n;) {
            if (!code.dark(x, y)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < n && code.dark(x, y)) ++x;
            painter.drawPolygon(fromFrame.map(QPolygonF(cells(start, x, y, y + 1))));
        }
    }
    painter.restore();
    return fromFrame.mapRect(cells(0, n, 0, n));
}
