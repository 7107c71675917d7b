#pragma once

#include <QRectF>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

class QPainter;

// A QR code as a square of modules, without the quiet zone: the page's layout keeps the four
// modules of white paper around it.
class TQrMatrix {
public:
    TQrMatrix(int size, std::vector<std::uint8_t> modules);

    int size() const { return m_size; }  // modules per side
    bool dark(int x, int y) const { return m_modules[std::size_t(y) * m_size + x] != 0; }

private:
    int m_size = 0;
    std::vector<std::uint8_t> m_modules;  // row by row, 1 = dark
};

// The QR code of text, in the smallest version that holds it at error correction level Q (a
// quarter of the code may be lost: a pupil's pencil across it, a fold, a smudge of toner). Text
// of capitals, digits, space and $%*+-./: is packed in alphanumeric mode. None for an empty text
// or one too long for any QR code.
std::optional<TQrMatrix> MakeQrCode(const QString& text);

// Why no QR code can be made (the module that makes them could not be loaded), or empty.
QString QrCodesUnavailable();

// Paints the code crisp, black on whatever lies below, centred in target (painter units): each
// module a whole number of device pixels, the code's corner on a device pixel's corner, so the
// modules of a printed or rasterised page have sharp, even edges. Under a painter turned by other
// than a right angle the modules cannot follow the pixels and are painted as they fall. Returns
// the rectangle painted (painter units), or an empty one when target is less than a device
// pixel per module.
QRectF PaintQrCode(QPainter& painter, const QRectF& target, const TQrMatrix& code);
