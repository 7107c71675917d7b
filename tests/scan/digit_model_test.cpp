// The digit model read through the reading module gives what the training script's own model
// gave, and digits are normalised byte for byte as the script normalised its training data: both
// against tools/digits/train.py's samples (data/digit_samples.json, written with the model).
#include <gtest/gtest.h>
#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <numeric>

#include "scan/digit_model.h"

namespace {

// The script runs the model in PyTorch, the module in OpenCV: the same weights in float, added
// up in another order.
constexpr float kProbabilityTolerance = 1e-4f;

// An entry the file spoils, by pixels of the wrong length or a wrong number of probabilities,
// keeps its name but has a null digit, so a test can tell it from a good one.
struct TSample {
    QString name;
    QImage digit;
    TDigitProbabilities probabilities{};
};

// The ink has the width and height its entry states, while the normalised image is kDigitSize
// square; either is null when its bytes do not fit that size.
struct TNormalisation {
    QString name;
    QImage ink;
    QImage normalised;
};

// An unreadable file or malformed JSON gives an empty object, from which the loaders below make
// empty lists. A test that loops over them must therefore first assert a count, or it would pass
// without checking anything.
QJsonObject samplesFile() {
    QFile file(QStringLiteral(OXTAVEL_DIGIT_SAMPLES));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Bytes, row by row, as a grey image.
QImage greyImage(const QJsonValue& base64, int width, int height) {
    const QByteArray bytes = QByteArray::fromBase64(base64.toString().toLatin1());
    // The length must fit exactly, as the copy below trusts it: a 28 × 28 image needs 784 bytes. A
    // missing field decodes to no bytes and so gives a null image. Widening before multiplying
    // keeps a large stated size from overflowing int.
    if (bytes.size() != qsizetype(width) * height) return {};
    QImage image(width, height, QImage::Format_Grayscale8);
    // QImage pads each scan line to a multiple of four bytes, while the file's rows are packed. A
    // row 9 pixels wide takes 12 bytes in the image, so one copy of the whole block would shear
    // the picture.
    for (int y = 0; y < height; ++y)
        std::copy_n(bytes.constData() + qsizetype(y) * width, width, image.scanLine(y));
    return image;
}

std::vector<TSample> samples() {
    std::vector<TSample> result;
    for (const QJsonValue& value : samplesFile().value(QStringLiteral("samples")).toArray()) {
        const QJsonObject o = value.toObject();
        TSample sample;
        sample.name = o.value(QStringLiteral("name")).toString();
        sample.digit = greyImage(o.value(QStringLiteral("digit")), kDigitSize, kDigitSize);
        const QJsonArray p = o.value(QStringLiteral("probabilities")).toArray();
        // The entry stays in the list, so its name and place survive, but without a digit.
        if (p.size() != kDigitClasses) sample.digit = QImage();
        // The smaller of the two counts bounds the loop: a long list cannot write past the array,
        // and a short one leaves the remaining classes at zero.
        for (int c = 0; c < std::min<int>(p.size(), kDigitClasses); ++c)
            sample.probabilities[std::size_t(c)] = float(p[c].toDouble());
        result.push_back(sample);
    }
    return result;
}

// A missing width or height reads as 0, which ends in a null ink image; the test asserts against
// that before normalising.
std::vector<TNormalisation> normalisations() {
    std::vector<TNormalisation> result;
    for (const QJsonValue& value :
         samplesFile().value(QStringLiteral("normalisations")).toArray()) {
        const QJsonObject o = value.toObject();
        const int width = o.value(QStringLiteral("width")).toInt();
        const int height = o.value(QStringLiteral("height")).toInt();
        result.push_back(
            {o.value(QStringLiteral("name")).toString(),
             greyImage(o.value(QStringLiteral("ink")), width, height),
             greyImage(o.value(QStringLiteral("normalised")), kDigitSize, kDigitSize)});
    }
    return result;
}

// Order is kept, so the probabilities read at index i belong to sample i.
std::vector<QImage> digitsOf(const std::vector<TSample>& samples) {
    std::vector<QImage> digits;
    for (const TSample& s : samples) digits.push_back(s.digit);
    return digits;
}

// The pixels where two grey images differ, "x,y: a b" each, for a failure to show.
std::string differences(const QImage& actual, const QImage& expected) {
    // Equal sizes keep the loops inside both images. Two null images also count as equal and give
    // an empty text, so callers must rule out null where it would mean bad data. Both images must
    // hold one byte a pixel.
    if (actual.size() != expected.size()) return "sizes differ";
    std::string text;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if (actual.constScanLine(y)[x] != expected.constScanLine(y)[x])
                text += std::to_string(x) + "," + std::to_string(y) + ": " +
                        std::to_string(actual.constScanLine(y)[x]) + " " +
                        std::to_string(expected.constScanLine(y)[x]) + "; ";
    return text;
}

// The position in the array is the class, kNotADigit included; of equal probabilities the first
// wins.
int mostLikely(const TDigitProbabilities& p) {
    return int(std::max_element(p.begin(), p.end()) - p.begin());
}

TEST(DigitModel, TheSamplesAreTheCommittedModels) {
    const QJsonObject file = samplesFile();
    ASSERT_FALSE(file.isEmpty()) << OXTAVEL_DIGIT_SAMPLES;
    QFile model(QStringLiteral(OXTAVEL_DIGIT_MODEL));
    ASSERT_TRUE(model.open(QIODevice::ReadOnly)) << OXTAVEL_DIGIT_MODEL;
    // toHex writes lower case, so the hash in the file must be lower case too. Replacing the model
    // without rewriting the samples fails here, which explains any differences in probabilities
    // the other tests then show.
    EXPECT_EQ(QCryptographicHash::hash(model.readAll(), QCryptographicHash::Sha256).toHex(),
              file.value(QStringLiteral("model_sha256")).toString().toLatin1())
        << "digit_samples.json was written with another model than data/digits/digits.onnx";
}

TEST(DigitModel, ReadsTheScriptsSamplesInOneBatchAsTheScriptDid) {
    const std::vector<TSample> expected = samples();
    ASSERT_GE(expected.size(), 20u);
    QString failure;
    const std::vector<TDigitProbabilities> read = ClassifyDigits(digitsOf(expected), &failure);
    // The sizes must agree before the loop indexes both lists; a refused batch comes back empty,
    // and the failure text says why.
    ASSERT_EQ(read.size(), expected.size()) << failure.toStdString();
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name.toStdString());
        ASSERT_FALSE(expected[i].digit.isNull());
        for (int c = 0; c < kDigitClasses; ++c)
            EXPECT_NEAR(read[i][std::size_t(c)], expected[i].probabilities[std::size_t(c)],
                        kProbabilityTolerance)
                << "class " << c;
        // Errors within the tolerance of each class could add up, so the sum is held more tightly.
        // The start value 0.0 makes accumulate add in double; an int 0 would cut each partial sum
        // to a whole number.
        EXPECT_NEAR(std::accumulate(read[i].begin(), read[i].end(), 0.0), 1.0, 1e-5);
    }
}

TEST(DigitModel, TheHeldOutMnistDigitsAndTheBlankReadAsThemselves) {
    // What the samples were chosen to show: a digit the model never trained on reads as itself,
    // and paper alone as no digit.
    const std::vector<TSample> all = samples();
    // The two lists grow together: classes[i] is the answer wanted for chosen[i].
    std::vector<TSample> chosen;
    std::vector<int> classes;
    for (const TSample& s : all) {
        if (s.name.startsWith(QStringLiteral("held-out MNIST "))) {
            chosen.push_back(s);
            // The name's last character is the digit, so "held-out MNIST 7" wants class 7. A
            // character that is no digit gives -1, which matches no class and fails below.
            classes.push_back(s.name.back().digitValue());
        } else if (s.name == QStringLiteral("blank")) {
            chosen.push_back(s);
            classes.push_back(kNotADigit);
        }
    }
    // Samples are picked by name, so one renamed in the script would drop out silently; the count
    // catches that.
    ASSERT_EQ(chosen.size(), 11u);
    QString failure;
    const std::vector<TDigitProbabilities> read = ClassifyDigits(digitsOf(chosen), &failure);
    ASSERT_EQ(read.size(), chosen.size()) << failure.toStdString();
    for (std::size_t i = 0; i < chosen.size(); ++i)
        EXPECT_EQ(mostLikely(read[i]), classes[i]) << chosen[i].name.toStdString();
}

TEST(DigitModel, ADigitReadsTheSameAloneAsInABatchInAnyOrder) {
    const std::vector<TSample> all = samples();
    ASSERT_FALSE(all.empty());
    std::vector<QImage> digits = digitsOf(all);
    QString failure;
    const std::vector<TDigitProbabilities> batch = ClassifyDigits(digits, &failure);
    ASSERT_EQ(batch.size(), all.size()) << failure.toStdString();
    // Sample i now lies at size - 1 - i: of 20 samples, the first is read last. That is the index
    // used for reversed below.
    std::reverse(digits.begin(), digits.end());
    const std::vector<TDigitProbabilities> reversed = ClassifyDigits(digits, &failure);
    ASSERT_EQ(reversed.size(), all.size()) << failure.toStdString();
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(all[i].name.toStdString());
        const std::vector<TDigitProbabilities> alone = ClassifyDigits({all[i].digit}, &failure);
        ASSERT_EQ(alone.size(), 1u) << failure.toStdString();
        for (int c = 0; c < kDigitClasses; ++c) {
            // The module is compared with itself here, not with the script, so the tolerance is a
            // hundredth of kProbabilityTolerance.
            EXPECT_NEAR(alone[0][std::size_t(c)], batch[i][std::size_t(c)], 1e-6f);
            EXPECT_NEAR(reversed[all.size() - 1 - i][std::size_t(c)], batch[i][std::size_t(c)],
                        1e-6f);
        }
    }
}

TEST(DigitModel, AnImageOfAnotherSizeIsRefusedAndSaysWhichAndWhy) {
    QImage blank(kDigitSize, kDigitSize, QImage::Format_Grayscale8);
    blank.fill(0);
    QImage wide(kDigitSize + 1, kDigitSize, QImage::Format_Grayscale8);
    wide.fill(0);
    QString failure;
    // One wrong image refuses the whole batch, the good one before it included. The message counts
    // from 1, so the image at index 1 is number 2, and it gives the width first: 28 + 1 = 29.
    EXPECT_TRUE(ClassifyDigits({blank, wide}, &failure).empty());
    EXPECT_EQ(failure,
              QStringLiteral("数字 2 の画像が 29 × 28 画素で、28 × 28 画素ではありません。"));
}

// A refusal returns an empty list as well, so only the empty failure text shows that this is not
// one.
TEST(DigitModel, NoDigitsNeedNoReading) {
    QString failure;
    EXPECT_TRUE(ClassifyDigits({}, &failure).empty());
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
}

TEST(DigitModel, AnotherImageFormatReadsAsItsGrey) {
    const std::vector<TSample> all = samples();
    ASSERT_FALSE(all.empty());
    const QImage grey = all.front().digit;
    QString failure;
    // Converting grey to RGB32 repeats the value in all three channels, so no grey is lost. Both
    // images go through in one batch and must agree exactly, without a tolerance.
    const std::vector<TDigitProbabilities> read =
        ClassifyDigits({grey, grey.convertToFormat(QImage::Format_RGB32)}, &failure);
    ASSERT_EQ(read.size(), 2u) << failure.toStdString();
    for (int c = 0; c < kDigitClasses; ++c)
        EXPECT_EQ(read[0][std::size_t(c)], read[1][std::size_t(c)]) << "class " << c;
}

TEST(NormaliseDigit, GivesTheScriptsBytesForEveryInk) {
    const std::vector<TNormalisation> cases = normalisations();
    ASSERT_GE(cases.size(), 8u);
    for (const TNormalisation& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // NormaliseDigit accepts a null image and gives black, so a spoiled entry has to be
        // stopped here rather than be taken for an empty ink.
        ASSERT_FALSE(c.ink.isNull());
        ASSERT_FALSE(c.normalised.isNull());
        const QImage normalised = NormaliseDigit(c.ink);
        EXPECT_EQ(normalised.format(), QImage::Format_Grayscale8);
        EXPECT_EQ(differences(normalised, c.normalised), "");
    }
}

// Ink drawn here, with what normalising it must give.
struct TInkRow {
    const char* name;
    QSize size;
    QRect ink;       // dark (0) on white (255) paper
    QRect expected;  // where white (255) lies in the 28 × 28 result; the rest is black
};

// GoogleTest finds this by the type's namespace and shows the row's name in a failure, which
// matters as the test names themselves are only indices.
void PrintTo(const TInkRow& row, std::ostream* os) {
    *os << row.name;
}

class NormaliseInk : public testing::TestWithParam<TInkRow> {};

TEST_P(NormaliseInk, ScalesIntoTheBoxAndCentresByMass) {
    const TInkRow& row = GetParam();
    QImage ink(row.size, QImage::Format_Grayscale8);
    ink.fill(255);
    // QRect::bottom() is the last row inside, hence <=. For the empty rect of the paper-only row
    // it is -1, so the loop does not run and the image stays white; the expected image below stays
    // black in the same way.
    for (int y = row.ink.top(); y <= row.ink.bottom(); ++y)
        std::fill_n(ink.scanLine(y) + row.ink.left(), row.ink.width(), 0);
    QImage expected(kDigitSize, kDigitSize, QImage::Format_Grayscale8);
    expected.fill(0);
    for (int y = row.expected.top(); y <= row.expected.bottom(); ++y)
        std::fill_n(expected.scanLine(y) + row.expected.left(), row.expected.width(), 255);
    EXPECT_EQ(differences(NormaliseDigit(ink), expected), "");
}

// Ink in the top half keeps its scale, as its crop is already 20 pixels high. Its expected rows
// are 8 … 17: the top half of a 20-pixel box resting on the bottom edge, 28 - 20 = 8. The tests
// are named by index because GoogleTest allows no spaces or commas in a name.
INSTANTIATE_TEST_SUITE_P(
    Rows, NormaliseInk,
    testing::Values(
        // A solid square fills the 20-pixel box, centred: columns and rows 4 … 23.
        TInkRow{"a solid square of 40 pixels", {40, 40}, {0, 0, 40, 40}, {4, 4, 20, 20}},
        // A bar twice as tall as wide keeps its shape: 10 × 20, its centre at 14.
        TInkRow{"a tall bar, scaled down", {30, 60}, {0, 0, 30, 60}, {9, 4, 10, 20}},
        // Small ink is scaled up alike: 2 × 1 becomes 20 × 10.
        TInkRow{"two pixels, scaled up", {2, 1}, {0, 0, 2, 1}, {4, 9, 20, 10}},
        // Ink in the top half only: the box is the whole image, but the mass is centred.
        TInkRow{"ink in the top half of its crop", {20, 20}, {0, 0, 20, 10}, {4, 8, 20, 10}},
        // Paper alone is no ink at all.
        TInkRow{"paper only", {12, 9}, {0, 0, 0, 0}, {0, 0, 0, 0}}),
    [](const testing::TestParamInfo<TInkRow>& info) { return std::to_string(info.index); });

// Callers get a full-sized black image back, not a null one; QImage's comparison covers format and
// size as well as pixels.
TEST(NormaliseDigit, ANullImageIsBlack) {
    const QImage normalised = NormaliseDigit(QImage());
    ASSERT_EQ(normalised.size(), QSize(kDigitSize, kDigitSize));
    EXPECT_EQ(normalised.format(), QImage::Format_Grayscale8);
    QImage black(kDigitSize, kDigitSize, QImage::Format_Grayscale8);
    black.fill(0);
    EXPECT_EQ(normalised, black);
}

TEST(NormaliseDigit, PencilOfAnyGreyIsAsBlackInk) {
    QImage black(24, 40, QImage::Format_Grayscale8);
    black.fill(255);
    QImage pencil = black;
    // An ellipse about (12, 20), 11 pixels wide and 21 high, with each third diagonal left as
    // paper so that the shape has gaps and edges. The copy shares its pixels only until the first
    // scanLine call, so the two images are written separately. Darkness 115 and darkness 255 must
    // then give the same bytes.
    for (int y = 4; y < 36; ++y)
        for (int x = 6; x < 18; ++x)
            if ((x - 12) * (x - 12) + (y - 20) * (y - 20) / 4 < 30 && ((x + y) % 3)) {
                black.scanLine(y)[x] = 0;
                pencil.scanLine(y)[x] = 140;
            }
    EXPECT_EQ(differences(NormaliseDigit(pencil), NormaliseDigit(black)), "");
}

TEST(NormaliseDigit, ACropThatIsAllInkIsAStrokeNotPaper) {
    // A straight 1 cropped to its stroke has no paper in it: still ink, filling its box.
    QImage stroke(4, 40, QImage::Format_Grayscale8);
    // The grey is uniform, so nothing in the crop is lighter to serve as paper. The paper-only row
    // above is uniform too, but white, and must come out black.
    stroke.fill(150);
    QImage expected(kDigitSize, kDigitSize, QImage::Format_Grayscale8);
    expected.fill(0);
    // Scaling 40 rows to 20 halves the width from 4 to 2, and centring puts the stroke in columns
    // 13 and 14, rows 4 … 23.
    for (int y = 4; y < 24; ++y) expected.scanLine(y)[13] = expected.scanLine(y)[14] = 255;
    EXPECT_EQ(differences(NormaliseDigit(stroke), expected), "");
}

}  // namespace
