// The reading module's segmentation (modules/reading_segment.h): a writing area's cut-out split
// into the marks the pupil wrote, with OpenCV. Lengths are millimetres on the paper, converted at
// the cut-out's 10 pixels a millimetre.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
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
constexpr int kPrintContrast = 30;
constexpr int kPrintRim = 2;
// The rim is told from pencil by being lighter than the pencil's level by this much; a pixel next
// to the print's core is print whatever its grey.
constexpr int kRimLighter = 15;
constexpr int kNearPrint = 2;
// A digit is taken to have lost part of itself to print when this share of its ink lies within
// kNearPrint of the print (a pencil stroke crossing a letter comes to a few per cent).
constexpr double kHiddenShare = 0.12;

// A straight line of print runs over this share of its rect's extent in the cut-out, and at least
// kLeastRun millimetres.
constexpr double kLongRun = 0.6;
constexpr double kLeastRun = 15;
// Pencil over a line or its grey rim is darker or lighter than the line is along its length by
// this much at least.
constexpr int kUnlikeLine = 40;
// Pencil along an upright line (the ruler's end) leaves ink within kLineRim pixels of it, wider
// by kWiderThanLine pixels at least than the line's rim leaves, over kHiddenRun millimetres of
// rows or more: writing that the line may hide.
constexpr int kLineRim = 3;
constexpr int kWiderThanLine = 2;
constexpr double kHiddenRun = 1.5;
// What is left of the print once its ink is taken out lies wholly inside the printed rects: its
// rim's thin lines, a coloured bar low in height. A pupil's stroke there is a digit's height and
// wider than that.
constexpr int kRemnantWidth = 3;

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
// A piece of a stroke lower than this share of the digits' height and with less than kPieceArea
// of a digit's ink, no further than kPieceGap of the height from that digit beside it, belongs
// to it.
constexpr double kPieceShare = 0.6;
constexpr double kPieceArea = 0.15;
constexpr double kPieceGap = 0.05;
// A blob no larger than this share of the digits' height either way is a point or a speck.
constexpr double kSmallShare = 0.3;
// A point sits low: its centre below this share of the digits' height from their top.
constexpr double kPointLow = 0.55;
// How surely a small blob low between digits is the decimal point: a round dot of a pencil's size
// (no more than kPointRoundness times as long as wide), or a smaller or longer one.
constexpr double kPointRoundness = 2.5;
constexpr double kSurePoint = 0.99;
constexpr double kDoubtfulPoint = 0.7;
// A point lies between digits: not inside a digit's box beyond this share of its width from
// either side (a slanted digit's foot may reach over the point).
constexpr double kWithinDigit = 0.2;
// The unit's letters are lower than this share of the digits' height.
constexpr double kLetterShare = 0.72;
// The rows, as shares of a word's height from its top, where its strokes are counted: the middle,
// where the legs of "m" stand apart (lower, a pupil's "m" runs them together); the most crossings
// a row shows tells the words, four for "cm" and six for "mm"; how surely.
constexpr std::array<double, 5> kCrossingRows{0.45, 0.5, 0.55, 0.6, 0.65};
constexpr int kCmCrossings = 4;
constexpr int kMmCrossings = 6;
constexpr double kSureWord = 0.97;
// A blob at least this wide for its height may be digits that touch, unless the classifier is
// this sure of it as one digit; wider than kTouchingWide, it is tried all the same. It is cut at
// the kThinnest columns of least ink (local minima, where two digits touch by a stroke's end)
// and every kCutStep of the digits' height across (where one digit's stroke runs over the
// other's), no part narrower than kLeastPart of the digits' height (a "1" can be that narrow).
constexpr double kTouchingAspect = 0.6;
constexpr double kTouchingWide = 1.2;
constexpr float kSureSingle = 0.9f;
// The two parts must be fairly sure marks together: a round digit cut in two gives a "1" and
// a mark that is no digit.
constexpr double kSurePair = 0.5;
constexpr int kThinnest = 4;
constexpr double kCutStep = 1.0 / 16;
constexpr int kCutSpacing = 3;
constexpr double kLeastPart = 0.08;
constexpr int kLeastPartPixels = 5;
// Each part of digits that touched is a digit's height (or a letter's, where words are written):
// at least this share of the digits' height; a piece of a digit's stroke cut off is lower.
constexpr double kPartHeight = 0.6;
constexpr double kLetterPartHeight = 0.4;
// Several marks may touch (a pupil's "15cm8mm" in one stroke): parts are tried again.
constexpr int kPartingRounds = 4;
// Two digit blobs no further apart than this share of the digits' height may be one digit.
constexpr double kBrokenGap = 0.05;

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
// The print's straight lines in the printed rects (the ruler's frame, its board's edges): every
// column and row of a rect whose ink runs unbroken over kLongRun of the rect's extent in the
// cut-out, and at least kLeastRun millimetres — longer than any digit. Their rims are as grey
// as pencil; taken whole, they leave nothing to join a digit written against them.
// The print's straight lines taken into print; the upright ones' places in *lines.
void addStraightLines(const cv::Mat& grey, const cv::Mat& ink, const std::vector<cv::Rect>& rects,
                      cv::Mat& print, std::vector<cv::Rect>* lines) {
    const auto longestRun = [](const cv::Mat& line) {
        int longest = 0, run = 0;
        for (int i = 0; i < int(line.total()); ++i) {
            run = line.at<std::uint8_t>(i) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        return longest;
    };
    const auto median = [](std::vector<int> values) {
        if (values.empty()) return 0;
        std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2),
                         values.end());
        return values[values.size() / 2];
    };
    // A line's pixels, but those clearly darker or lighter than the line is along its length:
    // pencil over its grey rim, or over the line itself.
    const auto take = [&median](const cv::Mat& greyLine, const cv::Mat& inkLine,
                                cv::Mat printLine) {
        std::vector<int> levels;
        for (int i = 0; i < int(inkLine.total()); ++i)
            if (inkLine.at<std::uint8_t>(i)) levels.push_back(greyLine.at<std::uint8_t>(i));
        if (levels.empty()) return;
        const int typical = median(levels);
        for (int i = 0; i < int(inkLine.total()); ++i)
            if (inkLine.at<std::uint8_t>(i) &&
                std::abs(greyLine.at<std::uint8_t>(i) - typical) < kUnlikeLine)
                printLine.at<std::uint8_t>(i) = 255;
    };
    for (const cv::Rect& rect : rects) {
        const cv::Mat inRect = ink(rect);
        const cv::Mat greyInRect = grey(rect);
        cv::Mat printInRect = print(rect);
        const int columnRun = std::max(int(kLongRun * rect.height), pixels(kLeastRun));
        std::vector<int> lineColumns;
        for (int x = 0; x < rect.width; ++x)
            if (longestRun(inRect.col(x).clone()) >= columnRun) {
                take(greyInRect.col(x), inRect.col(x), printInRect.col(x));
                lineColumns.push_back(x);
            }
        const int rowRun = std::max(int(kLongRun * rect.width), pixels(kLeastRun));
        for (int y = 0; y < rect.height; ++y)
            if (longestRun(inRect.row(y)) >= rowRun)
                take(greyInRect.row(y), inRect.row(y), printInRect.row(y));
        // Each upright line (neighbouring columns): where it runs in the rect, for the pencil
        // beside it once the print is out.
        for (std::size_t first = 0; first < lineColumns.size();) {
            std::size_t last = first;
            while (last + 1 < lineColumns.size() && lineColumns[last + 1] == lineColumns[last] + 1)
                ++last;
            lines->push_back(cv::Rect(rect.x + lineColumns[first], rect.y,
                                      lineColumns[last] - lineColumns[first] + 1, rect.height));
            first = last + 1;
        }
    }
}

// Where pencil lies along an upright line of print once the print is out of ink: rows where the
// ink left within kLineRim pixels of the line is kWiderThanLine wider than along most of it, over
// kHiddenRun millimetres or more.
std::vector<cv::Rect> alongLines(const cv::Mat& ink, const std::vector<cv::Rect>& lines) {
    std::vector<cv::Rect> found;
    for (const cv::Rect& line : lines) {
        const cv::Rect band =
            cv::Rect(line.x - kLineRim, line.y, line.width + 2 * kLineRim, line.height) &
            cv::Rect(0, 0, ink.cols, ink.rows);
        if (band.area() == 0) continue;
        std::vector<int> widths(std::size_t(band.height));
        for (int y = 0; y < band.height; ++y)
            widths[std::size_t(y)] = cv::countNonZero(ink(band).row(y));
        std::vector<int> sorted = widths;
        std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2),
                         sorted.end());
        const int typical = sorted[sorted.size() / 2];
        int top = -1, bottom = -1, rows = 0;
        for (int y = 0; y < band.height; ++y)
            if (widths[std::size_t(y)] >= typical + kWiderThanLine) {
                ++rows;
                if (top < 0) top = y;
                bottom = y;
            }
        if (rows >= pixels(kHiddenRun))
            found.push_back(cv::Rect(band.x, band.y + top, band.width, bottom - top + 1));
    }
    return found;
}

struct Print {
    cv::Mat ink;  // the print's pixels, taken out of the pupil's ink
    // Pencil and print were told apart; otherwise all ink in the printed rects is taken.
    bool toldApart = false;
    std::vector<cv::Rect> lines;  // the upright lines of print (the ruler's end)
};

Print printOf(const cv::Mat& grey, const cv::Mat& ink, const cv::Mat& printed,
              const std::vector<cv::Rect>& rects, int lineRow, int lineReach) {
    Print print;
    const cv::Mat inside = ink & printed;
    print.ink = cv::Mat::zeros(grey.size(), CV_8U);
    if (cv::countNonZero(inside) == 0) return print;
    addStraightLines(grey, ink, rects, print.ink, &print.lines);
    cv::Mat outside = ink & ~printed;
    if (lineRow >= 0) {
        const int top = std::clamp(lineRow - lineReach, 0, grey.rows);
        const int bottom = std::clamp(lineRow + lineReach + 1, 0, grey.rows);
        outside.rowRange(top, bottom).setTo(0);
    }
    const int printLevel = levelOf(grey, inside, kDarkestShare);
    const int pencilLevel = levelOf(grey, outside, kDarkestShare);
    if (pencilLevel < 0 || pencilLevel - printLevel < kPrintContrast) {
        print.ink = inside;
        return print;
    }
    print.toldApart = true;
    cv::Mat core;
    cv::threshold(grey, core, (printLevel + pencilLevel) / 2.0, 255, cv::THRESH_BINARY_INV);
    core &= printed;
    cv::Mat next, reach, lighter;
    cv::dilate(core, next, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)));
    cv::dilate(core, reach,
               cv::getStructuringElement(cv::MORPH_ELLIPSE,
                                         cv::Size(2 * kPrintRim + 1, 2 * kPrintRim + 1)));
    cv::threshold(grey, lighter, pencilLevel + kRimLighter, 255, cv::THRESH_BINARY);
    print.ink |= (next | (reach & lighter)) & inside;
    return print;
}

// Takes the blank's line out of ink: the rows in the band that are mostly ink, each column of
// them cleared unless a stroke runs on above and below it (a digit written across the line).
// Returns the rows taken out, first and last ({-1, -1} for none).
std::pair<int, int> removeLine(cv::Mat& ink, int lineRow, int reach) {
    if (lineRow < 0) return {-1, -1};
    const int first = std::max(0, lineRow - reach);
    const int last = std::min(ink.rows - 1, lineRow + reach);
    std::vector<int> rows;
    for (int y = first; y <= last; ++y)
        if (cv::countNonZero(ink.row(y)) >= kLineShare * ink.cols) rows.push_back(y);
    if (rows.empty()) return {-1, -1};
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
    return {top, bottom};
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
                const bool above = overlapAcross(a, b) >= kStrokeOverlap * narrower &&
                                   gapUpDown(a, b) <= kStrokeGap * height;
                // A short piece beside a digit, all but touching it: the start or the end of
                // its stroke that the threshold cut off (a digit beside it stands full height).
                const Blob& smaller = blobs[i].area < blobs[j].area ? blobs[i] : blobs[j];
                const Blob& larger = blobs[i].area < blobs[j].area ? blobs[j] : blobs[i];
                const bool piece = smaller.box.height < kPieceShare * height &&
                                   smaller.area < kPieceArea * larger.area && gapUpDown(a, b) < 0 &&
                                   -overlapAcross(a, b) <= kPieceGap * height;
                if (!above && !piece) continue;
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
    // The blob's box is its own pixels' bounds, within its columns when it is a part.
    const cv::Rect& box = blob.box;
    const int left = std::max(box.x, blob.fromX);
    const int right = std::min(box.x + box.width, blob.toX);
    TSegmentMark mark;
    if (right <= left || box.height <= 0) return mark;
    mark.width = right - left;
    mark.height = box.height;
    mark.grey.assign(std::size_t(mark.width) * mark.height, 255);
    const auto owns = [&blob](int label) {
        return std::find(blob.labels.begin(), blob.labels.end(), label) != blob.labels.end();
    };
    int darkest = 255;
    for (int y = box.y; y < box.y + box.height; ++y) {
        const int* row = labels.ptr<int>(y);
        const std::uint8_t* levels = grey.ptr<std::uint8_t>(y);
        std::uint8_t* out = mark.grey.data() + std::size_t(y - box.y) * mark.width;
        for (int x = left; x < right; ++x)
            if (row[x] > 0 && owns(row[x])) {
                out[x - left] = levels[x];
                darkest = std::min(darkest, int(levels[x]));
            }
    }
    const double span = std::max(1, paper - darkest);
    for (std::uint8_t& level : mark.grey)
        if (level != 255)
            level =
                std::uint8_t(std::clamp(int(std::lround(255 * (level - darkest) / span)), 0, 255));
    return mark;
}

// Each column's first and last row of a blob's own pixels (-1 where it has none), from the
// blob's left.
std::vector<std::pair<int, int>> columnExtents(const Blob& blob, const cv::Mat& labels) {
    std::vector<std::pair<int, int>> extents(std::size_t(blob.box.width), {-1, -1});
    for (int y = blob.box.y; y < blob.box.y + blob.box.height; ++y) {
        const int* row = labels.ptr<int>(y);
        for (int x = blob.box.x; x < blob.box.x + blob.box.width; ++x) {
            if (row[x] <= 0 ||
                std::find(blob.labels.begin(), blob.labels.end(), row[x]) == blob.labels.end())
                continue;
            auto& [first, last] = extents[std::size_t(x - blob.box.x)];
            if (first < 0) first = y;
            last = y;
        }
    }
    return extents;
}

Blob partOf(const Blob& blob, int fromX, int toX, const std::vector<std::pair<int, int>>& extents) {
    Blob part = blob;
    part.fromX = fromX;
    part.toX = toX;
    int x0 = toX, x1 = fromX, y0 = blob.box.y + blob.box.height, y1 = blob.box.y;
    for (int x = std::max(fromX, blob.box.x); x < std::min(toX, blob.box.x + blob.box.width); ++x) {
        const auto& [first, last] = extents[std::size_t(x - blob.box.x)];
        if (first < 0) continue;
        x0 = std::min(x0, x);
        x1 = std::max(x1, x + 1);
        y0 = std::min(y0, first);
        y1 = std::max(y1, last + 1);
    }
    part.box = x1 > x0 && y1 > y0 ? cv::Rect(x0, y0, x1 - x0, y1 - y0) : cv::Rect();
    return part;
}

// Whether print may hide part of a mark: it runs to the cut-out's edge; or where pencil and
// print were told apart, a good share of its ink touches the print; where they were not, its
// ink comes near ink that was taken for print.
bool hiddenByPrint(const Blob& blob, const cv::Mat& labels, const cv::Mat& nearPrint,
                   bool toldApart) {
    const cv::Rect& box = blob.box;
    if (box.x <= 0 || box.y <= 0 || box.x + box.width >= labels.cols ||
        box.y + box.height >= labels.rows)
        return true;
    const int left = std::max(box.x, blob.fromX);
    const int right = std::min(box.x + box.width, blob.toX);
    int ink = 0;
    int near = 0;
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = left; x < right; ++x)
            if (std::find(blob.labels.begin(), blob.labels.end(), labels.at<int>(y, x)) !=
                blob.labels.end()) {
                ++ink;
                if (nearPrint.at<std::uint8_t>(y, x)) ++near;
            }
    return toldApart ? near >= kHiddenShare * ink : near > 0;
}

float digitSureness(const TSegmentProbabilities& p) {
    return *std::max_element(p.begin(), p.begin() + kSegmentClasses - 1);
}

// Another reading of the ink of the marks `covers` names, left to right: as these pieces.
struct OtherReading {
    std::vector<int> covers;
    std::vector<TSegmentProbabilities> pieces;
};

struct Classified {
    Blob blob;
    TSegmentProbabilities probabilities{};
    int id = 0;  // the mark's own, for the other readings that cover it
    std::vector<OtherReading> otherReadings;  // those that begin with this mark
    bool leftWhole = false;                   // cut and left whole in an earlier round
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
    const int least = std::max(kLeastPartPixels, int(std::lround(kLeastPart * height)));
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
                        const std::function<bool(const cv::Rect&)>& isLetter, int& nextId,
                        std::string* failure) {
    std::vector<TSegmentMark> marks;
    std::vector<std::pair<std::size_t, std::pair<Blob, Blob>>> trials;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A mark cut and left whole in an earlier round is left whole again.
        if (digits[i].leftWhole) continue;
        const Blob& blob = digits[i].blob;
        const bool wide = blob.box.width >= kTouchingWide * height;
        const bool unsure = blob.box.width >= kTouchingAspect * height &&
                            digitSureness(digits[i].probabilities) < kSureSingle;
        if (!wide && !unsure) continue;
        const std::vector<std::pair<int, int>> extents = columnExtents(blob, labels);
        for (const int cut : cutColumns(blob, labels, height)) {
            Blob left = partOf(blob, blob.box.x, cut, extents);
            Blob right = partOf(blob, cut, blob.box.x + blob.box.width, extents);
            const auto tallEnough = [&](const Blob& part) {
                return part.box.height >= kPartHeight * height ||
                       (isLetter(part.box) && part.box.height >= kLetterPartHeight * height);
            };
            if (!tallEnough(left) || !tallEnough(right)) continue;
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
    std::vector<bool> tried(digits.size(), false);
    // A part as low as a letter, where the pupil writes words, counts as sure as the classifier
    // is that it is no digit.
    const auto sureness = [&isLetter](const Blob& part, const TSegmentProbabilities& p) {
        const float digit = digitSureness(p);
        return isLetter(part.box) ? std::max(digit, p[kSegmentClasses - 1]) : digit;
    };
    for (std::size_t t = 0; t < trials.size(); ++t) {
        const std::size_t i = trials[t].first;
        const double together = double(sureness(trials[t].second.first, verdicts[2 * t])) *
                                sureness(trials[t].second.second, verdicts[2 * t + 1]);
        tried[i] = true;
        if (together > best[i]) {
            best[i] = together;
            bestTrial[i] = t;
        }
    }
    const auto parts = [&](std::size_t i) {
        return best[i] >= kSurePair && best[i] > digitSureness(digits[i].probabilities);
    };
    // Whatever was read over a mark that is parted now reads over its two parts, each its own id.
    std::vector<int> leftIds(digits.size(), -1);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (!parts(i)) continue;
        leftIds[i] = nextId;
        nextId += 2;
        for (Classified& other : digits)
            for (OtherReading& reading : other.otherReadings)
                if (const auto at =
                        std::find(reading.covers.begin(), reading.covers.end(), digits[i].id);
                    at != reading.covers.end()) {
                    *at = leftIds[i] + 1;
                    reading.covers.insert(at, leftIds[i]);
                }
    }
    std::vector<Classified> parted;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        Classified& digit = digits[i];
        if (parts(i)) {
            const std::size_t t = bestTrial[i];
            const int left = leftIds[i];
            const int right = left + 1;
            Classified first{trials[t].second.first, verdicts[2 * t], left,
                             std::move(digit.otherReadings)};
            // The reading may take the two parts as the one digit they were.
            first.otherReadings.push_back({{left, right}, {digit.probabilities}});
            parted.push_back(std::move(first));
            parted.push_back({trials[t].second.second, verdicts[2 * t + 1], right, {}});
        } else {
            // Tried again, it would be left whole again.
            digit.leftWhole = digit.leftWhole || tried[i];
            parted.push_back(std::move(digit));
        }
    }
    digits = std::move(parted);
    return true;
}

// How many times a row across a word's middle crosses its ink, at most: "c" is one stroke where
// "m" stands on three legs, so four times in "cm", six in "mm", however the letters are joined.
int wordCrossings(const std::vector<Blob>& letters, const cv::Mat& labels) {
    cv::Rect box = letters.front().box;
    for (const Blob& letter : letters) box |= letter.box;
    const auto isInk = [&letters, &labels](int x, int y) {
        return std::any_of(letters.begin(), letters.end(), [&](const Blob& letter) {
            return x >= letter.fromX && x < letter.toX &&
                   std::find(letter.labels.begin(), letter.labels.end(), labels.at<int>(y, x)) !=
                       letter.labels.end();
        });
    };
    std::vector<int> crossings;
    for (const double at : kCrossingRows) {
        const int y = box.y + int(at * box.height);
        int count = 0;
        bool inside = false;
        for (int x = box.x; x < box.x + box.width; ++x) {
            const bool ink = isInk(x, y);
            if (ink && !inside) ++count;
            inside = ink;
        }
        crossings.push_back(count);
    }
    // Legs run together at one row or another, never apart: the most crossings a row shows.
    return *std::max_element(crossings.begin(), crossings.end());
}

// How surely a word reads "cm" rather than "mm", from its crossings.
double cmSureness(int crossings) {
    return crossings == kCmCrossings ? kSureWord : crossings >= kMmCrossings ? 1 - kSureWord : 0.5;
}

// The other readings of the digits found, each on the glyph it begins with, as long as the marks
// it covers are still digit glyphs next to each other, in its order (a mark moved out among the
// letters or another blank's takes those readings with it).
void addOtherReadings(std::vector<TSegmentGlyph>& glyphs, const std::vector<Classified>& digits) {
    const auto same = [](const TSegmentRect& a, const cv::Rect& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    };
    std::vector<int> ids(glyphs.size(), -1);
    std::vector<const Classified*> from(glyphs.size(), nullptr);
    for (std::size_t g = 0; g < glyphs.size(); ++g) {
        if (glyphs[g].kind != TSegmentGlyph::Kind::Digit) continue;
        for (const Classified& digit : digits)
            if (same(glyphs[g].box, digit.blob.box) &&
                std::find(ids.begin(), ids.end(), digit.id) == ids.end()) {
                ids[g] = digit.id;
                from[g] = &digit;
                break;
            }
    }
    for (std::size_t g = 0; g < glyphs.size(); ++g) {
        if (!from[g]) continue;
        for (const OtherReading& reading : from[g]->otherReadings) {
            bool inOrder = g + reading.covers.size() <= glyphs.size();
            for (std::size_t k = 0; inOrder && k < reading.covers.size(); ++k)
                inOrder = ids[g + k] == reading.covers[k];
            if (inOrder)
                glyphs[g].otherReadings.push_back({int(reading.covers.size()), reading.pieces});
        }
    }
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
    std::vector<cv::Rect> rects;
    for (const TSegmentRect& r : input.printed) {
        const cv::Rect rect =
            cv::Rect(r.x, r.y, r.width, r.height) & cv::Rect(0, 0, input.width, input.height);
        if (rect.area() == 0) continue;
        printed(rect).setTo(255);
        rects.push_back(rect);
    }
    const int paper = paperLevel(scanned, printed);
    const cv::Mat& grey = scanned;

    cv::Mat ink;
    cv::threshold(grey, ink, kInkShare * paper, 255, cv::THRESH_BINARY_INV);
    const Print print = printOf(grey, ink, printed, rects, input.lineRow, input.lineReach);
    ink.setTo(0, print.ink);
    const std::pair<int, int> lineRows = removeLine(ink, input.lineRow, input.lineReach);
    cv::Mat nearPrint;
    cv::dilate(print.ink, nearPrint,
               cv::getStructuringElement(cv::MORPH_RECT,
                                         cv::Size(2 * kNearPrint + 1, 2 * kNearPrint + 1)));

    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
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
        if (area < kSpeckPixels) continue;
        if (!outsidePrinted[std::size_t(label)] &&
            (stats.at<int>(label, cv::CC_STAT_WIDTH) <= kRemnantWidth ||
             stats.at<int>(label, cv::CC_STAT_HEIGHT) < pixels(kLeastDigitHeight)))
            continue;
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

    // Writing nearer another blank of the answer than this one is that blank's (the millimetres
    // right of "cm" run over the word into the centimetres' cut-out, and back).
    const auto distance = [](double x, const TSegmentSpan& span) {
        return x < span.from ? span.from - x : x > span.to ? x - span.to : 0.0;
    };
    const auto anothers = [&](const cv::Rect& box) {
        const double middle = box.x + box.width / 2.0;
        const double ours = distance(middle, input.blank);
        return std::any_of(
            input.otherBlanks.begin(), input.otherBlanks.end(),
            [&](const TSegmentSpan& other) { return distance(middle, other) < ours; });
    };
    std::erase_if(blobs, [&](const Blob& blob) { return anothers(blob.box); });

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

    // Digits, and the unit's letters where the pupil writes them: lower than digits, and told
    // again once digits that touch a letter are parted from it.
    const auto isLetter = [&](const cv::Rect& box) {
        return input.words && box.height < kLetterShare * height;
    };
    std::vector<Blob> digitBlobs, letterBlobs;
    for (const Blob& blob : large) (isLetter(blob.box) ? letterBlobs : digitBlobs).push_back(blob);
    std::vector<Classified> digits;
    if (!digitBlobs.empty()) {
        std::sort(digitBlobs.begin(), digitBlobs.end(),
                  [](const Blob& a, const Blob& b) { return a.box.x < b.box.x; });
        std::vector<TSegmentMark> marks;
        for (const Blob& blob : digitBlobs) marks.push_back(markOf(blob, grey, labels, paper));
        // Two blobs side by side, all but touching, may be one digit the pencil broke: the reading
        // may take them as one.
        std::vector<std::size_t> together;
        for (std::size_t i = 0; i + 1 < digitBlobs.size(); ++i)
            if (-overlapAcross(digitBlobs[i].box, digitBlobs[i + 1].box) <= kBrokenGap * height) {
                marks.push_back(
                    markOf(merged(digitBlobs[i], digitBlobs[i + 1]), grey, labels, paper));
                together.push_back(i);
            }
        std::vector<TSegmentProbabilities> verdicts;
        if (!classify(marks, &verdicts, failure) || verdicts.size() != marks.size()) return false;
        for (std::size_t i = 0; i < digitBlobs.size(); ++i)
            digits.push_back({digitBlobs[i], verdicts[i], int(i), {}});
        for (std::size_t k = 0; k < together.size(); ++k) {
            const int i = int(together[k]);
            digits[std::size_t(i)].otherReadings.push_back(
                {{i, i + 1}, {verdicts[digitBlobs.size() + k]}});
        }
    }
    int nextId = int(digits.size());
    for (int round = 0; round < kPartingRounds; ++round)
        if (!partTouchingDigits(digits, height, grey, labels, paper, classify, isLetter, nextId,
                                failure))
            return false;
    // Digits parted from another blank's that touched them are that blank's.
    std::erase_if(digits, [&](const Classified& digit) { return anothers(digit.blob.box); });
    std::erase_if(digits, [&](const Classified& digit) {
        if (!isLetter(digit.blob.box)) return false;
        letterBlobs.push_back(digit.blob);
        return true;
    });
    if (digits.empty()) return true;

    for (const Classified& digit : digits) {
        TSegmentGlyph glyph;
        glyph.kind = TSegmentGlyph::Kind::Digit;
        glyph.box = {digit.blob.box.x, digit.blob.box.y, digit.blob.box.width,
                     digit.blob.box.height};
        glyph.probabilities = digit.probabilities;
        glyph.hidden = hiddenByPrint(digit.blob, labels, nearPrint, print.toldApart);
        glyphs->push_back(glyph);
    }
    // Two marks at one upright line of print (the ruler's end), on it or within its rim: a stroke
    // written along the line and parted by it, or the line's rim joined to a stroke beside it.
    // Neither can be read as digits of their own: the writing there is the line's to hide.
    std::vector<TSegmentGlyph> atLines;
    for (const cv::Rect& line : print.lines) {
        const int from = line.x - kLineRim - kNearPrint;
        const int to = line.x + line.width + kLineRim + kNearPrint;
        const auto atLine = [&](const TSegmentGlyph& digit) {
            return digit.box.x < to && digit.box.x + digit.box.width > from &&
                   digit.box.y < line.y + line.height && digit.box.y + digit.box.height > line.y;
        };
        if (std::count_if(glyphs->begin(), glyphs->end(), atLine) < 2) continue;
        TSegmentGlyph hidden;
        hidden.kind = TSegmentGlyph::Kind::Hidden;
        hidden.box = {line.x, line.y, line.width, line.height};
        atLines.push_back(hidden);
        std::erase_if(*glyphs, atLine);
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
        // Not under a word: a piece of a letter.
        if (std::any_of(letterBlobs.begin(), letterBlobs.end(), [x](const Blob& letter) {
                return x > letter.box.x && x < letter.box.x + letter.box.width;
            }))
            continue;
        // Not within a digit: a loose end of its own stroke.
        if (std::any_of(glyphs->begin(), glyphs->end(), [x](const TSegmentGlyph& digit) {
                return x > digit.box.x + kWithinDigit * digit.box.width &&
                       x < digit.box.x + (1 - kWithinDigit) * digit.box.width;
            }))
            continue;
        TSegmentGlyph point;
        point.kind = TSegmentGlyph::Kind::Point;
        point.box = {blob.box.x, blob.box.y, blob.box.width, blob.box.height};
        // A point a pupil makes is a round dot of some size; the smallest blobs and strokes may
        // be dust or a slip of the pencil.
        // A point written on the blank's line lost the part of it the line covered: it is
        // measured with those rows given back.
        int pointHeight = blob.box.height;
        int pointArea = blob.area;
        if (lineRows.first >= 0 &&
            (blob.box.y + blob.box.height == lineRows.first || blob.box.y == lineRows.second + 1)) {
            const int lineHeight = lineRows.second - lineRows.first + 1;
            pointHeight += lineHeight;
            pointArea += lineHeight * blob.box.width;
        }
        const bool round = std::max(blob.box.width, pointHeight) <=
                           kPointRoundness * std::min(blob.box.width, pointHeight);
        point.sureness = pointArea >= 3 * kSpeckPixels && round ? kSurePoint : kDoubtfulPoint;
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
    std::vector<int> wordCrossingCounts;
    std::vector<Blob> letters;
    const auto endWord = [&]() {
        if (letters.empty()) return;
        cv::Rect box = letters.front().box;
        for (const Blob& letter : letters) box |= letter.box;
        TSegmentGlyph word;
        word.kind = TSegmentGlyph::Kind::Word;
        word.box = {box.x, box.y, box.width, box.height};
        const int crossings = wordCrossings(letters, labels);
        word.sureness = cmSureness(crossings);
        words.push_back(word);
        wordCrossingCounts.push_back(crossings);
        letters.clear();
    };
    for (const Blob& letter : letterBlobs) {
        const bool digitBetween =
            !letters.empty() &&
            std::any_of(glyphs->begin(), glyphs->end(), [&](const TSegmentGlyph& digit) {
                const double x = centreX(digit.box);
                return x > letters.back().box.x + letters.back().box.width / 2.0 &&
                       x < letter.box.x + letter.box.width / 2.0;
            });
        if (digitBetween) endWord();
        letters.push_back(letter);
    }
    endWord();
    // Two words are "cm" and "mm": letters written close run their legs together, so that
    // neither word shows its own count, but the one that crosses more rows is the "mm".
    if (words.size() == 2 && wordCrossingCounts[0] != wordCrossingCounts[1]) {
        const bool firstCm = wordCrossingCounts[0] < wordCrossingCounts[1];
        words[0].sureness = firstCm ? std::max(words[0].sureness, kSureWord)
                                    : std::min(words[0].sureness, 1 - kSureWord);
        words[1].sureness = firstCm ? std::min(words[1].sureness, 1 - kSureWord)
                                    : std::max(words[1].sureness, kSureWord);
    }

    // Pencil along an upright line of print with no digit beside it: writing the line may hide
    // (a "1" written over the ruler's end).
    std::vector<TSegmentGlyph> hiddenWriting;
    for (const cv::Rect& place : alongLines(ink, print.lines)) {
        const cv::Rect near(place.x - kNearPrint - 1, place.y, place.width + 2 * kNearPrint + 2,
                            place.height);
        const bool beside = std::any_of(glyphs->begin(), glyphs->end(), [&](const auto& digit) {
            return (near & cv::Rect(digit.box.x, digit.box.y, digit.box.width, digit.box.height))
                       .area() > 0;
        });
        const bool said = std::any_of(atLines.begin(), atLines.end(), [&](const auto& hidden) {
            return (near &
                    cv::Rect(hidden.box.x, hidden.box.y, hidden.box.width, hidden.box.height))
                       .area() > 0;
        });
        if (beside || said) continue;
        TSegmentGlyph glyph;
        glyph.kind = TSegmentGlyph::Kind::Hidden;
        glyph.box = {place.x, place.y, place.width, place.height};
        hiddenWriting.push_back(glyph);
    }
    glyphs->insert(glyphs->end(), points.begin(), points.end());
    glyphs->insert(glyphs->end(), hiddenWriting.begin(), hiddenWriting.end());
    glyphs->insert(glyphs->end(), atLines.begin(), atLines.end());
    glyphs->insert(glyphs->end(), words.begin(), words.end());
    std::stable_sort(glyphs->begin(), glyphs->end(),
                     [&](const TSegmentGlyph& a, const TSegmentGlyph& b) {
                         return centreX(a.box) < centreX(b.box);
                     });
    addOtherReadings(*glyphs, digits);
    return true;
}
