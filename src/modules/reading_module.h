#pragma once

#include <cstdint>
#include <string>

// Handwritten numbers are read with OpenCV in a module of its own (oxtavel_reading.so, see
// modules/module_loader.h), loaded the first time an answer is read: the digit model
// (data/digits/digits.onnx) is compiled into it and run by OpenCV's dnn module.

extern "C" {
// Runs the digit model once on count digits of size × size bytes each (white on black, row by
// row, one digit after the other): true with count × classes probabilities (calibrated, each row
// summing to 1) in probabilities, row by row; false with *failure set to OpenCV's reason when the
// model cannot be loaded or run, or does not read size × size digits into classes classes.
// Safe to call from any thread.
using TClassifyDigitsFunction = bool (*)(const std::uint8_t* digits, int count, int size,
                                         int classes, float* probabilities, std::string* failure);
}
inline constexpr char kClassifyDigitsSymbol[] = "oxtavelClassifyDigits";
