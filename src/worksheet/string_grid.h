#pragma once

#include <QString>
#include <array>

// The hidden problem table: seven columns by three rows of texts, addressed as
// (column, row). Column 0 and row 0 hold headings; column c belongs to ruler c.
class TStringGrid {
public:
    static constexpr int kColCount = 7;
    static constexpr int kRowCount = 3;

    const QString& Cells(int col, int row) const { return m_cells.at(index(col, row)); }
    void SetCells(int col, int row, const QString& text) { m_cells.at(index(col, row)) = text; }

    int ColWidths(int col) const { return m_colWidths.at(std::size_t(col)); }
    void SetColWidths(int col, int width) { m_colWidths.at(std::size_t(col)) = width; }

    bool Visible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }

private:
    static std::size_t index(int col, int row) { return std::size_t(row * kColCount + col); }

    std::array<QString, kColCount * kRowCount> m_cells{};
    std::array<int, kColCount> m_colWidths{36, 36, 36, 36, 36, 34, 32};
    bool m_visible = true;
};
