#include "scan/qr_reader.h"

#include <ZXing/ReadBarcode.h>
#include <QImage>

std::vector<TFoundCode> FindQrCodes(const QImage& image) {
    const QImage grey = image.format() == QImage::Format_Grayscale8
                            ? image
                            : image.convertToFormat(QImage::Format_Grayscale8);
    if (grey.isNull()) return {};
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
