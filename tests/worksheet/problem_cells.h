#pragma once

// The window's problems as its hidden table holds them: the length and the start of each of
// the six rulers, as text. Tests compare them before and after an action.

#include <QStringList>

#include "worksheet/form_oxtavel.h"

inline QStringList problemCells(const TFormOxtavel& form) {
    QStringList cells;
    for (int c = 1; c <= 6; ++c)
        cells << form.StringGrid1->Cells(c, 1) << form.StringGrid1->Cells(c, 2);
    return cells;
}
