#pragma once

#include <QDialog>
#include <memory>

class QLabel;
class QListWidget;
struct TScanResult;

// What a scan was found to hold: the summary (sets, sheets found and missing, pages that could
// not be read) above one line a page, those that could not be read in red.
class TScanResultDialog : public QDialog {
    Q_OBJECT

public:
    explicit TScanResultDialog(std::shared_ptr<const TScanResult> result,
                               QWidget* parent = nullptr);

    QLabel* LabelSummary = nullptr;
    QListWidget* ListPages = nullptr;

private:
    std::shared_ptr<const TScanResult> m_result;
};
