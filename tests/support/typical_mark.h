#pragma once

// The mark of a typical pupil's page, as sheets already printed carry it: the mark tests read
// and write it, the QR tests paint and read it back.

#include <QString>

#include "model/set_mark.h"

inline TSetMark typicalMark() {
    TSetMark mark;
    mark.code = QStringLiteral("7K2MQX");
    mark.sheet = 12;
    mark.sheets = 30;
    mark.unit = 2;
    mark.problems = {{{20, 35}, {0, 120}, {5, 60}, {10, 45}, {0, 100}, {30, 25}}};
    return mark;
}
