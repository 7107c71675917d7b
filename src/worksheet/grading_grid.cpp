#include "worksheet/grading_grid.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "scan/cut_out.h"
#include "scan/scan_reader.h"
#include "worksheet/grading_window.h"

namespace {

// The grid's measures, in the window's logical pixels.
// A question's cut-outs are drawn at one scale for every cell, as large as lets its widest
// writing fit kWritingWidth and kWritingHeight, within these bounds (pixels per millimetre of
// paper): at the least, 6 mm digits come out 24 pixels tall, which a teacher reads at a glance.
constexpr double kMinPixelsPerMm = 4;
constexpr double kMaxPixelsPerMm = 7;
// With writing this large, three cells stand side by side and two rows one above the other in
// the window's first size.
constexpr int kWritingWidth = 216;
constexpr int kWritingHeight = 160;
constexpr int kPadding = 8;       // inside a cell
constexpr int kLineGap = 4;       // between the label, the writing, the reading and the answers
constexpr int kAreaGap = 6;       // between the two writing areas of "cm, mm"
constexpr int kBadge = 64;        // the mark's square, right in the cell
constexpr int kFocusFrame = 4;    // the current cell's frame
constexpr int kTextGap = 12;      // between the answer and the まちがい例 after it
constexpr int kMarkPen = 5;       // the pen of a mark's ○ and ×
constexpr int kSuggestedPen = 3;  // the pen of a suggested ○ and ×, dashed
// A suggested mark's colour: the mark's own, this much of it over white.
constexpr double kSuggestedStrength = 0.35;

const QColor kAnswerRed(0xD0, 0x00, 0x00);
const QColor kEndReadingGrey(0x80, 0x80, 0x80);
const QColor kReadingGrey(0x50, 0x50, 0x50);
const QColor kCorrectRed(0xE0, 0x10, 0x10);
const QColor kWrongBlue(0x10, 0x50, 0xC8);
const QColor kEndReadingOrange(0xC8, 0x64, 0x00);
const QColor kFocusBlue(0x1E, 0x64, 0xDC);
const QColor kMarkedBack(0xF3, 0xF3, 0xF3);
const QColor kCellBorder(0xC0, 0xC0, 0xC0);

// A pixmap's size on screen, logical pixels, rounded up so that none of it is cut off.
QSize shownSize(const QPixmap& pixmap) {
    const QSizeF size = pixmap.deviceIndependentSize();
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

// The colour of a suggested mark: its mark's colour, pale.
QColor pale(const QColor& colour) {
    const auto mix = [](int c) {
        return qRound(kSuggestedStrength * c + (1 - kSuggestedStrength) * 255);
    };
    return QColor(mix(colour.red()), mix(colour.green()), mix(colour.blue()));
}

// The line a cell gives what the reader read: the digits, the mark suggested, and whether the
// teacher confirmed it or the reader was unsure; empty where nothing was read.
QString readingLineText(const TGradingCell& shown) {
    if (shown.suggestion == TSuggestion::None) return {};
    QString text = !shown.reading.isEmpty() ? QStringLiteral("読み取り") + shown.reading
                   : shown.suggestion == TSuggestion::Unsure ? QStringLiteral("読み取れません")
                                                             : QStringLiteral("読み取り なし");
    if (shown.suggested != TMark::Unmarked) {
        text += QStringLiteral("　提案 ") +
                MarkText(shown.suggested, shown.suggestion == TSuggestion::Empty);
        if (shown.confirmed) text += QStringLiteral("（確定）");
    } else if (shown.suggestion == TSuggestion::Unsure && shown.mark == TMark::Unmarked) {
        text += QStringLiteral("　自信なし");
    }
    return text;
}

}  // namespace

TGradingGrid::TGradingGrid(TGradingWindow& window) : QWidget(&window), m_window(window) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TGradingGrid::Forget() {
    m_scaled = {};
    m_pixmaps = {};
    m_cellSize = QSize();
}

const std::vector<std::vector<QPixmap>>& TGradingGrid::pixmapsOf(int question) {
    std::vector<std::vector<QPixmap>>& pixmaps = m_pixmaps[std::size_t(question)];
    if (m_scaled[std::size_t(question)]) return pixmaps;
    const TScanResult& scan = m_window.Scan();
    const std::vector<TGradedSheet>& sheets = m_window.Grading().sheets;
    const auto cutOutsOf =
        [&scan, question](const TGradedSheet& sheet) -> const std::vector<TWritingCutOut>& {
        static const std::vector<TWritingCutOut> none;
        if (sheet.scanIndex < 0 || sheet.scanIndex >= int(scan.pages.size())) return none;
        return scan.pages[std::size_t(sheet.scanIndex)].answers[std::size_t(question)];
    };
    // One scale for the question, from the cut-outs' own sizes: the largest that fits the widest
    // and the tallest writing into a cell's writing space, never below legible.
    double scale = kMaxPixelsPerMm;
    for (const TGradedSheet& sheet : sheets) {
        const std::vector<TWritingCutOut>& areas = cutOutsOf(sheet);
        double widthMm = 0;
        for (const TWritingCutOut& area : areas) {
            widthMm += area.image.width() * kCutOutPixel;
            const double heightMm = area.image.height() * kCutOutPixel;
            if (heightMm > 0) scale = std::min(scale, kWritingHeight / heightMm);
        }
        const int gaps = int(areas.size() > 1 ? areas.size() - 1 : 0) * kAreaGap;
        if (widthMm > 0) scale = std::min(scale, (kWritingWidth - gaps) / widthMm);
    }
    scale = std::max(scale, kMinPixelsPerMm);
    m_pixelsPerMm[std::size_t(question)] = scale;

    const qreal ratio = devicePixelRatioF();
    pixmaps.assign(sheets.size(), {});
    for (std::size_t i = 0; i < sheets.size(); ++i)
        for (const TWritingCutOut& area : cutOutsOf(sheets[i])) {
            // Device pixels: the cut-out's kCutOutPixel millimetres to `scale` logical pixels a
            // millimetre, each side rounded on its own so that the aspect stays within a pixel.
            const QSize size(
                std::max(1, qRound(area.image.width() * kCutOutPixel * scale * ratio)),
                std::max(1, qRound(area.image.height() * kCutOutPixel * scale * ratio)));
            QPixmap pixmap = QPixmap::fromImage(
                area.image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            pixmap.setDevicePixelRatio(ratio);
            pixmaps[i].push_back(pixmap);
        }
    m_scaled[std::size_t(question)] = true;
    return pixmaps;
}

void TGradingGrid::LayOut(int width) {
    // The cell fits the widest and the tallest writing of this question, its texts and the
    // badge.
    const int question = m_window.CurrentQuestion();
    const int count = int(m_window.Grading().sheets.size());
    const QFontMetrics metrics(font());
    const int line = metrics.height();
    m_readingLine = HasReadings(m_window.Grading());
    int writingWidth = 0;
    int writingHeight = 2 * line;
    int textWidth = metrics.horizontalAdvance(QStringLiteral("無回答")) + 2 * kPadding;
    const auto& pixmaps = pixmapsOf(question);
    for (int entry = 0; entry < count; ++entry) {
        int areasWidth = 0;
        for (const QPixmap& p : pixmaps[std::size_t(entry)]) {
            areasWidth += shownSize(p).width() + kAreaGap;
            writingHeight = std::max(writingHeight, shownSize(p).height() + 1);
        }
        writingWidth = std::max(writingWidth, areasWidth);
        const TGradingCell cell = m_window.Cell(entry);
        int text = metrics.horizontalAdvance(QStringLiteral("正答 %1").arg(cell.answer));
        if (!cell.endReading.isEmpty())
            text += kTextGap +
                    metrics.horizontalAdvance(QStringLiteral("まちがい例 %1").arg(cell.endReading));
        // The reading's line as wide as it may get: bold, and 自信なし or 提案 ○（確定） after it.
        QFont bold = font();
        bold.setBold(true);
        const int reading = QFontMetrics(bold).horizontalAdvance(readingLineText(cell) +
                                                                 QStringLiteral("（確定）"));
        textWidth = std::max({textWidth, text - kBadge, reading - kBadge});
    }
    const int readingHeight = m_readingLine ? line + kLineGap : 0;
    const int cellWidth =
        std::max(kGradingMinCellWidth, 2 * kPadding + std::max(writingWidth, textWidth) + kBadge);
    const int cellHeight =
        std::max(2 * kPadding + 2 * line + 2 * kLineGap + readingHeight + writingHeight,
                 kBadge + 2 * kPadding);
    m_cellSize = QSize(cellWidth, cellHeight);
    m_columns = std::max(1, (width - kGradingCellGap) / (cellWidth + kGradingCellGap));
    const int rows = (count + m_columns - 1) / m_columns;
    resize(kGradingCellGap + m_columns * (cellWidth + kGradingCellGap),
           kGradingCellGap + rows * (cellHeight + kGradingCellGap));
    update();
}

QRect TGradingGrid::CellRect(int entry) const {
    const int position = m_window.PositionOf(entry);
    const int column = position % m_columns;
    const int row = position / m_columns;
    return QRect(kGradingCellGap + column * (m_cellSize.width() + kGradingCellGap),
                 kGradingCellGap + row * (m_cellSize.height() + kGradingCellGap),
                 m_cellSize.width(), m_cellSize.height());
}

QRect TGradingGrid::WritingRect(int entry, int area) const {
    const int question = m_window.CurrentQuestion();
    if (entry < 0 || entry >= int(m_window.Grading().sheets.size()) ||
        !m_scaled[std::size_t(question)])
        return {};
    const std::vector<QPixmap>& pixmaps = m_pixmaps[std::size_t(question)][std::size_t(entry)];
    if (area < 0 || area >= int(pixmaps.size())) return {};
    const QRect cell = CellRect(entry);
    // Below the label, the areas left to right in the layout's order (for "cm, mm" the
    // centimetres, then the millimetres).
    int x = cell.left() + kPadding;
    for (int before = 0; before < area; ++before)
        x += shownSize(pixmaps[std::size_t(before)]).width() + kAreaGap;
    const int top = cell.top() + kPadding + QFontMetrics(font()).height() + kLineGap;
    return QRect(QPoint(x, top), shownSize(pixmaps[std::size_t(area)]));
}

int TGradingGrid::EntryAtPoint(QPoint point) const {
    const int count = int(m_window.Grading().sheets.size());
    for (int entry = 0; entry < count; ++entry)
        if (CellRect(entry).contains(point)) return entry;
    return -1;
}

void TGradingGrid::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    painter.setRenderHint(QPainter::Antialiasing, true);
    const int count = int(m_window.Grading().sheets.size());
    for (int entry = 0; entry < count; ++entry) {
        const QRect cell = CellRect(entry);
        if (cell.intersects(event->rect())) paintCell(painter, entry, cell);
    }
}

void TGradingGrid::mousePressEvent(QMouseEvent* event) {
    const int entry = EntryAtPoint(event->position().toPoint());
    if (entry >= 0) m_window.SetCurrentEntry(entry);
}

void TGradingGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    const int entry = EntryAtPoint(event->position().toPoint());
    if (entry < 0) return;
    m_window.SetCurrentEntry(entry);
    m_window.ShowAnswerPage();
}

void TGradingGrid::paintCell(QPainter& painter, int entry, const QRect& cell) {
    const TGradingCell shown = m_window.Cell(entry);
    const bool current = entry == m_window.CurrentEntry();
    painter.save();
    painter.setPen(QPen(kCellBorder, 1));
    painter.setBrush(shown.mark == TMark::Unmarked ? QColor(Qt::white) : kMarkedBack);
    painter.drawRect(QRectF(cell).adjusted(0.5, 0.5, -0.5, -0.5));

    const QFontMetrics metrics(font());
    const int line = metrics.height();
    const QRect inner = cell.adjusted(kPadding, kPadding, -kPadding - kBadge, -kPadding);
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(inner.left(), inner.top(), inner.width(), line),
                     Qt::AlignLeft | Qt::AlignVCenter, shown.label);

    // The pupil's writing, whole; where the reader found no ink it says 無回答 beside the
    // label, where it could not tell 要確認 (until marked), and the cut-out stays in view
    // for the teacher to check.
    const std::vector<QPixmap>& pixmaps = pixmapsOf(m_window.CurrentQuestion())[std::size_t(entry)];
    const bool unsure = shown.unsure && shown.mark == TMark::Unmarked;
    const bool unsureReading =
        shown.suggestion == TSuggestion::Unsure && shown.mark == TMark::Unmarked;
    if (shown.empty || unsure) {
        QFont note = font();
        note.setBold(unsure);
        painter.setFont(note);
        painter.setPen(unsure ? kEndReadingOrange : kEndReadingGrey);
        painter.drawText(QRect(inner.left(), inner.top(), inner.width(), line),
                         Qt::AlignRight | Qt::AlignVCenter,
                         unsure ? QStringLiteral("要確認") : QStringLiteral("無回答"));
    }
    painter.setBrush(Qt::NoBrush);
    const QColor frame = unsure || unsureReading ? kEndReadingOrange
                         : shown.empty           ? kEndReadingGrey
                                                 : kCellBorder;
    painter.setPen(
        QPen(frame, 1, shown.empty || unsure || unsureReading ? Qt::DashLine : Qt::SolidLine));
    const int readingHeight = m_readingLine ? line + kLineGap : 0;
    if (pixmaps.empty()) {
        const QRect writing(inner.left(), inner.top() + line + kLineGap, inner.width(),
                            inner.height() - 2 * line - 2 * kLineGap - readingHeight);
        painter.drawRect(writing.adjusted(0, 0, -1, -1));
    }
    for (int area = 0; area < int(pixmaps.size()); ++area) {
        const QRect rect = WritingRect(entry, area);
        painter.drawPixmap(rect.topLeft(), pixmaps[std::size_t(area)]);
        // Just outside the cut-out, so that no pixel of the writing is covered.
        painter.drawRect(QRectF(rect).adjusted(-0.5, -0.5, 0.5, 0.5));
    }

    // What the reader read, above the answers.
    if (m_readingLine)
        paintReading(painter, shown,
                     QRect(inner.left(), inner.bottom() - 2 * line - kLineGap + 1,
                           inner.width() + kBadge, line));

    // The correct answer in red, the reading at the bar's end in grey.
    painter.setFont(font());
    const QRect answers(inner.left(), inner.bottom() - line + 1, inner.width() + kBadge, line);
    painter.setPen(kAnswerRed);
    const QString answer = QStringLiteral("正答 %1").arg(shown.answer);
    painter.drawText(answers, Qt::AlignLeft | Qt::AlignVCenter, answer);
    if (!shown.endReading.isEmpty()) {
        painter.setPen(kEndReadingGrey);
        painter.drawText(answers.adjusted(metrics.horizontalAdvance(answer) + kTextGap, 0, 0, 0),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("まちがい例 %1").arg(shown.endReading));
    }

    const QRect badge(cell.right() - kPadding - kBadge + 1, cell.top() + kPadding, kBadge, kBadge);
    if (shown.mark != TMark::Unmarked)
        paintBadge(painter, badge, shown.mark, false);
    else if (shown.suggested != TMark::Unmarked)
        paintBadge(painter, badge, shown.suggested, true);
    if (current) {
        painter.setPen(QPen(kFocusBlue, kFocusFrame));
        painter.setBrush(Qt::NoBrush);
        const double half = kFocusFrame / 2.0;
        painter.drawRect(QRectF(cell).adjusted(half, half, -half, -half));
    }
    painter.restore();
}

void TGradingGrid::paintReading(QPainter& painter, const TGradingCell& shown, const QRect& line) {
    const QString text = readingLineText(shown);
    if (text.isEmpty()) return;
    // An answer the reader was unsure of stands out, as 要確認 does, until the teacher marks it.
    const bool unsure = shown.suggestion == TSuggestion::Unsure && shown.mark == TMark::Unmarked;
    QFont face = font();
    face.setBold(unsure);
    painter.setFont(face);
    painter.setPen(unsure ? kEndReadingOrange : kReadingGrey);
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, text);
}

void TGradingGrid::paintBadge(QPainter& painter, const QRect& box, TMark mark, bool suggested) {
    // A suggestion: the mark's colour pale, a thinner dashed pen.
    const auto colour = [suggested](const QColor& c) { return suggested ? pale(c) : c; };
    const Qt::PenStyle style = suggested ? Qt::DashLine : Qt::SolidLine;
    const int width = suggested ? kSuggestedPen : kMarkPen;
    switch (mark) {
        case TMark::Unmarked:
            return;
        case TMark::Correct:
            painter.setPen(QPen(colour(kCorrectRed), width, style));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(QRectF(box).adjusted(6, 6, -6, -6));
            return;
        case TMark::Wrong: {
            painter.setPen(QPen(colour(kWrongBlue), width, style, Qt::RoundCap));
            const QRectF cross = QRectF(box).adjusted(12, 12, -12, -12);
            painter.drawLine(cross.topLeft(), cross.bottomRight());
            painter.drawLine(cross.topRight(), cross.bottomLeft());
            return;
        }
        case TMark::EndReading: {
            QFont badge = font();
            badge.setBold(!suggested);
            painter.setFont(badge);
            const int textWidth =
                QFontMetrics(badge).horizontalAdvance(QStringLiteral("まちがい例"));
            const QRectF frame(box.right() + 1 - textWidth - 10, box.top() + 14, textWidth + 10,
                               box.height() - 28);
            painter.setPen(QPen(colour(kEndReadingOrange), 2, style));
            painter.setBrush(Qt::white);
            painter.drawRoundedRect(frame, 4, 4);
            painter.setPen(colour(kEndReadingOrange));
            painter.drawText(frame, Qt::AlignCenter, QStringLiteral("まちがい例"));
            return;
        }
    }
}
