#pragma once

// A tablet's photo of a sheet, made with QPainter and QTransform alone: the paper seen in
// perspective (its far edge shorter: keystone), anywhere in a larger frame on a wooden desk,
// lit unevenly (light falling off across the frame), in a warm colour cast, stored as a JPEG
// turned as the camera held it with an EXIF orientation that turns it back.

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QSize>
#include <QSizeF>
#include <QTransform>

#include "test_sheets.h"

namespace photo_pages {

struct Camera {
    QSize frame{2000, 1500};        // the upright photo, pixels
    double pageWidth = 0.8;         // the paper's width in the frame, a share of the frame's width
    QPointF offset;                 // the paper's centre from the frame's, shares of the frame
    double angle = 0;               // the paper's turn in the frame, degrees clockwise
    double keystone = 0;            // the paper's top edge (as seen) shorter by this share
    bool keystoneSideways = false;  // the right edge shorter instead
    double lightFalloff = 0;        // light at the frame's right edge, less by this share
    bool colourCast = false;        // warm light: blue and green weaker than red
    int exifOrientation = 1;        // 1, 3, 6 or 8: how the stored image must turn to be upright
    int jpegQuality = 85;
    unsigned seed = 1;
};

// A camera from its settings in the order the tests' tables give them; the rest as Camera has it.
Camera camera(QSize frame, double pageWidth, QPointF offset, double angle, double keystone,
              bool sideways, double falloff, bool cast, int orientation, unsigned seed = 1);

// Millimetres on the paper to pixels of the upright photo: a projective map. The paper is the
// scan tests' sheet (test_sheets::kPaper) or, given, paperMm.
QTransform paperToPhoto(const Camera& camera);
QTransform paperToPhoto(const Camera& camera, QSizeF paperMm);

// The upright photo of the sheet (RGB).
QImage photograph(const test_sheets::Sheet& sheet, const Camera& camera);
// The upright photo (RGB) of any page already on paper: `paper` is the whole sheet of paperMm
// millimetres (white paper, any format), laid on the desk in place of the test sheet, its ink
// darkening the paper's colour as pencil and toner do.
QImage photograph(const QImage& paper, QSizeF paperMm, const Camera& camera);

// The JPEG file's bytes: the upright photo stored turned as the camera held it, with an EXIF
// orientation that turns it back (none for orientation 1).
QByteArray storedPhoto(const QImage& upright, const Camera& camera);

// A JPEG with an EXIF segment (APP1) holding only this orientation, put right after its start.
QByteArray withExifOrientation(const QByteArray& jpeg, int orientation);

}  // namespace photo_pages
