#include "scan/qr_reader.h"

#include <ZXing/ReadBarcode.h>
#include <QImage>
#include <algorithm>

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

namespace {

std::vector<TFoundCode> findAtSize(const QImage& grey) {
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(),
                                ZXing::ImageFormat::Lum, int(grey.bytesPerLine()));
    // A scan of 150 dpi or more gives modules of several pixels, found at full size; ZXing's
    // smaller copies of the page, which find codes too blurred or too large for that, cost half
    // as much again and are tried only when the page at full size gives nothing.
    ZXing::DecodeHints hints = ZXing::DecodeHints()
                                   .setFormats(ZXing::BarcodeFormat::QRCode)
                                   .setTryHarder(true)
                                   .setTryDownscale(false);
    ZXing::Results results = ZXing::ReadBarcodes(view, hints);
    if (results.empty()) results = ZXing::ReadBarcodes(view, hints.setTryDownscale(true));
    std::vector<TFoundCode> found;
    for (const ZXing::Result& result : results) {
        if (!result.isValid()) continue;
        const ZXing::Position& p = result.position();
        QPolygonF corners;
        for (const ZXing::PointI& corner :
             {p.topLeft(), p.topRight(), p.bottomRight(), p.bottomLeft()})
            corners << QPointF(corner.x, corner.y);
        found.push_back({QString::fromStdString(result.text()), corners});
    }
    return found;
}

}  // namespace
