#include "model/set_page_layout.h"

#include <QTransform>
#include <iterator>
#include <utility>
#include <vector>

#include "model/choices.h"
#include "model/sheet_design.h"

namespace {

// Designed pixels of the sheet's QR code and corner squares.
constexpr QRectF kQrDesign{960, 144, 56, 56};
constexpr double kSquareDesignSide = 12;
constexpr std::array<QPointF, 4> kSquareDesignTopLeft = {
    {{8, 12}, {1000, 12}, {8, 700}, {1000, 698}}};

// The designed width of a caption's characters in the blank's fixed-pitch face.
double advance(QStringView text) {
    double width = 0;
    for (const QChar c : text) width += c.unicode() < 0x80 ? kBlankPixels / 2.0 : kBlankPixels;
    return width;
}

}  // namespace

std::vector<std::pair<qsizetype, qsizetype>> AnswerBlankRuns(QStringView caption) {
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\u3000'; };
    std::vector<std::pair<qsizetype, qsizetype>> runs;
    qsizetype i = 0;
    while (i < caption.size()) {
        if (!isBlank(caption.at(i))) {
            ++i;
            continue;
        }
        const qsizetype first = i;
        while (i < caption.size() && isBlank(caption.at(i))) ++i;
        runs.emplace_back(first, i);
    }
    return runs;
}

QTransform TSheetOnPaper::designToPaper() const {
    return QTransform(millimetresPerPixel, 0, 0, millimetresPerPixel, origin.x(), origin.y());
}

QRectF SetMarkQrDesignRect() {
    return kQrDesign;
}

std::array<QRectF, 4> SetMarkSquareDesignRects() {
    std::array<QRectF, 4> squares;
    for (std::size_t i = 0; i < squares.size(); ++i)
        squares[i] = QRectF(kSquareDesignTopLeft[i], QSizeF(kSquareDesignSide, kSquareDesignSide));
    return squares;
}

TSetPageLayout SetPageLayout(int unit, const TSheetOnPaper& place) {
    const QTransform toPaper = place.designToPaper();
    TSetPageLayout layout;
    layout.paper = place.paper;
    layout.qrCode = toPaper.mapRect(kQrDesign);
    for (const QRectF& square : SetMarkSquareDesignRects())
        layout.cornerSquares.push_back(toPaper.mapRect(square));
    layout.title = toPaper.mapRect(
        QRectF(QPointF(kTitleDesignTopLeft),
               QPointF(kTitleDesignTopLeft.x() + kTitleDesignWidth, kRulerDesignTopLeft[0].y())));
    for (std::size_t i = 0; i < layout.rulers.size(); ++i)
        layout.rulers[i] =
            toPaper.mapRect(QRectF(QPointF(kRulerDesignTopLeft[i]), QSizeF(kRulerDesignSize)));
    if (unit < 0 || unit >= int(std::size(kUnitChoices))) return layout;

    // Each run of spaces in the blank's caption is a place to write: above the blank's line (the
    // caption's baseline, the underline just below it) and clear of the caption's characters on
    // either side by the reader's clearance.
    const double clearance =
        place.millimetresPerPixel > 0 ? kWritingAreaClearance / place.millimetresPerPixel : 0;
    const double ascent = kBlankPixels * 0.88;  // the face's ascent, designed pixels
    const QStringView caption = kUnitChoices[unit].answerBlank;
    const auto runs = AnswerBlankRuns(caption);
    for (std::size_t i = 0; i < layout.answers.size(); ++i) {
        const QPointF blank(kBlankDesignTopLeft[i]);
        const double baseline = blank.y() + ascent;
        for (const auto& [first, last] : runs) {
            // A blank that starts with its gap lies 6 designed pixels right of its ruler's frame:
            // the area keeps a further millimetre from it, so that a frame a scan registers
            // that far off never reaches the cut-out.
            const double left = advance(caption.left(first)) + (first == 0 ? clearance : 0);
            const double right = advance(caption.left(last));
            const QRectF area(
                QPointF(blank.x() + left + clearance, baseline - kWritingAreaDesignHeight),
                QPointF(blank.x() + right - clearance, baseline));
            layout.answers[i].areas.push_back(toPaper.mapRect(area));
        }
    }
    return layout;
}
