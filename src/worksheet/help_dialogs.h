#pragma once

#include <QString>

class QWidget;

// The guide for teachers, in Japanese and then in English, as Markdown: the same text as the
// README's guide.
QString GuideText();
// 使い方: the guide in a window of its own, which the teacher closes.
void ShowGuide(QWidget* parent);

// What "Oxtavel について" says: the version, the licence and where the source lives.
QString AboutText();
void ShowAbout(QWidget* parent);
