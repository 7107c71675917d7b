/*
 * Turns a stored colour into a QColor, through a palette role for system colours or by unpacking
 * bytes for RGB.
 */
#include "ruler/color.h"

#include <QPalette>

namespace {

// Indexes of the system colours we know how to resolve.
enum SystemColorIndex : std::uint8_t {
    kWindow = 5,
    kWindowText = 8,
    kHighlight = 13,
    kHighlightText = 14,
    kBtnFace = 15,
    kBtnShadow = 16,
    kGrayText = 17,
    kBtnText = 18,
};

QPalette::ColorRole roleFor(std::uint8_t index) {
    switch (index) {
        case kWindow:
            return QPalette::Base;
        case kHighlight:
            return QPalette::Highlight;
        case kHighlightText:
            return QPalette::HighlightedText;
        case kBtnFace:
            return QPalette::Button;
        case kBtnShadow:
            return QPalette::Mid;
        case kGrayText:
            return QPalette::PlaceholderText;
        case kBtnText:
            return QPalette::ButtonText;
        case kWindowText:
        // Any index not listed above also falls back to the text colour.
        default:
            return QPalette::Text;
    }
}

}  // namespace

QColor ResolveColor(TColor c, const QPalette& palette) {
    // The Active group applies even to a disabled or inactive widget; 0x8000000F gives index 15,
    // hence Button.
    if (IsSystemColor(c)) return palette.color(QPalette::Active, roleFor(c & 0xFF));
    // Red is the lowest byte, so 0xFF0000 unpacks to (0, 0, 255), blue.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
