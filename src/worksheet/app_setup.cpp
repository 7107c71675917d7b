#include "worksheet/app_setup.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QIcon>
#include <QIconEngine>
#include <QImageReader>
#include <QLibraryInfo>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QTranslator>

#include <iterator>
#include <optional>

#include "ruler/fonts.h"
#include "worksheet/sheet_style.h"

namespace {

// The sizes the program's icon was drawn at (pixels): a title bar, a task bar and a window
// switcher ask for these; another size is scaled down from the nearest larger one.
constexpr int kIconSizes[] = {16, 32, 48, 256};

// The program's icon, read from its PNG file only when a size of it is first asked for. A
// QIcon made with addFile reads every file at once, and to learn their format loads every image
// plugin installed: 18 million instructions, 7% of a run that writes a one-page PDF, where the
// icon is never shown at all.
class ProgramIconEngine : public QIconEngine {
public:
    QIconEngine* clone() const override { return new ProgramIconEngine(*this); }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (int size : kIconSizes) sizes << QSize(size, size);
        return sizes;
    }

    // Like Qt's own icons: the drawn size nearest above, scaled down to fit, never up.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = shownSide(size);
        return side > 0 ? QSize(side, side) : QSize();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        const int side = shownSide(size);
        if (side <= 0) return QPixmap();
        QPixmap pixmap = drawn(drawnSize(size));
        if (pixmap.width() != side)
            pixmap = pixmap.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (mode == QIcon::Normal || mode == QIcon::Active) return pixmap;
        // Disabled and selected icons as the style draws them from the normal one.
        QStyleOption option;
        option.palette = QApplication::palette();
        return QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

private:
    // The smallest drawn size that is at least as large as the one asked for, else the largest.
    static int drawnSize(const QSize& size) {
        const int wanted = qMax(size.width(), size.height());
        for (int drawn : kIconSizes)
            if (drawn >= wanted) return drawn;
        return kIconSizes[std::size(kIconSizes) - 1];
    }

    static int shownSide(const QSize& size) {
        return qMin(drawnSize(size), qMin(size.width(), size.height()));
    }

    QPixmap drawn(int size) {
        QPixmap& pixmap = m_pixmaps[size];
        if (pixmap.isNull()) {
            // The format is named, so no image plugin needs to be asked.
            QImageReader reader(QStringLiteral(":/icons/oxtavel-%1.png").arg(size), "png");
            pixmap = QPixmap::fromImage(reader.read());
        }
        return pixmap;
    }

    QHash<int, QPixmap> m_pixmaps;
};

// The standard icon of the menu bar's extension button, fetched from the style only when the
// button is first shown, which it is only when the window is too narrow for its menus. Qt's
// standard icons are read with the image format guessed, and the first such guess loads every
// image plugin installed: about 13 million instructions, a twentieth of writing a one-page PDF.
class DeferredStandardIcon : public QIconEngine {
public:
    DeferredStandardIcon(const QStyle* style, QStyle::StandardPixmap which)
        : m_style(style), m_which(which) {}

    QIconEngine* clone() const override { return new DeferredStandardIcon(*this); }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return icon().pixmap(size, scale, mode, state);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return icon().isNull(); }

private:
    const QIcon& icon() {
        if (!m_icon && m_style) m_icon = m_style->standardIcon(m_which);
        if (!m_icon) m_icon = QIcon();
        return *m_icon;
    }

    QPointer<const QStyle> m_style;
    QStyle::StandardPixmap m_which;
    std::optional<QIcon> m_icon;
};

// The sheet's style, with the extension buttons' icons read on first use (see above).
class StartUpStyle : public QProxyStyle {
public:
    explicit StartUpStyle(QStyle* style) : QProxyStyle(style) {}

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override {
        if (which == SP_ToolBarHorizontalExtensionButton ||
            which == SP_ToolBarVerticalExtensionButton)
            return QIcon(new DeferredStandardIcon(baseStyle(), which));
        return QProxyStyle::standardIcon(which, option, widget);
    }
};

// Gives the application its icon back at the first Paint event of the widget it watches.
class IconAfterFirstPaint : public QObject {
public:
    IconAfterFirstPaint(const QIcon& icon, QObject* parent) : QObject(parent), m_icon(icon) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            // After this paint is done, not in the middle of it.
            QTimer::singleShot(0, qApp, [icon = m_icon] { QApplication::setWindowIcon(icon); });
            watched->removeEventFilter(this);
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QIcon m_icon;
};

}  // namespace

void SetUpApplication(QApplication& app) {
    // The icons are compiled into a static library; this call keeps them in the program.
    Q_INIT_RESOURCE(oxtavel_icons);
    // Every window and dialog shows the program's icon, and the desktop groups the windows under
    // the desktop entry of the same id.
    QApplication::setWindowIcon(QIcon(new ProgramIconEngine));
    QGuiApplication::setDesktopFileName(QStringLiteral(OXTAVEL_APP_ID));
    QApplication::setStyle(new StartUpStyle(new TSheetStyle));
    QApplication::setPalette(QApplication::style()->standardPalette());
    RegisterFontSubstitutes();
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_ja"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
}

void GiveIconAfterFirstPaint(QWidget& painted) {
    const QIcon icon = QApplication::windowIcon();
    QApplication::setWindowIcon(QIcon());
    painted.installEventFilter(new IconAfterFirstPaint(icon, &painted));
}
