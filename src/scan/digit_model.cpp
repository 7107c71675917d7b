#include "scan/digit_model.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>

#include "modules/module_loader.h"
#include "modules/reading_module.h"

namespace {

// MNIST's digits fill a 20-pixel box inside their 28 × 28 field.
constexpr int kDigitBox = 20;

// The module writes the probabilities of all digits into one row-by-row array.
static_assert(sizeof(TDigitProbabilities) == kDigitClasses * sizeof(float));

struct TReadingModule {
    TClassifyDigitsFunction classify = nullptr;
    QString failure;
};

// Loaded once, on first use, from any thread; never unloaded.
const TReadingModule& readingModule() {
    static TReadingModule module;
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        module.classify = reinterpret_cast<TClassifyDigitsFunction>(ResolveModuleSymbol(
            QStringLiteral("oxtavel_reading.so"), kClassifyDigitsSymbol, &module.failure));
    });
    return module;
}

void setFailure(QString* failure, const QString& text) {
    if (failure) *failure = text;
}

// Rounds a / b down, b > 0, whatever a's sign.
std::int64_t floorDivide(std::int64_t a, std::int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The span of input pixel i, [i × scaled, (i + 1) × scaled), shared with output pixel x,
// [x × n, (x + 1) × n): in 1/scaled of an input pixel.
std::int64_t shared(std::int64_t i, std::int64_t x, std::int64_t n, std::int64_t scaled) {
    return std::max<std::int64_t>(
        0, std::min((i + 1) * scaled, (x + 1) * n) - std::max(i * scaled, x * n));
}

// The offset that puts a centre of mass m / (2 × total) (pixel centres at x + 0.5) on the
// field's centre, kDigitSize / 2, rounded halves up, kept so that size pixels stay inside.
int centringOffset(std::int64_t m, std::int64_t total, int size) {
    const std::int64_t offset = floorDivide((kDigitSize + 1) * total - m, 2 * total);
    return int(std::clamp<std::int64_t>(offset, 0, kDigitSize - size));
}

}  // namespace

std::vector<TDigitProbabilities> ClassifyDigits(const std::vector<QImage>& digits,
                                                QString* failure) {
    if (digits.empty()) return {};
    std::vector<std::uint8_t> batch;
    batch.reserve(digits.size() * kDigitSize * kDigitSize);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (digits[i].width() != kDigitSize || digits[i].height() != kDigitSize) {
            setFailure(failure, QStringLiteral(
                                    "数字 %1 の画像が %2 × %3 画素で、%4 × %4 画素ではありません。")
                                    .arg(i + 1)
                                    .arg(digits[i].width())
                                    .arg(digits[i].height())
                                    .arg(kDigitSize));
            return {};
        }
        const QImage grey = digits[i].convertToFormat(QImage::Format_Grayscale8);
        for (int y = 0; y < kDigitSize; ++y) {
            const uchar* line = grey.constScanLine(y);
            batch.insert(batch.end(), line, line + kDigitSize);
        }
    }
    const TReadingModule& module = readingModule();
    if (!module.classify) {
        setFailure(
            failure,
            QStringLiteral(
                "手書きの数字を読む部品が読み込めません（%1）。Oxtavel を入れ直してください。")
                .arg(module.failure));
        return {};
    }
    std::vector<TDigitProbabilities> probabilities(digits.size());
    std::string reason;
    if (!module.classify(batch.data(), int(digits.size()), kDigitSize, kDigitClasses,
                         probabilities.front().data(), &reason)) {
        setFailure(failure,
                   QStringLiteral("手書きの数字を読めません（%1）。Oxtavel を入れ直してください。")
                       .arg(QString::fromStdString(reason)));
        return {};
    }
    return probabilities;
}

QImage NormaliseDigit(const QImage& ink) {
    QImage out(kDigitSize, kDigitSize, QImage::Format_Grayscale8);
    out.fill(0);
    if (ink.isNull()) return out;
    const QImage grey = ink.convertToFormat(QImage::Format_Grayscale8);
    const int w = grey.width();
    const int h = grey.height();
    // The longer side becomes the box, the shorter keeps the shape: round(side × 20 / longer).
    const std::int64_t longer = std::max(w, h);
    const int sw = std::max<int>(1, int((2 * w * kDigitBox + longer) / (2 * longer)));
    const int sh = std::max<int>(1, int((2 * h * kDigitBox + longer) / (2 * longer)));

    // Area averaging in whole numbers: each input pixel's ink weighted by the span it shares
    // with an output pixel, rows first, then columns; the sums are 255 × w × h at most.
    std::vector<std::int64_t> rows(std::size_t(h) * sw, 0);
    for (int y = 0; y < h; ++y) {
        const uchar* line = grey.constScanLine(y);
        std::int64_t* row = rows.data() + std::size_t(y) * sw;
        for (int i = 0; i < w; ++i) {
            // Paper is white: ink is how much darker a pixel is.
            const int value = 255 - line[i];
            if (value == 0) continue;
            const std::int64_t first = std::int64_t(i) * sw / w;
            const std::int64_t last = (std::int64_t(i + 1) * sw - 1) / w;
            for (std::int64_t x = first; x <= last; ++x) row[x] += value * shared(i, x, w, sw);
        }
    }
    std::vector<std::int64_t> sums(std::size_t(sh) * sw, 0);
    for (int j = 0; j < h; ++j) {
        const std::int64_t first = std::int64_t(j) * sh / h;
        const std::int64_t last = (std::int64_t(j + 1) * sh - 1) / h;
        for (std::int64_t y = first; y <= last; ++y) {
            const std::int64_t weight = shared(j, y, h, sh);
            for (int x = 0; x < sw; ++x)
                sums[std::size_t(y) * sw + x] += weight * rows[std::size_t(j) * sw + x];
        }
    }
    const std::int64_t peak = *std::max_element(sums.begin(), sums.end());
    if (peak == 0) return out;

    // The strongest ink becomes 255, rounded halves up; then the centre of mass.
    std::vector<std::uint8_t> scaled(sums.size());
    std::int64_t total = 0;
    std::int64_t mx = 0;
    std::int64_t my = 0;
    for (int y = 0; y < sh; ++y) {
        for (int x = 0; x < sw; ++x) {
            const std::int64_t v = (2 * 255 * sums[std::size_t(y) * sw + x] + peak) / (2 * peak);
            scaled[std::size_t(y) * sw + x] = std::uint8_t(v);
            total += v;
            mx += v * (2 * x + 1);
            my += v * (2 * y + 1);
        }
    }
    const int left = centringOffset(mx, total, sw);
    const int top = centringOffset(my, total, sh);
    for (int y = 0; y < sh; ++y)
        std::copy_n(scaled.data() + std::size_t(y) * sw, sw, out.scanLine(top + y) + left);
    return out;
}
