#pragma once

#include <QString>

// The sheet's two designed faces. Where they are not installed, Qt substitutes the IPA
// faces of the same kind (see RegisterFontSubstitutes).
inline const QString kFacePGothic = QStringLiteral("ＭＳ Ｐゴシック");  // proportional
inline const QString kFaceGothic = QStringLiteral("ＭＳ ゴシック");     // fixed pitch

// Maps the designed faces onto IPAPGothic and IPAGothic. Call once, after the
// application object exists and before any text is drawn.
void RegisterFontSubstitutes();
