#pragma once

class QApplication;
class QWidget;

// Gives the application the sheet's look on every desktop: the Fusion style with its
// standard light palette (a dark theme cannot turn the sheet's black text white), the
// designed faces mapped onto the installed IPA faces, and Qt's own texts in Japanese. Gives it
// its identity on the desktop too: the program's icon and its desktop entry's id.
void SetUpApplication(QApplication& app);

// Hands the program's icon to the window system only once `painted` has been painted for the
// first time: a window made before that gets no icon, and one made after gets it as usual. The
// window system asks for the icon at every size it comes in when the window is made, and
// decoding them cost a tenth of the instructions before the first paint.
void GiveIconAfterFirstPaint(QWidget& painted);
