#pragma once

#include <QString>

class QFont;

// The sheet's two designed faces. Where they are not installed, the IPA faces of the same kind
// draw them (see RegisterFontSubstitutes).
inline const QString kFacePGothic = QStringLiteral("ＭＳ Ｐゴシック");  // proportional
inline const QString kFaceGothic = QStringLiteral("ＭＳ ゴシック");     // fixed pitch

// Maps the designed faces onto IPAPGothic and IPAGothic. Call once, after the application
// object exists and before any text is drawn.
void RegisterFontSubstitutes();

// The installed face that draws family: the IPA face for a designed face that is not installed
// itself, any other family as it is.
QString InstalledFamily(const QString& family);

// Whether every text the process draws goes onto paper (a PDF or a printer) and none onto a
// screen: a run that writes files and shows nothing. Call before any font is made.
void SetTextForPaperOnly(bool paperOnly);

// The same font named by the face that draws it, for measuring and drawing text whose font
// keeps its designed name. Qt finds that face from the designed name too, but only after asking
// fontconfig for the fallbacks of a family it does not know, once for every script of the text:
// a third of the instructions of writing a one-page PDF. Asked by the installed name, Qt loads
// the same face with the same settings and draws the same pixels.
//
// Text for paper only is not hinted: paper takes the glyphs' own outlines, and fitting them to
// a screen's pixels would only cost time. FreeType's auto-hinter first loads about a hundred
// sample glyphs of each face to find its zones: millions of instructions and two megabytes of
// font file brought into memory for a one-page PDF. With the desktop's usual slight hinting
// (or none), Qt lays text out by the design advances either way, so the pages come out the same
// as the window's; a desktop set to full hinting rounds the window's advances to its pixels,
// and its paper-only pages keep the design advances that paper is made for.
QFont InstalledFace(const QFont& font);
