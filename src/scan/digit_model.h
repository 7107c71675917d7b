#pragma once

#include <QImage>
#include <QString>
#include <array>
#include <vector>

// Reading one handwritten digit: a small network (data/digits/digits.onnx, made by
// tools/digits/train.py) tells the digits 0–9 and "not a digit" apart in images normalised as
// MNIST has them. The network runs in the reading module (oxtavel_reading.so, OpenCV), loaded on
// the first digit read: nothing else pays for it.

inline constexpr int kDigitSize = 28;     // pixels, MNIST's
inline constexpr int kDigitClasses = 11;  // 0–9, then kNotADigit
inline constexpr int kNotADigit = 10;

using TDigitProbabilities = std::array<float, kDigitClasses>;

// Probabilities (calibrated, sum 1) for each image: Format_Grayscale8, kDigitSize square, white
// digit on black as NormaliseDigit gives. Empty with *failure set (Japanese) when the module or
// model cannot be had, or an image is not kDigitSize square. All images go through the network
// in one pass; safe to call from any thread.
std::vector<TDigitProbabilities> ClassifyDigits(const std::vector<QImage>& digits,
                                                QString* failure);

// A digit's ink (Format_Grayscale8, dark ink on light paper, any size, cropped to the digit)
// normalised as the training data: scaled into a 20-pixel box keeping its shape, centred by its
// centre of mass in 28×28, white on black. Paper is white (255): bring the page's paper to white
// first, since a crop's own greys cannot tell paper from a stroke that fills it. The strongest
// ink becomes 255 whatever its grey, so pencil reads as pen. Worked in whole numbers, byte for
// byte as tools/digits/train.py's normalise(). White paper alone, or a null image, gives black.
QImage NormaliseDigit(const QImage& ink);
