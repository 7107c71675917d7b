#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QPainter;

// A text drawn on the sheet itself, like a label that sizes itself to its caption.
// Sheet labels lie beneath every control of the sheet, are printed with it and take no
// mouse input of their own.
class TSheetLabel {
public:
    TSheetLabel(QPoint topLeft, const QFont& font, const QString& caption);

    const QString& Caption() const { return m_caption; }
    // Writing the caption already shown changes nothing; otherwise the sheet repaints.
    void SetCaption(const QString& caption);

    int Left() const { return m_topLeft.x(); }
    int Top() const { return m_topLeft.y(); }
    const QFont& Font() const { return m_font; }
    // Width of the caption in the label's font, and its line height (design pixels).
    int Width() const;
    int Height() const;
    QRect Bounds() const { return QRect(Left(), Top(), Width(), Height()); }

    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);

    // At most this wide: a longer caption continues on further lines below the first,
    // broken after a comma where it can be. 0 means one line, however long.
    void SetWrapWidth(int width);
    int LineCount() const;
    // The caption as it is drawn, line by line.
    QStringList Lines() const;

    void Paint(QPainter& painter) const;

    // Called after every visible change.
    void SetOnChanged(std::function<void()> onChanged) { m_onChanged = std::move(onChanged); }

private:
    // The caption broken into lines, and its size; worked out once per caption.
    struct Layout {
        QStringList lines;
        int width = 0;
        int height = 0;
    };
    const Layout& layout() const;
    // The lines, each with its advance (a text is measured by shaping it, which is not cheap).
    std::vector<std::pair<QString, qreal>> wrap() const;
    void changed();

    QPoint m_topLeft;
    QFont m_font;
    QFont m_drawnFont;  // m_font in the installed face (ruler/fonts.h): what measures and draws
    QString m_caption;
    bool m_visible = true;
    int m_wrapWidth = 0;
    std::function<void()> m_onChanged;
    mutable std::optional<Layout> m_layout;
};
