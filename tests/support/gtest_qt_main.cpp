#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <gtest/gtest.h>

#include "ruler/fonts.h"
#ifdef OXTAVEL_WORKSHEET_SETUP
#include "worksheet/app_setup.h"
#endif

// GoogleTest on a QApplication on the offscreen platform. The ruler's tests get the Fusion
// palette and the font substitutions; the worksheet's tests the program's whole set-up.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
#ifdef OXTAVEL_WORKSHEET_SETUP
    SetUpApplication(app);
#else
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(QApplication::style()->standardPalette());
    RegisterFontSubstitutes();
#endif
    return RUN_ALL_TESTS();
}
