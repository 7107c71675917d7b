// New problems and what the teacher then sees: Renew followed by the repaint of the whole
// sheet (texts and all six rulers) into an image, and a change of step, whose corrections of
// the length range draw three sets in all. Run by hand and read the medians, e.g.
//   bench_renew --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <QImage>
#include <QPainter>

#include "controls/radio_group.h"
#include "controls/spin_edit.h"
#include "worksheet/form_oxtavel.h"

namespace {

void paintSheet(const TFormOxtavel& form, QImage& image) {
    QPainter painter(&image);
    form.PaintSheet(painter);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
    benchmark::ClobberMemory();
}

// The renew button: six new problems, then the sheet drawn again.
void BM_RenewAndRepaint(benchmark::State& state) {
    TFormOxtavel form;
    form.SetRandomSeed(1);
    QImage image(form.SheetRect().size(), QImage::Format_RGB32);
    for (auto _ : state) {
        form.Renew(nullptr);
        paintSheet(form, image);
    }
}
BENCHMARK(BM_RenewAndRepaint)->Unit(benchmark::kMillisecond);

// Renew alone, without drawing: the cost of the draws, the table and the ruler writes.
void BM_Renew(benchmark::State& state) {
    TFormOxtavel form;
    form.SetRandomSeed(1);
    for (auto _ : state) form.Renew(nullptr);
}
BENCHMARK(BM_Renew)->Unit(benchmark::kMicrosecond);

// The step from 1 mm to 5 mm with the lengths 12 .. 187: the shortest bar becomes 0 and the
// longest 185, each through its own handler, so Renew runs three times; then the repaint.
void BM_StepChangeAndRepaint(benchmark::State& state) {
    TFormOxtavel form;
    form.SetRandomSeed(2);
    QImage image(form.SheetRect().size(), QImage::Format_RGB32);
    for (auto _ : state) {
        state.PauseTiming();
        form.RadioGroupDivisionRandom->SetItemIndex(0);
        form.SpinEditMMMin->SetValue(12);
        form.SpinEditMMMax->SetValue(187);
        state.ResumeTiming();
        form.RadioGroupDivisionRandom->SetItemIndex(2);
        paintSheet(form, image);
    }
}
BENCHMARK(BM_StepChangeAndRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
