#pragma once

// What the reader should judge a cut-out to hold, and how a judgement prints in a failure.

#include <ostream>

#include "scan/cut_out.h"

// Written where the test wrote, surely empty where it did not.
inline TInk ExpectedInk(bool wrote) {
    return wrote ? TInk::Written : TInk::Empty;
}

inline void PrintTo(TInk ink, std::ostream* os) {
    switch (ink) {
        case TInk::Empty:
            *os << "Empty";
            return;
        case TInk::Written:
            *os << "Written";
            return;
        case TInk::Unsure:
            *os << "Unsure";
            return;
    }
    *os << "TInk(" << int(ink) << ")";
}
