#pragma once

class QApplication;

// Gives the application the sheet's look on every desktop: the Fusion style with its
// standard light palette (a dark theme cannot turn the sheet's black text white), the
// designed faces mapped onto the installed IPA faces, and Qt's own texts in Japanese. Gives it
// its identity on the desktop too: the program's icon and its desktop entry's id.
void SetUpApplication(QApplication& app);
