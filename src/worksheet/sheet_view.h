#pragma once

#include <QWidget>

class TFormOxtavel;

// The sheet on screen: its background and texts, with the rulers and panels as child
// controls above them. A double click on the sheet's own background (not on a text, a
// ruler, a button or the settings panel) resets the settings.
class TSheetView : public QWidget {
    Q_OBJECT

public:
    explicit TSheetView(TFormOxtavel* form);

    // True where a double click counts as one on the window's own background.
    bool IsBackgroundAt(QPoint pos) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TFormOxtavel* m_form;
};
