#pragma once

#include <QPixmap>
#include <QSize>
#include <QWidget>
#include <array>
#include <vector>

#include "grading/grading.h"

class QMouseEvent;
class QPaintEvent;
class QPainter;
class TGradingWindow;
struct TGradingCell;

// Around and between the grid's cells, logical pixels: also the margin kept in view around the
// current cell.
inline constexpr int kGradingCellGap = 8;
// The narrowest cell, logical pixels: the window's first size holds four side by side.
inline constexpr int kGradingMinCellWidth = 240;

// The grading window's grid: one cell per pupil's sheet for the question shown, in the window's
// order (TGradingWindow::PositionOf), each drawn from what the window says it shows
// (TGradingWindow::Cell) with the pupil's writing cut out of the scan, at one scale for the whole
// question. The teacher's marks are drawn full; a suggested mark waiting to be confirmed is drawn
// pale and dashed, so that it never passes for one. A click makes a cell current and a
// double-click shows its page; the keys are the window's.
class TGradingGrid : public QWidget {
public:
    explicit TGradingGrid(TGradingWindow& window);

    // Lays the current question's cells out in as many columns as fit width (logical pixels),
    // and takes the size that holds them all.
    void LayOut(int width);
    bool IsLaidOut() const { return m_cellSize.isValid(); }
    // After the sheets or the scan changed: the cut-outs scaled anew, and a new layout needed.
    void Forget();

    QRect CellRect(int entry) const;
    // Where a cell draws the cut-out of writing area `area` of its answer, whole and with the
    // cut-out's aspect; empty for an area the page does not have.
    QRect WritingRect(int entry, int area) const;
    int Columns() const { return m_columns; }
    QSize CellSize() const { return m_cellSize; }
    // The question's cut-outs on screen, logical pixels per millimetre of paper (once scaled).
    double PixelsPerMm(int question) const { return m_pixelsPerMm[std::size_t(question)]; }
    // The entry whose cell holds point (grid pixels), or -1.
    int EntryAtPoint(QPoint point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // The cut-outs of a question scaled once for the screen, per entry, per area.
    const std::vector<std::vector<QPixmap>>& pixmapsOf(int question);
    void paintCell(QPainter& painter, int entry, const QRect& cell);
    void paintReading(QPainter& painter, const TGradingCell& shown, const QRect& line);
    // The mark in its square: full for a mark, pale and dashed for a suggested one.
    void paintBadge(QPainter& painter, const QRect& box, TMark mark, bool suggested);

    TGradingWindow& m_window;
    int m_columns = 1;
    QSize m_cellSize;
    bool m_readingLine = false;  // a line in each cell for what the reader read
    std::array<std::vector<std::vector<QPixmap>>, kMarkProblems> m_pixmaps;
    std::array<bool, kMarkProblems> m_scaled{};
    std::array<double, kMarkProblems> m_pixelsPerMm{};
};
