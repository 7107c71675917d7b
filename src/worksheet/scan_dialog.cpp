/*
 * Fills the scan result window once, in the constructor, from a shared read-only result: the
 * summary first, then one list row for each page, then the buttons. Nothing is refreshed
 * afterwards, so the result has to be complete when it is handed in. The way on to grading exists
 * only when a pupil's page was found; pressing it closes the window and then tells the listener
 * through GradeRequested.
 */
#include "worksheet/scan_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "scan/scan_reader.h"
#include "scan/scan_report.h"

namespace {

const QColor kUnreadableRed(0xC0, 0x00, 0x00);
const QColor kBlankGrey(0x70, 0x70, 0x70);

}  // namespace

// The body reads m_result because the parameter has been moved from and is null by then. The
// result is dereferenced at once, so it must not be null.
TScanResultDialog::TScanResultDialog(std::shared_ptr<const TScanResult> result, QWidget* parent)
    : QDialog(parent), m_result(std::move(result)) {
    setWindowTitle(QStringLiteral("スキャンの読み込み"));
    LabelSummary = new QLabel(ScanSummaryLines(*m_result).join(u'\n'), this);
    LabelSummary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ListPages = new QListWidget(this);
    for (int i = 0; i < int(m_result->pages.size()); ++i) {
        auto* item =
            new QListWidgetItem(ScanPageLine(*m_result, i, TScanWords::Teacher), ListPages);
        switch (m_result->pages[std::size_t(i)].kind) {
            case TScanPageKind::Unreadable:
                item->setForeground(kUnreadableRed);
                break;
            case TScanPageKind::Blank:
                item->setForeground(kBlankGrey);
                break;
            default:
                break;
        }
    }
    ListPages->setMinimumSize(560, 240);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("閉じる"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // With no pages at all this is false, and ButtonGrade stays null; code that uses the button
    // has to test it first.
    const bool pupils =
        std::any_of(m_result->pages.begin(), m_result->pages.end(),
                    [](const TScanPage& page) { return page.kind == TScanPageKind::Pupil; });
    if (pupils) {
        ButtonGrade =
            buttons->addButton(QStringLiteral("採点する(&G)..."), QDialogButtonBox::AcceptRole);
        ButtonGrade->setDefault(true);
        // accept() comes first so that this dialog is already hidden when a slot opens the next
        // window.
        connect(ButtonGrade, &QPushButton::clicked, this, [this] {
            accept();
            emit GradeRequested();
        });
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelSummary);
    layout->addWidget(ListPages, 1);
    layout->addWidget(buttons);
}
