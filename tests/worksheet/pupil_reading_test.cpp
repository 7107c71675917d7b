#include <gtest/gtest.h>
#include <QDir>
#include "class_set_scan.h"
#include "model/answers.h"
#include "output/sheet_pages.h"
#include "scan/answer_reading.h"
#include "scan/scan_page.h"
#include "test_sheets.h"

namespace {
TEST(Look, Dump) {
    QDir().mkpath("/tmp/h4x/look");
    for (int unit = 0; unit < 4; ++unit) {
        auto pages = class_set_scan::printedPupilPages(unit, 1);
        auto& page = pages[0];
        for (int a = 0; a < 6; ++a) {
            const TMarkProblem pr = page.mark.problems[a];
            QStringList texts = AnswerTexts(pr.length, unit);
            for (int area = 0; area < texts.size(); ++area)
                class_set_scan::writeAnswerText(page, a, area, texts[area], a * 5 + area * 3 + unit,
                                                {QStringLiteral("Breip"), a == 4 ? 80.0 : 100.0});
        }
        const TScanPage read = ReadScanPage(page.image, ClassSetPageLayout);
        ASSERT_EQ(read.kind, TScanPageKind::Pupil);
        const auto layout = ClassSetPageLayout(*read.mark);
        for (int a = 0; a < 6; ++a)
            for (int area = 0; area < int(read.answers[a].size()); ++area) {
                const auto& cut = read.answers[a][area];
                const TSegmentRequest req =
                    SegmentRequestOf(cut.image, layout->answers[a], area, unit);
                QImage img = cut.image.convertToFormat(QImage::Format_RGB32);
                for (int x = 0; x < img.width(); ++x)
                    if (req.lineRow >= 0 && req.lineRow < img.height())
                        img.setPixel(x, req.lineRow, qRgb(255, 0, 0));
                for (const QRect& r : req.printed) {
                    for (int y = std::max(0, r.top()); y <= std::min(img.height() - 1, r.bottom());
                         ++y)
                        for (int x = std::max(0, r.left());
                             x <= std::min(img.width() - 1, r.right()); ++x) {
                            QRgb p = img.pixel(x, y);
                            img.setPixel(x, y, qRgb(qRed(p), qGreen(p) / 2 + 60, qBlue(p)));
                        }
                }
                const auto seg = SegmentAnswer(req, [](const std::vector<QImage>& marks, QString*) {
                    std::vector<TDigitProbabilities> v;
                    for (const auto& m : marks) {
                        (void)m;
                        TDigitProbabilities p{};
                        p.fill(0.05f);
                        p[5] = 0.5f;
                        v.push_back(p);
                    }
                    return v;
                });
                for (const auto& g : seg.glyphs) {
                    QRect b = g.box;
                    QRgb c = g.kind == TWrittenGlyph::Kind::Digit   ? qRgb(0, 0, 255)
                             : g.kind == TWrittenGlyph::Kind::Point ? qRgb(255, 0, 255)
                                                                    : qRgb(0, 160, 0);
                    for (int x = b.left(); x <= b.right(); ++x) {
                        img.setPixel(x, b.top(), c);
                        img.setPixel(x, b.bottom(), c);
                    }
                    for (int y = b.top(); y <= b.bottom(); ++y) {
                        img.setPixel(b.left(), y, c);
                        img.setPixel(b.right(), y, c);
                    }
                }
                {
                    std::vector<int> inRect, outside, line;
                    for (int y = 0; y < cut.image.height(); ++y)
                        for (int x = 0; x < cut.image.width(); ++x) {
                            int g = cut.image.constScanLine(y)[x];
                            if (g > 200) continue;
                            bool in = false;
                            for (const QRect& r : req.printed)
                                if (r.contains(x, y)) in = true;
                            if (std::abs(y - req.lineRow) < 12 && !in)
                                line.push_back(g);
                            else if (in)
                                inRect.push_back(g);
                            else
                                outside.push_back(g);
                        }
                    auto pct = [](std::vector<int> v, double q) {
                        if (v.empty()) return -1;
                        std::sort(v.begin(), v.end());
                        return v[size_t(q * (v.size() - 1))];
                    };
                    printf("  line %d/%d/%d  rect %d/%d/%d  pencil %d/%d/%d\n", pct(line, 0.05),
                           pct(line, 0.2), pct(line, 0.5), pct(inRect, 0.05), pct(inRect, 0.2),
                           pct(inRect, 0.5), pct(outside, 0.05), pct(outside, 0.2),
                           pct(outside, 0.5));
                }
                printf("unit %d answer %d area %d: %s inked %d size %dx%d line %d glyphs %d\n",
                       unit, a + 1, area,
                       qPrintable(AnswerTexts(page.mark.problems[a].length, unit).join('|')),
                       cut.inked, img.width(), img.height(), req.lineRow, int(seg.glyphs.size()));
                img.save(
                    QStringLiteral("/tmp/h4x/look/u%1_a%2_%3.png").arg(unit).arg(a + 1).arg(area));
            }
    }
}
}  // namespace
