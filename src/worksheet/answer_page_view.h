#pragma once

#include <QImage>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <QWidget>
#include <vector>

#include "model/set_page_layout.h"

class QPainter;

// The pupil's page around one answer, drawn large from the scan itself: whatever a cut-out holds
// or misses, the teacher can see what was written, with the ruler's end and the blank around it.

// The part of a set page shown for answer `question` (millimetres on the paper): the answer's
// writing areas, the last centimetres of its ruler on the left and the unit word on the right,
// the ruler's row from top to bottom and below the blank's line, within the paper.
QRectF AnswerPageRegion(const TSetPageLayout& layout, int question);

class TAnswerPageView : public QWidget {
public:
    explicit TAnswerPageView(QWidget* parent = nullptr);

    // The page as the scan reader read it: its image and the map from millimetres on the paper to
    // the image's pixels (TScanPage::paperToImage, affine or projective).
    void SetPage(const QImage& page, const QTransform& paperToImage);
    // Instead of a page: why it cannot be shown (Japanese).
    void SetFailure(const QString& message);
    // What part of the page to show (millimetres), the writing areas outlined in it, and the
    // line above the page that says whose answer it is.
    void SetAnswer(const QRectF& regionMm, const std::vector<QRectF>& areasMm,
                   const QString& caption);

    bool HasPage() const { return !m_page.isNull(); }
    QString Caption() const { return m_caption; }
    QString Failure() const { return m_failure; }
    // Millimetres on the paper to the widget's pixels as drawn at the widget's size: the region
    // fitted below the caption with its aspect kept (at most 12 pixels a millimetre) and
    // centred, the page around it filling the rest.
    QTransform PaperToWidget() const { return paperToView(size()); }

    // The one drawing path: the screen and a test's QImage alike.
    void paint(QPainter& painter, const QSize& size) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect pageRect(const QSize& size) const;
    QTransform paperToView(const QSize& size) const;

    QImage m_page;
    QTransform m_imageToPaper;
    QString m_failure;
    QRectF m_region;
    std::vector<QRectF> m_areas;
    QString m_caption;
};
