// The window as a whole: the double click beyond the sheet, and messages to the teacher.
#include <QEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScrollArea>

#include "worksheet/form_oxtavel.h"

bool TFormOxtavel::eventFilter(QObject* watched, QEvent* event) {
    // Beyond the sheet, the scroll area's own background is the window's background too.
    if (m_scroll && watched == m_scroll->viewport() &&
        event->type() == QEvent::MouseButtonDblClick) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) FormDblClick(this);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TFormOxtavel::reportError(const QString& message) {
    if (m_reportError) {
        m_reportError(message);
        return;
    }
    QMessageBox::critical(this, windowTitle(), message);
}

void TFormOxtavel::reportNotice(const QString& message) {
    if (m_reportNotice) {
        m_reportNotice(message);
        return;
    }
    QMessageBox::information(this, windowTitle(), message);
}
