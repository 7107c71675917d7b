#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class TGradingWindow;

// 読めないページを割り当てる: the scan's pages whose code could not be read, each with a
// thumbnail, and for the page chosen a set and one of its 未提出 sheets; 割り当てる places it
// (TGradingWindow::AssignPage) and the page leaves the list.
class TAssignPageDialog : public QDialog {
    Q_OBJECT

public:
    explicit TAssignPageDialog(TGradingWindow& window);

    QListWidget* ListPages = nullptr;  // item data: the page's index in the scan
    QComboBox* ComboSet = nullptr;
    QComboBox* ComboSheet = nullptr;  // item data: the sheet's number
    QPushButton* ButtonAssign = nullptr;
    QLabel* LabelMessage = nullptr;

    // Places the page chosen as the sheet chosen; the reason shown when it cannot be.
    void AssignClick();

private:
    void fillPages();
    void fillSheets();
    void updateButton();

    TGradingWindow& m_window;
};
