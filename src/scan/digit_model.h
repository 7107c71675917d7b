#pragma once

#include <array>

// The digit classifier's classes: a 28 × 28 picture of one written mark is one of the digits 0 … 9
// or not a digit at all.
inline constexpr int kDigitSize = 28;
inline constexpr int kDigitClasses = 11;
inline constexpr int kNotADigit = 10;

// What the classifier says of one mark: a probability per class, summing to 1.
using TDigitProbabilities = std::array<float, kDigitClasses>;
