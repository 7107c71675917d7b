// The floor that the program's start-up is measured against: the least a Qt Widgets program
// must do to show what the worksheet shows first, one line of Japanese in the IPA face at the
// sheet's title size.
//   oxtavel_floor              opens a window with the line and quits after its first paint
//   oxtavel_floor --pdf FILE   writes the line to a one-page landscape A4 PDF and quits
// Built with the project's flags; started by bench_startup side by side with the program.
#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>

namespace {

// The sheet's title: 29 points on the 96-dpi design is round(29 × 96 / 72) = 39 pixels high.
constexpr int kTitlePixelSize = 39;
// Where the sheet puts its title, in designed pixels.
constexpr int kTitleX = 64;
constexpr int kTitleY = 11;
// The window's size in designed pixels, about that of the worksheet's sheet.
constexpr int kWindowWidth = 1024;
constexpr int kWindowHeight = 740;
// The design's 96 pixels per inch, so that the PDF page holds the line at the sheet's size.
constexpr int kDesignDpi = 96;

const QString kLine = QStringLiteral("何センチメートルでしょう。");

QFont titleFont() {
    QFont font(QStringLiteral("IPAPGothic"));
    font.setPixelSize(kTitlePixelSize);
    return font;
}

void drawLine(QPainter& painter) {
    painter.setFont(titleFont());
    painter.setPen(Qt::black);
    painter.drawText(QRect(kTitleX, kTitleY, kWindowWidth - kTitleX, 2 * kTitlePixelSize),
                     Qt::AlignLeft | Qt::AlignTop, kLine);
}

class LineWidget : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        drawLine(painter);
    }
};

// Quits once the widget has been painted for the first time, as the program does.
class QuitAfterFirstPaint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return QObject::eventFilter(watched, event);
    }
};

int writePdf(const QString& path) {
    QPdfWriter writer(path);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(),
                                     QPageLayout::Millimeter));
    writer.setResolution(kDesignDpi);
    QPainter painter;
    if (!painter.begin(&writer)) return 1;
    drawLine(painter);
    return painter.end() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const char* pdfPath = nullptr;
    if (argc == 3 && std::strcmp(argv[1], "--pdf") == 0) {
        pdfPath = argv[2];
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: %s [--pdf FILE]\n", argv[0]);
        return 2;
    }
    // A file needs no window system, as in the program.
    if (pdfPath) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (pdfPath) return writePdf(QString::fromLocal8Bit(pdfPath));

    LineWidget window;
    window.resize(kWindowWidth, kWindowHeight);
    window.installEventFilter(new QuitAfterFirstPaint(&window));
    window.show();
    return QApplication::exec();
}
