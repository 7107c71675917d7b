// Oxtavel: the program entry. Opens the worksheet window; without a display, or with
// --pdf, writes the worksheet to a PDF file instead.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrinter>
#include <QTimer>
#include <cstdio>

#include "worksheet/app_setup.h"
#include "worksheet/form_oxtavel.h"
#include "worksheet/sheet_view.h"

namespace {

const char* const kDefaultPdf = "worksheet.pdf";

bool hasDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

bool wantsPdf(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]).startsWith("--pdf")) return true;
    return false;
}

// Quits once the sheet has been painted for the first time (start-up timing).
class QuitAfterFirstPaint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return QObject::eventFilter(watched, event);
    }
};

int writePdf(TFormOxtavel& form, const QString& fileName) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    printer.setPageSize(QPageSize(QPageSize::A4));
    const QString error = form.PrintSheet(printer);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "oxtavel: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("Worksheet written to %s\n",
                qPrintable(QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath())));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Without a window system the sheet is still made, off-screen, and written to a file.
    const bool headless = wantsPdf(argc, argv) || !hasDisplay();
    if (headless && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Oxtavel"));
    QApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Makes printable length-measurement worksheets. With no option it opens the worksheet\n"
        "window; without a display it writes the worksheet to %1 instead.")
                                         .arg(QLatin1String(kDefaultPdf)));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption pdfOption(
        QStringLiteral("pdf"),
        QStringLiteral("Write one sheet with the default settings to <file> as a landscape PDF "
                       "page, and quit."),
        QStringLiteral("file"));
    parser.addOption(pdfOption);
    parser.process(app);

    SetUpApplication(app);
    TFormOxtavel form;

    if (parser.isSet(pdfOption) || !hasDisplay())
        return writePdf(form, parser.isSet(pdfOption) ? parser.value(pdfOption)
                                                      : QString::fromLatin1(kDefaultPdf));

    form.SetErrorReporter([&form](const QString& message) {
        std::fprintf(stderr, "oxtavel: %s\n", qPrintable(message));
        QMessageBox::critical(&form, form.windowTitle(), message);
    });
    if (qEnvironmentVariableIntValue("OXTAVEL_QUIT_AFTER_FIRST_PAINT") == 1)
        form.SheetView()->installEventFilter(new QuitAfterFirstPaint(&form));
    form.show();
    return QApplication::exec();
}
