#pragma once

#include "model/setting_table.h"

// The settings panel as plain values: the chosen row of each choice table (see choices.h; -1
// for none), the box's state and the numbers, in whole millimetres. One member per setting of
// model/setting_table.h, in its list's order.
struct TSheetSettings {
#define OXTAVEL_SETTING_MEMBER(Id, member, Type, initial, piece) Type member = initial;
    OXTAVEL_SETTINGS(OXTAVEL_SETTING_MEMBER)
#undef OXTAVEL_SETTING_MEMBER
};
