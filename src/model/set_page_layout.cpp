#include "model/set_page_layout.h"

#include <QTransform>
#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "model/choices.h"
#include "model/sheet_design.h"

namespace {

// Designed pixels of the sheet's QR code and corner squares, version 1: in the sheet.
constexpr QRectF kQrDesignV1{960, 144, 56, 56};
constexpr double kSquareDesignSide = 12;
constexpr std::array<QPointF, 4> kSquareDesignTopLeftV1 = {
    {{8, 12}, {1000, 12}, {8, 700}, {1000, 698}}};

// Version 2: in the mark column right of the sheet (x from kSheetDesignSize.width()), a gap of
// kColumnGap from the sheet's edge, the code halfway down the designed sheet. The code is a
// little larger than version 1's, for photos taken from further away.
constexpr double kColumnGap = 16;
constexpr double kQrDesignSide = 64;
constexpr double kColumnLeft = kSheetDesignSize.width() + kColumnGap;
constexpr QRectF kQrDesignV2{kColumnLeft, (kSheetDesignSize.height() - kQrDesignSide) / 2,
                             kQrDesignSide, kQrDesignSide};
constexpr double kColumnSquareLeft = kColumnLeft + (kQrDesignSide - kSquareDesignSide) / 2;
constexpr std::array<QPointF, 4> kSquareDesignTopLeftV2 = {
    {{8, 12}, {kColumnSquareLeft, 12}, {8, 700}, {kColumnSquareLeft, 700 - kSquareRaise}}};

// What a blank prints below its top, designed pixels: its caption and underline, and on a key
// the note on a common mistake under it (output/sheet_pages.cpp: 10 pixels high, a pixel below
// the caption), with a pixel to spare.
constexpr double kCaptionHeight = kBlankPixels + 2;
constexpr double kBelowBlank = 28;
// The underline runs from the caption's baseline this far down (designed pixels): the face puts
// it a pixel or two below the baseline, one pixel thick.
constexpr double kUnderlineReach = 3;
// The date-and-name line ends above the first ruler's top: the first answer's room starts there.
constexpr double kFirstRoomTop = kRulerDesignTopLeft[0].y();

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

QRectF SetMarkQrDesignRect(int version) {
    return version == 1 ? kQrDesignV1 : kQrDesignV2;
}

std::array<QRectF, 4> SetMarkSquareDesignRects(int version) {
    const auto& topLeft = version == 1 ? kSquareDesignTopLeftV1 : kSquareDesignTopLeftV2;
    std::array<QRectF, 4> squares;
    for (std::size_t i = 0; i < squares.size(); ++i)
        squares[i] = QRectF(topLeft[i], QSizeF(kSquareDesignSide, kSquareDesignSide));
    return squares;
}

QRect SetPageDesignRect(QRect sheet, int version) {
    return version == 1 ? sheet : sheet.adjusted(0, 0, kMarkColumnDesignWidth, 0);
}

TSetPageLayout SetPageLayout(int unit, const TSheetOnPaper& place, int version) {
    const QTransform toPaper = place.designToPaper();
    TSetPageLayout layout;
    layout.paper = place.paper;
    layout.qrCode = toPaper.mapRect(SetMarkQrDesignRect(version));
    for (const QRectF& square : SetMarkSquareDesignRects(version))
        layout.cornerSquares.push_back(toPaper.mapRect(square));
    layout.title = toPaper.mapRect(
        QRectF(QPointF(kTitleDesignTopLeft),
               QPointF(kTitleDesignTopLeft.x() + kTitleDesignWidth, kRulerDesignTopLeft[0].y())));
    layout.footTop = toPaper.map(QPointF(0, kFootDesignTop)).y();
    for (std::size_t i = 0; i < layout.rulers.size(); ++i)
        layout.rulers[i] =
            toPaper.mapRect(QRectF(QPointF(kRulerDesignTopLeft[i]), QSizeF(kRulerDesignSize)));
    if (unit < 0 || unit >= int(std::size(kUnitChoices))) return layout;

    const double perPixel = place.millimetresPerPixel;
    const double clearance = perPixel > 0 ? kWritingAreaClearance / perPixel : 0;
    const double ascent = kBlankPixels * 0.88;  // the face's ascent, designed pixels
    const QStringView caption = kUnitChoices[unit].answerBlank;
    const auto runs = AnswerBlankRuns(caption);
    const double captionWidth = advance(caption);
    const auto grown = [](const QRectF& mm, double by) { return mm.adjusted(-by, -by, by, by); };
    for (std::size_t i = 0; i < layout.answers.size(); ++i) {
        TAnswerLayout& answer = layout.answers[i];
        const QPointF blank(kBlankDesignTopLeft[i]);
        // The blank's line: the caption's baseline, the underline just below it.
        const double line = blank.y() + ascent;
        const double rulerEnd = kRulerDesignTopLeft[i].x() + kRulerDesignSize.width();
        const double roomTop =
            i == 0 ? kFirstRoomTop : kBlankDesignTopLeft[i - 1].y() + kBelowBlank;
        for (const auto& [first, last] : runs) {
            const double gapLeft = blank.x() + advance(caption.left(first));
            const double gapRight = blank.x() + advance(caption.left(last));
            answer.blanks.push_back(toPaper.mapRect(QRectF(
                QPointF(gapLeft, line - kWritingAreaDesignHeight), QPointF(gapRight, line))));
            if (version == 1) {
                // A blank that starts with its gap lies 6 designed pixels right of its ruler's
                // frame: the area keeps a further millimetre from it, so that a frame a scan
                // registers that far off never reaches the cut-out.
                const double left = gapLeft + (first == 0 ? clearance : 0);
                const QRectF area(QPointF(left + clearance, line - kWritingAreaDesignHeight),
                                  QPointF(gapRight - clearance, line));
                answer.areas.push_back(toPaper.mapRect(area));
                continue;
            }
            // The room: from the ruler's end (or the word before the gap) to the word after it,
            // from what is printed above down to the line. Millimetres from here on.
            const double roomLeft = first == 0 ? rulerEnd : gapLeft;
            const QRectF room =
                toPaper.mapRect(QRectF(QPointF(roomLeft, roomTop), QPointF(gapRight, line)));
            // Digits run past it on the sides and below; above, the cut-out keeps clear of what
            // is printed there by the registration's tolerance.
            answer.areas.push_back(room.adjusted(-kWritingOverrun,
                                                 kWritingAreaClearance + kPrintedTolerance,
                                                 kWritingOverrun, kWritingOverrun));
        }

        // What the page prints in or near the cut-outs: the rulers (the answer's own beside it,
        // the one above reaching its top-left corner), each word of the caption, the underline
        // along the whole caption, and a key's note under it.
        std::vector<QRectF> printed(layout.rulers.begin(), layout.rulers.end());
        for (qsizetype at = 0; at < caption.size();) {
            const auto run = std::find_if(runs.begin(), runs.end(),
                                          [at](const auto& r) { return r.first == at; });
            if (run != runs.end()) {
                at = run->second;
                continue;
            }
            qsizetype end = at;
            while (end < caption.size() &&
                   std::none_of(runs.begin(), runs.end(),
                                [end](const auto& r) { return r.first == end; }))
                ++end;
            printed.push_back(toPaper.mapRect(QRectF(
                QPointF(blank.x() + advance(caption.left(at)), blank.y()),
                QPointF(blank.x() + advance(caption.left(end)), blank.y() + kCaptionHeight))));
            at = end;
        }
        printed.push_back(toPaper.mapRect(QRectF(
            QPointF(blank.x(), line), QPointF(blank.x() + captionWidth, line + kUnderlineReach))));
        printed.push_back(
            toPaper.mapRect(QRectF(QPointF(blank.x(), blank.y() + kCaptionHeight),
                                   QPointF(kSheetDesignSize.width(), blank.y() + kBelowBlank))));
        // Only those the cut-outs reach, as the reader needs them.
        for (const QRectF& rect : printed) {
            const QRectF wide = grown(rect, kPrintedTolerance);
            if (std::any_of(answer.areas.begin(), answer.areas.end(), [&](const QRectF& area) {
                    return grown(area, kWritingAreaClearance).intersects(wide);
                }))
                answer.printed.push_back(wide);
        }
    }
    return layout;
}
