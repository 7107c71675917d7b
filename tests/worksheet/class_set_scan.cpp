/*
 * Produces pictures of worksheet pages, printed and filled in as by pupils, for tests to feed to
 * the scan reader. There are two routes. writeScan has WriteClassSetPdf write a set, puts digits
 * where ReadScanPage locates the paper and saves grey PNG files. The WrittenPage functions paint
 * the pages themselves through renderedSetPages, place the writing by the layout the page's mark
 * leads to, and keep the images in memory, turned to grey by develop. Failures are recorded as
 * non-fatal expectations, and a set that cannot be written or rendered comes back as an empty
 * list.
 */
#include "class_set_scan.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <iterator>

#include "controls/radio_group.h"
#include "model/choices.h"
#include "model/page_fit.h"
#include "model/set_page_layout.h"
#include "model/settings_file.h"
#include "output/file_writer.h"

#include "model/class_set.h"
#include "output/sheet_pages.h"
#include "scan/scan_page.h"
#include "scan/scan_reader.h"
#include "test_sheets.h"
#include "worksheet/form_oxtavel.h"
#include "worksheet/settings_io.h"

namespace class_set_scan {

namespace {

// Indexed by (answer + area) % 6 in writeScan, so two areas of one answer get different digits:
// answer 5 has "3" in area 0 and "12" in area 1.
const char* const kDigits[] = {"3", "12", "7", "45", "10", "8"};

// What pupils write, by unit key: the numbers of each answer's first writing area, and for
// "cm, mm" the millimetres of its second.
struct UnitTexts {
    QStringView key;
    std::array<const char*, 6> first;
    // Null pointers for the units with a single writing area; textFor then returns a null string
    // for a second area.
    std::array<const char*, 6> second;
};
constexpr UnitTexts kTexts[] = {
    {u"centimetre", {"8", "12", "5.6", "10", "3", "12.6"}, {}},
    {u"cm", {"12.6", "8", "125", "4.5", "20", "9"}, {}},
    {u"cm-mm", {"12", "3", "8", "10", "6", "4"}, {"6", "5", "9", "2", "7", "8"}},
    {u"none", {"125", "8.4", "60", "9", "12.6", "47"}, {}},
};

// Picks the text by answer and sheet together, so neighbouring answers differ, and so does the
// same answer on neighbouring sheets. With the key "cm-mm", sheet 1 and answer 5 give index 6 % 6
// = 0: "12" in area 0 and "6" in area 1. Units are matched by key, so the order of kTexts does not
// matter, but unit must be a valid index into kUnitChoices.
QString textFor(int unit, int sheet, int answer, int area) {
    for (const UnitTexts& texts : kTexts) {
        if (texts.key != kUnitChoices[unit].key) continue;
        const auto& column = area == 0 ? texts.first : texts.second;
        return QString::fromLatin1(column[std::size_t((answer + sheet) % 6)]);
    }
    // A unit whose key is not in kTexts still gets something to write.
    return QStringLiteral("8");
}

QFont face(int which) {
    QFont font(which % 2 == 0 ? QStringLiteral("DkgHandwriting") : QStringLiteral("Breip"));
    font.setPixelSize(100);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// What a pupil leaves on a blank without writing there (PencilStyle::leftovers): on an even
// seed an eraser's smudge, a soft cloud with the ghost of the digits rubbed out; on an odd one
// digits written on the back of the sheet, showing through mirrored.
void leaveMarks(QPainter& painter, const QRectF& blank, int seed) {
    // The greys below are shares of this white: 0.88 gives 224 for the cloud's centre, 0.94 gives
    // 240 for the rubbed-out digits and 0.95 gives 242 for those showing through.
    const int paper = 255;
    // The painter goes on to the sheet's other blanks, so the brush and above all the mirroring
    // must not outlast this call.
    painter.save();
    if (seed % 2 == 0) {
        const QPointF centre(blank.center().x(), blank.bottom() - 3);
        QRadialGradient cloud(centre, 7);
        const int darkest = int(std::lround(0.88 * paper));
        // Black at alpha 255 - 224 = 31 over white paper comes out as grey 224, and over print it
        // darkens instead of covering it.
        cloud.setColorAt(0, QColor(0, 0, 0, paper - darkest));
        cloud.setColorAt(1, QColor(0, 0, 0, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(cloud);
        // The gradient is already transparent 7 mm from the centre, so the cloud fades out
        // sideways before the ellipse ends at 9 mm.
        painter.drawEllipse(centre, 9, 5);
        test_sheets::writeAsPupil(painter, blank, QStringLiteral("36"), seed, face(seed),
                                  int(std::lround(0.94 * paper)));
    } else {
        // Together the three steps map x to 2 * centre - x, so the blank falls onto itself and
        // only the writing in it is reversed. With the centre at 50, a stroke at 45 lands at 55.
        painter.translate(blank.center().x(), 0);
        painter.scale(-1, 1);
        painter.translate(-blank.center().x(), 0);
        test_sheets::writeAsPupil(painter, blank, QStringLiteral("74"), seed, face(seed),
                                  int(std::lround(0.95 * paper)));
    }
    painter.restore();
}

}  // namespace

// Each pattern stands for one sheet and needs a character for each of the kMarkProblems answers;
// 'w' has digits written in all areas of that answer, anything else leaves it blank. The files are
// returned in page order. The checks are EXPECT with an explicit return, because ASSERT cannot be
// used in a function that returns a value.
QStringList writeScan(const QString& folder, const QString& code,
                      const std::vector<const char*>& patterns) {
    const QDir dir(folder);
    const QString pdf = dir.filePath(QStringLiteral("set.pdf"));
    TFormOxtavel form;
    TClassSetRequest request;
    request.sheets = int(patterns.size());
    request.answers = TAnswerPlacement::None;
    request.code = code;
    request.scanMarks = true;
    const TFileResult written = WriteClassSetPdf(form, pdf, request);
    EXPECT_TRUE(written.written()) << written.reason.toStdString();
    if (!written.written()) return {};

    QStringList files;
    for (int i = 0; i < int(patterns.size()); ++i) {
        QString failure;
        QImage image = ReadScanPageImage(pdf, i + 1, &failure);
        EXPECT_FALSE(image.isNull()) << failure.toStdString();
        if (image.isNull()) return {};
        image = image.convertToFormat(QImage::Format_RGB32);
        // Where the reader finds the paper on this image: there the digits go.
        const TScanPage page = ReadScanPage(image, ClassSetPageLayout);
        EXPECT_EQ(page.kind, TScanPageKind::Pupil)
            << "page " << i + 1 << ": " << page.reason.toStdString();
        if (page.kind != TScanPageKind::Pupil) return {};
        const std::optional<TSetPageLayout> layout = ClassSetPageLayout(*page.mark);
        for (int answer = 0; answer < kMarkProblems; ++answer) {
            if (patterns[std::size_t(i)][answer] != 'w') continue;
            for (int area = 0; area < int(layout->answers[std::size_t(answer)].areas.size());
                 ++area)
                test_sheets::writeDigits(image, page.paperToImage, *layout, answer, area,
                                         QString::fromLatin1(kDigits[(answer + area) % 6]));
        }
        const QString file = dir.filePath(QStringLiteral("scan-%1.png").arg(i + 1));
        EXPECT_TRUE(image.convertToFormat(QImage::Format_Grayscale8).save(file))
            << file.toStdString();
        files << QDir(folder).absoluteFilePath(file);
    }
    return files;
}

QTransform WrittenPage::paperToImage() const {
    // Paper coordinates are millimetres from the page's top left corner; at 150 dpi one millimetre
    // is about 5.9 pixels.
    return QTransform::fromScale(dpi / 25.4, dpi / 25.4);
}

namespace {

// The pupils' pages of a set of `sheets` sheets as the program prints them, rendered as the
// reader renders a scanner's PDF and scaled to dpi, in colour, nothing written yet.
std::vector<WrittenPage> renderedSetPages(int unit, int sheets, const QString& code,
                                          int markVersion, double dpi,
                                          const QStringList& settings = {}) {
    TFormOxtavel form;
    for (const QString& setting : settings) {
        const TSettingsParse parsed = ParseSettingAssignment(setting);
        EXPECT_TRUE(parsed.ok()) << setting.toStdString();
        ApplySettingsChange(form, parsed.change);
    }
    // Set after the settings, so the unit argument wins over a setting that also chooses a unit.
    form.RadioGroupUnit->SetItemIndex(unit);
    // The set's pupils' pages as the program writes them, each fitted as its marks' version
    // fits it, then rendered as the reader renders a scanner's PDF: the QR code's modules come
    // out as a printer prints them, not snapped to the test's coarse pixels.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("set.pdf"));
    std::vector<WrittenPage> pages;
    const TFileResult written = WritePdfFile(
        pdf, QStringLiteral("set"),
        [&](QPainter& painter, QPdfWriter& writer) {
            const QSize area = writer.pageLayout().paintRectPixels(writer.resolution()).size();
            for (int k = 1; k <= sheets; ++k) {
                // A QPdfWriter starts on its first page, so a call for sheet 1 would leave an
                // empty page in front and shift every page number read back below.
                if (k > 1) writer.newPage();
                // Sheet k is drawn in the form first, because the mark takes its places and height
                // from the form.
                form.DrawSetSheet(code, k);
                WrittenPage page;
                page.mark = SetPageMark(form.SheetPlaces(), TSetPage{k, false}, sheets, code,
                                        form.SheetRect().height());
                // writePages and writeAnswerText look up the blanks by version, so the mark must
                // carry the one the page is painted with.
                page.mark.version = markVersion;
                pages.push_back(page);
                const QRect rect = SetPageDesignRect(form.SheetRect(), markVersion);
                const QSize printed = FitToPage(rect.size(), area);
                painter.save();
                // The fitted size is in whole pixels, so width and height may round differently; a
                // factor for each axis makes the design rectangle span exactly that size.
                painter.scale(qreal(printed.width()) / rect.width(),
                              qreal(printed.height()) / rect.height());
                painter.setClipRect(rect);
                PaintSetPage(form, painter, TSetPage{k, false}, sheets, code, true, markVersion);
                painter.restore();
            }
            return true;
        },
        QPageSize(QPageSize::A4));
    EXPECT_TRUE(written.written()) << written.reason.toStdString();
    if (!written.written()) return {};

    for (int k = 1; k <= sheets; ++k) {
        WrittenPage& page = pages[std::size_t(k - 1)];
        QString failure;
        QImage image = ReadScanPageImage(pdf, k, &failure);
        EXPECT_FALSE(image.isNull()) << failure.toStdString();
        if (image.isNull()) return {};
        image = image.convertToFormat(QImage::Format_RGB32);
        // A4 lies on its side here, 297 mm wide. A dpi of 0 or less keeps the reader's own
        // resolution, as does one within 1 dpi of it. For 150 dpi the page becomes 1754 by 1240
        // pixels.
        if (dpi > 0 && std::abs(image.width() * 25.4 / 297 - dpi) > 1)
            image =
                image.scaled(int(std::lround(297 / 25.4 * dpi)), int(std::lround(210 / 25.4 * dpi)),
                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Taken from the real width, since rounding to whole pixels moves it slightly: 1754 pixels
        // are 150.005 dpi. paperToImage relies on this value.
        page.dpi = image.width() * 25.4 / 297;
        page.image = image;
    }
    return pages;
}

// The page in grey, as a scanner gives it, with its resolution.
void develop(WrittenPage& page) {
    // Comes after all pencil work in writePages, which is done on the colour image.
    page.image = page.image.convertToFormat(QImage::Format_Grayscale8);
    const int dotsPerMetre = int(std::lround(page.dpi / 0.0254));
    page.image.setDotsPerMeterX(dotsPerMetre);
    page.image.setDotsPerMeterY(dotsPerMetre);
}

// Shared by both writePupilPages overloads. A null style means plain writing: -1 is passed in
// place of a pencil grey, and blanks that are not written on stay untouched.
std::vector<WrittenPage> writePages(int unit, const std::vector<const char*>& patterns,
                                    const QString& code, int markVersion, double dpi,
                                    const PencilStyle* style) {
    std::vector<WrittenPage> pages =
        renderedSetPages(unit, int(patterns.size()), code, markVersion, dpi);
    for (int k = 1; k <= int(pages.size()); ++k) {
        WrittenPage& page = pages[std::size_t(k - 1)];
        const TSetPageLayout layout =
            SetPageLayout(unit, ClassSetPagePlace(page.mark), markVersion);
        QPainter pencil(&page.image);
        pencil.setRenderHint(QPainter::Antialiasing, true);
        pencil.setTransform(page.paperToImage());
        for (int answer = 0; answer < kMarkProblems; ++answer) {
            const std::vector<QRectF>& blanks = layout.answers[std::size_t(answer)].blanks;
            for (int area = 0; area < int(blanks.size()); ++area) {
                QRectF ink;
                // Computed from the position alone, so a page looks the same on every run while
                // handwriting varies between blanks. The seed's parity also picks the font: sheet
                // 1, answer 0, area 0 of unit 0 gives 7, which is Breip.
                const int seed = k * 7 + answer * 5 + area * 3 + unit;
                if (patterns[std::size_t(k - 1)][answer] == 'w')
                    ink = test_sheets::writeAsPupil(
                        pencil, blanks[std::size_t(area)], textFor(unit, k, answer, area), seed,
                        face(seed), style ? int(std::lround(style->share * 255)) : -1,
                        style && style->big);
                else if (style && style->leftovers)
                    leaveMarks(pencil, blanks[std::size_t(area)], answer / 2 + k);
                // Pushed for unwritten blanks too, as a null rectangle, so that an index into ink
                // is always the area's index.
                page.ink[std::size_t(answer)].push_back(ink);
            }
        }
        // The painter must let go of the image before develop replaces it.
        pencil.end();
        develop(page);
    }
    return pages;
}

}  // namespace

std::vector<WrittenPage> writePupilPages(int unit, const std::vector<const char*>& patterns,
                                         const QString& code, int markVersion, double dpi) {
    return writePages(unit, patterns, code, markVersion, dpi, nullptr);
}

std::vector<WrittenPage> writePupilPages(int unit, const std::vector<const char*>& patterns,
                                         const PencilStyle& style) {
    return writePages(unit, patterns, QStringLiteral("7K2MQX"), kSetMarkVersion, 150, &style);
}

std::vector<WrittenPage> printedPupilPages(int unit, int sheets, const QStringList& settings,
                                           const QString& code, double dpi) {
    std::vector<WrittenPage> pages =
        renderedSetPages(unit, sheets, code, kSetMarkVersion, dpi, settings);
    for (WrittenPage& page : pages) {
        const TSetPageLayout layout = SetPageLayout(unit, ClassSetPagePlace(page.mark));
        // One null rectangle for each blank, the same shape writePages leaves, so writeAnswerText
        // can fill them in later.
        for (int answer = 0; answer < kMarkProblems; ++answer)
            page.ink[std::size_t(answer)].assign(layout.answers[std::size_t(answer)].blanks.size(),
                                                 QRectF());
        develop(page);
    }
    return pages;
}

void writeAnswerText(WrittenPage& page, int answer, int area, const QString& text, int seed,
                     const Hand& hand) {
    const TSetPageLayout layout =
        SetPageLayout(page.mark.unit, ClassSetPagePlace(page.mark), page.mark.version);
    const std::vector<QRectF>& blanks = layout.answers[std::size_t(answer)].blanks;
    // An area the answer does not have, or an empty text, leaves the page as it is. The answer
    // itself is not checked and must be below kMarkProblems.
    if (area < 0 || area >= int(blanks.size()) || text.isEmpty()) return;
    QPainter pencil(&page.image);
    pencil.setRenderHint(QPainter::Antialiasing, true);
    pencil.setTransform(page.paperToImage());
    const QRectF ink =
        test_sheets::writeAsPupil(pencil, blanks[std::size_t(area)], text, seed, hand.font());
    std::vector<QRectF>& inks = page.ink[std::size_t(answer)];
    if (int(inks.size()) <= area) inks.resize(std::size_t(area) + 1);
    // Writing on the same blank again replaces the recorded rectangle, while the earlier strokes
    // stay in the image.
    inks[std::size_t(area)] = ink;
}

}  // namespace class_set_scan
