#pragma once

// The limits of the panel's number fields, in whole millimetres: what the teacher can step or
// type to, and so what a settings file may give.
struct TFieldLimits {
    int min;
    int max;

    constexpr bool contains(long long value) const { return value >= min && value <= max; }
};

inline constexpr TFieldLimits kScaleMaxLimits{0, 1000};
inline constexpr TFieldLimits kScaleMinLimits{0, 200};
inline constexpr TFieldLimits kLengthMinLimits{0, 200};
// The longest bar's field starts at 0 .. 200, but its maximum follows the scale's maximum
// whenever that changes, so it can hold anything up to the scale's own limit.
inline constexpr TFieldLimits kLengthMaxLimits{0, kScaleMaxLimits.max};
inline constexpr TFieldLimits kStartLimits{0, 100};
inline constexpr TFieldLimits kSpreadLimits{0, 100};
