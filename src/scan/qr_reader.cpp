#include "scan/qr_reader.h"

#include <QImage>
#include <algorithm>

#include "modules/qr_module.h"

namespace {

// A page whose short side has fewer pixels than this (an A4 page under about 200 dpi) gives a
// code's modules under about three pixels, which rasterising and compression can smear beyond
// ZXing's reading; a copy enlarged by kUpscale, smoothly, separates them again.
constexpr int kSmallPageSide = 1600;
constexpr double kUpscale = 1.5;

std::vector<TFoundCode> findAtSize(const QImage& grey);

}  // namespace

std::vector<TFoundCode> FindQrCodes(const QImage& image) {
    const QImage grey = image.format() == QImage::Format_Grayscale8
                            ? image
                            : image.convertToFormat(QImage::Format_Grayscale8);
    if (grey.isNull()) return {};
    std::vector<TFoundCode> found = findAtSize(grey);
    if (!found.empty() || std::min(grey.width(), grey.height()) >= kSmallPageSide) return found;
    const QImage larger = grey.scaled(int(grey.width() * kUpscale), int(grey.height() * kUpscale),
                                      Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    found = findAtSize(larger);
    const double backX = double(grey.width()) / larger.width();
    const double backY = double(grey.height()) / larger.height();
    for (TFoundCode& code : found)
        for (QPointF& corner : code.corners)
            corner = QPointF(corner.x() * backX, corner.y() * backY);
    return found;
}

QString QrReadingUnavailable() {
    return QrFunctions().failure;
}

namespace {

std::vector<TFoundCode> findAtSize(const QImage& grey) {
    const TQrFunctions& qr = QrFunctions();
    if (!qr.read) return {};
    // A scan of 150 dpi or more gives modules of several pixels, found at full size; ZXing's
    // smaller copies of the page, which find codes too blurred or too large for that, cost half
    // as much again and are tried only when the page at full size gives nothing.
    std::vector<TQrModuleCode> codes;
    for (const bool tryDownscale : {false, true}) {
        qr.read(grey.constBits(), grey.width(), grey.height(), int(grey.bytesPerLine()),
                tryDownscale, &codes);
        if (!codes.empty()) break;
    }
    std::vector<TFoundCode> found;
    for (const TQrModuleCode& code : codes) {
        QPolygonF corners;
        for (std::size_t i = 0; i < code.corners.size(); i += 2)
            corners << QPointF(code.corners[i], code.corners[i + 1]);
        found.push_back({QString::fromStdString(code.text), corners});
    }
    return found;
}

}  // namespace
