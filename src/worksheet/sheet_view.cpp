#include "worksheet/sheet_view.h"

#include <QMouseEvent>
#include <QPainter>

#include "worksheet/form_oxtavel.h"
#include "worksheet/sheet_label.h"

// Made inside the form (the scroll area takes it over later), so that the controls built on it
// have the window's font from the start instead of first measuring themselves in the desktop's.
TSheetView::TSheetView(TFormOxtavel* form) : QWidget(form), m_form(form) {
    setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TSheetView::paintEvent(QPaintEvent*) {
    // The rulers and panels are child widgets that paint themselves above this.
    QPainter painter(this);
    m_form->PaintSheetBackground(painter, rect());
}

bool TSheetView::IsBackgroundAt(QPoint pos) const {
    if (childAt(pos)) return false;
    for (const auto& label : m_form->SheetLabels())
        if (label->Visible() && label->Bounds().contains(pos)) return false;
    return true;
}

void TSheetView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Controls pass double clicks they do not handle up to us: only the background counts.
    if (event->button() == Qt::LeftButton && IsBackgroundAt(event->position().toPoint()))
        m_form->FormDblClick(m_form);
    event->accept();
}
