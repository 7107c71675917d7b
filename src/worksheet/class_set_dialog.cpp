/*
 * Collects what is to be printed as a class set and refuses to close with OK while the choice
 * cannot be used. The widgets themselves hold most of the state; only the pupils read from a class
 * list and the path already confirmed for overwriting are kept beside them. A class list, once
 * read, takes over the number of sheets until it is dropped. The caller reads Choice after the
 * dialog was accepted, since accept is where the code and the file name are checked. Each question
 * or message goes through a replaceable function first and falls back to Qt's own box.
 */
#include "worksheet/class_set_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "model/set_code.h"

namespace {

const QString kTitle = QStringLiteral("まとめて印刷");
// The names the dialog shows of a class list chosen, to tell it is the right class.
constexpr int kShownNames = 3;

// The answer choices in the order the list shows them.
struct AnswerItem {
    // A plain UTF-16 pointer, so that the table can be constexpr; it becomes a QString when the
    // list is filled.
    const char16_t* caption;
    TAnswerPlacement placement;
};
// The constructor selects a row by its index, so a row added or moved here can change the default
// choice.
constexpr AnswerItem kAnswerItems[] = {
    {u"なし", TAnswerPlacement::None},
    {u"各シートの次", TAnswerPlacement::Each},
    {u"最後にまとめて", TAnswerPlacement::End},
    {u"解答だけ", TAnswerPlacement::Only},
};

}  // namespace

// Outer spaces go first, then a missing suffix is added: " class " gives "class.pdf". Any suffix
// counts, so "class.txt" stays, and so does "class1.2", whose suffix is "2". Empty input stays
// empty, which lets callers tell that no name was given.
QString WithPdfSuffix(const QString& typed) {
    const QString path = typed.trimmed();
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty()) return path;
    return path + QStringLiteral(".pdf");
}

TClassSetDialog::TClassSetDialog(const QString& printerName, const QString& suggestedPdf,
                                 QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(kTitle);

    SpinSheets = new QSpinBox(this);
    SpinSheets->setRange(kMinSheets, kMaxSheets);
    SpinSheets->setValue(kDefaultSheets);
    SpinSheets->setSuffix(QStringLiteral(" 枚"));
    SpinSheets->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    ComboAnswers = new QComboBox(this);
    // The placement travels as item data, so Choice does not depend on the row order.
    for (const AnswerItem& item : kAnswerItems)
        ComboAnswers->addItem(QString::fromUtf16(item.caption), int(item.placement));
    // Row 1 is the key after each sheet, the same default as in TClassSetChoice.
    ComboAnswers->setCurrentIndex(1);
    ComboAnswers->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    const QString printer =
        printerName.isEmpty() ? QStringLiteral("通常使うプリンタ") : printerName;
    // Both radio buttons have the dialog as parent, so Qt keeps them exclusive without a button
    // group.
    RadioPrinter = new QRadioButton(QStringLiteral("プリンタ(&R): %1").arg(printer), this);
    RadioPdf = new QRadioButton(QStringLiteral("PDFファイル(&F):"), this);
    RadioPrinter->setChecked(true);
    EditPdfPath = new QLineEdit(QDir::toNativeSeparators(suggestedPdf), this);
    EditPdfPath->setMinimumWidth(280);
    ButtonBrowse = new QPushButton(QStringLiteral("参照(&B)..."), this);
    // Push buttons in a dialog are auto-default, and Enter would press this one while it has the
    // focus. Switched off, Enter goes to the OK button instead.
    ButtonBrowse->setAutoDefault(false);

    EditCode = new QLineEdit(this);
    EditCode->setPlaceholderText(QStringLiteral("空欄なら新しいセット"));
    EditCode->setMaxLength(20);
    EditCode->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Wide enough to show the whole placeholder, with 24 pixels over for the frame and margins.
    EditCode->setMinimumWidth(
        EditCode->fontMetrics().horizontalAdvance(EditCode->placeholderText()) + 24);
    EditCode->setToolTip(SetCodeRule());

    CheckScanMarks = new QCheckBox(QStringLiteral("採点用の印を付ける(&K)"), this);
    CheckScanMarks->setChecked(true);
    CheckScanMarks->setToolTip(
        QStringLiteral("各ページに QR コードと四すみの小さな四角を印刷します。"
                       "書き終えたプリントをスキャンすると、プログラムが読み込めます。"));

    ButtonRoster = new QPushButton(QStringLiteral("名簿(&L)..."), this);
    ButtonRoster->setAutoDefault(false);
    ButtonRoster->setToolTip(
        QStringLiteral("出席番号と名前の CSV ファイル（Excel で保存したもの）を選ぶと、"
                       "一人 1 枚ずつ名前の入ったプリントになります。"));
    ButtonNoRoster = new QPushButton(QStringLiteral("名簿を外す(&X)"), this);
    ButtonNoRoster->setAutoDefault(false);
    LabelRoster = new QLabel(this);
    // The label shows names from a file; plain text keeps a name with markup characters from being
    // laid out as rich text.
    LabelRoster->setTextFormat(Qt::PlainText);
    LabelRoster->setWordWrap(true);

    auto* output = new QVBoxLayout;
    output->addWidget(RadioPrinter);
    auto* pdfRow = new QHBoxLayout;
    pdfRow->addWidget(RadioPdf);
    pdfRow->addWidget(EditPdfPath, 1);
    pdfRow->addWidget(ButtonBrowse);
    output->addLayout(pdfRow);

    auto* form = new QFormLayout;
    // Short answers get short fields; only the file name may grow with the dialog.
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    auto* sheetsLabel = new QLabel(QStringLiteral("枚数(&N):"), this);
    sheetsLabel->setBuddy(SpinSheets);
    auto* answersLabel = new QLabel(QStringLiteral("解答(&A):"), this);
    answersLabel->setBuddy(ComboAnswers);
    auto* codeLabel = new QLabel(QStringLiteral("セット番号(&C):"), this);
    codeLabel->setBuddy(EditCode);
    auto* rosterRow = new QHBoxLayout;
    rosterRow->addWidget(ButtonRoster);
    rosterRow->addWidget(ButtonNoRoster);
    rosterRow->addWidget(LabelRoster, 1);
    form->addRow(new QLabel(QStringLiteral("名簿:"), this), rosterRow);
    form->addRow(sheetsLabel, SpinSheets);
    form->addRow(answersLabel, ComboAnswers);
    form->addRow(new QLabel(QStringLiteral("出力:"), this), output);
    form->addRow(codeLabel, EditCode);
    form->addRow(QString(), CheckScanMarks);

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    connect(Buttons, &QDialogButtonBox::accepted, this, &TClassSetDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &TClassSetDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(Buttons);

    // Watching one button is enough: choosing the PDF button unchecks this one, which toggles it
    // too.
    connect(RadioPrinter, &QRadioButton::toggled, this, &TClassSetDialog::outputChanged);
    connect(ButtonBrowse, &QPushButton::clicked, this, &TClassSetDialog::browse);
    connect(ButtonRoster, &QPushButton::clicked, this, &TClassSetDialog::chooseRoster);
    connect(ButtonNoRoster, &QPushButton::clicked, this, &TClassSetDialog::DropRoster);
    // Typing a file name means the file.
    connect(EditPdfPath, &QLineEdit::textEdited, this, [this] { RadioPdf->setChecked(true); });
    // The radio button was set before the connections were made, so the OK button's caption needs
    // this first call.
    outputChanged();
    showRoster();
    SpinSheets->setFocus();
    SpinSheets->selectAll();
}

void TClassSetDialog::outputChanged() {
    const bool pdf = RadioPdf->isChecked();
    Buttons->button(QDialogButtonBox::Ok)
        ->setText(pdf ? QStringLiteral("保存") : QStringLiteral("印刷"));
}

void TClassSetDialog::browse() {
    const QString current = WithPdfSuffix(EditPdfPath->text());
    QString chosen;
    if (m_chooseFile)
        chosen = m_chooseFile(current);
    else
        chosen = QFileDialog::getSaveFileName(this, QStringLiteral("まとめて印刷 - PDFファイル"),
                                              current, QStringLiteral("PDFファイル (*.pdf)"));
    // Cancelled: the field, the output choice and the confirmed path all stay.
    if (chosen.isEmpty()) return;
    EditPdfPath->setText(QDir::toNativeSeparators(chosen));
    // The file dialog has asked about replacing it.
    m_confirmedPath = QFileInfo(WithPdfSuffix(chosen)).absoluteFilePath();
    RadioPdf->setChecked(true);
}

void TClassSetDialog::chooseRoster() {
    const QString path = m_chooseRoster
                             ? m_chooseRoster()
                             : QFileDialog::getOpenFileName(
                                   this, QStringLiteral("まとめて印刷 - 名簿"), QString(),
                                   QStringLiteral("名簿 (*.csv *.txt);;すべてのファイル (*)"));
    if (!path.isEmpty()) UseRoster(path);
}

// The pupils are replaced only after the whole read succeeded, so a failed read leaves the former
// list and its display in force. The result tells the caller which it was.
bool TClassSetDialog::UseRoster(const QString& path) {
    const TClassListRead read = ReadClassListFile(path);
    if (!read.list) {
        warn(read.error);
        return false;
    }
    m_pupils = read.list->pupils;
    showRoster();
    return true;
}

void TClassSetDialog::DropRoster() {
    // The sheet count is not put back: after a list of 30 pupils the box still shows 30, but can
    // be edited again.
    m_pupils.clear();
    showRoster();
}

void TClassSetDialog::showRoster() {
    const bool roster = !m_pupils.empty();
    // The list decides how many sheets: one for each pupil.
    if (roster) SpinSheets->setValue(int(m_pupils.size()));
    SpinSheets->setEnabled(!roster);
    ButtonNoRoster->setVisible(roster);
    if (!roster) {
        LabelRoster->setText(QStringLiteral("なし（名前を入れずに印刷します）"));
        return;
    }
    QStringList names;
    // Three pupils give three names; five give three names and the ellipsis after them, with the
    // full count of 5 in front.
    for (std::size_t i = 0; i < m_pupils.size() && i < kShownNames; ++i)
        names << PupilText(m_pupils[i]);
    if (m_pupils.size() > kShownNames) names << QStringLiteral("…");
    LabelRoster->setText(
        QStringLiteral("%1 人: %2").arg(m_pupils.size()).arg(names.join(QStringLiteral("、"))));
}

void TClassSetDialog::warn(const QString& message) {
    if (m_warn)
        m_warn(message);
    else
        QMessageBox::warning(this, kTitle, message);
}

// Reads the widgets as they stand and checks nothing. The PDF path is filled in only for PDF
// output.
TClassSetChoice TClassSetDialog::Choice() const {
    TClassSetChoice choice;
    choice.sheets = SpinSheets->value();
    choice.answers = TAnswerPlacement(ComboAnswers->currentData().toInt());
    choice.toPdf = RadioPdf->isChecked();
    if (choice.toPdf)
        choice.pdfPath = QDir::fromNativeSeparators(WithPdfSuffix(EditPdfPath->text()));
    // A code that cannot be parsed turns into an empty one here, which would mean a new set;
    // accept refuses such a code beforehand.
    choice.code = ParseSetCode(EditCode->text()).value_or(QString());
    choice.scanMarks = CheckScanMarks->isChecked();
    choice.pupils = m_pupils;
    // The spin box clamps to its range, so a list longer than kMaxSheets would be cut there. The
    // count comes from the list itself.
    if (!m_pupils.empty()) choice.sheets = int(m_pupils.size());
    return choice;
}

void TClassSetDialog::accept() {
    // A number being typed counts as chosen.
    SpinSheets->interpretText();
    // A blank field is a valid choice and means a new set; only text that does not parse is
    // refused. The two-argument arg below fills both places in one pass, so a percent sign typed
    // by the user is not taken for a place marker.
    if (!EditCode->text().trimmed().isEmpty() && !ParseSetCode(EditCode->text())) {
        warn(QStringLiteral("セット番号「%1」は読めません。\n%2")
                 .arg(EditCode->text().trimmed(), SetCodeRule()));
        EditCode->setFocus();
        EditCode->selectAll();
        return;
    }
    if (RadioPdf->isChecked()) {
        const QString typed = EditPdfPath->text().trimmed();
        if (typed.isEmpty()) {
            warn(QStringLiteral("PDFファイルの名前を入れてください。"));
            EditPdfPath->setFocus();
            return;
        }
        const QString path = WithPdfSuffix(typed);
        // Both spellings are tested: for "out" there may be a folder "out" although "out.pdf" is
        // free, and the user who typed it probably meant a file inside.
        for (const QString& name : {typed, path}) {
            if (QFileInfo(name).isDir()) {
                warn(QStringLiteral("「%1」はフォルダです。ファイルの名前を入れてください。")
                         .arg(QDir::toNativeSeparators(name)));
                EditPdfPath->setFocus();
                return;
            }
        }
        const QFileInfo file(path);
        // Compared as absolute paths, so a file confirmed in the file dialog is not asked about
        // twice. If the name is then edited to another existing file, the paths differ and the
        // question comes. The suggested file was never confirmed and is asked about too.
        if (file.exists() && file.absoluteFilePath() != m_confirmedPath) {
            const QString question = QStringLiteral("「%1」はすでにあります。置き換えますか？")
                                         .arg(QDir::toNativeSeparators(path));
            // No is the default button, so a hasty Enter keeps the existing file.
            const bool replace = m_ask ? m_ask(question)
                                       : QMessageBox::question(this, kTitle, question,
                                                               QMessageBox::Yes | QMessageBox::No,
                                                               QMessageBox::No) == QMessageBox::Yes;
            if (!replace) {
                EditPdfPath->setFocus();
                return;
            }
        }
    }
    QDialog::accept();
}
