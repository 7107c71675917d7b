/*
 * Draws worksheets with a known layout and turns them into images as a copier would deliver them,
 * so that a reader's result can be compared with what was put on the page. Geometry is in paper
 * millimetres: layoutForUnit builds it from the constants below, drawSheet prints by it, and
 * layoutFor hands the same layout to the reader under test. A sheet goes through scan, which draws
 * it by paperToScan and then lets develop add grey, noise and JPEG loss; an already rendered page
 * takes the parallel path through copyPage and pageToCopy. The remaining functions write pupils'
 * answers onto a page. Random choices come from seeds, so equal input gives equal pages.
 */
#include "test_sheets.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <random>

#include "model/choices.h"
#include "output/qr_code.h"

namespace test_sheets {

namespace {

// The layout, millimetres.
constexpr double kSquareSide = 4;
constexpr QRectF kQrCode{244, 16, 26, 26};
constexpr double kSquareInset = 13;  // from the paper's edges to a corner square
// Six rows at a step of 25 put the last board at 52 + 5 * 25 = 177, ending at 189, above the
// footer text drawn at 204.
constexpr double kFirstRow = 52;     // top of the first ruler's board
constexpr double kRowStep = 25;
constexpr double kRulerLeft = 15;
constexpr double kRulerWidth = 190;
constexpr double kRulerHeight = 12;
// Measured from the paper's edge, not the board's: the board starts at 15, so the scale's 0 lies 5
// mm inside it. The scale runs from 20 to 200, which is 180 mm, and the board ends at 205.
constexpr double kScaleZero = 20;            // x of the scale's 0
constexpr double kScaleEnd = 200;            // x beyond which no bar reaches
// The x is already final and only y is shifted by the row's top. In the first row, at 52, the area
// spans y 49 to 60.
constexpr QRectF kOneArea{214, -3, 34, 11};  // y relative to the row
constexpr QRectF kCentimetreArea{212, -3, 20, 11};
// Begins 12 mm after the centimetre area ends at 232, which leaves room for the printed cm between
// them.
constexpr QRectF kMillimetreArea{244, -3, 20, 11};
constexpr double kUnderlineGap = 1.5;  // from an area's bottom down to its blank's line
constexpr double kLineWidth = 0.3;
constexpr double kUnitGap = 2.5;  // from an area's right edge to its unit text
// Whole numbers because QFont::setPixelSize takes an int. The painter is scaled to millimetres, so
// one font pixel is one millimetre.
constexpr int kTextSize = 5;      // millimetres
constexpr int kDigitSize = 7;

// The font must be installed where the tests run, or Qt puts another in its place and the printed
// texts change shape.
const QString kGothic = QStringLiteral("IPAGothic");

double rowTop(int row) {
    return kFirstRow + kRowStep * row;
}

// The unit is a row of kUnitChoices and has to be a valid one; the -1 that unitRow gives for an
// unknown key must not reach this point.
bool twoAreas(int unit) {
    return kUnitChoices[unit].key == u"cm-mm";
}

QFont gothic(int size) {
    QFont font(kGothic);
    font.setPixelSize(size);
    // Hinting would fit the letters to a grid of only a few font pixels and distort them once the
    // painter enlarges them.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Lays the text out at the origin, then moves the centre of its outline to the centre of the area.
// drawSheet, writeDigits and writtenInk share it, so the ink reported is where the ink is drawn.
QPainterPath writtenPath(const TSetPageLayout& layout, int answer, int area, const QString& text) {
    QPainterPath path;
    path.addText(0, 0, handwriting(), text);
    const QRectF box = layout.answers[answer].areas[area];
    return path.translated(box.center() - path.boundingRect().center());
}

// Changes the painter's font and pen and leaves them changed, so a caller that draws lines
// afterwards sets its own pen.
void drawText(QPainter& painter, const QPointF& baseline, const QString& text, int size) {
    painter.setFont(gothic(size));
    painter.setPen(Qt::black);
    painter.drawText(baseline, text);
}

void drawRuler(QPainter& painter, const QRectF& board, const TMarkProblem& problem, bool colour) {
    painter.setPen(QPen(Qt::black, 0.25));
    painter.setBrush(QColor(240, 240, 240));
    painter.drawRect(board);
    painter.setPen(QPen(Qt::black, 0.15));
    for (int mm = 0; mm <= kScaleEnd - kScaleZero; ++mm) {
        const double x = board.left() + (kScaleZero - kRulerLeft) + mm;
        // Longest at whole centimetres, middling at the half ones, short elsewhere; the test for
        // 10 comes first because those also divide by 5.
        const double tick = mm % 10 == 0 ? 5 : mm % 5 == 0 ? 3.5 : 2;
        painter.drawLine(QPointF(x, board.top()), QPointF(x, board.top() + tick));
        if (mm % 10 == 0)
            drawText(painter, QPointF(x - 1, board.bottom() - 1.5), QString::number(mm / 10), 3);
    }
    // Both ends are kept on the scale, and the end never falls before the start. The problem {10,
    // 120} gives a bar from x = 30 to 150.
    const double start = std::clamp(kScaleZero + problem.start, kScaleZero, kScaleEnd);
    const double end = std::clamp(start + problem.length, start, kScaleEnd);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour ? QColor(200, 30, 30) : QColor(20, 20, 20));
    // The bar is 5 mm high and ends 2 mm above the board. As it never passes x = 200, it cannot
    // run into the writing areas, which begin at 212.
    painter.drawRect(QRectF(start, board.top() - 7, end - start, 5));
}

// The areas' underline and unit texts, as the blank of each unit prints them.
void drawBlank(QPainter& painter, const TAnswerLayout& answer, int unit) {
    // With a single area, first and last are the same rectangle. The list must not be empty.
    const QRectF first = answer.areas.front();
    const QRectF last = answer.areas.back();
    const double lineY = first.bottom() + kUnderlineGap;
    const QStringView key = kUnitChoices[unit].key;
    // The line runs on beneath the unit text, and the spelled-out unit needs much more room: from
    // an area ending at 248 it reaches 285, against 260 for the short one.
    const double lineEnd = last.right() + (key == u"centimetre" ? 37 : 12);
    painter.setPen(QPen(Qt::black, kLineWidth));
    painter.drawLine(QPointF(first.left() - 2, lineY), QPointF(lineEnd, lineY));
    const double baseline = first.bottom() - 1;
    if (key == u"none") {
        drawText(painter, QPointF(first.left() - 8, baseline), QStringLiteral("答"), kTextSize);
    } else if (key == u"cm-mm") {
        drawText(painter, QPointF(first.right() + kUnitGap, baseline), QStringLiteral("cm"),
                 kTextSize);
        drawText(painter, QPointF(last.right() + kUnitGap, baseline), QStringLiteral("mm"),
                 kTextSize);
    } else {
        drawText(painter, QPointF(first.right() + kUnitGap, baseline),
                 key == u"cm" ? QStringLiteral("cm") : QStringLiteral("センチメートル"), kTextSize);
    }
}

// Grey levels of a normal distribution, drawn once: indexing them at random is far faster than
// drawing a normal number per pixel.
std::vector<int> noiseTable(double deviation, unsigned seed) {
    std::mt19937 generator(seed);
    std::normal_distribution<double> normal(0, deviation);
    // A power of two, so that addNoise can pick an entry by masking with 4095 instead of dividing.
    // The two numbers must be changed together.
    std::vector<int> table(4096);
    for (int& value : table) value = int(std::lround(normal(generator)));
    return table;
}

void addNoise(QImage& image, double deviation, unsigned seed) {
    const std::vector<int> table = noiseTable(deviation, seed);
    // A second generator with another seed, so that the choice of entries does not repeat the
    // sequence the table was made from.
    std::mt19937 generator(seed + 1);
    // Without the limits a byte would wrap round: 255 + 6 would become 5 and put a black dot on
    // white paper.
    const auto clamp = [](int v) { return std::clamp(v, 0, 255); };
    for (int y = 0; y < image.height(); ++y) {
        if (image.format() == QImage::Format_Grayscale8) {
            uchar* line = image.scanLine(y);
            for (int x = 0; x < image.width(); ++x)
                line[x] = uchar(clamp(line[x] + table[generator() & 4095]));
        } else {
            // Needs a 32-bit format, which scan and copyPage provide. The same amount is added to
            // red, green and blue, so the noise changes brightness and not hue.
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int n = table[generator() & 4095];
                line[x] = qRgb(clamp(qRed(line[x]) + n), clamp(qGreen(line[x]) + n),
                               clamp(qBlue(line[x]) + n));
            }
        }
    }
}

// What the copier does to the image it took: grey unless in colour, noise, JPEG.
void develop(QImage& image, const Copier& copier) {
    // The order follows the device: grey first, so that noise is added once a pixel, and JPEG
    // last, so that the compression also works on the noise. Zero noise or a negative quality
    // skips its step.
    if (!copier.colour) image = image.convertToFormat(QImage::Format_Grayscale8);
    if (copier.noise > 0) addNoise(image, copier.noise, copier.seed);
    if (copier.jpegQuality >= 0) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG", copier.jpegQuality);
        // Replaces the image with its decoded copy, whose pixel format is the decoder's choice and
        // may differ from the one before.
        image.loadFromData(bytes, "JPG");
    }
}

}  // namespace

// Looks the key up in kUnitChoices and gives its row, the number a mark stores as its unit, or -1
// when there is no such key.
int unitRow(QStringView key) {
    for (int row = 0; row < int(std::size(kUnitChoices)); ++row)
        if (kUnitChoices[row].key == key) return row;
    return -1;
}

TSetPageLayout layoutForUnit(int unit) {
    TSetPageLayout layout;
    layout.paper = kPaper;
    layout.qrCode = kQrCode;
    // Left or top edge of the far squares: the inset is measured to the square's outer side, so
    // the side length comes off too. On A4 paper 297 mm wide this is 297 - 13 - 4 = 280.
    const double right = kPaper.width() - kSquareInset - kSquareSide;
    const double bottom = kPaper.height() - kSquareInset - kSquareSide;
    // Top left, top right, bottom left, bottom right; Sheet::hiddenSquare counts in this order.
    for (const QPointF corner : {QPointF(kSquareInset, kSquareInset), QPointF(right, kSquareInset),
                                 QPointF(kSquareInset, bottom), QPointF(right, bottom)})
        layout.cornerSquares.push_back(QRectF(corner, QSizeF(kSquareSide, kSquareSide)));
    for (int row = 0; row < kMarkProblems; ++row) {
        const double top = rowTop(row);
        layout.rulers[row] = QRectF(kRulerLeft, top, kRulerWidth, kRulerHeight);
        if (twoAreas(unit))
            layout.answers[row].areas = {kCentimetreArea.translated(0, top),
                                         kMillimetreArea.translated(0, top)};
        else
            layout.answers[row].areas = {kOneArea.translated(0, top)};
    }
    return layout;
}

// Has the form ReadScan expects of its layout lookup. Only the mark's unit matters, and a layout
// is returned for each mark.
std::optional<TSetPageLayout> layoutFor(const TSetMark& mark) {
    return layoutForUnit(mark.unit);
}

TSetMark markOf(const QString& code, int sheet, int sheets, int unit, bool key) {
    TSetMark mark;
    mark.code = code;
    mark.sheet = sheet;
    mark.sheets = sheets;
    mark.unit = unit;
    mark.key = key;
    // The same six problems in every mark, so two marks with equal arguments are equal as a whole.
    // Each start plus length stays within the scale's 180 mm.
    mark.problems = {{{0, 35}, {10, 120}, {4, 62}, {20, 45}, {0, 100}, {36, 28}}};
    return mark;
}

// The pattern has one character an answer and must be at least kMarkProblems long; w means
// written, anything else leaves the answer empty.
Sheet writtenSheet(const TSetMark& mark, const char* pattern) {
    static const char* const kDigits[] = {"3", "12", "7", "45", "10", "8"};
    Sheet sheet;
    sheet.mark = mark;
    const int areas = twoAreas(mark.unit) ? 2 : 1;
    for (int answer = 0; answer < kMarkProblems; ++answer) {
        const bool written = pattern[answer] == 'w';
        // An unwritten area still gets an empty string, so the list is as long as the layout's
        // list of areas. The digits shift by one for the second area: answer 0 of a cm-mm sheet
        // reads 3 and 12.
        for (int area = 0; area < areas; ++area)
            sheet.written[answer].push_back(
                written ? QString::fromLatin1(kDigits[(answer + area) % kMarkProblems])
                        : QString());
    }
    return sheet;
}

QFont handwriting() {
    QFont font(QStringLiteral("DkgHandwriting"));
    font.setPixelSize(kDigitSize);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Bounds of the digits in paper millimetres, for comparing with what a reader finds.
QRectF writtenInk(const TSetPageLayout& layout, int answer, int area, const QString& text) {
    return writtenPath(layout, answer, area, text).boundingRect();
}

// Expects a painter whose unit is the paper's millimetre with the origin at the top left corner.
// Its state is saved and restored, so the caller's settings survive.
void drawSheet(QPainter& painter, const Sheet& sheet) {
    if (sheet.print == Sheet::Print::Nothing) return;
    const int unit = sheet.mark.unit;
    const TSetPageLayout layout = layoutForUnit(unit);
    painter.save();
    drawText(painter, QPointF(25, 24), kUnitChoices[unit].title.toString(), 6);
    drawText(painter, QPointF(150, 31), QStringLiteral("なまえ"), kTextSize);
    painter.setPen(QPen(Qt::black, kLineWidth));
    painter.drawLine(QPointF(168, 32), QPointF(234, 32));
    for (int row = 0; row < kMarkProblems; ++row) {
        // Bars are red on odd sheets and nearly black on even ones, so a stack with both gives the
        // reader coloured and dark print.
        drawRuler(painter, layout.rulers[row], sheet.mark.problems[row], sheet.mark.sheet % 2);
        drawBlank(painter, layout.answers[row], unit);
    }
    drawText(painter, QPointF(20, 204),
             QStringLiteral("Oxtavel   No. %1/%2  セット %3")
                 .arg(sheet.mark.sheet)
                 .arg(sheet.mark.sheets)
                 .arg(sheet.mark.code),
             4);

    const bool code = sheet.print != Sheet::Print::Unmarked;
    // Kept apart from the code, so a kind other than these two and Unmarked prints a code without
    // squares.
    const bool squares =
        sheet.print == Sheet::Print::Marked || sheet.print == Sheet::Print::ForeignCode;
    if (code) {
        const QString text = sheet.codeText.isEmpty() ? SetMarkText(sheet.mark) : sheet.codeText;
        // The result is dereferenced at once, so the text has to be one that MakeQrCode can
        // encode.
        PaintQrCode(painter, layout.qrCode, *MakeQrCode(text));
    }
    if (squares) {
        // An index that matches no square, such as a negative one, leaves all of them printed.
        for (int i = 0; i < int(layout.cornerSquares.size()); ++i)
            if (i != sheet.hiddenSquare) painter.fillRect(layout.cornerSquares[i], Qt::black);
    }

    // The pupil's pencil; on a key, the answers printed in red.
    const QColor ink =
        sheet.mark.key ? QColor(220, 0, 0) : QColor(sheet.pencil, sheet.pencil, sheet.pencil);
    // No outline, since a pen would make the strokes thicker than the bounds writtenInk reports.
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (int answer = 0; answer < kMarkProblems; ++answer)
        for (int area = 0; area < int(sheet.written[answer].size()); ++area)
            if (!sheet.written[answer][area].isEmpty())
                painter.drawPath(writtenPath(layout, answer, area, sheet.written[answer][area]));
    painter.restore();
}

// A4 paper, 297 by 210 mm, at 150 dpi gives 1754 by 1240 pixels. The copier's scale does not count
// here: a reduced copy still comes on a full-sized image.
QSize scanSize(const Copier& copier) {
    const QSize landscape(int(std::lround(kPaper.width() / 25.4 * copier.dpi)),
                          int(std::lround(kPaper.height() / 25.4 * copier.dpi)));
    return copier.sideways ? landscape.transposed() : landscape;
}

QTransform paperToScan(const Copier& copier) {
    const double perMm = copier.dpi / 25.4;
    const QSize size = scanSize(copier);
    // QTransform applies the last call first, so read it upwards: the paper's centre goes to the
    // origin, is scaled and turned there, and then moves to the image's centre plus the shift. The
    // shift is therefore along the image's edges, whatever the angle; 1.5 mm at 150 dpi is about
    // 8.9 pixels.
    QTransform transform;
    transform.translate(size.width() / 2.0 + copier.shift.x() * perMm,
                        size.height() / 2.0 + copier.shift.y() * perMm);
    transform.rotate(copier.angle);
    transform.scale(copier.scale * perMm, copier.scale * perMm);
    transform.translate(-kPaper.width() / 2, -kPaper.height() / 2);
    return transform;
}

QImage scan(const Sheet& sheet, const Copier& copier) {
    QImage image(scanSize(copier), QImage::Format_RGB32);
    // White shows wherever the turned, shifted or reduced sheet does not reach.
    image.fill(Qt::white);
    {
        // The painter must be gone before develop, which replaces the image it would still be
        // painting on.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setTransform(paperToScan(copier));
        drawSheet(painter, sheet);
    }
    develop(image, copier);
    return image;
}

// The counterpart of paperToScan for a page given in pixels: the same steps in the same order, but
// the scale goes from page pixels to copy pixels. A 300 dpi page copied at 150 dpi and 0.97 is
// scaled by 0.485.
QTransform pageToCopy(QSize pageSize, double pageDpi, const Copier& copier) {
    const double perMm = copier.dpi / 25.4;
    const QSize size = copySize(pageSize, pageDpi, copier);
    QTransform transform;
    transform.translate(size.width() / 2.0 + copier.shift.x() * perMm,
                        size.height() / 2.0 + copier.shift.y() * perMm);
    transform.rotate(copier.angle);
    transform.scale(copier.scale * copier.dpi / pageDpi, copier.scale * copier.dpi / pageDpi);
    transform.translate(-pageSize.width() / 2.0, -pageSize.height() / 2.0);
    return transform;
}

QSize copySize(QSize pageSize, double pageDpi, const Copier& copier) {
    const QSize size(int(std::lround(pageSize.width() * copier.dpi / pageDpi)),
                     int(std::lround(pageSize.height() * copier.dpi / pageDpi)));
    return copier.sideways ? size.transposed() : size;
}

QImage copyPage(const QImage& page, double pageDpi, const Copier& copier) {
    // A copier of lower resolution than the page averages the page's pixels, as a scanner's
    // sensor does: the page is reduced to about the copy's resolution first, then turned.
    const double reduction = copier.scale * copier.dpi / pageDpi;
    const QImage source =
        reduction < 1 ? page.scaled(std::max(1, int(std::lround(page.width() * reduction))),
                                    std::max(1, int(std::lround(page.height() * reduction))),
                                    Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      : page;
    QImage image(copySize(page.size(), pageDpi, copier), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // Undoes the reduction before pageToCopy, which expects full page coordinates; in Qt the
        // left factor applies first. It uses the real sizes because of rounding: 1001 pixels at
        // 0.485 become 485, so the way back is 1001 / 485 and not 1 / 0.485. Without a reduction
        // it changes nothing.
        painter.setTransform(QTransform::fromScale(double(page.width()) / source.width(),
                                                   double(page.height()) / source.height()) *
                             pageToCopy(page.size(), pageDpi, copier));
        painter.drawImage(QPointF(0, 0), source);
    }
    develop(image, copier);
    return image;
}

QFont Hand::font() const {
    QFont font(face);
    // Large only for a fine outline; writeOutlineAsPupil scales the result to its own height. The
    // letter spacing is a percentage, with 100 as the font's normal.
    font.setPixelSize(100);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setLetterSpacing(QFont::PercentageSpacing, spacing);
    return font;
}

// Turns the text into an outline and leaves size and place to writeOutlineAsPupil. The text must
// leave ink, because its bounds are divided by there.
QRectF writeAsPupil(QPainter& painter, const QRectF& blank, const QString& text, int seed,
                    const QFont& font, int pencil, bool big) {
    QPainterPath path;
    path.addText(0, 0, font, text);
    return writeOutlineAsPupil(painter, blank, path, seed, pencil, big);
}

QRectF writeOutlineAsPupil(QPainter& painter, const QRectF& blank, const QPainterPath& path,
                           int seed, int pencil, bool big) {
    // Millimetres: the least and usual greatest height, and how far digits run past the blank.
    constexpr double kMinHeight = 6;
    constexpr double kMaxHeight = 12;
    constexpr double kPast = 2;
    const QRectF natural = path.boundingRect();
    // Usually 6 to 12 mm, or 14 to 16 when big. The seed must not be negative, as its remainders
    // choose sizes and an array entry. Seed 5 gives a height of 11, starts 2 mm left of the blank,
    // falls 2 mm below the line and has grey 145.
    double height = big ? kMaxHeight + 2 + seed % 3 : kMinHeight + seed % 7;  // mm
    // Filling the blank and 2 mm past both sides, or from 2 mm past one side to the other.
    const int across = seed % 4;
    const double room = blank.width() + (across == 0 ? 2 * kPast : kPast);
    double width = natural.width() * height / natural.height();
    if (width > room) {
        // Squeezed in as a pupil squeezes a long number: smaller, then narrower.
        height = std::max(kMinHeight, height * room / width);
        width = std::min(room, natural.width() * height / natural.height());
    } else if (across == 0) {
        width = std::min(room, width * 1.5);  // wide, sprawling digits
    }
    // Stays centred for the remainders 0 and 3; the other two start or end 2 mm outside the blank.
    double left = blank.center().x() - width / 2;
    if (across == 1) left = blank.left() - kPast;
    if (across == 2) left = blank.right() + kPast - width;
    // On the line, across it (2 mm below), or above it.
    const double offsets[] = {0, kPast, -1.5};
    // Divided by 4 first, so the height over the line varies independently of the sideways
    // placing; together they repeat after 12 seeds.
    const double bottom = blank.bottom() + offsets[(seed / 4) % 3];
    const QRectF ink(left, bottom - height, width, height);
    // Again read upwards: the outline's top left corner goes to the origin, is scaled, then moves
    // to the ink's corner. The two directions have their own factors, which is how digits become
    // squeezed or sprawling.
    QTransform toInk;
    toInk.translate(ink.left(), ink.top());
    toInk.scale(ink.width() / natural.width(), ink.height() / natural.height());
    toInk.translate(-natural.left(), -natural.top());
    // As 37 and 100 share no factor, the seeds 0 to 99 give a hundred different greys. A pencil of
    // zero or more is used as given.
    if (pencil < 0) pencil = 60 + (seed * 37) % 100;  // grey 60 .. 159, as pencils scan
    painter.fillPath(toInk.map(path), QColor(pencil, pencil, pencil));
    // Where the ink lies, in the painter's units; it may reach outside the blank.
    return ink;
}

// Adds digits to an existing image in place, at the spot drawSheet would use. The transform has to
// match the page, such as the one from paperToScan for a scan made with the same copier.
void writeDigits(QImage& page, const QTransform& paperToPage, const TSetPageLayout& layout,
                 int answer, int area, const QString& text, int pencil) {
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setTransform(paperToPage);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(pencil, pencil, pencil));
    painter.drawPath(writtenPath(layout, answer, area, text));
}

}  // namespace test_sheets
