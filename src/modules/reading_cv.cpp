// The digit model run by OpenCV's dnn module (modules/reading_module.h).
#include <cstddef>
#include <exception>
#include <mutex>
#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>

#include "modules/reading_module.h"

// The model's bytes, compiled in at build time from data/digits/digits.onnx (embed_file.cmake),
// so that the module needs no file beside it.
extern const unsigned char kDigitModelOnnx[];
extern const std::size_t kDigitModelOnnxSize;

namespace {

struct TDigitNet {
    cv::dnn::Net net;
    std::string failure;  // why the net could not be read; empty when it was
    std::mutex running;   // a net runs one forward pass at a time
};

// Read once, on first use, from any thread; never freed.
TDigitNet& digitNet() {
    static TDigitNet* digits = new TDigitNet;
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        try {
            digits->net = cv::dnn::readNetFromONNX(reinterpret_cast<const char*>(kDigitModelOnnx),
                                                   kDigitModelOnnxSize);
            digits->net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
            digits->net.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
        } catch (const std::exception& e) {
            digits->failure = e.what();
        }
        if (digits->failure.empty() && digits->net.empty())
            digits->failure = "the digit model holds no network";
    });
    return *digits;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) bool oxtavelClassifyDigits(
    const std::uint8_t* digits, int count, int size, int classes, float* probabilities,
    std::string* failure) {
    TDigitNet& model = digitNet();
    if (!model.failure.empty()) {
        *failure = model.failure;
        return false;
    }
    if (count <= 0) return true;
    // One batch, count × 1 × size × size, each byte v as v / 255 as the training script gives it
    // (white ink 1, black paper 0).
    const int shape[] = {count, 1, size, size};
    cv::Mat batch(4, shape, CV_32F);
    float* input = batch.ptr<float>();
    const std::size_t values = std::size_t(count) * std::size_t(size) * std::size_t(size);
    for (std::size_t i = 0; i < values; ++i) input[i] = float(digits[i]) / 255.0f;
    cv::Mat out;
    try {
        const std::lock_guard<std::mutex> lock(model.running);
        model.net.setInput(batch);
        // Copied out while the lock is held: forward() may give the net's own buffer.
        model.net.forward().copyTo(out);
    } catch (const std::exception& e) {
        *failure = e.what();
        return false;
    }
    if (out.type() != CV_32F || out.total() != std::size_t(count) * std::size_t(classes) ||
        out.size[0] != count) {
        *failure = "the digit model gives " + std::to_string(out.total()) + " values for " +
                   std::to_string(count) + " digits, not " + std::to_string(classes) + " each";
        return false;
    }
    const cv::Mat rows = out.reshape(1, count);
    for (int r = 0; r < count; ++r) {
        const float* row = rows.ptr<float>(r);
        for (int c = 0; c < classes; ++c) probabilities[std::size_t(r) * classes + c] = row[c];
    }
    return true;
}
