#pragma once

#include <QPolygonF>
#include <QString>
#include <vector>

class QImage;

// A QR code found on a scanned page: its text, and the symbol's corners in image pixels (pixel
// (x, y) covers [x, x + 1) × [y, y + 1)) in the symbol's own order — top-left, top-right,
// bottom-right, bottom-left as the code was printed, wherever the page's turn put them.
struct TFoundCode {
    QString text;
    QPolygonF corners;
};

// Every readable QR code on the page (any format the image has; grey is the fastest), in any
// orientation.
std::vector<TFoundCode> FindQrCodes(const QImage& image);

// Why no QR code can be read (the module that reads them could not be loaded), or empty.
QString QrReadingUnavailable();
