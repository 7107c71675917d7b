#pragma once

#include <QSize>

// The printed size of an image of imageSize on a printable area of pageSize (pixels):
// the image keeps its aspect ratio and fills the page's height, or its width where it would
// otherwise be too wide. Products are taken in 64 bits and rounded, halves up.
QSize FitToPage(QSize imageSize, QSize pageSize);
