#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

#include "model/class_set.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// What the teacher chose for a class set.
struct TClassSetChoice {
    int sheets = kDefaultSheets;
    TAnswerPlacement answers = TAnswerPlacement::Each;
    bool toPdf = false;          // else to the printer chosen in printer set-up
    QString pdfPath;             // with toPdf: the file to write, ending in .pdf
    QString code;                // canonical, or empty for a new set
    bool scanMarks = true;       // a QR code and four squares on each page, for reading scans back
    std::vector<TPupil> pupils;  // the class list chosen: a sheet each, by name; empty: none
};

// まとめて印刷: how many sheets, where the answer keys go, printer or PDF file, and the set code
// of a set to make again. Every field is reached by Tab and by its underlined key; Enter
// accepts. Accepting checks the choice first and keeps the dialog open on a slip.
class TClassSetDialog : public QDialog {
    Q_OBJECT

public:
    // printerName: the printer chosen in printer set-up, shown beside its choice (empty: the
    // system's default). suggestedPdf: the file offered for PDF output.
    TClassSetDialog(const QString& printerName, const QString& suggestedPdf,
                    QWidget* parent = nullptr);

    TClassSetChoice Choice() const;

    // Where a slip is reported (default: a warning box) and where the teacher picks a PDF file
    // (default: the file dialog; an empty answer keeps the field).
    void SetWarner(std::function<void(const QString&)> warn) { m_warn = std::move(warn); }
    void SetFileChooser(std::function<QString(const QString& current)> choose) {
        m_chooseFile = std::move(choose);
    }
    // Asks whether an existing file may be replaced (default: a question box).
    void SetAsker(std::function<bool(const QString&)> ask) { m_ask = std::move(ask); }
    // Where the teacher picks a class list (default: the file dialog; an empty answer keeps the
    // list chosen before).
    void SetRosterChooser(std::function<QString()> choose) { m_chooseRoster = std::move(choose); }
    // Reads the class list at path: the number of sheets becomes the number of pupils and the
    // dialog shows the first names. A list that cannot be read is reported and changes nothing.
    bool UseRoster(const QString& path);
    // Back to sheets without names.
    void DropRoster();

    QSpinBox* SpinSheets = nullptr;
    QComboBox* ComboAnswers = nullptr;
    QRadioButton* RadioPrinter = nullptr;
    QRadioButton* RadioPdf = nullptr;
    QLineEdit* EditPdfPath = nullptr;
    QPushButton* ButtonBrowse = nullptr;
    QLineEdit* EditCode = nullptr;
    QCheckBox* CheckScanMarks = nullptr;
    QPushButton* ButtonRoster = nullptr;    // 名簿...
    QPushButton* ButtonNoRoster = nullptr;  // 名簿を外す
    QLabel* LabelRoster = nullptr;          // the list chosen: its size and first names
    QDialogButtonBox* Buttons = nullptr;

    void accept() override;

private:
    void outputChanged();
    void browse();
    void chooseRoster();
    void showRoster();
    void warn(const QString& message);

    std::function<void(const QString&)> m_warn;
    std::function<QString(const QString&)> m_chooseFile;
    std::function<bool(const QString&)> m_ask;
    std::function<QString()> m_chooseRoster;
    QString m_confirmedPath;  // a file the file dialog already asked about
    std::vector<TPupil> m_pupils;
};

// The PDF file name as the teacher typed it, with ".pdf" added when it has no suffix.
QString WithPdfSuffix(const QString& typed);
