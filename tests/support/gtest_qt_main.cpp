#include <gtest/gtest.h>
#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#if defined(OXTAVEL_WORKSHEET_SETUP)
#include "worksheet/app_setup.h"
#elif !defined(OXTAVEL_PLAIN_SETUP)
#include "ruler/fonts.h"
#endif

// GoogleTest on a QApplication on the offscreen platform. Every test gets the Fusion style and
// palette; the ruler's tests the font substitutions too; the worksheet's tests the program's
// whole set-up.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
#ifdef OXTAVEL_WORKSHEET_SETUP
    SetUpApplication(app);
#else
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(QApplication::style()->standardPalette());
#ifndef OXTAVEL_PLAIN_SETUP
    RegisterFontSubstitutes();
#endif
#endif
    return RUN_ALL_TESTS();
}
