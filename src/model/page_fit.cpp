#include "model/page_fit.h"

#include <cstdint>

namespace {
// a * b / c rounded to the nearest integer, halves up, with a 64-bit product.
int mulDivRound(int a, int b, int c) {
    const std::int64_t product = std::int64_t(a) * b;
    return int((2 * product + c) / (2 * std::int64_t(c)));
}
}  // namespace

QSize FitToPage(QSize image, QSize page) {
    if (image.isEmpty() || page.isEmpty()) return QSize(0, 0);
    int w = mulDivRound(image.width(), page.height(), image.height());
    if (w < page.width()) return QSize(w, page.height());
    w = page.width();
    return QSize(w, mulDivRound(image.height(), page.width(), image.width()));
}
