// Printing one sheet to a PDF file: the form's whole print path onto a high-resolution
// PDF printer; and a class set of 30 sheets, each followed by its key (60 pages), through the
// PDF writer. Run by hand:
//   bench_print --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <QPrinter>
#include <QTemporaryDir>

#include "output/print_jobs.h"
#include "worksheet/form_oxtavel.h"

namespace {

void PrintSheetToPdf(benchmark::State& state) {
    QTemporaryDir dir;
    TFormOxtavel form;
    form.SetRandomSeed(1);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setOutputFileName(dir.filePath(QStringLiteral("sheet.pdf")));
    for (auto _ : state) {
        const QString error = PrintSheet(form, printer, PlainPrintServerWaiter());
        if (!error.isEmpty()) state.SkipWithError(qPrintable(error));
    }
}
BENCHMARK(PrintSheetToPdf)->Unit(benchmark::kMillisecond);

void ClassSetOf30WithKeys(benchmark::State& state) {
    QTemporaryDir dir;
    TFormOxtavel form;
    form.SetRandomSeed(1);
    TClassSetRequest request;
    request.sheets = 30;
    request.answers = TAnswerPlacement::Each;
    request.code = QStringLiteral("7K2MQX");
    const QString path = dir.filePath(QStringLiteral("set.pdf"));
    for (auto _ : state) {
        const TPdfResult result = WriteClassSetPdf(form, path, request);
        if (!result.written()) state.SkipWithError(qPrintable(result.reason));
    }
}
BENCHMARK(ClassSetOf30WithKeys)->Unit(benchmark::kMillisecond);

}  // namespace
