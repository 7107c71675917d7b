#pragma once

#include <QPointer>
#include <QWidget>

// A label whose caption holds a run of spaces that a field lies over, so that label and
// field read as one phrase ("最大 [200] mm"). The words before the run are drawn at the
// label's left; the words after it directly after the covering field, condensed if they
// would otherwise run past the parent's edge. Fonts differ in how wide a space is, so the
// phrase is laid out from the field's real place rather than from the spaces.
class TPhraseLabel : public QWidget {
    Q_OBJECT

public:
    TPhraseLabel(const QString& caption, QWidget* parent = nullptr);

    const QString& Caption() const { return m_caption; }
    void SetCoveringField(QWidget* field) { m_field = field; }

    // The words before and after the covered run of spaces.
    QString Head() const;
    QString Tail() const;
    // Where the tail starts, in the label's coordinates.
    int TailLeft() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_caption;
    QPointer<QWidget> m_field;
};
