// The reading module's segmentation (modules/reading_segment.h): a writing area's cut-out split
// into the marks the pupil wrote, with OpenCV. Lengths are millimetres on the paper, converted at
// the cut-out's 10 pixels a millimetre.
#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "modules/reading_segment.h"

namespace {

constexpr double kPixelsPerMm = 10;

// Ink against paper, as the ink judgement tells it (scan/cut_out.cpp): the paper is the level
// this share of the cut-out is at least as light as, ink darker than kInkShare of it.
constexpr double kPaperShare = 0.75;
constexpr double kInkShare = 0.8;
constexpr int kDarkestPaper = 160;

// Print told from pencil: the darkest share of each's ink is its level; they are told apart when
// the pencil's level is at least kPrintContrast lighter (grey levels: laser toner scans at 10 to
// 30, pencil at 60 to 170), and the print's antialiased rim reaches kPrintRim pixels beyond its
// dark core. A mark within kNearPrint pixels of the print may have lost some of itself to it.
constexpr double kDarkestShare = 0.05;
constexpr int kPrintContrast = 35;
constexpr int kPrintRim = 2;
constexpr int kNearPrint = 2;

// Blobs smaller than this are noise (pixels: 0.08 square millimetres); a pencil's point is
// several times larger.
constexpr int kSpeckPixels = 8;
// The line found where at least this share of a row is ink.
constexpr double kLineShare = 0.4;
// Digits are at least this tall (millimetres); pupils write 6 to 12 mm.
constexpr double kLeastDigitHeight = 2.5;
// Two strokes whose spans across overlap by this share of the narrower belong to one digit, when
// no more than kStrokeGap (share of the digits' height) lies between them up and down.
constexpr double kStrokeOverlap = 0.5;
constexpr double kStrokeGap = 0.35;
// A blob no larger than this share of the digits' height either way is a point or a speck.
constexpr double kSmallShare = 0.3;
// A point sits low: its centre below this share of the digits' height from their top.
constexpr double kPointLow = 0.55;
// The unit's letters are lower than this share of the digits' height.
constexpr double kLetterShare = 0.72;
// "c" is narrower than "m": a word whose first letter is narrower than this share of its second
// reads "cm" (measured in handwriting faces: c/m 0.72 … 0.84, m/m 1).
constexpr double kCmRatio = 0.92;
constexpr double kCmRatioSpread = 0.03;
// A blob at least this wide for its height may be digits that touch, unless the classifier is
// this sure of it as one digit; wider than kTouchingWide, it is tried all the same. It is cut at
// the kThinnest columns of least ink (local minima, where two digits touch by a stroke's end)
// and every kCutStep of the digits' height across (where one digit's stroke runs over the
// other's), no part narrower than kLeastPart of the digits' height (a "1" can be that narrow).
constexpr double kTouchingAspect = 0.6;
constexpr double kTouchingWide = 1.2;
constexpr float kSureSingle = 0.9f;
constexpr int kThinnest = 4;
constexpr double kCutStep = 1.0 / 16;
constexpr int kCutSpacing = 3;
constexpr double kLeastPart = 0.06;
// Three digits may touch: parts are tried once more.
constexpr int kPartingRounds = 2;

// One mark as it is being found: the connected components it is made of and, for a part of
// digits that touched, the columns it keeps.
struct Blob {
    cv::Rect box;
    std::vector<int> labels;
    int area = 0;
    int fromX = 0;  // columns [fromX, toX) of the cut-out
    int toX = 0;
};

int pixels(double millimetres) {
    return int(std::lround(millimetres * kPixelsPerMm));
}

// The paper's level over the pixels not masked out.
int paperLevel(const cv::Mat& grey, const cv::Mat& printed) {
    std::array<int, 256> histogram{};
    int counted = 0;
    for (int y = 0; y < grey.rows; ++y) {
        const std::uint8_t* row = grey.ptr<std::uint8_t>(y);
        const std::uint8_t* masked = printed.ptr<std::uint8_t>(y);
        for (int x = 0; x < grey.cols; ++x) {
            if (masked[x]) continue;
            ++histogram[row[x]];
            ++counted;
        }
    }
    const int lighter = int(std::lround(counted * kPaperShare));
    int paper = 255;
    for (int seen = 0; paper > 0; --paper) {
        seen += histogram[std::size_t(paper)];
        if (seen >= lighter) break;
    }
    return std::max(paper, kDarkestPaper);
}

// The grey level below which this share of pixels lies, among those where mask is set; -1 when
// mask is set nowhere.
int levelOf(const cv::Mat& grey, const cv::Mat& mask, double share) {
    std::array<int, 256> histogram{};
    int counted = 0;
    for (int y = 0; y < grey.rows; ++y) {
        const std::uint8_t* row = grey.ptr<std::uint8_t>(y);
        const std::uint8_t* where = mask.ptr<std::uint8_t>(y);
        for (int x = 0; x < grey.cols; ++x)
            if (where[x]) {
                ++histogram[row[x]];
                ++counted;
            }
    }
    if (counted == 0) return -1;
    const int wanted = std::max(1, int(std::lround(counted * share)));
    int level = 0;
    for (int seen = 0; level < 255; ++level) {
        seen += histogram[std::size_t(level)];
        if (seen >= wanted) break;
    }
    return level;
}

// The page's own print in the printed rects (the unit's words, the ruler's end), to be taken out
// of ink. Print is black and pencil grey: where the pupil's darkest strokes outside the rects are
// clearly lighter than the print's, only the print's dark ink (and its rim) is taken, and the
// pupil's strokes that run over a word or the ruler's end are kept; otherwise every inked pixel in
// the rects is taken.
cv::Mat printOf(const cv::Mat& grey, const cv::Mat& ink, const cv::Mat& printed, int lineRow,
                int lineReach) {
    cv::Mat inside = ink & printed;
    cv::Mat print = cv::Mat::zeros(grey.size(), CV_8U);
    if (cv::countNonZero(inside) == 0) return print;
    cv::Mat outside = ink & ~printed;
    if (lineRow >= 0) {
        const int top = std::clamp(lineRow - lineReach, 0, grey.rows);
        const int bottom = std::clamp(lineRow + lineReach + 1, 0, grey.rows);
        outside.rowRange(top, bottom).setTo(0);
    }
    const int printLevel = levelOf(grey, inside, kDarkestShare);
    const int pencilLevel = levelOf(grey, outside, kDarkestShare);
    if (pencilLevel < 0 || pencilLevel - printLevel < kPrintContrast) return inside;
    cv::Mat core;
    cv::threshold(grey, core, (printLevel + pencilLevel) / 2.0, 255, cv::THRESH_BINARY_INV);
    core &= printed;
    cv::dilate(core, print,
               cv::getStructuringElement(cv::MORPH_ELLIPSE,
                                         cv::Size(2 * kPrintRim + 1, 2 * kPrintRim + 1)));
    return print & inside;
}

// Takes the blank's line out of ink: the rows in the band that are mostly ink, each column of
// them cleared unless a stroke runs on above and below it (a digit written across the line).
void removeLine(cv::Mat& ink, int lineRow, int reach) {
    if (lineRow < 0) return;
    const int first = std::max(0, lineRow - reach);
    const int last = std::min(ink.rows - 1, lineRow + reach);
    std::vector<int> rows;
    for (int y = first; y <= last; ++y)
        if (cv::countNonZero(ink.row(y)) >= kLineShare * ink.cols) rows.push_back(y);
    if (rows.empty()) return;
    const int top = rows.front();
    const int bottom = rows.back();
    const auto inkNear = [&ink](int x, int y) {
        if (y < 0 || y >= ink.rows) return false;
        for (int dx = -1; dx <= 1; ++dx) {
            const int at = x + dx;
            if (at >= 0 && at < ink.cols && ink.at<std::uint8_t>(y, at)) return true;
        }
        return false;
    };
    std::vector<std::uint8_t> crossed(std::size_t(ink.cols), 0);
    for (int x = 0; x < ink.cols; ++x)
        crossed[std::size_t(x)] = (inkNear(x, top - 1) || inkNear(x, top - 2)) &&
                                  (inkNear(x, bottom + 1) || inkNear(x, bottom + 2));
    for (int y = top; y <= bottom; ++y) {
        std::uint8_t* row = ink.ptr<std::uint8_t>(y);
        for (int x = 0; x < ink.cols; ++x) row[x] = crossed[std::size_t(x)] ? 255 : 0;
    }
}

Blob merged(const Blob& a, const Blob& b) {
    Blob blob;
    blob.box = a.box | b.box;
    blob.labels = a.labels;
    blob.labels.insert(blob.labels.end(), b.labels.begin(), b.labels.end());
    blob.area = a.area + b.area;
    blob.fromX = std::min(a.fromX, b.fromX);
    blob.toX = std::max(a.toX, b.toX);
    return blob;
}

int overlapAcross(const cv::Rect& a, const cv::Rect& b) {
    return std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
}
int gapUpDown(const cv::Rect& a, const cv::Rect& b) {
    return std::max(a.y, b.y) - std::min(a.y + a.height, b.y + b.height);
}

// Joins strokes of one digit that the pencil or the line's removal left apart: blobs one above
// the other, overlapping across.
void joinBrokenStrokes(std::vector<Blob>& blobs, int height) {
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t i = 0; i < blobs.size() && !joined; ++i) {
            for (std::size_t j = i + 1; j < blobs.size() && !joined; ++j) {
                const cv::Rect& a = blobs[i].box;
                const cv::Rect& b = blobs[j].box;
                const int narrower = std::min(a.width, b.width);
                if (overlapAcross(a, b) < kStrokeOverlap * narrower) continue;
                if (gapUpDown(a, b) > kStrokeGap * height) continue;
                blobs[i] = merged(blobs[i], blobs[j]);
                blobs.erase(blobs.begin() + std::ptrdiff_t(j));
                joined = true;
            }
        }
    }
}

// The mark's ink for the classifier: its own pixels as scanned, the rest paper, the contrast
// stretched from its darkest ink to the paper so that a light pencil reads as a dark one.
TSegmentMark markOf(const Blob& blob, const cv::Mat& grey, const cv::Mat& labels, int paper) {
    cv::Rect box = blob.box;
    const int left = std::max(box.x, blob.fromX);
    const int right = std::min(box.x + box.width, blob.toX);
    // The part's own bounds, when the blob is a part of digits that touched.
    int top = box.y + box.height, bottom = box.y;
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = left; x < right; ++x)
            if (std::find(blob.labels.begin(), blob.labels.end(), labels.at<int>(y, x)) !=
                blob.labels.end()) {
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
    TSegmentMark mark;
    if (right <= left || bottom <= top) return mark;
    mark.width = right - left;
    mark.height = bottom - top;
    mark.grey.assign(std::size_t(mark.width) * mark.height, 255);
    int darkest = 255;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (std::find(blob.labels.begin(), blob.labels.end(), labels.at<int>(y, x)) !=
                blob.labels.end())
                darkest = std::min(darkest, int(grey.at<std::uint8_t>(y, x)));
    const double span = std::max(1, paper - darkest);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            if (std::find(blob.labels.begin(), blob.labels.end(), labels.at<int>(y, x)) ==
                blob.labels.end())
                continue;
            const double level = (grey.at<std::uint8_t>(y, x) - darkest) / span;
            mark.grey[std::size_t(y - top) * mark.width + (x - left)] =
                std::uint8_t(std::clamp(int(std::lround(255 * level)), 0, 255));
        }
    return mark;
}

// The bounds of a blob's own pixels within its columns.
cv::Rect partBox(const Blob& blob, const cv::Mat& labels) {
    const int left = std::max(blob.box.x, blob.fromX);
    const int right = std::min(blob.box.x + blob.box.width, blob.toX);
    int x0 = right, x1 = left, y0 = blob.box.y + blob.box.height, y1 = blob.box.y;
    for (int y = blob.box.y; y < blob.box.y + blob.box.height; ++y)
        for (int x = left; x < right; ++x)
            if (std::find(blob.labels.begin(), blob.labels.end(), labels.at<int>(y, x)) !=
                blob.labels.end()) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x + 1);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y + 1);
            }
    return x1 > x0 && y1 > y0 ? cv::Rect(x0, y0, x1 - x0, y1 - y0) : cv::Rect();
}

Blob partOf(const Blob& blob, int fromX, int toX, const cv::Mat& labels) {
    Blob part = blob;
    part.fromX = fromX;
    part.toX = toX;
    part.box = partBox(part, labels);
    return part;
}

// Whether a blob's own pixels come within reach of the print.
bool nearTo(const Blob& blob, const cv::Mat& labels, const cv::Mat& near) {
    const int left = std::max(blob.box.x, blob.fromX);
    const int right = std::min(blob.box.x + blob.box.width, blob.toX);
    for (int y = blob.box.y; y < blob.box.y + blob.box.height; ++y)
        for (int x = left; x < right; ++x)
            if (near.at<std::uint8_t>(y, x) && std::find(blob.labels.begin(), blob.labels.end(),
                                                         labels.at<int>(y, x)) != blob.labels.end())
                return true;
    return false;
}

float digitSureness(const TSegmentProbabilities& p) {
    return *std::max_element(p.begin(), p.begin() + kSegmentClasses - 1);
}

struct Classified {
    Blob blob;
    TSegmentProbabilities probabilities{};
};

// The columns to try cutting a blob at: where its ink is thinnest, and evenly across.
std::vector<int> cutColumns(const Blob& blob, const cv::Mat& labels, int height) {
    const int left = blob.box.x;
    const int width = blob.box.width;
    std::vector<int> ink(std::size_t(width), 0);
    for (int y = blob.box.y; y < blob.box.y + blob.box.height; ++y)
        for (int x = left; x < left + width; ++x)
            if (std::find(blob.labels.begin(), blob.labels.end(), labels.at<int>(y, x)) !=
                blob.labels.end())
                ++ink[std::size_t(x - left)];
    const int least = std::max(2, int(std::lround(kLeastPart * height)));
    // Each column's ink with its neighbours', so that one thin pixel column is no cut by itself.
    std::vector<std::pair<int, int>> minima;  // ink, column
    const auto smooth = [&](int i) {
        int sum = 0;
        for (int d = -1; d <= 1; ++d) sum += ink[std::size_t(std::clamp(i + d, 0, width - 1))];
        return sum;
    };
    for (int i = least; i <= width - least; ++i) {
        const int here = smooth(i);
        if (here <= smooth(i - 1) && here <= smooth(std::min(width - 1, i + 1)))
            minima.emplace_back(here, i);
    }
    std::sort(minima.begin(), minima.end());
    std::vector<int> cuts;
    const auto add = [&cuts, left](int column) {
        if (std::none_of(cuts.begin(), cuts.end(),
                         [&](int c) { return std::abs(c - (left + column)) < kCutSpacing; }))
            cuts.push_back(left + column);
    };
    for (std::size_t i = 0; i < minima.size() && int(i) < kThinnest; ++i) add(minima[i].second);
    const int step = std::max(kCutSpacing, int(std::lround(kCutStep * height)));
    for (int column = least; column <= width - least; column += step) add(column);
    return cuts;
}

// Digits that touch, parted where the classifier is surest of both halves: a wide blob the
// classifier is not sure of as one digit is cut at its thinnest columns; the cut whose halves'
// likeliest digits are likelier together than the whole as one digit wins.
bool partTouchingDigits(std::vector<Classified>& digits, int height, const cv::Mat& grey,
                        const cv::Mat& labels, int paper, const TSegmentClassifier& classify,
                        std::string* failure) {
    std::vector<TSegmentMark> marks;
    std::vector<std::pair<std::size_t, std::pair<Blob, Blob>>> trials;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const Blob& blob = digits[i].blob;
        const bool wide = blob.box.width >= kTouchingWide * height;
        const bool unsure = blob.box.width >= kTouchingAspect * height &&
                            digitSureness(digits[i].probabilities) < kSureSingle;
        if (!wide && !unsure) continue;
        for (const int cut : cutColumns(blob, labels, height)) {
            Blob left = partOf(blob, blob.box.x, cut, labels);
            Blob right = partOf(blob, cut, blob.box.x + blob.box.width, labels);
            if (left.box.area() == 0 || right.box.area() == 0) continue;
            marks.push_back(markOf(left, grey, labels, paper));
            marks.push_back(markOf(right, grey, labels, paper));
            trials.push_back({i, {left, right}});
        }
    }
    if (trials.empty()) return true;
    std::vector<TSegmentProbabilities> verdicts;
    if (!classify(marks, &verdicts, failure) || verdicts.size() != marks.size()) return false;
    std::vector<double> best(digits.size(), -1);
    std::vector<std::size_t> bestTrial(digits.size(), 0);
    for (std::size_t t = 0; t < trials.size(); ++t) {
        const std::size_t i = trials[t].first;
        const double together =
            double(digitSureness(verdicts[2 * t])) * digitSureness(verdicts[2 * t + 1]);
        if (together > best[i]) {
            best[i] = together;
            bestTrial[i] = t;
        }
    }
    std::vector<Classified> parted;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (best[i] > digitSureness(digits[i].probabilities)) {
            const std::size_t t = bestTrial[i];
            parted.push_back({trials[t].second.first, verdicts[2 * t]});
            parted.push_back({trials[t].second.second, verdicts[2 * t + 1]});
        } else {
            parted.push_back(digits[i]);
        }
    }
    digits = std::move(parted);
    return true;
}

// How surely a word of letters reads "cm": by its first letter's width against its second's.
double cmSureness(const std::vector<cv::Rect>& letters) {
    if (letters.size() < 2) return 0.5;
    const double ratio = double(letters[0].width) / std::max(1, letters[1].width);
    return 1 / (1 + std::exp((ratio - kCmRatio) / kCmRatioSpread));
}

}  // namespace

extern "C" __attribute__((visibility("default"))) bool oxtavelSegmentAnswer(
    const TSegmentInput& input, const TSegmentClassifier& classify,
    std::vector<TSegmentGlyph>* glyphs, std::string* failure) {
    glyphs->clear();
    if (!input.grey || input.width <= 0 || input.height <= 0) return true;
    const cv::Mat scanned(input.height, input.width, CV_8U, const_cast<std::uint8_t*>(input.grey),
                          std::size_t(input.stride));
    cv::Mat printed = cv::Mat::zeros(scanned.size(), CV_8U);
    for (const TSegmentRect& r : input.printed) {
        const cv::Rect rect =
            cv::Rect(r.x, r.y, r.width, r.height) & cv::Rect(0, 0, input.width, input.height);
        if (rect.area() > 0) printed(rect).setTo(255);
    }
    const int paper = paperLevel(scanned, printed);
    const cv::Mat& grey = scanned;

    cv::Mat ink;
    cv::threshold(grey, ink, kInkShare * paper, 255, cv::THRESH_BINARY_INV);
    const cv::Mat print = printOf(grey, ink, printed, input.lineRow, input.lineReach);
    ink.setTo(0, print);
    removeLine(ink, input.lineRow, input.lineReach);
    cv::Mat nearPrint;
    cv::dilate(print, nearPrint,
               cv::getStructuringElement(cv::MORPH_RECT,
                                         cv::Size(2 * kNearPrint + 1, 2 * kNearPrint + 1)));

    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
    // What is left of the print once its ink is taken out (the grey rims of its letters, a
    // coloured bar) lies wholly inside the printed rects: no pupil's mark does.
    std::vector<std::uint8_t> outsidePrinted(std::size_t(count), 0);
    for (int y = 0; y < ink.rows; ++y) {
        const int* row = labels.ptr<int>(y);
        const std::uint8_t* masked = printed.ptr<std::uint8_t>(y);
        for (int x = 0; x < ink.cols; ++x)
            if (row[x] > 0 && !masked[x]) outsidePrinted[std::size_t(row[x])] = 1;
    }
    std::vector<Blob> blobs;
    for (int label = 1; label < count; ++label) {
        const int area = stats.at<int>(label, cv::CC_STAT_AREA);
        if (area < kSpeckPixels || !outsidePrinted[std::size_t(label)]) continue;
        Blob blob;
        blob.box = cv::Rect(
            stats.at<int>(label, cv::CC_STAT_LEFT), stats.at<int>(label, cv::CC_STAT_TOP),
            stats.at<int>(label, cv::CC_STAT_WIDTH), stats.at<int>(label, cv::CC_STAT_HEIGHT));
        blob.labels = {label};
        blob.area = area;
        blob.fromX = blob.box.x;
        blob.toX = blob.box.x + blob.box.width;
        blobs.push_back(blob);
    }

    // The digits' height: the tallest blob's, once the strokes of a digit are joined. Small
    // blobs (points, specks) are kept out of the joining.
    const auto tallest = [](const std::vector<Blob>& of) {
        int height = 0;
        for (const Blob& blob : of) height = std::max(height, blob.box.height);
        return height;
    };
    int height = tallest(blobs);
    if (height < pixels(kLeastDigitHeight)) return true;
    std::vector<Blob> large, small;
    for (const Blob& blob : blobs)
        (std::max(blob.box.width, blob.box.height) <= kSmallShare * height ? small : large)
            .push_back(blob);
    joinBrokenStrokes(large, height);
    height = tallest(large);

    // Digits, and the unit's letters where the pupil writes them.
    std::vector<Blob> digitBlobs, letterBlobs;
    for (const Blob& blob : large)
        (input.words && blob.box.height < kLetterShare * height ? letterBlobs : digitBlobs)
            .push_back(blob);
    if (digitBlobs.empty()) return true;
    std::vector<TSegmentMark> marks;
    for (const Blob& blob : digitBlobs) marks.push_back(markOf(blob, grey, labels, paper));
    std::vector<TSegmentProbabilities> verdicts;
    if (!classify(marks, &verdicts, failure) || verdicts.size() != marks.size()) return false;
    std::vector<Classified> digits;
    for (std::size_t i = 0; i < digitBlobs.size(); ++i)
        digits.push_back({digitBlobs[i], verdicts[i]});
    for (int round = 0; round < kPartingRounds; ++round)
        if (!partTouchingDigits(digits, height, grey, labels, paper, classify, failure))
            return false;

    for (const Classified& digit : digits) {
        TSegmentGlyph glyph;
        glyph.kind = TSegmentGlyph::Kind::Digit;
        glyph.box = {digit.blob.box.x, digit.blob.box.y, digit.blob.box.width,
                     digit.blob.box.height};
        glyph.probabilities = digit.probabilities;
        glyph.hidden = nearTo(digit.blob, labels, nearPrint);
        glyphs->push_back(glyph);
    }
    const auto centreX = [](const TSegmentRect& r) { return r.x + r.width / 2.0; };
    std::sort(glyphs->begin(), glyphs->end(), [&](const TSegmentGlyph& a, const TSegmentGlyph& b) {
        return centreX(a.box) < centreX(b.box);
    });

    // The decimal point: a small blob low in the digits' band, between two digits; of two in one
    // gap, the larger.
    int top = input.height, bottom = 0;
    for (const TSegmentGlyph& digit : *glyphs) {
        top = std::min(top, digit.box.y);
        bottom = std::max(bottom, digit.box.y + digit.box.height);
    }
    std::vector<TSegmentGlyph> points;
    std::vector<int> pointAreas;
    for (const Blob& blob : small) {
        const double x = blob.box.x + blob.box.width / 2.0;
        const double y = blob.box.y + blob.box.height / 2.0;
        if (y < top + kPointLow * (bottom - top) || y > bottom + kSmallShare * height) continue;
        // Between two digits' centres: a point under the edge of a slanted digit still counts.
        const auto digitAfter = [&](double at) {
            return std::find_if(glyphs->begin(), glyphs->end(),
                                [&](const auto& digit) { return centreX(digit.box) > at; });
        };
        const auto after = digitAfter(x);
        if (after == glyphs->begin() || after == glyphs->end()) continue;
        TSegmentGlyph point;
        point.kind = TSegmentGlyph::Kind::Point;
        point.box = {blob.box.x, blob.box.y, blob.box.width, blob.box.height};
        // A point a pupil makes is a dot of some size; the smallest blobs may be dust.
        point.sureness = blob.area >= 3 * kSpeckPixels ? 0.95 : 0.7;
        const auto same = std::find_if(points.begin(), points.end(), [&](const auto& other) {
            return digitAfter(centreX(other.box)) == after;
        });
        if (same == points.end()) {
            points.push_back(point);
            pointAreas.push_back(blob.area);
        } else if (int& area = pointAreas[std::size_t(same - points.begin())]; blob.area > area) {
            *same = point;
            area = blob.area;
        }
    }

    // The unit's words: letters next to each other, between digits or after them.
    std::sort(letterBlobs.begin(), letterBlobs.end(),
              [](const Blob& a, const Blob& b) { return a.box.x < b.box.x; });
    std::vector<TSegmentGlyph> words;
    std::vector<cv::Rect> letters;
    const auto endWord = [&]() {
        if (letters.empty()) return;
        cv::Rect box = letters.front();
        for (const cv::Rect& letter : letters) box |= letter;
        TSegmentGlyph word;
        word.kind = TSegmentGlyph::Kind::Word;
        word.box = {box.x, box.y, box.width, box.height};
        word.sureness = cmSureness(letters);
        words.push_back(word);
        letters.clear();
    };
    for (const Blob& letter : letterBlobs) {
        const bool digitBetween =
            !letters.empty() &&
            std::any_of(glyphs->begin(), glyphs->end(), [&](const TSegmentGlyph& digit) {
                const double x = centreX(digit.box);
                return x > letters.back().x + letters.back().width / 2.0 &&
                       x < letter.box.x + letter.box.width / 2.0;
            });
        if (digitBetween) endWord();
        letters.push_back(letter.box);
    }
    endWord();

    glyphs->insert(glyphs->end(), points.begin(), points.end());
    glyphs->insert(glyphs->end(), words.begin(), words.end());
    std::stable_sort(glyphs->begin(), glyphs->end(),
                     [&](const TSegmentGlyph& a, const TSegmentGlyph& b) {
                         return centreX(a.box) < centreX(b.box);
                     });
    return true;
}
