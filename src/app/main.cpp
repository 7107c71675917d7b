#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include "ruler/fonts.h"
#include "ruler/measure.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(QApplication::style()->standardPalette());
    RegisterFontSubstitutes();
    TMeasure ruler;
    ruler.SetFontSizeCM(12);
    ruler.setWindowTitle(QStringLiteral("Oxtavel"));
    ruler.show();
    return QApplication::exec();
}
