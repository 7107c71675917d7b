// Google Benchmark on a QApplication on the offscreen platform. The ruler's benchmarks get
// the Fusion palette and the font substitutions; the worksheet's the program's whole set-up.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include "ruler/fonts.h"
#ifdef OXTAVEL_WORKSHEET_SETUP
#include "worksheet/app_setup.h"
#endif

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#ifdef OXTAVEL_WORKSHEET_SETUP
    SetUpApplication(app);
#else
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(QApplication::style()->standardPalette());
    RegisterFontSubstitutes();
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
