/*
 * Paints one ruler into the same image under two settings, saving each at double size; only the
 * initial width is asserted.
 */
#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
#include "ruler/measure.h"
TEST(Smoke, Builds) {
    TMeasure m; EXPECT_EQ(m.Width(), 830);
    m.SetFontSizeCM(12);
    QImage img(830, 100, QImage::Format_RGB32);
    { QPainter p(&img); m.PaintTo(p); }
    // The painter's block has ended by here, so painting is finished before the image is read.
    img.scaled(1660, 200).save("/tmp/ruler.png");
    m.SetTypeCharacterCM(TTypeCharacterCM::cmSign); m.SetBarColor(clRed); m.SetTypeUnitKind(TTypeUnitKind::ukEnglish);
    { QPainter p(&img); m.PaintTo(p); }
    img.scaled(1660, 200).save("/tmp/ruler2.png");
}
