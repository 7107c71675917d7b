// The module that makes and reads QR codes with ZXing (modules/qr_module.h).
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>
#include <QtGlobal>
#include <stdexcept>

#include "modules/qr_module.h"

// C linkage keeps the exported name equal to the string the loader resolves. Both outputs are
// written only on success: each return of false comes before the first write, so the caller's
// values stay as they were.
extern "C" Q_DECL_EXPORT bool oxtavelEncodeQr(const std::string& utf8, int eccLevel, int* size,
                                              std::vector<std::uint8_t>* modules) {
    ZXing::BitMatrix bits;
    try {
        // Width and height 0 with no margin: one element per module, no quiet zone.
        bits = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                   .setEncoding(ZXing::CharacterSet::UTF8)
                   .setEccLevel(eccLevel)
                   .setMargin(0)
                   .encode(utf8, 0, 0);
    } catch (const std::exception&) {
        // Caught here so that a refused text reaches the caller as false, not as an exception
        // leaving the module.
        return false;  // too long for a QR code
    }
    const int n = bits.width();
    if (n <= 0 || bits.height() != n) return false;
    // One byte per module, with (x, y) at y * n + x: for n = 21 that is 441 bytes, and row 1
    // starts at index 21. The cast comes first so that the product is computed in std::size_t.
    modules->assign(std::size_t(n) * n, 0);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) (*modules)[std::size_t(y) * n + x] = bits.get(x, y) ? 1 : 0;
    *size = n;
    return true;
}

// Wraps the caller's grey pixels in a view, lets ZXing search it for QR codes only, and copies
// each valid result into plain structs.
extern "C" Q_DECL_EXPORT void oxtavelReadQr(const std::uint8_t* grey, int width, int height,
                                            int stride, bool tryDownscale,
                                            std::vector<TQrModuleCode>* found) {
    const ZXing::ImageView view(grey, width, height, ZXing::ImageFormat::Lum, stride);
    const ZXing::DecodeHints hints = ZXing::DecodeHints()
                                         .setFormats(ZXing::BarcodeFormat::QRCode)
                                         .setTryHarder(true)
                                         .setTryDownscale(tryDownscale);
    // Results of an earlier call are dropped first, so an image without codes leaves the list
    // empty.
    found->clear();
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        if (!result.isValid()) continue;
        const ZXing::Position& p = result.position();
        TQrModuleCode code;
        code.text = result.text();
        int i = 0;
        // This order fixes the layout of corners: i runs from 0 to 7, so a top-right corner at
        // (90, 10) puts 90 at index 2 and 10 at index 3.
        for (const ZXing::PointI& corner :
             {p.topLeft(), p.topRight(), p.bottomRight(), p.bottomLeft()}) {
            code.corners[std::size_t(i++)] = corner.x;
            code.corners[std::size_t(i++)] = corner.y;
        }
        found->push_back(std::move(code));
    }
}
