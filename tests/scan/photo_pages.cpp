#include "photo_pages.h"

#include <QBuffer>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <random>

namespace photo_pages {

namespace {

using test_sheets::kPaper;

// The desk: wood of this colour with grain of this depth (grey levels) every few pixels.
const QColor kDesk(150, 110, 70);
constexpr int kGrainDepth = 25;
// The paper is not quite white in a photo.
const QColor kPaperColour(246, 246, 242);
// A warm cast: green and blue at these shares of red.
constexpr double kCastGreen = 0.9;
constexpr double kCastBlue = 0.72;
constexpr double kNoise = 3;  // grey levels

// The turn (degrees, clockwise) of the stored image from the upright one.
int storedTurn(int orientation) {
    switch (orientation) {
        case 3:
            return 180;
        case 6:
            return -90;
        case 8:
            return 90;
        default:
            return 0;
    }
}

void drawDesk(QImage& image, unsigned seed) {
    image.fill(kDesk);
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> grain(-kGrainDepth, kGrainDepth);
    QPainter painter(&image);
    // Grain running across the frame, a little aslant.
    for (int y = -image.width() / 8; y < image.height(); y += 3) {
        const int d = grain(generator);
        painter.setPen(
            QPen(QColor(std::clamp(kDesk.red() + d, 0, 255), std::clamp(kDesk.green() + d, 0, 255),
                        std::clamp(kDesk.blue() + d, 0, 255)),
                 2));
        painter.drawLine(QPointF(0, y), QPointF(image.width(), y + image.width() / 8.0));
    }
}

// Light falling off towards the right, the colour cast and a little noise, pixel by pixel.
void light(QImage& image, const Camera& camera) {
    std::mt19937 generator(camera.seed + 1);
    std::normal_distribution<double> normal(0, kNoise);
    std::vector<int> noise(4096);
    for (int& n : noise) n = int(std::lround(normal(generator)));
    const double green = camera.colourCast ? kCastGreen : 1;
    const double blue = camera.colourCast ? kCastBlue : 1;
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double l = 1 - camera.lightFalloff * x / image.width();
            const int n = noise[generator() & 4095];
            const auto c = [&](int v, double share) {
                return std::clamp(int(v * l * share) + n, 0, 255);
            };
            line[x] = qRgb(c(qRed(line[x]), 1), c(qGreen(line[x]), green), c(qBlue(line[x]), blue));
        }
    }
}

}  // namespace

QTransform paperToPhoto(const Camera& camera) {
    return paperToPhoto(camera, kPaper);
}

QTransform paperToPhoto(const Camera& camera, QSizeF paperMm) {
    const double w = camera.frame.width() * camera.pageWidth;
    const double h = w * paperMm.height() / paperMm.width();
    // The paper's corners as seen, before its turn: the far edge shorter about its middle.
    QPolygonF seen = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
    const double pull = camera.keystone / 2;
    if (camera.keystoneSideways) {
        seen[1].ry() *= 1 - 2 * pull;
        seen[2].ry() *= 1 - 2 * pull;
    } else {
        seen[0].rx() *= 1 - 2 * pull;
        seen[1].rx() *= 1 - 2 * pull;
    }
    QTransform place;
    place.translate(camera.frame.width() * (0.5 + camera.offset.x()),
                    camera.frame.height() * (0.5 + camera.offset.y()));
    place.rotate(camera.angle);
    const QPolygonF paper = {
        {0, 0}, {paperMm.width(), 0}, {paperMm.width(), paperMm.height()}, {0, paperMm.height()}};
    QTransform map;
    QTransform::quadToQuad(paper, place.map(seen), map);
    return map;
}

QImage photograph(const test_sheets::Sheet& sheet, const Camera& camera) {
    QImage image(camera.frame, QImage::Format_RGB32);
    drawDesk(image, camera.seed);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setTransform(paperToPhoto(camera));
        painter.fillRect(QRectF(QPointF(0, 0), kPaper), kPaperColour);
        test_sheets::drawSheet(painter, sheet);
    }
    light(image, camera);
    return image;
}

QImage photograph(const QImage& paper, QSizeF paperMm, const Camera& camera) {
    QImage image(camera.frame, QImage::Format_RGB32);
    drawDesk(image, camera.seed);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.setTransform(paperToPhoto(camera, paperMm));
        const QRectF sheet(QPointF(0, 0), paperMm);
        painter.fillRect(sheet, kPaperColour);
        // Multiplied: white paper takes the paper's colour, ink stays as dark as it was.
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        painter.drawImage(sheet, paper.convertToFormat(QImage::Format_RGB32));
    }
    light(image, camera);
    return image;
}

QByteArray withExifOrientation(const QByteArray& jpeg, int orientation) {
    // APP1: its length (of itself and what follows), "Exif" and two zero bytes, a big-endian TIFF
    // header whose first directory follows at offset 8, one entry (Orientation, SHORT, 1 value)
    // and no next directory.
    const char segment[] = {'\xFF', '\xE1', 0,   34,               // marker, length
                            'E',    'x',    'i', 'f', 0, 0,        // identifier
                            'M',    'M',    0,   42,  0, 0, 0, 8,  // TIFF header
                            0,      1,                             // one entry
                            '\x01', '\x12', 0,   3,   0, 0, 0, 1, 0, char(orientation),
                            0,      0,                // Orientation
                            0,      0,      0,   0};  // no next directory
    static_assert(sizeof(segment) == 36);
    QByteArray out = jpeg.left(2);  // the start of image
    out.append(segment, sizeof(segment));
    out.append(jpeg.mid(2));
    return out;
}

QByteArray storedPhoto(const QImage& upright, const Camera& camera) {
    const int turn = storedTurn(camera.exifOrientation);
    const QImage stored = turn ? upright.transformed(QTransform().rotate(turn)) : upright;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    stored.save(&buffer, "JPG", camera.jpegQuality);
    return camera.exifOrientation == 1 ? bytes : withExifOrientation(bytes, camera.exifOrientation);
}

Camera camera(QSize frame, double pageWidth, QPointF offset, double angle, double keystone,
              bool sideways, double falloff, bool cast, int orientation, unsigned seed) {
    Camera c;
    c.frame = frame;
    c.pageWidth = pageWidth;
    c.offset = offset;
    c.angle = angle;
    c.keystone = keystone;
    c.keystoneSideways = sideways;
    c.lightFalloff = falloff;
    c.colourCast = cast;
    c.exifOrientation = orientation;
    c.seed = seed;
    return c;
}

}  // namespace photo_pages
