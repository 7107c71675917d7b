// Registration: the affine fit from paper millimetres to scan pixels, and finding a corner
// square's centre to a fraction of a pixel among other ink.
#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QTransform>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "named_rows.h"
#include "scan/registration.h"
#include "test_sheets.h"

namespace {

using ::PrintTo;  // a failing row prints its name

double distance(const QPointF& a, const QPointF& b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// A copier's transform: turned by angle (degrees) about the origin, scaled by sx and sy pixels
// per millimetre, then shifted (pixels).
QTransform scanTransform(double angle, double sx, double sy, QPointF shift) {
    QTransform t;
    t.translate(shift.x(), shift.y());
    t.rotate(angle);
    t.scale(sx, sy);
    return t;
}

// ---------------------------------------------------------------------------------------------
// FitAffine

struct FitRow {
    std::string name;
    QTransform truth;
    std::vector<QPointF> points;  // millimetres
};

const std::vector<QPointF> kFourCorners = {{15, 15}, {282, 15}, {15, 195}, {282, 195}};
const std::vector<QPointF> kThreeCorners = {{15, 15}, {282, 15}, {15, 195}};
const std::vector<QPointF> kQrCorners = {{244, 16}, {270, 16}, {270, 42}, {244, 42}};

class FitAffineTable : public testing::TestWithParam<FitRow> {};

TEST_P(FitAffineTable, RecoversTheTransformFromExactPoints) {
    const FitRow& row = GetParam();
    std::vector<QPointF> mapped;
    for (const QPointF& p : row.points) mapped.push_back(row.truth.map(p));
    const std::optional<QTransform> fit = FitAffine(row.points, mapped);
    ASSERT_TRUE(fit.has_value());
    // Everywhere on the paper, not only at the points.
    for (const QPointF& p :
         {QPointF(0, 0), QPointF(297, 0), QPointF(297, 210), QPointF(0, 210), QPointF(150, 100)})
        EXPECT_LT(distance(fit->map(p), row.truth.map(p)), 1e-6) << p.x() << "," << p.y();
}

INSTANTIATE_TEST_SUITE_P(
    Transforms, FitAffineTable,
    testing::Values(
        FitRow{"IdentityFromFourCorners", QTransform(), kFourCorners},
        FitRow{"TurnedScaledShiftedFromFourCorners", scanTransform(3, 7.87, 7.87, {40, -25}),
               kFourCorners},
        FitRow{"UpsideDownFromThreeCorners", scanTransform(181.5, 5.9, 5.9, {1800, 1250}),
               kThreeCorners},
        FitRow{"SidewaysFromTheQrCorners", scanTransform(90.5, 7.9, 7.9, {1650, 10}), kQrCorners},
        FitRow{"DirectionsScaledApartFromFourCorners", scanTransform(-2, 7.8, 8.0, {12, 30}),
               kFourCorners},
        FitRow{"ShearedFromThreeCorners", QTransform(7.9, 0.1, 0.25, 8.1, 3, 4), kThreeCorners}),
    rowName<FitRow>);

TEST(FitAffine, LeavesResidualsThatBalance) {
    // A least-squares fit with a shift term: the residuals of the points sum to zero in both
    // directions, and the fit lies nearer each point than the error put it.
    const QTransform truth = scanTransform(2, 7.87, 7.87, {40, 25});
    const QPointF errors[] = {{1.5, -0.5}, {-0.5, 1.0}, {0.5, 0.5}, {-1.0, -1.0}};
    std::vector<QPointF> mapped;
    for (std::size_t i = 0; i < kFourCorners.size(); ++i)
        mapped.push_back(truth.map(kFourCorners[i]) + errors[i]);
    const std::optional<QTransform> fit = FitAffine(kFourCorners, mapped);
    ASSERT_TRUE(fit.has_value());
    QPointF sum;
    for (std::size_t i = 0; i < kFourCorners.size(); ++i) {
        const QPointF residual = fit->map(kFourCorners[i]) - mapped[i];
        sum += residual;
        EXPECT_LT(std::hypot(residual.x(), residual.y()), 1.6);
    }
    EXPECT_NEAR(sum.x(), 0, 1e-6);
    EXPECT_NEAR(sum.y(), 0, 1e-6);
    EXPECT_LT(distance(fit->map(QPointF(150, 100)), truth.map(QPointF(150, 100))), 1.0);
}

struct DegenerateRow {
    std::string name;
    std::vector<QPointF> from;
    std::vector<QPointF> to;
};

class FitAffineRefuses : public testing::TestWithParam<DegenerateRow> {};

TEST_P(FitAffineRefuses, PointsThatLeaveTheTransformOpen) {
    EXPECT_EQ(FitAffine(GetParam().from, GetParam().to), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Points, FitAffineRefuses,
    testing::Values(
        DegenerateRow{"NoPoints", {}, {}},
        DegenerateRow{"TwoPoints", {{0, 0}, {10, 0}}, {{0, 0}, {80, 0}}},
        DegenerateRow{
            "ThreePointsOnALine", {{0, 0}, {10, 10}, {20, 20}}, {{0, 0}, {80, 80}, {160, 160}}},
        DegenerateRow{"FourTimesOnePoint",
                      {{5, 5}, {5, 5}, {5, 5}, {5, 5}},
                      {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
        DegenerateRow{"CountsThatDiffer", {{0, 0}, {10, 0}, {0, 10}}, {{0, 0}, {80, 0}}}),
    rowName<DegenerateRow>);

TEST(PixelsPerMillimetre, IsTheRootOfTheAreaScale) {
    EXPECT_NEAR(PixelsPerMillimetre(scanTransform(37, 8, 8, {100, 100})), 8, 1e-9);
    EXPECT_NEAR(PixelsPerMillimetre(scanTransform(-90, 7.9, 8.1, {})), std::sqrt(7.9 * 8.1), 1e-9);
}

// ---------------------------------------------------------------------------------------------
// FindSquareCentre

// A 4 mm square at (20, 20) mm, drawn as a copier at 7.87 pixels per millimetre turned by
// 2.3° would give it, antialiased, with whatever else `extra` draws (in millimetres).
constexpr QRectF kSquare{18, 18, 4, 4};
const QTransform kTruth = scanTransform(2.3, 7.87, 7.87, {30.4, 12.7});

QImage squareScan(void (*extra)(QPainter&), bool square = true) {
    QImage image(400, 400, QImage::Format_Grayscale8);
    image.fill(255);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(kTruth);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    if (square) painter.drawRect(kSquare);
    if (extra) extra(painter);
    return image;
}

struct SquareRow {
    std::string name;
    void (*extra)(QPainter&);
    QPointF estimateOff;  // millimetres the estimate is off by
};

class FindSquareCentreTable : public testing::TestWithParam<SquareRow> {};

TEST_P(FindSquareCentreTable, FindsTheCentreToATenthOfAPixel) {
    const QImage image = squareScan(GetParam().extra);
    QTransform estimate = kTruth;
    estimate.translate(GetParam().estimateOff.x(), GetParam().estimateOff.y());
    const std::optional<QPointF> centre = FindSquareCentre(image, estimate, kSquare, 8);
    ASSERT_TRUE(centre.has_value());
    EXPECT_LT(distance(*centre, kTruth.map(kSquare.center())), 0.1);
}

INSTANTIATE_TEST_SUITE_P(
    Surroundings, FindSquareCentreTable,
    testing::Values(SquareRow{"AloneWhereEstimated", nullptr, {0, 0}},
                    SquareRow{"AloneFiveMillimetresFromTheEstimate", nullptr, {-3, 4}},
                    SquareRow{"BesideARulersBoard",
                              [](QPainter& p) { p.drawRect(QRectF(12, 25, 30, 8)); },
                              {2, 2}},
                    SquareRow{"BesideALargerSquare",
                              [](QPainter& p) { p.drawRect(QRectF(26, 14, 7, 7)); },
                              {1, -1}},
                    SquareRow{"BesideASmallerSquareNearerTheEstimate",
                              [](QPainter& p) { p.drawRect(QRectF(13.5, 24.5, 2, 2)); },
                              {-4, 4}},
                    SquareRow{"BesideText",
                              [](QPainter& p) {
                                  QFont font(QStringLiteral("IPAGothic"));
                                  font.setPixelSize(4);
                                  p.setFont(font);
                                  p.setPen(Qt::black);
                                  p.drawText(QPointF(24, 27), QStringLiteral("セット 7K2MQX"));
                              },
                              {0, 3}}),
    rowName<SquareRow>);

TEST(FindSquareCentre, FindsNothingWithoutASquare) {
    const QImage image =
        squareScan([](QPainter& p) { p.drawRect(QRectF(12, 19, 20, 0.4)); }, false);
    EXPECT_EQ(FindSquareCentre(image, kTruth, kSquare, 8), std::nullopt);
}

TEST(FindSquareCentre, FindsNothingBeyondTheSearch) {
    QTransform estimate = kTruth;
    estimate.translate(12, 0);
    EXPECT_EQ(FindSquareCentre(squareScan(nullptr), estimate, kSquare, 8), std::nullopt);
}

TEST(FindSquareCentre, TakesNoSquareTheScansEdgeCuts) {
    // The scan's edge cuts a fifth off the square: big enough to pass for it, but its centroid
    // would lie inwards.
    const int edge = int(kTruth.map(kSquare.center()).x() - 0.3 * kSquare.width() * 7.87);
    const QImage image = squareScan(nullptr).copy(edge, 0, 400 - edge, 400);
    const QTransform estimate = kTruth * QTransform::fromTranslate(-edge, 0);
    EXPECT_EQ(FindSquareCentre(image, estimate, kSquare, 8), std::nullopt);
    // The same square whole is found.
    const QImage whole = squareScan(nullptr).copy(edge - 40, 0, 440 - edge, 400);
    EXPECT_TRUE(
        FindSquareCentre(whole, kTruth * QTransform::fromTranslate(40 - edge, 0), kSquare, 8)
            .has_value());
}

// ---------------------------------------------------------------------------------------------
// FitProjective and the local scale of a projective map

// A tablet's view of the paper: its corners (millimetres) taken to a quadrilateral (pixels).
QTransform photoTransform(const std::vector<QPointF>& quad) {
    QTransform t;
    QTransform::quadToQuad(QPolygonF({{0, 0}, {297, 0}, {297, 210}, {0, 210}}),
                           QPolygonF(quad.begin(), quad.end()), t);
    return t;
}

const std::vector<QPointF> kSixPoints = {{15, 15},   {282, 15}, {15, 195},
                                         {282, 195}, {257, 29}, {120, 100}};

class FitProjectiveTable : public testing::TestWithParam<FitRow> {};

TEST_P(FitProjectiveTable, RecoversTheTransformFromExactPoints) {
    const FitRow& row = GetParam();
    std::vector<QPointF> mapped;
    for (const QPointF& p : row.points) mapped.push_back(row.truth.map(p));
    const std::optional<QTransform> fit = FitProjective(row.points, mapped);
    ASSERT_TRUE(fit.has_value());
    for (const QPointF& p :
         {QPointF(0, 0), QPointF(297, 0), QPointF(297, 210), QPointF(0, 210), QPointF(150, 100)})
        EXPECT_LT(distance(fit->map(p), row.truth.map(p)), 1e-4) << p.x() << "," << p.y();
}

INSTANTIATE_TEST_SUITE_P(
    Transforms, FitProjectiveTable,
    testing::Values(
        FitRow{"AffineFromFourCorners", scanTransform(3, 7.87, 7.87, {40, -25}), kFourCorners},
        FitRow{"TenPercentKeystoneFromFourCorners",
               photoTransform({{300, 200}, {2700, 200}, {2820, 1900}, {180, 1900}}), kFourCorners},
        FitRow{"KeystoneUpsideDownFromSixPoints",
               photoTransform({{3500, 2600}, {600, 2500}, {700, 400}, {3300, 300}}), kSixPoints}),
    rowName<FitRow>);

TEST(FitProjective, SpreadsTheErrorsOfMorePointsThanFour) {
    // Six points a pixel or so off each: the fit lies nearer the points found than the truth does
    // (it is the least-squares fit, not one through four of them), and near the truth inside.
    const QTransform truth = photoTransform({{300, 200}, {2700, 250}, {2800, 1900}, {200, 1850}});
    const QPointF errors[] = {{1, -1}, {-1, 1}, {1, 1}, {-1, -1}, {1, 0}, {0, -1}};
    std::vector<QPointF> mapped;
    for (std::size_t i = 0; i < kSixPoints.size(); ++i)
        mapped.push_back(truth.map(kSixPoints[i]) + errors[i]);
    const std::optional<QTransform> fit = FitProjective(kSixPoints, mapped);
    ASSERT_TRUE(fit.has_value());
    double fitSquares = 0, errorSquares = 0;
    for (std::size_t i = 0; i < kSixPoints.size(); ++i) {
        fitSquares += std::pow(distance(fit->map(kSixPoints[i]), mapped[i]), 2);
        errorSquares += std::pow(std::hypot(errors[i].x(), errors[i].y()), 2);
    }
    EXPECT_LT(fitSquares, errorSquares);
    EXPECT_LT(distance(fit->map(QPointF(150, 100)), truth.map(QPointF(150, 100))), 1.5);
}

class FitProjectiveRefuses : public testing::TestWithParam<DegenerateRow> {};

TEST_P(FitProjectiveRefuses, PointsThatLeaveTheTransformOpen) {
    EXPECT_EQ(FitProjective(GetParam().from, GetParam().to), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Points, FitProjectiveRefuses,
    testing::Values(DegenerateRow{"ThreePoints", kThreeCorners, {{0, 0}, {80, 0}, {0, 80}}},
                    DegenerateRow{"ThreeOfFourOnALine",
                                  {{0, 0}, {10, 10}, {20, 20}, {0, 20}},
                                  {{0, 0}, {80, 80}, {160, 160}, {0, 160}}},
                    // The four corners' images crossed over: no view of a page folds it so.
                    DegenerateRow{
                        "FoldedOver", kFourCorners, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}},
                    DegenerateRow{"CountsThatDiffer", kFourCorners, {{0, 0}, {80, 0}, {0, 80}}}),
    rowName<DegenerateRow>);

TEST(PixelsPerMillimetreAt, FollowsTheKeystoneAcrossThePage) {
    // The top edge 2400 pixels long, the bottom 2640: along the edges 10 % apart; across them
    // the bottom is nearer still (a view's depth scales lengths along the page's height twice), so
    // the area scale differs by 1.1³ and its root by 1.1^1.5.
    const QTransform t = photoTransform({{300, 200}, {2700, 200}, {2820, 1900}, {180, 1900}});
    const double top = PixelsPerMillimetreAt(t, QPointF(148.5, 0));
    const double bottom = PixelsPerMillimetreAt(t, QPointF(148.5, 210));
    EXPECT_NEAR(bottom / top, std::pow(1.1, 1.5), 0.01);
    // An affine map has one scale everywhere.
    const QTransform affine = scanTransform(2, 7.8, 8.0, {10, 10});
    EXPECT_NEAR(PixelsPerMillimetreAt(affine, QPointF(200, 150)), PixelsPerMillimetre(affine),
                1e-9);
}

}  // namespace
