#include "worksheet/app_setup.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QStyle>
#include <QTranslator>

#include "ruler/fonts.h"
#include "worksheet/sheet_style.h"

namespace {

// The icon drawn for the program, at the sizes a title bar, a task bar and a window switcher ask
// for; Qt scales the nearest one for any other size.
QIcon programIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 256})
        icon.addFile(QStringLiteral(":/icons/oxtavel-%1.png").arg(size), QSize(size, size));
    return icon;
}

}  // namespace

void SetUpApplication(QApplication& app) {
    // The icons are compiled into a static library; this call keeps them in the program.
    Q_INIT_RESOURCE(oxtavel_icons);
    // Every window and dialog shows the program's icon, and the desktop groups the windows under
    // the desktop entry of the same id.
    QApplication::setWindowIcon(programIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral(OXTAVEL_APP_ID));
    QApplication::setStyle(new TSheetStyle);
    QApplication::setPalette(QApplication::style()->standardPalette());
    RegisterFontSubstitutes();
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_ja"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
}
