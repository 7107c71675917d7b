#include "ruler/fonts.h"

#include <QFont>

void RegisterFontSubstitutes() {
    QFont::insertSubstitution(kFacePGothic, QStringLiteral("IPAPGothic"));
    QFont::insertSubstitution(kFaceGothic, QStringLiteral("IPAGothic"));
}
