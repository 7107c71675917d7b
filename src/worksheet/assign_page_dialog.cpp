/*
 * Lets the user place by hand the scanned pages whose code was unreadable. The grading window
 * supplies the scan, the grading and the placing itself; the dialog keeps no copy of them. Control
 * runs downwards: fillPages rebuilds the page list and the set box, fillSheets rebuilds the sheet
 * box for the set chosen, and updateButton allows the assignment when both a page and a sheet are
 * chosen. A successful assignment starts again at fillPages, so the page placed and the sheet
 * filled drop out of the choices.
 */
#include "worksheet/assign_page_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/user_text.h"
#include "scan/scan_reader.h"
#include "worksheet/grading_window.h"

namespace {

// A thumbnail's longer side, logical pixels: big enough to tell the pupil's name at a glance.
constexpr int kThumbnail = 180;

}  // namespace

TAssignPageDialog::TAssignPageDialog(TGradingWindow& window) : QDialog(&window), m_window(window) {
    setWindowTitle(QStringLiteral("読めないページを割り当てる"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("コードが読めなかったページです。ページを選び、どの子のシートか選んで"
                       "「割り当てる」を押してください。正答は表示されないので、書かれた答えを"
                       "見て丸付けしてください。"),
        this));
    ListPages = new QListWidget(this);
    ListPages->setViewMode(QListView::IconMode);
    ListPages->setIconSize(QSize(kThumbnail, kThumbnail));
    ListPages->setResizeMode(QListView::Adjust);
    ListPages->setMovement(QListView::Static);
    layout->addWidget(ListPages, 1);

    auto* form = new QFormLayout;
    ComboSet = new QComboBox(this);
    ComboSheet = new QComboBox(this);
    form->addRow(QStringLiteral("セット(&S):"), ComboSet);
    form->addRow(QStringLiteral("シート(&N):"), ComboSheet);
    layout->addLayout(form);
    LabelMessage = new QLabel(this);
    LabelMessage->setWordWrap(true);
    layout->addWidget(LabelMessage);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    ButtonAssign =
        buttons->addButton(QStringLiteral("割り当てる(&A)"), QDialogButtonBox::ActionRole);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ButtonAssign, &QPushButton::clicked, this, &TAssignPageDialog::AssignClick);
    connect(ComboSet, &QComboBox::currentIndexChanged, this, [this] { fillSheets(); });
    connect(ListPages, &QListWidget::currentRowChanged, this, [this] { updateButton(); });
    connect(ComboSheet, &QComboBox::currentIndexChanged, this, [this] { updateButton(); });
    resize(720, 560);
    // Apart from this first filling, the page list is rebuilt only after a successful assignment.
    fillPages();
}

void TAssignPageDialog::fillPages() {
    ListPages->clear();
    const TScanResult& scan = m_window.Scan();
    for (const int index : m_window.UnreadablePages()) {
        const TScanPage& page = scan.pages[std::size_t(index)];
        const QImage image = ReadScanPageImage(page.file, page.pageInFile);
        const QString text = QStringLiteral("%1\n%2 ページ目")
                                 .arg(ShownText(QFileInfo(page.file).fileName()))
                                 .arg(page.pageInFile);
        auto* item = new QListWidgetItem(ListPages);
        item->setText(text);
        item->setToolTip(ShownText(page.reason, 400));
        // The index into scan.pages, not the list row: the two differ as soon as a readable page
        // comes before this one.
        item->setData(Qt::UserRole, index);
        if (!image.isNull())
            item->setIcon(QPixmap::fromImage(image.scaled(
                kThumbnail, kThumbnail, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    if (ListPages->count() > 0) ListPages->setCurrentRow(0);
    const QString current = ComboSet->currentText();
    ComboSet->clear();
    // One entry stands for one missing sheet, so a set's code can come up several times; findText
    // lets it in once.
    for (const TMissingSheet& sheet : MissingSheets(m_window.Grading()))
        if (ComboSet->findText(sheet.code) < 0) ComboSet->addItem(sheet.code);
    // Keeps the set chosen before if it still lacks a sheet. Otherwise findText gives -1 and max
    // turns it into 0, the first set.
    ComboSet->setCurrentIndex(std::max(0, ComboSet->findText(current)));
    // Called outright because setCurrentIndex signals nothing when the index stays the same, as
    // when the box already stands at 0 after the first addItem.
    fillSheets();
}

void TAssignPageDialog::fillSheets() {
    ComboSheet->clear();
    for (const TMissingSheet& sheet : MissingSheets(m_window.Grading()))
        if (sheet.code == ComboSet->currentText())
            ComboSheet->addItem(QStringLiteral("%1 / %2").arg(sheet.sheet).arg(sheet.sheets),
                                sheet.sheet);
    updateButton();
}

void TAssignPageDialog::updateButton() {
    ButtonAssign->setEnabled(ListPages->currentItem() && ComboSheet->currentIndex() >= 0);
}

void TAssignPageDialog::AssignClick() {
    const QListWidgetItem* item = ListPages->currentItem();
    if (!item || ComboSheet->currentIndex() < 0) return;
    const QString refused =
        m_window.AssignPage(item->data(Qt::UserRole).toInt(), ComboSet->currentText(),
                            ComboSheet->currentData().toInt());
    LabelMessage->setText(refused.isEmpty() ? QStringLiteral("割り当てました。") : refused);
    // Clearing the list deletes the item read above, so the item must not be used after this. A
    // refusal leaves the choices as they were for another try.
    if (refused.isEmpty()) fillPages();
}
