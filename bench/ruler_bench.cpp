// Paint timings of one ruler into an image the size of the control, at 1x.
#include <benchmark/benchmark.h>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <limits>

#include "ruler/measure.h"

namespace {

// The worksheet's ruler: FontSizeCM 12, cm01Continue, si01, other properties default.
void configureSheetRuler(TMeasure& ruler) {
    ruler.SetFontSizeCM(12);
    ruler.SetTypeUnitKind(TTypeUnitKind::ukEnglish);
    ruler.SetTypeCharacterCM(TTypeCharacterCM::cm01Continue);
    ruler.SetTypeScaleInterval(TTypeScaleInterval::si01);
}

void paintOnce(TMeasure& ruler, QImage& image) {
    QPainter painter(&image);
    ruler.PaintTo(painter);
}

void paintLoop(benchmark::State& state, TMeasure& ruler) {
    QImage image(ruler.Width(), ruler.Height(), QImage::Format_RGB32);
    // The first paint loads the font database and the glyphs; keep it out of the timing.
    paintOnce(ruler, image);
    for (auto _ : state) {
        paintOnce(ruler, image);
        benchmark::DoNotOptimize(image.constBits());
        benchmark::ClobberMemory();
    }
}

void BM_PaintFigures(benchmark::State& state) {
    TMeasure ruler;
    configureSheetRuler(ruler);
    paintLoop(state, ruler);
}
BENCHMARK(BM_PaintFigures)->Unit(benchmark::kMicrosecond);

void BM_PaintSigns(benchmark::State& state) {
    TMeasure ruler;
    configureSheetRuler(ruler);
    ruler.SetTypeCharacterCM(TTypeCharacterCM::cmSign);
    paintLoop(state, ruler);
}
BENCHMARK(BM_PaintSigns)->Unit(benchmark::kMicrosecond);

// A scale over the whole 32-bit range: millions of millimetres share each pixel column, so
// the cost shows whether painting follows the ruler's width or the scale's length.
void BM_PaintWholeRange(benchmark::State& state) {
    TMeasure ruler;
    configureSheetRuler(ruler);
    ruler.SetScaleMin(std::numeric_limits<std::int32_t>::min());
    ruler.SetScaleMax(std::numeric_limits<std::int32_t>::max());
    paintLoop(state, ruler);
}
BENCHMARK(BM_PaintWholeRange)->Unit(benchmark::kMicrosecond);

}  // namespace
