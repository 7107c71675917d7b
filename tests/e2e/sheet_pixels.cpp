/*
 * Measures the worksheet's rulers, bars, panels and buttons in images, either a screenshot of the
 * window or a rendered page. On screen the designed coordinates apply directly, so pixels are
 * compared with exact colours and those under a cover are skipped. A page has an unknown scale and
 * offset: scanPrintedSheet finds the grey boards first, takes the scale from their spacing, then
 * places ticks, bars and title relative to them, and uprightSheet runs that scan on each
 * orientation it tries. Faults come back as text, and empty text or an empty list means that none
 * was found.
 */
#include "sheet_pixels.h"

#include <QTransform>

#include <cmath>
#include <utility>

namespace sheet {

namespace {

// Rows of a ruler, relative to its top, that hold only board, outline and ticks: above the
// figures, and below them down to the bottom outline (the unit caption excepted).
constexpr int kUpperGreyFirst = kBoardTopRow + 1;
constexpr int kUpperGreyLast = kFigureTop - 1;
constexpr int kLowerGreyFirst = 82;
constexpr int kLowerGreyLast = kBoardBottomRow - 1;
// The middle row of the bar. Screen and page are both probed here, so their readings can be
// compared.
constexpr int kBarProbeRow = (kBarTop + kBarBottom + 1) / 2;
constexpr int kDesignedBoardRows = kBoardBottomRow - kBoardTopRow - 1;  // grey rows of a board

// Printed pages: a board row is one where this share of the page width is board grey.
constexpr double kBoardRowShare = 0.25;
// Shared by isDark and darkRuns, so that screen and page use the same limit.
constexpr int kDarkLevel = 128;

// With the 0 mm tick at column 47 and a pitch of 4, columns 47, 51 and 55 are ticks and 52 is not.
// The range test is needed because column 43 would also pass the modulo test (-4 % 4 is 0).
bool isTickColumn(int x) {
    return x >= kTickX0 && x <= kTickX0 + kTickPitch * kScaleMaxMm &&
           (x - kTickX0) % kTickPitch == 0;
}

// The mask drops the alpha byte, so an opaque 0xffefefef reads "#efefef".
QString hex(QRgb c) {
    return QStringLiteral("#%1").arg(c & 0xffffff, 6, 16, QLatin1Char('0'));
}

// The board's #efefef is 239 in each channel. The range leaves room for rendering to shift it but
// excludes white at 255, and the limit of 8 between channels rejects tinted pixels.
bool isPrintedBoardGrey(QRgb c) {
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    const int lo = qMin(r, qMin(g, b)), hi = qMax(r, qMax(g, b));
    return lo >= 226 && hi <= 249 && hi - lo <= 8;
}

struct Run {
    int first;
    int last;
    // Pixel x covers x to x + 1, hence the added 1: a run of pixels 10 to 11 spans 10.0 to 12.0
    // and has its centre at 11.0.
    double centre() const { return (first + last + 1) / 2.0; }  // in continuous page coordinates
};

// Finds the unbroken stretches of dark pixels in row y between x0 and x1, both inclusive and
// clipped to the image; a row outside the image gives no runs. The row is read as QRgb values, so
// the image must have 32 bits per pixel.
QList<Run> darkRuns(const QImage& image, int y, int x0, int x1) {
    QList<Run> runs;
    if (y < 0 || y >= image.height()) return runs;
    x0 = qMax(0, x0);
    x1 = qMin(image.width() - 1, x1);
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    int start = -1;
    // Goes one step past x1, where dark is false without reading a pixel, so that a run touching
    // the end is closed too.
    for (int x = x0; x <= x1 + 1; ++x) {
        const bool dark = x <= x1 && qGray(line[x]) < kDarkLevel;
        if (dark && start < 0) start = x;
        if (!dark && start >= 0) {
            runs.append({start, x - 1});
            start = -1;
        }
    }
    return runs;
}

// Collects faults as "what at (x,y): colour", keeping the first few and counting the rest.
class Faults {
public:
    explicit Faults(QString prefix) : m_prefix(std::move(prefix)) {}
    void add(const QString& what, int x, int y, QRgb c) {
        ++m_count;
        if (m_first.size() < 5)
            m_first.append(
                QStringLiteral("%1 at (%2,%3) is %4").arg(what).arg(x).arg(y).arg(hex(c)));
    }
    // Gives no entry or a single one per check, so that a wholly misplaced ruler does not flood
    // the test output.
    QStringList list() const {
        if (m_count == 0) return {};
        return {QStringLiteral("%1: %2 wrong pixels, e.g. %3")
                    .arg(m_prefix)
                    .arg(m_count)
                    .arg(m_first.join(QStringLiteral("; ")))};
    }

private:
    QString m_prefix;
    QStringList m_first;
    int m_count = 0;
};

}  // namespace

// The order of the tests matters, since a multiple of 100 is also one of 50, 10 and 5. So 0, 100
// and 200 mm give 30 rows, 150 gives 21, 20 gives 14, 15 gives 9 and 7 gives 6.
int tickLength(int mm) {
    if (mm % 100 == 0) return 30;
    if (mm % 50 == 0) return 21;
    if (mm % 10 == 0) return 14;
    if (mm % 5 == 0) return 9;
    return 6;
}

bool isBlack(QRgb c) {
    return (c & 0xffffff) == 0;
}
bool isWhite(QRgb c) {
    return (c & 0xffffff) == 0xffffff;
}
bool isDark(QRgb c) {
    return qGray(c) < kDarkLevel;
}

bool Covers::hides(int x, int y) const {
    const QPoint p(x, y);
    return (buttonRow && kButtonRow.contains(p)) || (settingsPanel && kSettingsPanel.contains(p));
}

// Checks outline, board fill, ticks and bar start in turn, each with its own collector, so one
// ruler can yield up to four entries. Rows are relative to the ruler's top and are converted to
// window rows only for reading and reporting. Pixels are read without a bounds check, so the
// screenshot must contain the whole ruler.
QStringList rulerFaultsOnScreen(const QImage& client, int index, const Covers& covers) {
    const int top = kRulerTops.at(index);
    QStringList faults;
    const auto at = [&](int x, int ry) { return client.pixel(x, top + ry); };
    const auto visible = [&](int x, int ry) { return !covers.hides(x, top + ry); };
    const QString name = QStringLiteral("ruler %1").arg(index + 1);

    Faults outline(name + QStringLiteral(" outline"));
    for (int ry : {kTopEdgeRow, kBoardTopRow, kBoardBottomRow})
        for (int x = kBoardLeftColumn; x < kBoardRightColumn; ++x)
            if (visible(x, ry) && !isBlack(at(x, ry)))
                outline.add(QStringLiteral("row y+%1").arg(ry), x, top + ry, at(x, ry));
    for (int ry = kBoardTopRow; ry <= kBoardBottomRow; ++ry)
        for (int x : {kBoardLeftColumn, kBoardRightColumn - 1, kBoardRightColumn})
            if (visible(x, ry) && !isBlack(at(x, ry)))
                outline.add(QStringLiteral("side column"), x, top + ry, at(x, ry));
    faults += outline.list();

    Faults board(name + QStringLiteral(" board fill (expected #efefef)"));
    for (int ry = kUpperGreyFirst; ry <= kLowerGreyLast; ++ry) {
        if (ry > kUpperGreyLast && ry < kLowerGreyFirst) continue;  // figures
        for (int x = kBoardLeftColumn + 1; x < kBoardRightColumn - 1; ++x) {
            // In the upper rows the tick columns are left to the tick check below; in the lower
            // rows they must be grey like the rest.
            if (isTickColumn(x) && ry <= kUpperGreyLast) continue;
            if (ry >= kUnitCaption.top() && x >= kUnitCaption.left() && x <= kUnitCaption.right())
                continue;
            if (visible(x, ry) && at(x, ry) != kBoardGrey)
                board.add(QStringLiteral("board"), x, top + ry, at(x, ry));
        }
    }
    faults += board.list();

    Faults ticks(name + QStringLiteral(" ticks"));
    for (int mm = 0; mm <= kScaleMaxMm; ++mm) {
        const int x = kTickX0 + kTickPitch * mm;
        // Testing this row as well catches ticks that are too long. The 50 mm tick, at column 47 +
        // 4 * 50 = 247, must be black for 21 rows and grey in the next.
        const int end = kTopEdgeRow + tickLength(mm);  // first row below the tick
        for (int ry = kTopEdgeRow; ry < end; ++ry)
            if (visible(x, ry) && !isBlack(at(x, ry)))
                ticks.add(QStringLiteral("%1 mm tick").arg(mm), x, top + ry, at(x, ry));
        if (visible(x, end) && at(x, end) != kBoardGrey)
            ticks.add(QStringLiteral("below the %1 mm tick").arg(mm), x, top + end, at(x, end));
    }
    faults += ticks.list();

    // The default bar starts at 0 mm, in the rows above the top edge.
    Faults bar(name + QStringLiteral(" bar start"));
    for (int ry = kBarTop; ry <= kBarBottom; ++ry) {
        if (visible(kTickX0, ry) && !isBlack(at(kTickX0, ry)))
            bar.add(QStringLiteral("bar"), kTickX0, top + ry, at(kTickX0, ry));
        // The white column to the left shows that the bar begins exactly at 0 mm and not earlier.
        if (visible(kTickX0 - 1, ry) && !isWhite(at(kTickX0 - 1, ry)))
            bar.add(QStringLiteral("left of the bar"), kTickX0 - 1, top + ry, at(kTickX0 - 1, ry));
    }
    if (visible(kTickX0, kBarTop - 1) && !isWhite(at(kTickX0, kBarTop - 1)))
        bar.add(QStringLiteral("above the bar"), kTickX0, top + kBarTop - 1,
                at(kTickX0, kBarTop - 1));
    faults += bar.list();
    return faults;
}

int darkPixels(const QImage& image, const QRect& box) {
    // Clipping keeps the reads inside the image; a box wholly outside it counts 0.
    const QRect r = box.intersected(image.rect());
    int count = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) count += isDark(image.pixel(x, y)) ? 1 : 0;
    return count;
}

namespace {

double nonWhiteShare(const QImage& image, const QRect& box) {
    const QRect r = box.intersected(image.rect());
    // Avoids dividing by zero when the box lies outside the image.
    if (r.isEmpty()) return 0;
    int count = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) count += isWhite(image.pixel(x, y)) ? 0 : 1;
    return count / double(r.width() * r.height());
}

// Whether one of the lines (columns or rows) of `band`, taken one at a time, is mostly not white.
bool hasFrameLine(const QImage& image, const QRect& band, Qt::Orientation lines) {
    if (lines == Qt::Vertical) {
        // The line may lie anywhere in the band, so each column is judged alone; a share over the
        // whole band would dilute a frame one pixel wide. The limit of 0.9 tolerates small gaps.
        for (int x = band.left(); x <= band.right(); ++x)
            if (nonWhiteShare(image, QRect(x, band.top(), 1, band.height())) >= 0.9) return true;
    } else {
        for (int y = band.top(); y <= band.bottom(); ++y)
            if (nonWhiteShare(image, QRect(band.left(), y, band.width(), 1)) >= 0.9) return true;
    }
    return false;
}

}  // namespace

// Shows that the panel is drawn by three independent signs: the ruler ticks are hidden, a frame
// line is found on each side, and there are enough dark pixels for the captions.
QStringList settingsPanelFaults(const QImage& client) {
    QStringList faults;
    const QRect p = kSettingsPanel;
    // Ruler ticks (a black column with board grey beside it) must not show through.
    int ticks = 0, seen = 0;
    for (int top : kRulerTops) {
        const int y = top + kBoardTopRow + 2;
        for (int mm = 0; mm <= kScaleMaxMm; ++mm) {
            const int x = kTickX0 + kTickPitch * mm;
            // Keeps clear of the panel's own frame, which could be mistaken for a tick.
            if (x < p.left() + 6 || x > p.right() - 6) continue;
            ++seen;
            // Ticks are 4 columns apart, so x + 2 lies midway between two of them, where an
            // uncovered board is grey.
            ticks += isBlack(client.pixel(x, y)) && client.pixel(x + 2, y) == kBoardGrey ? 1 : 0;
        }
    }
    // A tenth is already a fault, while a few chance matches with caption pixels are not: of 300
    // ticks, 29 pass and 30 fail. If no tick was looked at, this also reports a fault.
    if (ticks * 10 >= seen)
        faults << QStringLiteral("settings panel: %1 of %2 ruler ticks beneath it show through")
                      .arg(ticks)
                      .arg(seen);
    // A group box frame on each side; the caption "初期設定" interrupts the top line at its left.
    const struct {
        const char* side;
        QRect band;
        Qt::Orientation lines;
    } sides[] = {
        {"left", QRect(p.left(), p.top() + 42, 6, p.height() - 90), Qt::Vertical},
        {"right", QRect(p.right() - 5, p.top() + 42, 6, p.height() - 90), Qt::Vertical},
        {"top", QRect(p.left() + 110, p.top(), p.width() - 120, 20), Qt::Horizontal},
        {"bottom", QRect(p.left() + 90, p.bottom() - 9, p.width() - 100, 10), Qt::Horizontal},
    };
    for (const auto& side : sides)
        if (!hasFrameLine(client, side.band, side.lines))
            faults << QStringLiteral("settings panel: no frame line on its %1 side")
                          .arg(QLatin1String(side.side));
    const int text = darkPixels(client, p);
    if (text < 1000)
        faults << QStringLiteral("settings panel: only %1 dark pixels of captions").arg(text);
    return faults;
}

QStringList buttonFaults(const QImage& client) {
    QStringList faults;
    const struct {
        const char* name;
        QRect rect;
    } buttons[] = {{"プリンタ設定(&U)", kPrinterSetupButton},
                   {"印刷(&P)", kPrintButton},
                   {"更新(&N)", kNewButton}};
    for (const auto& b : buttons) {
        // Leaves out the button's border, so that a bare outline does not count as a face or a
        // caption.
        const QRect inner = b.rect.adjusted(2, 2, -2, -2);
        const double face = nonWhiteShare(client, inner);
        const int text = darkPixels(client, inner);
        // A face that is mostly white suggests the sheet showing instead of a button, and fewer
        // than 30 dark pixels a missing caption.
        if (face < 0.5 || text < 30)
            faults << QStringLiteral("button %1: %2% of its face not white, %3 dark caption pixels")
                          .arg(QString::fromUtf8(b.name))
                          .arg(int(face * 100))
                          .arg(text);
    }
    return faults;
}

// Reads a bar's ends from one row, or gives nothing when they cannot be known for certain: no dark
// pixel is visible, an end touches a cover or the image edge, or visible light pixels interrupt
// the bar. A hidden stretch between two visible ends is accepted.
std::optional<BarMm> barOnScreen(const QImage& client, int index, const Covers& covers) {
    const int y = kRulerTops.at(index) + kBarProbeRow;
    // A bar may run past the end of the scale, but not past the ruler.
    const int left = kRulerLeft, right = qMin(client.width(), kRulerLeft + kRulerWidth) - 1;
    int first = -1, last = -1;
    for (int x = left; x <= right; ++x) {
        if (!covers.hides(x, y) && isDark(client.pixel(x, y))) {
            if (first < 0) first = x;
            last = x;
        }
    }
    if (first < 0) return std::nullopt;
    const auto knownLight = [&](int x) {
        return x >= 0 && x < client.width() && !covers.hides(x, y) && !isDark(client.pixel(x, y));
    };
    // A bar that stops at a cover may continue beneath it, so a visible light pixel is required
    // just beyond each end.
    if (!knownLight(first - 1) || !knownLight(last + 1)) return std::nullopt;
    for (int x = first; x <= last; ++x)
        if (!covers.hides(x, y) && !isDark(client.pixel(x, y))) return std::nullopt;  // not one bar
    const auto mm = [](int x) {
        return static_cast<int>(std::lround((x - kTickX0) / static_cast<double>(kTickPitch)));
    };
    // The last dark column is itself the end's tick column: a bar from 0 to 10 mm covers columns
    // 47 to 87, and (87 - 47) / 4 = 10.
    return BarMm{mm(first), mm(last)};
}

// Joins the visible pixels of all bar rows into one list, a fingerprint of the problems shown.
// Covered pixels are left out rather than marked, so two lists are comparable only when taken with
// the same covers.
QList<QRgb> barRows(const QImage& client, const Covers& covers) {
    QList<QRgb> row;
    for (int top : kRulerTops) {
        const int y = top + kBarProbeRow;
        for (int x = kRulerLeft; x < kRulerLeft + kRulerWidth; ++x)
            if (!covers.hides(x, y)) row.append(client.pixel(x, y));
    }
    return row;
}

// Collects faults rather than stopping at the first, except when the number of boards is wrong,
// since then there is no scale to go on with. The page must have 32 bits per pixel, as its rows
// are read directly.
PrintedSheet scanPrintedSheet(const QImage& page) {
    PrintedSheet sheet;
    const int w = page.width(), h = page.height();

    // Bands of board rows.
    struct Band {
        int top;
        int bottom;
    };
    QList<Band> bands;
    int gap = 0;
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        int grey = 0;
        for (int x = 0; x < w; ++x) grey += isPrintedBoardGrey(line[x]) ? 1 : 0;
        if (grey >= kBoardRowShare * w) {
            // Up to two rows that miss the share are bridged: after a board row at 140, row 143
            // still extends the band, while row 144 starts a new one.
            if (!bands.isEmpty() && gap <= 2 && bands.last().bottom >= y - gap - 1)
                bands.last().bottom = y;
            else
                bands.append({y, y});
            gap = 0;
        } else {
            ++gap;
        }
    }
    // Drops bands of fewer than 9 rows, which are too thin for a board.
    bands.removeIf([](const Band& b) { return b.bottom - b.top < 8; });
    if (bands.size() != int(kRulerTops.size())) {
        QStringList found;
        for (const Band& b : bands) found << QStringLiteral("%1..%2").arg(b.top).arg(b.bottom);
        sheet.fault = QStringLiteral("%1 grey ruler boards instead of 6 (rows %2)")
                          .arg(bands.size())
                          .arg(found.join(QStringLiteral(", ")));
        return sheet;
    }

    // The rulers stand kRulerPitch designed pixels apart; that gives the scale.
    const double pitch = (bands.last().top - bands.first().top) / double(bands.size() - 1);
    sheet.scale = pitch / kRulerPitch;
    const double s = sheet.scale;
    QStringList faults;
    for (int i = 1; i < bands.size(); ++i) {
        const int d = bands[i].top - bands[i - 1].top;
        // At a pitch of 200 px a distance may be off by 4 px; below 100 px the floor of 2 px
        // applies, to allow for rounding to whole rows.
        if (std::abs(d - pitch) > qMax(2.0, 0.02 * pitch))
            faults << QStringLiteral("boards %1 and %2 are %3 px apart, not %4")
                          .arg(i)
                          .arg(i + 1)
                          .arg(d)
                          .arg(pitch);
    }

    for (int i = 0; i < bands.size(); ++i) {
        PrintedRuler ruler;
        ruler.boardTop = bands[i].top;
        ruler.boardBottom = bands[i].bottom;
        const QString name = QStringLiteral("ruler %1").arg(i + 1);
        const double height = ruler.boardBottom - ruler.boardTop + 1;
        if (std::abs(height - kDesignedBoardRows * s) > qMax(3.0, 0.05 * kDesignedBoardRows * s))
            faults << QStringLiteral("%1: board %2 px high, expected %3")
                          .arg(name)
                          .arg(height)
                          .arg(kDesignedBoardRows * s);

        // Just below the top edge every millimetre's tick crosses the row, between the two
        // side outlines.
        const QList<Run> ticks =
            darkRuns(page, ruler.boardTop + int(std::lround(1.5 * s)), 0, w - 1);
        ruler.tickRuns = int(ticks.size());
        if (ticks.size() != kTickCount + 2) {
            faults << QStringLiteral(
                          "%1: %2 dark marks across the tick row, expected %3 ticks and 2 outlines")
                          .arg(name)
                          .arg(ticks.size())
                          .arg(kTickCount);
            // Added even without tick positions, so that the list index still matches the ruler's
            // number; its bar stays unset.
            sheet.rulers.append(ruler);
            continue;
        }
        // Index 0 is the left outline, so ticks[1] is 0 mm and ticks[kTickCount] is 200 mm, with
        // the right outline after it.
        ruler.firstTick = ticks[1].centre();
        ruler.lastTick = ticks[kTickCount].centre();
        const double tickPitch = (ruler.lastTick - ruler.firstTick) / kScaleMaxMm;
        if (std::abs(tickPitch - kTickPitch * s) > 0.03 * kTickPitch * s)
            faults << QStringLiteral("%1: ticks %2 px apart, expected %3")
                          .arg(name)
                          .arg(tickPitch)
                          .arg(kTickPitch * s);
        // ticks[k] is the tick of k - 1 mm. The first uneven gap is enough, as one displaced tick
        // upsets the gap on its other side too.
        for (int k = 2; k <= kTickCount; ++k) {
            const double d = ticks[k].centre() - ticks[k - 1].centre();
            if (std::abs(d - tickPitch) > 0.25 * tickPitch) {
                faults << QStringLiteral("%1: uneven ticks at %2 mm").arg(name).arg(k - 1);
                break;
            }
        }

        // The bar: the one dark run in the row in the middle of the bar rows.
        const int barRow = ruler.boardTop - int(std::lround((kBoardTopRow + 1 - kBarProbeRow) * s));
        const QList<Run> bar = darkRuns(page, barRow, 0, w - 1);
        if (bar.size() != 1) {
            faults << QStringLiteral("%1: %2 dark runs in the bar row, expected one bar")
                          .arg(name)
                          .arg(bar.size());
        } else {
            // Designed x of a page x, from the 0 mm and 200 mm tick centres (designed 47.5, 847.5).
            const auto designed = [&](double px) {
                return kTickX0 + 0.5 + (px - ruler.firstTick) * kTickPitch / tickPitch;
            };
            // The bar covers the designed columns 47 + 4 * start .. 47 + 4 * end.
            ruler.bar =
                BarMm{int(std::lround((designed(bar[0].first) - kTickX0) / kTickPitch)),
                      int(std::lround((designed(bar[0].last + 1) - kTickX0 - 1) / kTickPitch))};
        }
        sheet.rulers.append(ruler);
    }

    // The title, above the first ruler.
    if (!sheet.rulers.isEmpty() && sheet.rulers.first().tickRuns == kTickCount + 2) {
        const PrintedRuler& first = sheet.rulers.first();
        // The page position of the designed point (0, 0), which lets designed boxes be placed by
        // scaling and adding.
        const double originX = first.firstTick - (kTickX0 + 0.5) * s;
        const double originY = first.boardTop - (kRulerTops[0] + kBoardTopRow + 1) * s;
        sheet.titleBox =
            QRect(int(std::lround(originX + kTitleBox.x() * s)),
                  int(std::lround(originY + kTitleBox.y() * s)),
                  int(std::lround(kTitleBox.width() * s)), int(std::lround(kTitleBox.height() * s)))
                .intersected(page.rect());
        for (int y = sheet.titleBox.top(); y <= sheet.titleBox.bottom(); ++y)
            for (int x = sheet.titleBox.left(); x <= sheet.titleBox.right(); ++x)
                sheet.titleDarkPixels += isDark(page.pixel(x, y)) ? 1 : 0;
    }
    sheet.fault = faults.join(QStringLiteral("\n"));
    return sheet;
}

// A page wider than it is high is scanned as it stands; any other is tried with a quarter turn
// each way, and the first scan without faults wins. how must not be null: it receives the
// orientation found or the reasons for failure.
std::optional<QImage> uprightSheet(const QImage& page, QString* how) {
    if (page.width() > page.height()) {
        const PrintedSheet scan = scanPrintedSheet(page);
        *how = scan.fault.isEmpty() ? QStringLiteral("landscape page, sheet upright")
                                    : QStringLiteral("landscape page: ") + scan.fault;
        return scan.fault.isEmpty() ? std::optional<QImage>(page) : std::nullopt;
    }
    QStringList tried;
    // The wrong turn leaves the sheet upside down, with the tick-free lower part of each board on
    // top, so the tick count in scanPrintedSheet rejects it.
    for (int angle : {90, -90}) {
        const QImage turned = page.transformed(QTransform().rotate(angle));
        const PrintedSheet scan = scanPrintedSheet(turned);
        const QString turn =
            angle > 0 ? QStringLiteral("clockwise") : QStringLiteral("counter-clockwise");
        if (scan.fault.isEmpty()) {
            *how =
                QStringLiteral("portrait page, sheet upright once the page is turned a quarter %1")
                    .arg(turn);
            return turned;
        }
        tried << QStringLiteral("turned a quarter %1: %2").arg(turn, scan.fault);
    }
    *how = QStringLiteral("portrait page; ") + tried.join(QStringLiteral("; "));
    return std::nullopt;
}

}  // namespace sheet
