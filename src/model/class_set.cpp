/*
 * Works out the printing order of a class set's pages and the footer text and pupil belonging to
 * one sheet. One table translates placement names in both directions, so the two lookups cannot
 * disagree. Sheet numbers count from 1 throughout, and nothing is kept between calls.
 */
#include "model/class_set.h"

#include <cstddef>

namespace {

struct PlacementName {
    TAnswerPlacement placement;
    QStringView name;
};
constexpr PlacementName kPlacementNames[] = {
    {TAnswerPlacement::None, u"none"},
    {TAnswerPlacement::Each, u"each"},
    {TAnswerPlacement::End, u"end"},
    {TAnswerPlacement::Only, u"only"},
};

}  // namespace

std::optional<TAnswerPlacement> AnswerPlacementFromName(QStringView name) {
    // The match is exact and case-sensitive: "each" is found, "Each" is not.
    for (const PlacementName& row : kPlacementNames)
        if (row.name == name) return row.placement;
    return std::nullopt;
}

QString AnswerPlacementName(TAnswerPlacement placement) {
    for (const PlacementName& row : kPlacementNames)
        if (row.placement == placement) return row.name.toString();
    // A value without a row falls back to the first row, so None must stay first in the table.
    return kPlacementNames[0].name.toString();
}

std::vector<TSetPage> SetPageOrder(int sheets, TAnswerPlacement placement) {
    std::vector<TSetPage> pages;
    // Must precede the reserve: a negative count cast to size_t would request an enormous
    // allocation.
    if (sheets < 1) return pages;
    pages.reserve(2 * std::size_t(sheets));
    const bool pupils = placement != TAnswerPlacement::Only;
    for (int k = 1; k <= sheets; ++k) {
        if (pupils) pages.push_back({k, false});
        if (placement == TAnswerPlacement::Each) pages.push_back({k, true});
    }
    // Keys follow in a second pass: for 2 sheets, End gives 1, 2, key 1, key 2, where Each gave 1,
    // key 1, 2, key 2.
    if (placement == TAnswerPlacement::End || placement == TAnswerPlacement::Only)
        for (int k = 1; k <= sheets; ++k) pages.push_back({k, true});
    return pages;
}

QString SetPageFooter(int sheet, int sheets, const QString& code, int attendanceNumber) {
    // One pass of arg(): a code is never read as a place marker.
    const QString number =
        attendanceNumber > 0 ? QStringLiteral("（出席番号 %1）").arg(attendanceNumber) : QString();
    return QStringLiteral("No. %1/%2%3  セット %4")
        .arg(QString::number(sheet), QString::number(sheets), number, code);
}

const TPupil* PupilOfSheet(const std::vector<TPupil>& pupils, int sheet) {
    if (sheet < 1 || sheet > int(pupils.size())) return nullptr;
    // Points into the caller's vector, so it dangles once that vector reallocates or is destroyed.
    return &pupils[std::size_t(sheet) - 1];
}
