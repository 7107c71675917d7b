// The sheet as the output room sees it: its answer key's base and places, and a class set's
// sheets drawn one by one from the set's code.
#include <QFontMetricsF>
#include <QPainter>

#include "controls/radio_group.h"
#include "model/set_code.h"
#include "ruler/fonts.h"
#include "ruler/geometry.h"
#include "ruler/measure.h"
#include "worksheet/form_oxtavel.h"
#include "worksheet/sheet_label.h"
#include "worksheet/sheet_view.h"

// Paints the sheet without its date and name line, which leaves that strip free for the key's own
// heading. SheetPlaces tells where the heading goes.
void TFormOxtavel::PaintKeyBase(QPainter& painter) const {
    painter.save();
    painter.fillRect(SheetRect(), m_sheet->palette().color(QPalette::Window));
    paintSheetTexts(painter, LabelGappiNamae);
    paintRulers(painter);
    painter.restore();
}

// Gathers the positions in sheet pixels and the fonts as installed, so that the output code can
// write on the sheet without touching its controls.
TSheetPlaces TFormOxtavel::SheetPlaces() const {
    TSheetPlaces places;
    places.heading = QPoint(LabelGappiNamae->Left(), LabelGappiNamae->Top());
    QFont heading(kFacePGothic);
    heading.setPixelSize(LabelGappiNamae->Font().pixelSize());
    places.headingFont = InstalledFace(heading);
    {
        QFont line = InstalledFace(LabelGappiNamae->Font());
        // Measured without the underline, since this font is also handed on for writing the name.
        line.setUnderline(false);
        const QFontMetricsF metrics(line);
        const QString caption = LabelGappiNamae->Caption();
        // The field starts after the two characters found. In the designed caption they stand at
        // index 8, so the first 10 characters are measured; if they are missing, nothing is
        // measured and the field starts at the label's left edge.
        const qsizetype name = caption.indexOf(QStringLiteral("名前"));
        const qreal left = LabelGappiNamae->Left() +
                           metrics.horizontalAdvance(caption.left(name < 0 ? 0 : name + 2));
        const qreal right = LabelGappiNamae->Left() + metrics.horizontalAdvance(caption);
        places.nameField = QRectF(left, LabelGappiNamae->Top(), right - left, metrics.ascent());
        places.nameFont = line;
    }
    places.smallFont = InstalledFace(QFont(kFacePGothic));
    places.unit = RadioGroupUnit->ItemIndex();
    const auto rulers = Rulers();
    const auto blanks = AnswerLabels();
    for (std::size_t i = 0; i < rulers.size(); ++i) {
        const TMeasure* ruler = rulers[i];
        const TSheetLabel* blank = blanks[i];
        TSheetPlaces::Problem& p = places.problems[i];
        p.length = ruler->BarLength();
        p.start = ruler->BarStartPoint();
        // The bar's columns on its ruler, moved to the sheet.
        const TRect bar = BarRect(ruler->Mapping(), p.start, p.length, ruler->MarginVertical(),
                                  ruler->RulerTopY());
        p.firstColumn = ruler->Left() + bar.Left;
        // Right is one past the bar, hence the -1 for its last column.
        p.lastColumn = ruler->Left() + bar.Right - 1;
        p.clipLeft = ruler->Left();
        p.clipRight = ruler->Left() + ruler->Width();
        p.top = ruler->Top() + bar.Top;
        p.bottom = ruler->Top() + ruler->Height() - ruler->MarginVertical();
        p.blank = QPoint(blank->Left(), blank->Top());
        p.blankCaption = blank->Caption();
        p.blankFont = InstalledFace(blank->Font());
        p.blankBottom = blank->Bounds().bottom();
    }
    places.footerLeft = LabelProjectName->Bounds().right();
    places.footerRight = LabelHyoudai1->Left();
    places.footerTop = LabelProjectName->Top();
    return places;
}

// The seed comes from the code and the sheet number, not from the sheets drawn before, so one
// sheet can be drawn again by itself.
void TFormOxtavel::DrawSetSheet(const QString& code, int sheet) {
    drawProblems(SheetSeed(code, sheet));
}

void TFormOxtavel::BeginSet() {
    // Typed text counts as for any other action of the window.
    commitTyping();
    // Drawing a set overwrites the problems on the window; EndSet needs this copy, so BeginSet
    // must come before the first DrawSetSheet.
    m_problemsBeforeSet = currentProblems();
}

// After a finished set the window gets new problems; after a failed or cancelled one it gets back
// those it showed at BeginSet.
void TFormOxtavel::EndSet(bool made) {
    if (made)
        Renew(this);
    else
        restoreProblems(m_problemsBeforeSet);
}
