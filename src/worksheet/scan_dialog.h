#pragma once

#include <QDialog>
#include <memory>

class QLabel;
class QListWidget;
class QPushButton;
struct TScanResult;

// What a scan was found to hold: the summary (sets, sheets found and missing, pages that could
// not be read) above one line a page, those that could not be read in red; and, when there are
// pupils' pages, the way on to grading them.
class TScanResultDialog : public QDialog {
    Q_OBJECT

public:
    explicit TScanResultDialog(std::shared_ptr<const TScanResult> result,
                               QWidget* parent = nullptr);

    QLabel* LabelSummary = nullptr;
    QListWidget* ListPages = nullptr;
    QPushButton* ButtonGrade = nullptr;  // 採点する…: only when the scan holds pupils' pages

signals:
    // 採点する… was pressed; the dialog has closed.
    void GradeRequested();

private:
    std::shared_ptr<const TScanResult> m_result;
};
