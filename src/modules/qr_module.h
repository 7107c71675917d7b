#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// QR codes are made and read by ZXing in a module of its own (oxtavel_qr.so, see
// modules/module_loader.h), loaded the first time a code is made or read.

// A code the module found: its text (UTF-8) and its corners in image pixels, x and y in turn, in
// the symbol's own order: top-left, top-right, bottom-right, bottom-left as it was printed.
struct TQrModuleCode {
    std::string text;
    std::array<int, 8> corners{};
};

extern "C" {
// Encodes utf8 at ZXing's error correction level (0 … 8 for L, M, Q, H), without a quiet zone:
// true with *size modules a side in *modules, row by row, 1 for dark; false for a text that no QR
// code holds.
using TQrEncodeFunction = bool (*)(const std::string& utf8, int eccLevel, int* size,
                                   std::vector<std::uint8_t>* modules);
// Every valid QR code of a grey image (a byte a pixel, stride bytes a row). tryDownscale: also
// ZXing's smaller copies of the image, for codes too blurred or too large at full size.
using TQrReadFunction = void (*)(const std::uint8_t* grey, int width, int height, int stride,
                                 bool tryDownscale, std::vector<TQrModuleCode>* found);
}
inline constexpr char kQrEncodeSymbol[] = "oxtavelEncodeQr";
inline constexpr char kQrReadSymbol[] = "oxtavelReadQr";

struct TQrFunctions {
    TQrEncodeFunction encode = nullptr;
    TQrReadFunction read = nullptr;
    QString failure;  // why the module could not be loaded; empty when it was
};

// The module's functions, loaded once on first use, from any thread.
const TQrFunctions& QrFunctions();
