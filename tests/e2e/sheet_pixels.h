#pragma once

// What a person checks on the worksheet, in pixels: the designed layout of the window (designed
// pixels, 96 per inch, relative to the client area's top-left corner) and the analysis of a
// screen grab or of a rendered printed page.

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace sheet {

// The window, in client coordinates.
inline constexpr QRect kTitleBox{64, 11, 313, 29};    // "何センチメートルでしょう。"
inline constexpr QRect kButtonRow{104, 40, 307, 28};  // lies over the top of ruler 1
inline constexpr QRect kPrinterSetupButton{105, 41, 89, 25};          // "プリンタ設定(&U)"
inline constexpr QRect kPrintButton{194, 41, 65, 25};                 // "印刷(&P)"
inline constexpr QRect kNewButton{259, 41, 75, 25};                   // "更新(&N)"
inline constexpr QRect kSettingsPanel{334, 38, 355, 627};             // group box "初期設定"
inline constexpr QRect kPanelCloseButton{334 + 6, 38 + 592, 75, 25};  // "閉じる(&X)"
inline constexpr int kSheetWidth = 1022;
inline constexpr int kSheetHeight = 732;

// The six rulers, and the parts of one ruler relative to its top (designed pixels).
inline constexpr std::array<int, 6> kRulerTops{40, 152, 264, 376, 488, 600};
inline constexpr int kRulerPitch = 112;
inline constexpr int kRulerLeft = 32;
inline constexpr int kRulerWidth = 830;
inline constexpr int kBarTop = 5;  // bar rows 5 .. 14
inline constexpr int kBarBottom = 14;
inline constexpr int kTopEdgeRow = 15;         // the edge line; every tick hangs down from it
inline constexpr int kBoardTopRow = 16;        // board outline
inline constexpr int kBoardBottomRow = 94;     // board outline and bottom edge line
inline constexpr int kBoardLeftColumn = 33;    // client x of the board's left outline
inline constexpr int kBoardRightColumn = 861;  // client x of the board's right outline
inline constexpr QRect kUnitCaption{32 + 719, 73, 96, 28};  // x in client, y relative to the ruler
inline constexpr int kFigureTop = 45;  // figures and the unit caption hang below this row
inline constexpr int kCaptionBottom = 100;
// Ticks: one for every millimetre of the scale 0 .. 200 at client x 47 + 4 * mm.
inline constexpr int kTickX0 = 47;
inline constexpr int kTickPitch = 4;
inline constexpr int kScaleMaxMm = 200;
inline constexpr int kTickCount = kScaleMaxMm + 1;
// Tick lengths by class: 100, 50, 10, 5 and 1 mm.
int tickLength(int mm);

// Screen colours after start-up (Fusion's standard light palette).
inline constexpr QRgb kBoardGrey = 0xffefefef;  // QPalette::Button
bool isBlack(QRgb c);
bool isWhite(QRgb c);
bool isDark(QRgb c);  // grey level below half, as text and lines are

// Regions of the client area that the panels hide; empty ones are ignored.
struct Covers {
    bool buttonRow = true;
    bool settingsPanel = true;
    bool hides(int x, int y) const;
};

// Every fault of ruler `index` (0 .. 5) on a screen grab of the client area: board outline and
// grey fill, ticks at their columns with their lengths, bar start; checked where no panel lies.
QStringList rulerFaultsOnScreen(const QImage& client, int index, const Covers& covers);

int darkPixels(const QImage& image, const QRect& box);

// Faults of the settings panel on a screen grab: it hides the rulers beneath it, shows a group box
// frame on its four sides and carries captions.
QStringList settingsPanelFaults(const QImage& client);
// Faults of the three command buttons: a face that is not the white sheet, and a caption.
QStringList buttonFaults(const QImage& client);

// A bar on the screen in millimetres of the scale (start and end position).
struct BarMm {
    int start = 0;
    int end = 0;
    bool operator==(const BarMm&) const = default;
};
// The bar of ruler `index` as seen on screen, when both of its ends are visible.
std::optional<BarMm> barOnScreen(const QImage& client, int index, const Covers& covers);
// The colours of the bar row of every ruler in the columns no panel hides; two sets of problems
// differ on screen when these differ.
QList<QRgb> barRows(const QImage& client, const Covers& covers);

// A printed or exported page, rendered upright (the sheet's title at the top).
struct PrintedRuler {
    int boardTop = 0;      // first grey row of the board
    int boardBottom = 0;   // last grey row
    int tickRuns = 0;      // dark runs across the row just below the top edge (outlines included)
    double firstTick = 0;  // centre of the 0 mm tick, page pixels
    double lastTick = 0;   // centre of the 200 mm tick
    std::optional<BarMm> bar;
};
struct PrintedSheet {
    QList<PrintedRuler> rulers;
    double scale = 0;  // page pixels per designed pixel, from the ruler pitch
    int titleDarkPixels = 0;
    QRect titleBox;  // kTitleBox on the page
    QString fault;   // empty when the page shows the six rulers as designed
};
PrintedSheet scanPrintedSheet(const QImage& page);

// A rendered page turned so that the sheet stands upright: a landscape page as it is, a portrait
// page turned a quarter either way (whichever shows the sheet). Names the turn in *how.
std::optional<QImage> uprightSheet(const QImage& page, QString* how);

}  // namespace sheet
