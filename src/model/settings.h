#pragma once

// The settings panel as plain values: the chosen row of each choice table (see choices.h; -1
// for none) and the numbers, in whole millimetres.
struct TSheetSettings {
    bool margins = true;
    int lines = 0;
    int figures = 0;
    int board = 0;
    int step = 0;
    int barColor = 0;
    int unit = 0;
    int scaleMin = 0;
    int scaleMax = 0;
    int lengthMin = 0;
    int lengthMax = 0;
    int start = 0;
    int spread = 0;
};
