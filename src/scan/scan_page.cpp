#include "scan/scan_page.h"

#include <QPolygonF>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "scan/cut_out.h"
#include "scan/qr_reader.h"
#include "scan/registration.h"

namespace {

// Scans larger than this on their longer side (pixels) are reduced first: reading the QR code
// takes time in proportion to the pixels, and A4 at 300 dpi (3508) already gives more than the
// cut-outs' 10 pixels per millimetre.
constexpr int kMaxScanSide = 3600;
// How far from its estimated place a corner square is looked for (millimetres): a base and a
// share of its distance from the nearest point the estimate rests on. The first estimate, from
// the code alone, may be a degree off in turn; each square found corrects the estimate for the
// next.
constexpr double kSquareSearchBase = 3.0;
constexpr double kSquareSearchShare = 0.08;
// The QR code is painted centred in its place in whole device pixels per module (PaintQrCode),
// so on an upright page it comes out smaller than the layout's square by up to a pixel a module:
// a code of 33 modules drawn straight at 150 dpi has modules of 4 pixels rather than 4.65, 86 %
// of its place. Its corners in the scan give its centre and turn exactly, its scale only within
// this share of its place and the whole (modules of three device pixels or more lose less than a
// quarter). The first square is looked for as if the code filled its place, then, when nothing is
// there, across the whole range; the square found gives the code's share for the rest.
constexpr double kMinCodeShare = 0.75;
// The registration is refused when a square lies further than this from where the others put it,
// or the QR code's corners from where the squares put them (millimetres), the code shrunk within
// its possible share as well as it can be.
constexpr double kMaxSquareResidual = 0.6;
constexpr double kMaxCodeDisagreement = 2.5;
// Scans between about 50 and 1270 dpi are read (pixels per millimetre).
constexpr double kMinPixelsPerMm = 2.0;
constexpr double kMaxPixelsPerMm = 50.0;
// A page without a code is blank when less than this share of it is ink: grey cells of about
// half a millimetre (a six-hundredth of the page's longer side) darker than kBlankInk of the
// paper's level. A printed sheet inks several percent; a name or a smudge on the back far less.
constexpr int kBlankCellsPerSide = 600;
constexpr double kBlankInk = 0.6;
constexpr double kBlankInkShare = 0.002;
constexpr double kBlankPaperShare = 0.9;

// What a teacher reads for a page that could not be read.
constexpr QStringView kNoCodeReason =
    u"QR コードが見つかりません。Oxtavel の「まとめて印刷」で作ったプリントか、"
    u"QR コードが汚れたり欠けたりしていないかを確かめて、スキャンし直してください。";
constexpr QStringView kNoQrReaderReason =
    u"QR コードを読む部品が読み込めません（%1）。Oxtavel を入れ直してください。";
constexpr QStringView kForeignCodeReason =
    u"Oxtavel のプリントではない QR コードです。このページは読み取りから外してください。";
constexpr QStringView kNewerVersionReason =
    u"新しい版の Oxtavel で印刷されたプリントです（版 %1）。"
    u"その版の Oxtavel で読み取ってください。";
constexpr QStringView kBrokenMarkReason =
    u"Oxtavel の QR コードですが、中身が正しくありません。スキャンし直してください。";
constexpr QStringView kNoLayoutReason =
    u"このプリントの用紙や解答欄の単位に合う配置がないため、読み取れません。";
constexpr QStringView kRegistrationReason =
    u"ページの四すみの黒い四角が見つからず、位置を合わせられません。"
    u"ページ全体がゆがまずに写るようにスキャンし直してください。";

TScanPage unreadable(QStringView reason) {
    TScanPage page;
    page.kind = TScanPageKind::Unreadable;
    page.reason = reason.toString();
    return page;
}

// The scan in grey, at most kMaxScanSide pixels on its longer side; greyToImage takes the grey
// image's pixels back to the scan's, each side by its own ratio as the rounding of the reduced
// size left it (a 600-dpi A4 scan is read at about half its size).
QImage greyOf(const QImage& image, QTransform& greyToImage) {
    greyToImage.reset();
    QImage grey = GreyImage(image);
    const int side = std::max(grey.width(), grey.height());
    if (side > kMaxScanSide) {
        const double scale = double(kMaxScanSide) / side;
        const QSize reduced(std::max(1, int(std::lround(grey.width() * scale))),
                            std::max(1, int(std::lround(grey.height() * scale))));
        greyToImage = QTransform::fromScale(double(grey.width()) / reduced.width(),
                                            double(grey.height()) / reduced.height());
        grey = grey.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return grey;
}

bool isBlank(const QImage& grey) {
    const int cell = std::max(1, std::max(grey.width(), grey.height()) / kBlankCellsPerSide);
    const int columns = grey.width() / cell;
    const int rows = grey.height() / cell;
    if (columns == 0 || rows == 0) return true;
    std::vector<int> means;
    means.reserve(std::size_t(columns) * rows);
    std::vector<int> sums(static_cast<std::size_t>(columns));
    for (int r = 0; r < rows; ++r) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int y = r * cell; y < (r + 1) * cell; ++y) {
            const std::uint8_t* line = grey.constScanLine(y);
            for (int c = 0; c < columns; ++c)
                for (int x = c * cell; x < (c + 1) * cell; ++x) sums[std::size_t(c)] += line[x];
        }
        for (const int sum : sums) means.push_back(sum / (cell * cell));
    }
    std::array<int, 256> histogram{};
    for (const int mean : means) ++histogram[std::size_t(mean)];
    // The paper: the level kBlankPaperShare of the cells are at most as light as.
    const int wanted = int(std::lround(double(means.size()) * kBlankPaperShare));
    int paper = 0;
    for (int seen = 0; paper < 255; ++paper) {
        seen += histogram[std::size_t(paper)];
        if (seen >= wanted) break;
    }
    const int ink = int(paper * kBlankInk);
    int inked = 0;
    for (int level = 0; level < ink; ++level) inked += histogram[std::size_t(level)];
    return inked < kBlankInkShare * double(means.size());
}

// The QR code's corners on the paper, in the order FindQrCodes gives them, for a code printed at
// `share` of its place about the place's centre.
std::vector<QPointF> codeCorners(const QRectF& code, double share = 1) {
    const QPointF c = code.center();
    std::vector<QPointF> corners;
    for (const QPointF& p :
         {code.topLeft(), code.topRight(), code.bottomRight(), code.bottomLeft()})
        corners.push_back(c + (p - c) * share);
    return corners;
}

double distance(const QPointF& a, const QPointF& b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

double dot(const QPointF& a, const QPointF& b) {
    return a.x() * b.x() + a.y() * b.y();
}

// The share of its place the code was printed at, from one square: fromCode takes the paper to
// the scan as if the code filled its place, so it puts the square's centre `found` (image pixels)
// out from the code's centre by the inverse of the share. None for a square at the code's centre.
std::optional<double> shareFromSquare(const QTransform& fromCode, const QPointF& codeCentre,
                                      const QPointF& squareCentre, const QPointF& found) {
    bool invertible = false;
    const QTransform toPaper = fromCode.inverted(&invertible);
    const QPointF out = squareCentre - codeCentre;
    const double stretch = dot(toPaper.map(found) - codeCentre, out) / dot(out, out);
    if (!invertible || !(stretch > 0)) return std::nullopt;
    return std::clamp(1 / stretch, kMinCodeShare, 1.0);
}

// The largest distance (image pixels) between the code's corners in the scan and where the fit
// puts those of the code printed at the share within [kMinCodeShare, 1] that brings them nearest.
// The fit may be projective: the share is judged in the scan near the code, where the map is
// nearly affine, and the corners are shrunk on the paper.
double codeDisagreement(const QTransform& fit, const QRectF& code,
                        const std::vector<QPointF>& codeInScan) {
    const QPointF centre = fit.map(code.center());
    const std::vector<QPointF> full = codeCorners(code);
    double along = 0, length = 0;
    for (std::size_t i = 0; i < full.size(); ++i) {
        const QPointF out = fit.map(full[i]) - centre;
        along += dot(codeInScan[i] - centre, out);
        length += dot(out, out);
    }
    const double share = std::clamp(length > 0 ? along / length : 1.0, kMinCodeShare, 1.0);
    const std::vector<QPointF> shrunk = codeCorners(code, share);
    double worst = 0;
    for (std::size_t i = 0; i < shrunk.size(); ++i)
        worst = std::max(worst, distance(fit.map(shrunk[i]), codeInScan[i]));
    return worst;
}

// Whether a fit's scale lies within what is read, at the paper's centre (pixels per millimetre).
bool readableScale(const QTransform& fit, const TSetPageLayout& layout) {
    const double perMm =
        PixelsPerMillimetreAt(fit, QPointF(layout.paper.width() / 2, layout.paper.height() / 2));
    return perMm >= kMinPixelsPerMm && perMm <= kMaxPixelsPerMm;
}

// Whether the squares' registration agrees with the QR code's corners in the scan.
bool agreesWithCode(const QTransform& fit, const TSetPageLayout& layout,
                    const std::vector<QPointF>& codeInScan) {
    return codeDisagreement(fit, layout.qrCode, codeInScan) <=
           kMaxCodeDisagreement * PixelsPerMillimetreAt(fit, layout.qrCode.center());
}

// The page's transform from its corner squares, started from the QR code's; none when too few
// squares are found or they disagree with each other or with the code.
std::optional<QTransform> registerPage(const QImage& grey, const TSetPageLayout& layout,
                                       const QPolygonF& corners) {
    const std::vector<QPointF> codeInScan(corners.begin(), corners.end());
    // As if the code filled its place: at most the true scale, and at least kMinCodeShare of it.
    const std::optional<QTransform> fromCode = FitAffine(codeCorners(layout.qrCode), codeInScan);
    if (!fromCode) return std::nullopt;
    const double perMm = PixelsPerMillimetre(*fromCode);
    if (perMm < kMinPixelsPerMm * kMinCodeShare || perMm > kMaxPixelsPerMm) return std::nullopt;
    // The code's share of its place when known: halfway through its range in scale meanwhile.
    const double middleShare = 2 / (1 + 1 / kMinCodeShare);
    const QPointF codeCentre = layout.qrCode.center();
    const std::optional<QTransform> middle =
        FitAffine(codeCorners(layout.qrCode, middleShare), codeInScan);
    if (!middle) return std::nullopt;

    // The squares nearest the code first; the code's corners anchor the estimate until the
    // squares alone can carry it.
    std::vector<QRectF> squares = layout.cornerSquares;
    std::sort(squares.begin(), squares.end(), [&](const QRectF& a, const QRectF& b) {
        return distance(a.center(), codeCentre) < distance(b.center(), codeCentre);
    });
    std::optional<double> share;
    QTransform current = *fromCode;
    std::vector<QPointF> anchorsOnPaper = codeCorners(layout.qrCode);
    std::vector<QPointF> anchorsInScan = codeInScan;
    std::vector<QPointF> onPaper;
    std::vector<QPointF> inScan;
    for (const QRectF& square : squares) {
        double reach = std::numeric_limits<double>::max();
        for (const QPointF& anchor : anchorsOnPaper)
            reach = std::min(reach, distance(square.center(), anchor));
        const double search = kSquareSearchBase + kSquareSearchShare * reach;
        std::optional<QPointF> centre = FindSquareCentre(grey, current, square, search);
        if (!centre && !share) {
            // Across the code's whole range of scale, from its centre out to the square.
            const double range =
                (1 / kMinCodeShare - 1) / 2 * distance(square.center(), codeCentre);
            centre = FindSquareCentre(grey, *middle, square, search + range);
        }
        if (!centre) continue;
        if (!share) {
            share = shareFromSquare(*fromCode, codeCentre, square.center(), *centre);
            if (!share) continue;
            anchorsOnPaper = codeCorners(layout.qrCode, *share);
        }
        onPaper.push_back(square.center());
        inScan.push_back(*centre);
        anchorsOnPaper.push_back(square.center());
        anchorsInScan.push_back(*centre);
        // Three squares and the code's corners know the keystone of a photo well enough to
        // look for the fourth; fewer points an affine map.
        std::optional<QTransform> better;
        if (onPaper.size() >= 4)
            better = FitProjective(onPaper, inScan);
        else if (onPaper.size() == 3)
            better = FitProjective(anchorsOnPaper, anchorsInScan);
        if (!better)
            better = onPaper.size() >= 3 ? FitAffine(onPaper, inScan)
                                         : FitAffine(anchorsOnPaper, anchorsInScan);
        if (better) current = *better;
    }
    const std::optional<QTransform> fit = FitAffine(onPaper, inScan);
    if (!fit || !readableScale(*fit, layout)) return std::nullopt;
    const double fitPerMm = PixelsPerMillimetre(*fit);
    bool affine = true;
    for (std::size_t i = 0; i < onPaper.size(); ++i)
        if (distance(fit->map(onPaper[i]), inScan[i]) > kMaxSquareResidual * fitPerMm)
            affine = false;
    // A scanner's page is affine; a photo's is not, and four squares give its projective map,
    // which the code's corners then confirm.
    if (affine) return agreesWithCode(*fit, layout, codeInScan) ? fit : std::nullopt;
    if (onPaper.size() < 4) return std::nullopt;
    const std::optional<QTransform> projective = FitProjective(onPaper, inScan);
    if (!projective || !readableScale(*projective, layout) ||
        !agreesWithCode(*projective, layout, codeInScan))
        return std::nullopt;
    return projective;
}

// A page registered: its transform to the image as given, and its writing areas cut out.
TScanPage registeredPage(TScanPageKind kind, const TSetMark& mark, const QImage& grey,
                         const QTransform& paperToGrey, const QTransform& greyToImage,
                         const TSetPageLayout& layout) {
    TScanPage page;
    page.kind = kind;
    page.mark = mark;
    page.paperToImage = paperToGrey * greyToImage;
    for (int i = 0; i < kMarkProblems; ++i) {
        for (const QRectF& area : layout.answers[std::size_t(i)].areas) {
            TWritingCutOut cut;
            cut.image = CutOutArea(grey, paperToGrey, area);
            cut.ink = JudgeInk(cut.image, area, layout.answers[std::size_t(i)].printed);
            page.answers[std::size_t(i)].push_back(std::move(cut));
        }
    }
    return page;
}

}  // namespace

QImage GreyImage(const QImage& image) {
    if (image.isNull() || image.format() == QImage::Format_Grayscale8) return image;
    const QImage colour =
        image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
            ? image
            : image.convertToFormat(QImage::Format_RGB32);
    QImage grey(colour.size(), QImage::Format_Grayscale8);
    if (grey.isNull()) return grey;
    for (int y = 0; y < colour.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(colour.constScanLine(y));
        std::uint8_t* out = grey.scanLine(y);
        for (int x = 0; x < colour.width(); ++x)
            out[x] = std::uint8_t(
                (77 * qRed(in[x]) + 150 * qGreen(in[x]) + 29 * qBlue(in[x]) + 128) >> 8);
    }
    return grey;
}

TScanPage ReadScanPage(const QImage& image, const TLayoutProvider& layoutFor) {
    QTransform greyToImage;
    const QImage grey = greyOf(image, greyToImage);
    if (grey.isNull()) return unreadable(kNoCodeReason);
    if (const QString why = QrReadingUnavailable(); !why.isEmpty())
        return unreadable(kNoQrReaderReason.toString().arg(why));

    std::optional<TSetMark> mark;
    QPolygonF corners;
    std::optional<int> otherVersion;
    bool anyCode = false;
    for (const TFoundCode& code : FindQrCodes(grey)) {
        anyCode = true;
        if ((mark = ParseSetMark(code.text))) {
            corners = code.corners;
            break;
        }
        if (!otherVersion) otherVersion = SetMarkVersion(code.text);
    }
    if (!mark) {
        if (!anyCode) {
            if (isBlank(grey)) {
                TScanPage page;
                page.kind = TScanPageKind::Blank;
                return page;
            }
            return unreadable(kNoCodeReason);
        }
        if (!otherVersion) return unreadable(kForeignCodeReason);
        if (*otherVersion > kSetMarkVersion)
            return unreadable(kNewerVersionReason.toString().arg(*otherVersion));
        return unreadable(kBrokenMarkReason);
    }

    const std::optional<TSetPageLayout> layout =
        layoutFor ? layoutFor(*mark) : std::optional<TSetPageLayout>();
    if (!layout) return unreadable(kNoLayoutReason);
    std::optional<QTransform> paperToGrey = registerPage(grey, *layout, corners);
    if (!paperToGrey) {
        // A strong keystone may put a square beyond where the code's map looks for it: the
        // squares found anywhere on the page, if the code's corners agree.
        const std::vector<QPointF> codeInScan(corners.begin(), corners.end());
        paperToGrey = RegisterBySquares(grey, *layout);
        if (paperToGrey && (!readableScale(*paperToGrey, *layout) ||
                            !agreesWithCode(*paperToGrey, *layout, codeInScan)))
            paperToGrey.reset();
    }
    if (!paperToGrey) return unreadable(kRegistrationReason);

    return registeredPage(mark->key ? TScanPageKind::Key : TScanPageKind::Pupil, *mark, grey,
                          *paperToGrey, greyToImage, *layout);
}

TScanPage ReadScanPageAs(const QImage& image, const TSetMark& mark,
                         const TLayoutProvider& layoutFor) {
    QTransform greyToImage;
    const QImage grey = greyOf(image, greyToImage);
    if (grey.isNull()) return unreadable(kRegistrationReason);
    const std::optional<TSetPageLayout> layout =
        layoutFor ? layoutFor(mark) : std::optional<TSetPageLayout>();
    if (!layout) return unreadable(kNoLayoutReason);
    const std::optional<QTransform> paperToGrey = RegisterBySquares(grey, *layout);
    if (!paperToGrey || !readableScale(*paperToGrey, *layout))
        return unreadable(kRegistrationReason);
    return registeredPage(TScanPageKind::Pupil, mark, grey, *paperToGrey, greyToImage, *layout);
}
