// Start-up and reset, the settings line, and the panel's own buttons.
#include <QEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>

#include "ruler/measure.h"
#include "worksheet/check_box.h"
#include "worksheet/form_oxtavel.h"
#include "worksheet/radio_group.h"
#include "worksheet/sheet_label.h"
#include "worksheet/sheet_view.h"
#include "worksheet/spin_edit.h"

namespace {
// The panel's default choices.
constexpr int kDefaultFigures = 0;   // "1cmごと、連続"
constexpr int kDefaultLine = 0;      // " 1mm"
constexpr int kDefaultUnit = 0;      // "センチメートル"
constexpr int kDefaultStep = 1;      // " 2mm"
constexpr int kDefaultBarColor = 3;  // "黒"
constexpr int kDefaultBoard = 0;     // "淡灰"
}  // namespace

void TFormOxtavel::FormCreate(QObject* sender) {
    commitTyping();

    // The window: white, sizeable (a top-level QWidget always is).
    QPalette white = m_sheet->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_sheet->setPalette(white);
    m_scroll->viewport()->setPalette(white);
    m_scroll->viewport()->setAutoFillBackground(true);

    // Default choices; each one that changes a control fires its handler at once.
    CheckBoxMarginHorizontal->SetChecked(true);
    RadioGroupBoardCharacter->SetItemIndex(kDefaultFigures);
    RadioGroupLine->SetItemIndex(kDefaultLine);
    RadioGroupUnit->SetItemIndex(kDefaultUnit);
    RadioGroupDivisionRandom->SetItemIndex(kDefaultStep);
    RadioGroupBarColor->SetItemIndex(kDefaultBarColor);
    RadioGroupBackGroundColor->SetItemIndex(kDefaultBoard);

    // The opening button lies under the open panel; with the panel closed it stays, so
    // the settings can always be reached.
    if (!GroupBoxStart->isHidden()) ButtonStart->hide();
    StringGrid1->SetVisible(false);

    StringGrid1->SetColWidths(0, 36);
    for (int c = 1; c <= 6; ++c) {
        StringGrid1->SetCells(c, 0, QString::number(c));
        StringGrid1->SetCells(c, 1, QStringLiteral("0"));
        StringGrid1->SetCells(c, 2, QStringLiteral("0"));
    }
    StringGrid1->SetCells(0, 0, QStringLiteral("乱数"));
    StringGrid1->SetCells(0, 1, QStringLiteral("長さ"));
    StringGrid1->SetCells(0, 2, QStringLiteral("始点"));

    // The settings line records every setting in force, whichever handlers ran.
    writeAllSummaryPieces();
    Renew(sender);
}

void TFormOxtavel::FormDblClick(QObject* sender) { FormCreate(sender); }

void TFormOxtavel::writeAllSummaryPieces() {
    m_summary.MarginText = marginPiece();
    m_summary.LineText = linePiece();
    m_summary.FigureText = figurePiece();
    m_summary.ScaleMinText = scaleMinPiece();
    m_summary.ScaleMaxText = scaleMaxPiece();
    m_summary.BoardText = boardPiece();
    m_summary.BarMinText = barMinPiece();
    m_summary.BarMaxText = barMaxPiece();
    m_summary.StepText = stepPiece();
    m_summary.StartText = startPiece();
    m_summary.SpreadText = spreadPiece();
    m_summary.BarColorText = barColorPiece();
    m_summary.UnitText = unitPiece();
}

void TFormOxtavel::ReDisplay(QObject*) { LabelHyoudai1->SetCaption(m_summary.Joined()); }

void TFormOxtavel::commitTyping() {
    for (TSpinEdit* edit : SpinEdits())
        if (edit->HasPendingText()) edit->Commit();
}

void TFormOxtavel::ButtonStartClick(QObject*) { GroupBoxStart->show(); }

void TFormOxtavel::ButtonRadioGroupStartCloseClick(QObject*) {
    ButtonStart->show();
    GroupBoxStart->hide();
}

namespace {
// What the print dialog may change on the printer.
struct PrinterChoice {
    explicit PrinterChoice(const QPrinter& p)
        : format(p.outputFormat()), name(p.printerName()), fileName(p.outputFileName()),
          layout(p.pageLayout()), colorMode(p.colorMode()), duplex(p.duplex()),
          copies(p.copyCount()), collate(p.collateCopies()), order(p.pageOrder()) {}

    void restore(QPrinter& p) const {
        p.setOutputFormat(QPrinter::NativeFormat);
        p.setPrinterName(name);
        p.setOutputFormat(format);
        p.setOutputFileName(fileName);
        p.setColorMode(colorMode);
        p.setDuplex(duplex);
        p.setCopyCount(copies);
        p.setCollateCopies(collate);
        p.setPageOrder(order);
        p.setPageLayout(layout);
    }

    QPrinter::OutputFormat format;
    QString name;
    QString fileName;
    QPageLayout layout;
    QPrinter::ColorMode colorMode;
    QPrinter::DuplexMode duplex;
    int copies;
    bool collate;
    QPrinter::PageOrder order;
};
}  // namespace

void TFormOxtavel::ButtonPrinterSetupClick(QObject*) {
    // Accepting keeps the chosen printer, paper and orientation for the run; cancelling
    // changes nothing. Nothing is printed here. Qt's dialog writes to the printer as it
    // opens, so a cancel puts the previous choice back.
    const PrinterChoice before(*m_printer);
    QPrintDialog dialog(m_printer.get(), this);
    dialog.setWindowTitle(QStringLiteral("プリンタの設定"));
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    if (dialog.exec() != QDialog::Accepted) before.restore(*m_printer);
}

bool TFormOxtavel::eventFilter(QObject* watched, QEvent* event) {
    // Beyond the sheet, the scroll area's own background is the window's background too.
    if (watched == m_scroll->viewport() && event->type() == QEvent::MouseButtonDblClick) {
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
