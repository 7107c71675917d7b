// The set page's layout in millimetres against the page the program draws, for every answer unit,
// pupils' pages and keys, several problem sets: with the scan marks left off, the places the
// marks go are white paper, and every writing area's cut-out holds no ink but where the layout
// says the page prints; with them, the squares are solid black where the layout puts them and the
// QR code reads back as the page's mark. The marks keep clear of every place a pupil writes, and
// the squares alone say which way up the page lies. The layout's rulers are the sheet's rulers,
// and its writing areas hold the room a pupil may use around the blank.
#include <gtest/gtest.h>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "controls/radio_group.h"
#include "controls/spin_edit.h"
#include "model/choices.h"
#include "model/class_set.h"
#include "model/set_mark.h"
#include "model/set_page_layout.h"
#include "model/sheet_design.h"
#include "named_rows.h"
#include "output/file_writer.h"
#include "output/qr_code.h"
#include "output/sheet_pages.h"
#include "ruler/measure.h"
#include "scan/qr_reader.h"
#include "worksheet/form_oxtavel.h"
#include "worksheet/sheet_label.h"

namespace {

using ::PrintTo;  // a failing row prints its name

const QString kCode = QStringLiteral("7K2MQX");
constexpr int kSheets = 3;
// Pixels per millimetre of the painted pages: about what a 200 dpi scan has.
constexpr double kPixelsPerMm = 8;
// The white paper the layout keeps around the QR code, in modules.
constexpr int kQuietModules = 2;
// The blank's underline is at most this thick (millimetres); a row of the writing area's
// clearance is the underline when this share of it is inked.
constexpr double kMaxUnderline = 0.5;
constexpr double kUnderlineShare = 0.9;
// Bars that start away from the scale's zero give every key a note on a common mistake under
// each blank (millimetres of the scale).
constexpr int kStartAwayFromZero = 30;

struct UnitRow {
    std::string name;
    QStringView key;  // of kUnitChoices
};

int unitIndex(QStringView key) {
    for (int row = 0; row < int(std::size(kUnitChoices)); ++row)
        if (kUnitChoices[row].key == key) return row;
    return -1;
}

// The sheet on A4 as every set page with marks of this version puts it, and as a scan reader
// expects it.
TSheetOnPaper a4Place(int version = kSetMarkVersion) {
    return SheetOnPage(SetPageDesignRect(QRect(QPoint(), kSheetDesignSize), version),
                       PdfPageLayout(QPageSize(QPageSize::A4)), kPdfResolution);
}

// How far past a blank pupils' digits run (millimetres), on every side.
constexpr double kOverrun = 2;

// The pixels of the painted page whose centres lie in rect (millimetres).
QRect pixelsIn(const QRectF& mm) {
    const int left = int(std::ceil(mm.left() * kPixelsPerMm - 0.5));
    const int top = int(std::ceil(mm.top() * kPixelsPerMm - 0.5));
    const int right = int(std::floor(mm.right() * kPixelsPerMm - 0.5));
    const int bottom = int(std::floor(mm.bottom() * kPixelsPerMm - 0.5));
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QPointF millimetresOf(QPoint pixel) {
    return QPointF((pixel.x() + 0.5) / kPixelsPerMm, (pixel.y() + 0.5) / kPixelsPerMm);
}

bool isWhite(QRgb pixel) {
    return (pixel & 0xFFFFFF) == 0xFFFFFF;
}

// The pixels of the image inside rect (millimetres) that are not white paper.
std::vector<QPoint> inkIn(const QImage& image, const QRectF& mm) {
    std::vector<QPoint> ink;
    const QRect pixels = pixelsIn(mm) & image.rect();
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            if (!isWhite(image.pixel(x, y))) ink.emplace_back(x, y);
    return ink;
}

std::string describe(const std::vector<QPoint>& ink) {
    if (ink.empty()) return "none";
    const QPointF first = millimetresOf(ink.front());
    const QPointF last = millimetresOf(ink.back());
    return std::to_string(ink.size()) + " pixels, from (" + std::to_string(first.x()) + ", " +
           std::to_string(first.y()) + ") mm to (" + std::to_string(last.x()) + ", " +
           std::to_string(last.y()) + ") mm";
}

QRectF around(const QRectF& rect, double margin) {
    return rect.adjusted(-margin, -margin, margin, margin);
}

class SetPageLayoutOfUnit : public testing::TestWithParam<UnitRow> {
protected:
    void SetUp() override {
        m_unit = unitIndex(GetParam().key);
        ASSERT_GE(m_unit, 0);
        m_form.SetRandomSeed(20261217);
        m_form.RadioGroupUnit->SetItemIndex(m_unit);
        ASSERT_EQ(m_form.RadioGroupUnit->ItemIndex(), m_unit);
        m_layout = SetPageLayout(m_unit, a4Place());
    }

    // Calls check with every page of the set's sheets, pupil's page and key: the first sheets
    // with bars from the scale's zero, the last with bars away from it, whose keys carry a note
    // under each blank.
    void forEveryPage(const std::function<void(const TSetPage&)>& check) {
        for (int sheet = 1; sheet <= kSheets; ++sheet) {
            if (sheet == kSheets) m_form.SpinEditStandard->SetValue(kStartAwayFromZero);
            m_form.DrawSetSheet(kCode, sheet);
            for (const bool key : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << (key ? "key" : "pupil's page") << " of sheet " << sheet);
                check({sheet, key});
            }
        }
    }

    // The page painted as the set writes it, in millimetres of the paper scaled to pixels.
    QImage paint(const TSetPage& page, bool scanMarks) const {
        const QSizeF paper = m_layout.paper * kPixelsPerMm;
        QImage image(int(std::lround(paper.width())), int(std::lround(paper.height())),
                     QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setTransform(a4Place().designToPaper() *
                             QTransform::fromScale(kPixelsPerMm, kPixelsPerMm));
        PaintSetPage(m_form, painter, page, kSheets, kCode, scanMarks);
        return image;
    }

    TSetMark markOf(const TSetPage& page) const {
        return SetPageMark(m_form.SheetPlaces(), page, kSheets, kCode, m_form.SheetRect().height());
    }

    int m_unit = -1;
    TFormOxtavel m_form;
    TSetPageLayout m_layout;
};

// Nothing the sheet prints may stand where a mark goes, nor in a writing area, or a reader would
// take it for the mark or for the pupil's writing.
TEST_P(SetPageLayoutOfUnit, MarksPlacesAndWritingAreasAreWhitePaperWithoutTheMarks) {
    forEveryPage([&](const TSetPage& page) {
        const QImage image = paint(page, false);
        const std::optional<TQrMatrix> code = MakeQrCode(SetMarkText(markOf(page)));
        ASSERT_TRUE(code.has_value());
        const double module = m_layout.qrCode.width() / code->size();
        EXPECT_EQ(describe(inkIn(image, around(m_layout.qrCode, kQuietModules * module))), "none")
            << "in the QR code's place and its quiet zone";
        ASSERT_EQ(m_layout.cornerSquares.size(), 4u);
        for (const QRectF& square : m_layout.cornerSquares)
            EXPECT_EQ(describe(inkIn(image, around(square, square.width() / 2))), "none")
                << "around the square at " << square.x() << ", " << square.y() << " mm";
        if (page.key) return;  // a key prints in the writing areas: the test below
    });
}

// Nothing printed in a cut-out but what the layout names, on pupils' pages and keys.
TEST_P(SetPageLayoutOfUnit, CutOutsHoldNoPrintButWhatTheLayoutNames) {
    forEveryPage([&](const TSetPage& page) {
        const QImage image = paint(page, false);

        // In each cut-out, ink only where the layout says the page prints; on a key, also its
        // answers in red, in their blanks.
        for (int answer = 0; answer < kMarkProblems; ++answer) {
            const TAnswerLayout& layout = m_layout.answers[answer];
            for (const QRectF& area : layout.areas) {
                SCOPED_TRACE(testing::Message() << "answer " << answer + 1 << ", area at "
                                                << area.x() << ", " << area.y() << " mm");
                std::vector<QPoint> stray;
                for (const QPoint& p : inkIn(image, around(area, kWritingAreaClearance))) {
                    const QPointF mm = millimetresOf(p);
                    const auto in = [&](const QRectF& r) { return r.contains(mm); };
                    if (std::any_of(layout.printed.begin(), layout.printed.end(), in)) continue;
                    const QColor colour = image.pixelColor(p);
                    // (Red over the paper, antialiased at its edges; the answers' last rows of
                    // pixels lie on the line, a pixel's height
                    // below it: the blanks are taken with the printed rects' tolerance.)
                    const auto inBlank = [&](const QRectF& r) {
                        return around(r, kPrintedTolerance).contains(mm);
                    };
                    if (page.key && colour.red() > colour.green() &&
                        std::any_of(layout.blanks.begin(), layout.blanks.end(), inBlank))
                        continue;
                    stray.push_back(p);
                }
                EXPECT_EQ(describe(stray), "none")
                    << "ink the layout does not name"
                    << (stray.empty() ? ""
                                      : ", the first of colour " +
                                            image.pixelColor(stray.front()).name().toStdString());
            }
        }
    });
}

// The QR code with its quiet zone and every square stay clear of every writing area grown by the
// 2 mm pupils' digits run past it, and of every cut-out, with room to spare.
TEST_P(SetPageLayoutOfUnit, MarksKeepClearOfEveryPlaceAPupilWrites) {
    forEveryPage([&](const TSetPage& page) {
        const std::optional<TQrMatrix> code = MakeQrCode(SetMarkText(markOf(page)));
        ASSERT_TRUE(code.has_value());
        const double module = m_layout.qrCode.width() / code->size();
        std::vector<std::pair<std::string, QRectF>> marks = {
            {"the QR code", around(m_layout.qrCode, kQuietModules * module)}};
        for (const QRectF& square : m_layout.cornerSquares)
            marks.emplace_back("a square", around(square, square.width() / 2));
        for (int answer = 0; answer < kMarkProblems; ++answer)
            for (const QRectF& area : m_layout.answers[answer].areas)
                for (const auto& [name, mark] : marks) {
                    const QRectF writing = around(area, std::max(kOverrun, kWritingAreaClearance));
                    EXPECT_FALSE(writing.intersects(mark))
                        << name << " at " << mark.x() << ", " << mark.y() << " mm reaches answer "
                        << answer + 1 << "'s area at " << area.x() << ", " << area.y() << " mm";
                }
    });
}

TEST_P(SetPageLayoutOfUnit, MarksArePaintedWhereTheLayoutSaysAndTheCodeReadsAsThePagesMark) {
    forEveryPage([&](const TSetPage& page) {
        const QImage image = paint(page, true);
        for (const QRectF& square : m_layout.cornerSquares) {
            SCOPED_TRACE(testing::Message()
                         << "square at " << square.x() << ", " << square.y() << " mm");
            // Solid black up to a pixel from its edges, and white paper from a pixel beyond
            // them to half its side away.
            const QRectF inside = around(square, -1 / kPixelsPerMm);
            const QRect pixels = pixelsIn(inside);
            int black = 0;
            for (int y = pixels.top(); y <= pixels.bottom(); ++y)
                for (int x = pixels.left(); x <= pixels.right(); ++x)
                    black += (image.pixel(x, y) & 0xFFFFFF) == 0 ? 1 : 0;
            EXPECT_EQ(black, pixels.width() * pixels.height());
            const QRectF beyond = around(square, 1 / kPixelsPerMm);
            std::vector<QPoint> ring;
            for (const QPoint& p : inkIn(image, around(square, square.width() / 2)))
                if (!beyond.contains(millimetresOf(p))) ring.push_back(p);
            EXPECT_EQ(describe(ring), "none") << "ink beside the square";
        }

        const TSetMark mark = markOf(page);
        const std::vector<TFoundCode> codes = FindQrCodes(image);
        ASSERT_EQ(codes.size(), 1u);
        EXPECT_EQ(codes[0].text, SetMarkText(mark));
        EXPECT_EQ(ParseSetMark(codes[0].text), std::optional(mark));
        // Upright, inside the code's place: its corners in their order, within a module.
        ASSERT_EQ(codes[0].corners.size(), 4);
        const QRectF place = m_layout.qrCode;
        // The code is painted whole device pixels a module, so it may come out a little
        // smaller than its place, centred in it.
        const double module = place.width() / MakeQrCode(SetMarkText(mark))->size();
        QPointF centre;
        for (const QPointF& corner : codes[0].corners) centre += corner / kPixelsPerMm / 4;
        EXPECT_LT(QLineF(centre, place.center()).length(), module)
            << "centre at " << centre.x() << ", " << centre.y() << " mm";
        for (int i = 0; i < 4; ++i) {
            const QPointF found = codes[0].corners[i] / kPixelsPerMm;
            SCOPED_TRACE(testing::Message()
                         << "corner " << i << " at " << found.x() << ", " << found.y() << " mm");
            EXPECT_TRUE(around(place, 1 / kPixelsPerMm).contains(found));
            // Upright: top-left, top-right, bottom-right, bottom-left.
            EXPECT_EQ(found.x() > centre.x(), i == 1 || i == 2);
            EXPECT_EQ(found.y() > centre.y(), i == 2 || i == 3);
        }
    });
}

// A version-1 page's writing areas follow the blank's caption as its own font sets it: each run of
// spaces, less the clearance on either side, from the caption's baseline up; the unit's
// characters stand right of each area.
TEST_P(SetPageLayoutOfUnit, Version1WritingAreasLieBetweenTheCaptionsCharactersInTheBlanksFont) {
    const TSheetOnPaper place = a4Place(1);
    const TSetPageLayout layout = SetPageLayout(m_unit, place, 1);
    const QTransform toDesign = place.designToPaper().inverted();
    const double clearance = kWritingAreaClearance / place.millimetresPerPixel;
    const QStringView caption = kUnitChoices[m_unit].answerBlank;
    const auto runs = AnswerBlankRuns(caption);
    ASSERT_FALSE(runs.empty());
    const auto labels = m_form.AnswerLabels();
    for (int answer = 0; answer < kMarkProblems; ++answer) {
        SCOPED_TRACE(testing::Message() << "answer " << answer + 1);
        const TSheetLabel* label = labels[answer];
        ASSERT_EQ(label->Caption(), caption.toString());
        EXPECT_EQ(QPoint(label->Left(), label->Top()), kBlankDesignTopLeft[answer]);
        const QFontMetricsF metrics(label->Font());
        const std::vector<QRectF>& areas = layout.answers[answer].areas;
        ASSERT_EQ(areas.size(), runs.size());
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const QRectF area = toDesign.mapRect(areas[i]);
            const double runLeft =
                label->Left() + metrics.horizontalAdvance(caption.left(runs[i].first).toString());
            const double runRight =
                label->Left() + metrics.horizontalAdvance(caption.left(runs[i].second).toString());
            // A blank's first gap keeps a further clearance from the ruler's frame before it.
            const double leading = runs[i].first == 0 ? clearance : 0;
            EXPECT_NEAR(area.left(), runLeft + clearance + leading, 0.05) << "run " << i;
            EXPECT_NEAR(area.right(), runRight - clearance, 0.05) << "run " << i;
            EXPECT_NEAR(area.bottom(), label->Top() + metrics.ascent(), 0.5) << "run " << i;
            EXPECT_NEAR(area.height(), kWritingAreaDesignHeight, 1e-9);
        }
    }
}

// A writing area holds the room a pupil may use: its blank (the caption's gap, as the blank's own
// font sets it) and the 2 mm digits run past it left, right and below; above the line, room for
// digits 12 mm tall that sit 2 mm below it. The cut-outs of one answer's two areas overlap only
// over the unit word between them.
TEST_P(SetPageLayoutOfUnit, WritingAreasHoldTheBlankAndWhatRunsPastIt) {
    const QTransform toPaper = a4Place().designToPaper();
    const QStringView caption = kUnitChoices[m_unit].answerBlank;
    const auto runs = AnswerBlankRuns(caption);
    const auto labels = m_form.AnswerLabels();
    for (int answer = 0; answer < kMarkProblems; ++answer) {
        SCOPED_TRACE(testing::Message() << "answer " << answer + 1);
        const TSheetLabel* label = labels[answer];
        const QFontMetricsF metrics(label->Font());
        const double line = label->Top() + metrics.ascent();
        const TAnswerLayout& layout = m_layout.answers[answer];
        ASSERT_EQ(layout.areas.size(), runs.size());
        ASSERT_EQ(layout.blanks.size(), runs.size());
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const double left =
                label->Left() + metrics.horizontalAdvance(caption.left(runs[i].first).toString());
            const double right =
                label->Left() + metrics.horizontalAdvance(caption.left(runs[i].second).toString());
            const QRectF blank = toPaper.mapRect(QRectF(QPointF(left, line), QPointF(right, line)));
            const QRectF& area = layout.areas[i];
            EXPECT_NEAR(layout.blanks[i].left(), blank.left(), 0.05);
            EXPECT_NEAR(layout.blanks[i].right(), blank.right(), 0.05);
            EXPECT_NEAR(layout.blanks[i].bottom(), blank.bottom(), 0.15);
            EXPECT_LE(area.left() - 1e-9, blank.left() - kOverrun);
            EXPECT_GE(area.right() + 1e-9, blank.right() + kOverrun);
            EXPECT_GE(area.bottom(), blank.bottom() + kOverrun);
            EXPECT_LE(area.top(), blank.bottom() - 12 - kOverrun);
        }
        if (runs.size() == 2) {
            const QRectF both = around(layout.areas[0], kWritingAreaClearance) &
                                around(layout.areas[1], kWritingAreaClearance);
            const QRectF word = layout.blanks[1].left() > layout.blanks[0].right()
                                    ? QRectF(QPointF(layout.blanks[0].right(), both.top()),
                                             QPointF(layout.blanks[1].left(), both.bottom()))
                                    : QRectF();
            EXPECT_GE(both.left(), word.left());
            EXPECT_LE(both.right(), word.right());
        }
    }
}

// The squares alone say which way up a page lies: the quadrilateral of their centres (top-left,
// top-right, bottom-right, bottom-left) has sides that no half or quarter turn maps onto
// themselves.
TEST_P(SetPageLayoutOfUnit, SquaresAloneTellWhichWayUp) {
    ASSERT_EQ(m_layout.cornerSquares.size(), 4u);
    const QRectF* s = m_layout.cornerSquares.data();
    const QPointF corners[] = {s[0].center(), s[1].center(), s[3].center(), s[2].center()};
    double sides[4];
    for (int i = 0; i < 4; ++i) sides[i] = QLineF(corners[i], corners[(i + 1) % 4]).length();
    for (int turn = 1; turn < 4; ++turn) {
        double largest = 0;
        for (int i = 0; i < 4; ++i)
            largest = std::max(largest, std::abs(sides[i] - sides[(i + turn) % 4]));
        EXPECT_GT(largest, 10.0) << "a turn by " << turn * 90 << "° looks the same (mm)";
    }
}

INSTANTIATE_TEST_SUITE_P(Units, SetPageLayoutOfUnit,
                         testing::Values(UnitRow{"Centimetre", u"centimetre"}, UnitRow{"Cm", u"cm"},
                                         UnitRow{"CmAndMm", u"cm-mm"}, UnitRow{"NoUnit", u"none"}),
                         rowName<UnitRow>);

// The layout's rulers and title are where the sheet has them, in the designed sheet's frame.
TEST(SetPageLayout, RulersAndTitleAreTheSheetsOwn) {
    TFormOxtavel form;
    const TSheetOnPaper place = a4Place();
    const QTransform toPaper = place.designToPaper();
    const TSetPageLayout layout = SetPageLayout(0, place);
    const auto rulers = form.Rulers();
    for (std::size_t i = 0; i < rulers.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "Measure" << i + 1);
        const QRectF drawn = toPaper.mapRect(
            QRectF(rulers[i]->Left(), rulers[i]->Top(), rulers[i]->Width(), rulers[i]->Height()));
        EXPECT_NEAR(layout.rulers[i].left(), drawn.left(), 1e-9);
        EXPECT_NEAR(layout.rulers[i].top(), drawn.top(), 1e-9);
        EXPECT_NEAR(layout.rulers[i].right(), drawn.right(), 1e-9);
        EXPECT_NEAR(layout.rulers[i].bottom(), drawn.bottom(), 1e-9);
    }
    // The title's box starts where its label does and holds the label's width in every unit,
    // with room for a score before the date-and-name line; its foot is the first ruler's top.
    for (int unit = 0; unit < int(std::size(kUnitChoices)); ++unit) {
        form.RadioGroupUnit->SetItemIndex(unit);
        SCOPED_TRACE(testing::Message() << "unit " << unit);
        const QRectF title = toPaper.mapRect(QRectF(form.Label00->Bounds()));
        EXPECT_NEAR(layout.title.left(), title.left(), 1e-9);
        EXPECT_NEAR(layout.title.top(), title.top(), 1e-9);
        EXPECT_LE(title.right(), layout.title.right());
        EXPECT_NEAR(layout.title.bottom(), layout.rulers[0].top(), 1e-9);
        EXPECT_GE(toPaper.map(QPointF(kDateLineLeft, 0)).x() - layout.title.right(), 15.0)
            << "millimetres for the score";
    }
    EXPECT_EQ(layout.paper, QSizeF(297, 210));
}

}  // namespace

// The reader's layout comes from the mark alone; it is where the writer put the sheet, whether
// the settings line wraps (the default settings wrap it: a taller sheet, printed smaller) or not.
TEST(SetPageLayout, FromTheMarkIsWhereTheWriterFitsTheSheet) {
    TFormOxtavel form;
    for (const QString& foot : {QString(), QStringLiteral("短い表題")}) {
        if (!foot.isEmpty()) form.LabelHyoudai1->SetCaption(foot);
        SCOPED_TRACE(foot.isEmpty() ? "the default settings line" : "a one-line foot");
        const QRect sheet = form.SheetRect();
        const TSetMark mark = SetPageMark(form.SheetPlaces(), TSetPage{1, false}, 30,
                                          QStringLiteral("7K2MQX"), sheet.height());
        const std::optional<TSetMark> read = ParseSetMark(SetMarkText(mark));
        ASSERT_TRUE(read.has_value());
        const std::optional<TSetPageLayout> reader = ClassSetPageLayout(*read);
        ASSERT_TRUE(reader.has_value());
        const TSetPageLayout writer = SetPageLayout(
            mark.unit, SheetOnPage(SetPageDesignRect(sheet),
                                   PdfPageLayout(QPageSize(QPageSize::A4)), kPdfResolution));
        EXPECT_EQ(reader->qrCode, writer.qrCode);
        EXPECT_EQ(reader->cornerSquares, writer.cornerSquares);
        EXPECT_EQ(reader->answers[5].areas, writer.answers[5].areas);
    }
}

// A page printed with version-1 marks is read in the layout it was printed with: the marks in
// the sheet, the sheet fitted alone.
TEST(SetPageLayout, OfAVersion1MarkIsTheOldPages) {
    TFormOxtavel form;
    const QRect sheet = form.SheetRect();
    TSetMark mark = SetPageMark(form.SheetPlaces(), TSetPage{1, false}, 30,
                                QStringLiteral("7K2MQX"), sheet.height());
    mark.version = 1;
    const std::optional<TSetPageLayout> reader = ClassSetPageLayout(mark);
    ASSERT_TRUE(reader.has_value());
    const TSheetOnPaper place =
        SheetOnPage(sheet, PdfPageLayout(QPageSize(QPageSize::A4)), kPdfResolution);
    EXPECT_EQ(reader->qrCode, place.designToPaper().mapRect(QRectF(960, 144, 56, 56)));
    const TSetPageLayout writer = SetPageLayout(mark.unit, place, 1);
    EXPECT_EQ(reader->cornerSquares, writer.cornerSquares);
    EXPECT_EQ(reader->answers[2].areas, writer.answers[2].areas);
    mark.version = 2;
    EXPECT_NE(ClassSetPageLayout(mark)->qrCode, reader->qrCode);
}
