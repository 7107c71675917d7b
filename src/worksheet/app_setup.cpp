#include "worksheet/app_setup.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QStyle>
#include <QTranslator>

#include "ruler/fonts.h"
#include "worksheet/sheet_style.h"

void SetUpApplication(QApplication& app) {
    QApplication::setStyle(new TSheetStyle);
    QApplication::setPalette(QApplication::style()->standardPalette());
    RegisterFontSubstitutes();
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_ja"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
}
