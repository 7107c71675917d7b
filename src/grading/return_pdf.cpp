#include "grading/return_pdf.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRectF>
#include <algorithm>
#include <array>
#include <vector>

#include "model/set_page_layout.h"
#include "ruler/fonts.h"
#include "scan/scan_reader.h"

namespace {

// Sizes on the paper, millimetres.
constexpr double kMarkPen = 0.8;        // the red pen of ○ and ×
constexpr double kMarkClearance = 1.5;  // ○ and × reach this far beyond the writing areas
constexpr double kAnswerGap = 3;        // from the writing areas' bottom to the answer's text
constexpr int kAnswerTextSize = 5;      // character height of the correct answer
constexpr int kScoreTextSize = 9;       // character height of the score
constexpr double kScoreGap = 3;         // from the title's right end to the score
constexpr double kPaperMargin = 10;     // kept clear at the paper's edge where no square shows it
constexpr int kPupilTextSize = 4;       // character height of the pupil's name at the foot

constexpr double kHintGap = 1;  // from the hint to whatever it stands between
// The page drawn upright for handing back, pixels per millimetre: the scans' own 200 dpi.
constexpr double kUprightPerMm = 200 / 25.4;
// A QR code's quiet zone is four modules; the smallest code has 21 modules a side, so four of
// its modules are the widest zone any code of that size can need.
constexpr double kQuietZoneOfSide = 4.0 / 21;

const QColor kRed(220, 0, 0);

// Under a まちがい例 (the number at the bar's end read), in words a second-grader reads: what
// the pupil did, and where to count from. Written with spaces between the words, as their
// books are, where its lines may break.
constexpr QStringView kEndReadingHint =
    u"はしの 目もりを よんだね。 ぼうの はじまりから かぞえよう。";
constexpr double kHintLargest = 4;  // character heights tried for the hint, millimetres
constexpr double kHintSmallest = 2.5;
constexpr double kHintStep = 0.25;
constexpr double kHintLeading = 1.25;  // line pitch of the hint, in character heights

constexpr QStringView kNothingToReturn =
    u"採点したシートがないので、返却用の PDF は作れません。スキャンを読み直してください。";
constexpr QStringView kNotTheSheet =
    u"ファイル「%1」の %2 ページ目が、採点したシート（セット %3 の No. %4）として読めません。"
    u"スキャンのファイルが差し替えられていないかを確かめて、スキャンを読み直してください。";

// A face of the sheet at a height in millimetres; unhinted, so that the glyphs keep their shapes
// at sizes of a few units.
QFont face(int sizeMm) {
    QFont font(kFacePGothic);
    font.setPixelSize(sizeMm);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QRectF unionOf(const std::vector<QRectF>& areas) {
    QRectF all;
    for (const QRectF& area : areas) all = all.united(area);
    return all;
}

void paintCircle(QPainter& painter, const QRectF& areas) {
    painter.drawEllipse(
        areas.adjusted(-kMarkClearance, -kMarkClearance, kMarkClearance, kMarkClearance));
}

void paintCross(QPainter& painter, const QRectF& areas) {
    const double half = areas.height() / 2 + kMarkClearance;
    const QPointF c = areas.center();
    painter.drawLine(c + QPointF(-half, -half), c + QPointF(half, half));
    painter.drawLine(c + QPointF(-half, half), c + QPointF(half, -half));
}

// How far right the marks may reach: the sheet's right edge (its corner squares' outer side),
// or, on a page without squares, a printer's margin short of the paper's edge.
double rightOfSheet(const TSetPageLayout& layout) {
    if (layout.cornerSquares.empty()) return layout.paper.width() - kPaperMargin;
    double right = 0;
    for (const QRectF& square : layout.cornerSquares) right = std::max(right, square.right());
    return right;
}

// Where nothing red may be drawn: the QR code with its quiet zone and each corner square with
// the white paper around it that tells it from the writing, so that a page handed back is still
// read as the sheet it is.
std::vector<QRectF> keptClear(const TSetPageLayout& layout) {
    std::vector<QRectF> rects;
    if (!layout.qrCode.isEmpty()) {
        const double zone = layout.qrCode.width() * kQuietZoneOfSide;
        rects.push_back(layout.qrCode.adjusted(-zone, -zone, zone, zone));
    }
    for (const QRectF& square : layout.cornerSquares) {
        const double white = square.width() / 2;
        rects.push_back(square.adjusted(-white, -white, white, white));
    }
    return rects;
}

// A line of text of height `height` that would start at topLeft and may reach `right`: moved
// down below each kept-clear rectangle it would start in, and ended before one further right.
QRectF roomClearOf(QPointF topLeft, double right, double height, const std::vector<QRectF>& clear) {
    QRectF room(topLeft, QPointF(right, topLeft.y() + height));
    for (bool moved = true; moved;) {
        moved = false;
        for (const QRectF& rect : clear) {
            if (!room.intersects(rect)) continue;
            if (rect.left() > room.left() + height) {
                room.setRight(rect.left());
            } else {
                room.moveTop(rect.bottom());
                moved = true;
            }
        }
    }
    return room;
}

// The free band of paper between x0 and x1 that begins at y and runs down (or up, from y) to the
// first of obstacles in its way or to limit.
std::pair<double, double> freeBand(double x0, double x1, double y, bool down, double limit,
                                   const std::vector<QRectF>& obstacles) {
    double end = limit;
    for (const QRectF& o : obstacles) {
        if (o.right() <= x0 || o.left() >= x1) continue;
        if (down && o.bottom() > y) end = std::min(end, std::max(y, o.top()));
        if (!down && o.top() < y) end = std::max(end, std::min(y, o.bottom()));
    }
    return down ? std::make_pair(y, end) : std::make_pair(end, y);
}

// The hint's words in lines no wider than width at the painter's font; a sentence begins a line.
QStringList wrappedWords(const QPainter& painter, QStringView text, double width) {
    const QFontMetricsF metrics(painter.font());
    QStringList lines;
    bool sentenceEnded = true;
    for (const QStringView word : text.split(u' ', Qt::SkipEmptyParts)) {
        const QString joined =
            lines.isEmpty() ? QString() : lines.last() + QLatin1Char(' ') + word.toString();
        const bool joins = !sentenceEnded && metrics.horizontalAdvance(joined) <= width;
        sentenceEnded = word.endsWith(u'。');
        if (joins)
            lines.last() = joined;
        else
            lines << word.toString();
    }
    return lines;
}

// The hint in the free band below an answer (its correct answer drawn in `answer`), or above its
// blank when there is no room below (the last row), at the largest size that lets its lines fit
// there, never over anything in obstacles; in bands too small even for the smallest size, drawn
// smaller still rather than over another answer. Returns the rectangle drawn in.
QRectF paintHint(QPainter& painter, const QRectF& areas, const QRectF& answer, double right,
                 double headBottom, double footTop, const std::vector<QRectF>& obstacles) {
    const double x0 = areas.left();
    const double width = right - x0;
    const auto below = freeBand(x0, right, answer.bottom() + kHintGap, true, footTop, obstacles);
    const auto above = freeBand(x0, right, areas.top() - kHintGap, false, headBottom, obstacles);
    struct Fit {
        double size = 0;
        QStringList lines;
        QRectF band;
    };
    Fit best;
    for (const auto& [top, bottom] : {below, above}) {
        const QRectF band(QPointF(x0, top), QPointF(right, bottom - kHintGap));
        if (band.height() <= 0 || band.width() <= 0) continue;
        for (double size = kHintLargest; size >= kHintSmallest - 1e-9; size -= kHintStep) {
            if (best.size > 0) break;
            painter.setFont(face(1));
            QFont font = painter.font();
            font.setPixelSize(std::max(1, int(std::lround(size * 4))));
            painter.setFont(font);
            // Measured at four times the size: Qt's fonts take whole pixels.
            const QStringList lines = wrappedWords(painter, kEndReadingHint, width * 4);
            if (lines.size() * size * kHintLeading <= band.height()) {
                best = {size, lines, band};
                break;
            }
        }
        if (best.size == 0 && band.height() > best.band.height()) best.band = band;
    }
    if (best.band.isEmpty()) return QRectF();
    double size = best.size;
    double shrink = 1;
    if (size == 0) {
        size = kHintSmallest;
        QFont font = face(1);
        font.setPixelSize(int(std::lround(size * 4)));
        painter.setFont(font);
        best.lines = wrappedWords(painter, kEndReadingHint, width * 4);
        shrink = best.band.height() / (best.lines.size() * size * kHintLeading);
    }
    // The band above is filled from its bottom, next to its own answer.
    const double height = best.lines.size() * size * kHintLeading * shrink;
    const double top =
        best.band == QRectF(QPointF(x0, below.first), QPointF(right, below.second - kHintGap))
            ? best.band.top()
            : best.band.bottom() - height;
    painter.save();
    QFont font = face(1);
    font.setPixelSize(int(std::lround(size * 4)));
    painter.setFont(font);
    painter.translate(x0, top);
    painter.scale(shrink / 4, shrink / 4);
    constexpr int kFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip;
    for (int i = 0; i < best.lines.size(); ++i)
        painter.drawText(QRectF(0, i * size * kHintLeading * 4, width * 4, size * kHintLeading * 4),
                         kFlags, best.lines[i]);
    painter.restore();
    return QRectF(x0, top, width, height);
}

// text in room, from its top-left corner: a text too long for it (centimetres in words, two
// digits and a decimal) is drawn smaller rather than under the ruler's end or past the sheet,
// where a printer's margin would cut it. Returns the rectangle drawn in.
QRectF paintLine(QPainter& painter, const QString& text, const QRectF& room) {
    constexpr int kFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip;
    const double width =
        painter.boundingRect(QRectF(QPointF(0, 0), room.size()), kFlags, text).width();
    const double shrink = width > room.width() ? room.width() / width : 1;
    painter.save();
    painter.translate(room.topLeft());
    painter.scale(shrink, shrink);
    painter.drawText(QRectF(QPointF(0, 0), QSizeF(width, room.height())), kFlags, text);
    painter.restore();
    return QRectF(room.topLeft(), QSizeF(width * shrink, room.height() * shrink));
}

// The scanned page upright at the paper's place, and the marks over it, with the pupil's number
// and name when the grading has a class list; painter in millimetres.
void paintReturnPage(QPainter& painter, const QImage& image, const TScanPage& page,
                     const TSetPageLayout& layout, const TGradedSheet& sheet,
                     const QString& pupil) {
    painter.save();
    const QRectF paper(QPointF(0, 0), layout.paper);
    painter.setClipRect(paper);
    painter.drawImage(paper, UprightScanPage(image, page.paperToImage, layout.paper));
    PaintGradedMarks(painter, layout, sheet);
    // Whose page it is, under the sheet's foot, in the marks' red: the teacher hands it back by
    // name, and a page scanned without its printed name still says whose it is.
    if (!pupil.isEmpty()) {
        painter.setFont(face(kPupilTextSize));
        painter.setPen(kRed);
        const double bottom = layout.paper.height() - kPaperMargin / 2;
        painter.drawText(
            QRectF(0, bottom - 2 * kPupilTextSize, layout.paper.width(), 2 * kPupilTextSize),
            Qt::AlignHCenter | Qt::AlignBottom, pupil);
    }
    painter.restore();
}

// The paper's own colour in a scan: the median of points spread over the paper where it lies in
// the image (most of a sheet is paper, whatever is written on it), channel by channel.
QRgb paperColour(const QImage& image, const QTransform& paperToImage, QSizeF paperMm) {
    constexpr int kSteps = 40;  // points along each side of the paper
    std::array<std::vector<int>, 3> channels;
    for (int i = 0; i < kSteps; ++i)
        for (int j = 0; j < kSteps; ++j) {
            const QPoint p = paperToImage
                                 .map(QPointF(paperMm.width() * (i + 0.5) / kSteps,
                                              paperMm.height() * (j + 0.5) / kSteps))
                                 .toPoint();
            if (!image.rect().contains(p)) continue;
            const QRgb c = image.pixel(p);
            channels[0].push_back(qRed(c));
            channels[1].push_back(qGreen(c));
            channels[2].push_back(qBlue(c));
        }
    if (channels[0].empty()) return qRgb(255, 255, 255);
    std::array<int, 3> median{};
    for (std::size_t k = 0; k < 3; ++k) {
        auto& values = channels[k];
        const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
        std::nth_element(values.begin(), middle, values.end());
        median[k] = *middle;
    }
    return qRgb(median[0], median[1], median[2]);
}

}  // namespace

QImage UprightScanPage(const QImage& scan, const QTransform& paperToImage, QSizeF paperMm) {
    const QSize size((paperMm * kUprightPerMm).toSize());
    QImage upright(size, QImage::Format_RGB32);
    upright.fill(paperColour(scan, paperToImage, paperMm));
    {
        QPainter painter(&upright);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.scale(kUprightPerMm, kUprightPerMm);
        painter.setTransform(paperToImage.inverted(), true);
        painter.drawImage(QPointF(0, 0), scan);
    }
    // A grey scan stays grey: a third of the bytes in the PDF.
    if (scan.isGrayscale()) return upright.convertToFormat(QImage::Format_Grayscale8);
    return upright;
}

void PaintGradedMarks(QPainter& painter, const TSetPageLayout& layout, const TGradedSheet& sheet) {
    const std::vector<QRectF> clear = keptClear(layout);
    painter.save();
    // The ○ and × of an answer beside a mark may reach into its white; they are cut off there.
    QPainterPath allowed;
    allowed.addRect(
        QRectF(QPointF(-layout.paper.width(), -layout.paper.height()), layout.paper * 3));
    for (const QRectF& rect : clear) {
        QPainterPath cut;
        cut.addRect(rect);
        allowed = allowed.subtracted(cut);
    }
    painter.setClipPath(allowed, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(kRed, kMarkPen);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.setFont(face(kAnswerTextSize));
    const double right = rightOfSheet(layout);
    std::vector<QRectF> drawnTexts;  // answers and hints, which a later hint keeps clear of
    for (int i = 0; i < kMarkProblems; ++i) {
        // Around the blank itself, not the whole room its writing area takes in.
        const TAnswerLayout& places = layout.answers[i];
        QRectF areas = unionOf(places.blanks.empty() ? places.areas : places.blanks);
        if (areas.isEmpty()) continue;
        // A blank begins a few tenths of a millimetre right of its ruler's frame: the ○ and ×
        // with their pen stay off the ruler.
        const double clearOfRuler = layout.rulers[i].right() + kMarkClearance + kMarkPen;
        if (areas.left() < clearOfRuler && areas.right() > clearOfRuler)
            areas.setLeft(clearOfRuler);
        switch (sheet.marks[i]) {
            case TMark::Correct:
                paintCircle(painter, areas);
                break;
            case TMark::Wrong:
            case TMark::EndReading: {
                paintCross(painter, areas);
                // A page placed by hand has no readable code, so its bars and answers are unknown.
                const QPointF under(areas.left(), areas.bottom() + kAnswerGap);
                QRectF drawn(under, QSizeF(0, 0));
                if (!sheet.byHand) {
                    const QString answer = QStringLiteral("答え %1").arg(
                        AnswerWithUnit(sheet.mark.problems[i].length, sheet.mark.unit));
                    drawn = paintLine(painter, answer,
                                      roomClearOf(under, right, kAnswerTextSize * 1.5, clear));
                    drawnTexts.push_back(drawn);
                }
                if (sheet.marks[i] == TMark::EndReading) {
                    std::vector<QRectF> obstacles = clear;
                    obstacles.insert(obstacles.end(), drawnTexts.begin(), drawnTexts.end());
                    for (int other = 0; other < kMarkProblems; ++other) {
                        obstacles.push_back(layout.rulers[other]);
                        // As far from another blank as an answer stands from its own.
                        if (other != i) {
                            const TAnswerLayout& blank = layout.answers[other];
                            obstacles.push_back(
                                unionOf(blank.blanks.empty() ? blank.areas : blank.blanks)
                                    .adjusted(-kAnswerGap, -kAnswerGap, kAnswerGap, kAnswerGap));
                        }
                    }
                    // The sheet's head (title, date and name) lies above the first ruler.
                    // Nor goes below the sheet's foot, where the settings line stands.
                    const double bottom =
                        layout.footTop > 0
                            ? std::min(layout.footTop, layout.paper.height() - kPaperMargin)
                            : layout.paper.height() - kPaperMargin;
                    drawnTexts.push_back(paintHint(painter, areas, drawn, right,
                                                   layout.rulers[0].top(), bottom, obstacles));
                    painter.setFont(face(kAnswerTextSize));
                }
                break;
            }
            case TMark::Unmarked:
                break;
        }
    }
    painter.setFont(face(kScoreTextSize));
    const QString score = QStringLiteral("%1/%2").arg(Score(sheet)).arg(kMarkProblems);
    // The score stands right of the title, its descenders on the title's line (the bottom of its
    // rectangle): below it the first bar may begin.
    const double descent = QFontMetricsF(painter.font()).descent();
    painter.drawText(QPointF(layout.title.right() + kScoreGap, layout.title.bottom() - descent),
                     score);
    painter.restore();
}

TFileResult WriteReturnPdf(const TGrading& grading, const QString& path,
                           const TLayoutProvider& layoutFor, const TReturnProgress& progress) {
    const auto failed = [](const QString& reason) {
        return TFileResult{TFileResult::Status::Failed, reason};
    };
    if (grading.sheets.empty()) return failed(kNothingToReturn.toString());
    if (const QString changed = CheckScanUnchanged(grading); !changed.isEmpty())
        return failed(changed);

    QString failure;  // a page that could not be read again
    const int total = int(grading.sheets.size());
    TFileResult result = WritePdfFile(
        path, QStringLiteral("採点済みのプリント"), [&](QPainter& painter, QPdfWriter& writer) {
            const double perMm = writer.resolution() / 25.4;
            // The painter's origin is the printable area's corner; the scan fills the whole
            // paper, so the page is drawn from the paper's own corner.
            const QPoint area = writer.pageLayout().paintRectPixels(writer.resolution()).topLeft();
            for (int i = 0; i < total; ++i) {
                const TGradedSheet& sheet = grading.sheets[std::size_t(i)];
                const QImage image = ReadScanPageImage(sheet.file, sheet.pageInFile, &failure);
                if (image.isNull()) return false;
                const TScanPage page = ReadScanPage(image, layoutFor);
                const std::optional<TSetPageLayout> layout =
                    page.mark ? layoutFor(*page.mark) : std::nullopt;
                if (page.kind != TScanPageKind::Pupil || page.mark != sheet.mark || !layout) {
                    failure = kNotTheSheet.toString().arg(
                        sheet.file, QString::number(sheet.pageInFile), sheet.mark.code,
                        QString::number(sheet.mark.sheet));
                    return false;
                }
                if (i > 0) writer.newPage();
                painter.save();
                painter.translate(-area.x(), -area.y());
                painter.scale(perMm, perMm);
                paintReturnPage(painter, image, page, *layout, sheet,
                                SheetPupilText(grading, sheet.mark.sheet));
                painter.restore();
                if (progress && !progress(i + 1, total)) return false;
            }
            return true;
        });
    if (!failure.isEmpty()) return failed(failure);
    return result;
}
