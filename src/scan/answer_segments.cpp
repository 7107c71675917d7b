/*
 * Bridges Qt images and the reading module that does the segmentation. SegmentAnswer copies a
 * request into the module's own structs, hands it an adapter around the caller's classifier, and
 * turns the glyphs it gets back into TWrittenGlyph. Control passes to the module and back out:
 * while it segments, it may call the adapter, which rebuilds images from raw marks and asks
 * classify. DigitClassifier supplies such a classifier, running ThickenStrokes before normalising.
 * The loaded module is the one state shared between calls.
 */
#include "scan/answer_segments.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "modules/module_loader.h"
#include "modules/reading_segment.h"

// Class probabilities are copied between the two sides' types in both directions, so their class
// counts must agree.
static_assert(kSegmentClasses == kDigitClasses);

namespace {

// MNIST's digits stand 20 pixels with strokes of about 2.5: this share of their height.
constexpr double kStrokeShare = 0.12;
// Ink in a mark (dark on light paper, its contrast stretched) is darker than this.
constexpr int kInkLevel = 128;
// A mark is thickened at no more than this many pixels a side: twice the classifier's digit.
constexpr int kWorkingSide = 40;

struct Module {
    TSegmentAnswerFunction segment = nullptr;
    QString failure;
};

// Loaded once, on the first reading, from any thread.
const Module& readingModule() {
    // Static, so the lambda reaches it without a capture and the returned reference stays valid. A
    // failed load is kept too: later calls get the same message and do not try again.
    static Module module;
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        QString failure;
        module.segment = reinterpret_cast<TSegmentAnswerFunction>(ResolveModuleSymbol(
            QString::fromLatin1(kReadingModuleFile), kSegmentAnswerSymbol, &failure));
        if (!module.segment)
            module.failure =
                QStringLiteral(
                    "手書きの数字を読む部品が読み込めません（%1）。Oxtavel を入れ直してください。")
                    .arg(failure);
    });
    return module;
}

QImage markImage(const TSegmentMark& mark) {
    QImage image(mark.width, mark.height, QImage::Format_Grayscale8);
    // Copied row by row because QImage pads its scan lines to four bytes while the mark's rows lie
    // packed at exactly width bytes: a mark 5 wide has rows 5 apart in grey but 8 apart in the
    // image.
    for (int y = 0; y < mark.height; ++y)
        std::memcpy(image.scanLine(y), mark.grey.data() + std::size_t(y) * mark.width,
                    std::size_t(mark.width));
    return image;
}

TSegmentRect segmentRect(const QRect& rect) {
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

// Digit leaves the switch by break so that the final return also covers a value outside the
// enumeration.
TWrittenGlyph::Kind glyphKind(TSegmentGlyph::Kind kind) {
    switch (kind) {
        case TSegmentGlyph::Kind::Point:
            return TWrittenGlyph::Kind::Point;
        case TSegmentGlyph::Kind::Word:
            return TWrittenGlyph::Kind::Word;
        case TSegmentGlyph::Kind::Hidden:
            return TWrittenGlyph::Kind::Hidden;
        case TSegmentGlyph::Kind::Digit:
            break;
    }
    return TWrittenGlyph::Kind::Digit;
}

}  // namespace

QImage ThickenStrokes(const QImage& ink) {
    QImage grey = ink.convertToFormat(QImage::Format_Grayscale8);
    if (grey.isNull()) return grey;
    // The classifier sees the mark 20 pixels tall: worked on at twice that, the pen's reach is a
    // pixel or two, whatever the mark's size in the scan.
    if (std::max(grey.width(), grey.height()) > kWorkingSide)
        grey =
            grey.scaled(kWorkingSide, kWorkingSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const int w = grey.width();
    const int h = grey.height();
    // Points into grey's own buffer, so grey must not be changed or reassigned from here on.
    const std::uint8_t* bits = grey.constBits();
    const qsizetype stride = grey.bytesPerLine();
    // Beyond the image counts as paper, so ink touching the edge of a tight crop is still counted
    // as outline.
    const auto dark = [bits, stride, w, h](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && bits[y * stride + x] < kInkLevel;
    };
    // The stroke's width: its ink's area over half its outline (the ink pixels beside paper).
    int area = 0;
    int outline = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!dark(x, y)) continue;
            ++area;
            bool edge = false;
            for (int dy = -1; dy <= 1 && !edge; ++dy)
                for (int dx = -1; dx <= 1 && !edge; ++dx) edge = !dark(x + dx, y + dy);
            if (edge) ++outline;
        }
    // With no ink there is no stroke to measure, and the division below would be by zero.
    if (area == 0 || outline == 0) return grey;
    const double stroke = 2.0 * area / outline;
    const int grow = int(std::lround((kStrokeShare * std::max(w, h) - stroke) / 2));
    if (grow <= 0) return grey;
    // Each pixel the darkest within grow of it (a round pen), on paper grown by as much all round.
    std::vector<int> reach(std::size_t(2 * grow + 1));
    // Half the pen's width on each of its rows: for grow 2 these are 0, 1, 2, 1, 0.
    for (int dy = -grow; dy <= grow; ++dy)
        reach[std::size_t(dy + grow)] = int(std::sqrt(double(grow * grow - dy * dy)));
    QImage thick(w + 2 * grow, h + 2 * grow, QImage::Format_Grayscale8);
    for (int y = 0; y < thick.height(); ++y) {
        std::uint8_t* row = thick.scanLine(y);
        for (int x = 0; x < thick.width(); ++x) {
            int darkest = 255;
            for (int dy = -grow; dy <= grow; ++dy) {
                // The result is shifted by grow against the source, so its pixel (grow, grow) lies
                // over the source's (0, 0).
                const int sy = y - grow + dy;
                if (sy < 0 || sy >= h) continue;
                const std::uint8_t* source = bits + sy * stride;
                const int r = reach[std::size_t(dy + grow)];
                for (int sx = std::max(0, x - grow - r); sx <= std::min(w - 1, x - grow + r); ++sx)
                    darkest = std::min(darkest, int(source[sx]));
            }
            row[x] = std::uint8_t(darkest);
        }
    }
    return thick;
}

TGlyphClassifier DigitClassifier() {
    return [](const std::vector<QImage>& marks, QString* failure) {
        std::vector<QImage> digits;
        digits.reserve(marks.size());
        // One digit per mark, in the same order: SegmentAnswer matches probabilities to marks by
        // position alone.
        for (const QImage& mark : marks) digits.push_back(NormaliseDigit(ThickenStrokes(mark)));
        return ClassifyDigits(digits, failure);
    };
}

TSegmentation SegmentAnswer(const TSegmentRequest& request, const TGlyphClassifier& classify) {
    TSegmentation result;
    const Module& module = readingModule();
    if (!module.segment) {
        result.failure = module.failure;
        return result;
    }
    // Held in a local because input.grey is only a pointer to these pixels, which must outlive the
    // module's call.
    const QImage grey = request.cutOut.format() == QImage::Format_Grayscale8
                            ? request.cutOut
                            : request.cutOut.convertToFormat(QImage::Format_Grayscale8);
    // A null cut-out gives no glyphs and an empty failure, the same result as a cut-out without
    // marks.
    if (grey.isNull()) return result;
    TSegmentInput input;
    input.grey = grey.constBits();
    input.width = grey.width();
    input.height = grey.height();
    input.stride = int(grey.bytesPerLine());
    for (const QRect& rect : request.printed) input.printed.push_back(segmentRect(rect));
    input.lineRow = request.lineRow;
    input.lineReach = request.lineReach;
    input.blank = {request.blank.first, request.blank.second};
    for (const auto& [from, to] : request.otherBlanks) input.otherBlanks.push_back({from, to});
    input.words = request.words;

    // Holds classify by reference, so it is valid only during this call.
    const TSegmentClassifier classifier = [&classify](const std::vector<TSegmentMark>& marks,
                                                      std::vector<TSegmentProbabilities>* verdicts,
                                                      std::string* failure) {
        std::vector<QImage> images;
        images.reserve(marks.size());
        for (const TSegmentMark& mark : marks) images.push_back(markImage(mark));
        QString why;
        const std::vector<TDigitProbabilities> told = classify(images, &why);
        // A short or empty answer would pair probabilities with the wrong marks, so any difference
        // in count fails the whole batch. The classifier's own reason is passed on when it gave
        // one, the counts otherwise.
        if (told.size() != marks.size()) {
            if (why.isEmpty())
                why = QStringLiteral("手書きの数字 %1 個のうち %2 個しか読めませんでした。")
                          .arg(marks.size())
                          .arg(told.size());
            *failure = why.toStdString();
            return false;
        }
        verdicts->assign(told.begin(), told.end());
        return true;
    };
    std::vector<TSegmentGlyph> found;
    std::string failure;
    // Glyphs are copied only after success, so on failure whatever the module had put in found is
    // dropped and the result carries the message alone.
    if (!module.segment(input, classifier, &found, &failure)) {
        result.failure = QString::fromStdString(failure);
        return result;
    }
    for (const TSegmentGlyph& glyph : found) {
        TWrittenGlyph written;
        written.kind = glyphKind(glyph.kind);
        written.box = QRect(glyph.box.x, glyph.box.y, glyph.box.width, glyph.box.height);
        written.probabilities = glyph.probabilities;
        written.hidden = glyph.hidden;
        written.sureness = glyph.sureness;
        for (const TSegmentReading& other : glyph.otherReadings)
            written.otherReadings.push_back(
                {other.span,
                 std::vector<TDigitProbabilities>(other.pieces.begin(), other.pieces.end())});
        result.glyphs.push_back(written);
    }
    return result;
}
