// Paint timings of one ruler into an image the size of the control, at 1x.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>
#include <benchmark/benchmark.h>

#include "ruler/fonts.h"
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

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(QApplication::style()->standardPalette());
    RegisterFontSubstitutes();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
