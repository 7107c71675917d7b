/*
 * Shows the two help windows, each modal to its parent: the guide, read as Markdown from Qt
 * resources, and the about box, whose rich text is filled from build-time macros.
 */
#include "worksheet/help_dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// A resource that cannot be opened gives an empty string and no error, so the guide would simply
// lack that language.
QString resourceText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(file.readAll());
}

}  // namespace

QString GuideText() {
    return resourceText(QStringLiteral(":/guide/guide-ja.md")) + u'\n' +
           resourceText(QStringLiteral(":/guide/guide-en.md"));
}

void ShowGuide(QWidget* parent) {
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("使い方 - Oxtavel"));
    auto* text = new QTextBrowser(&dialog);
    // Without this, the browser would try to load a clicked web link as its own document.
    text->setOpenExternalLinks(true);
    text->setMarkdown(GuideText());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("閉じる"));
    // Close has the reject role, so it emits rejected, not accepted.
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(text);
    layout->addWidget(buttons);
    dialog.resize(760, 640);
    dialog.exec();
}

QString AboutText() {
    // The one homepage argument fills both %2 places, link target and visible text.
    return QStringLiteral(
               "<h3>Oxtavel %1</h3>"
               "<p>長さを測る学習プリントを作るプログラムです。</p>"
               "<p>Length-measurement worksheets for primary-school pupils.</p>"
               "<p>ライセンス / Licence: MIT</p>"
               "<p>ソースコード / Source: <a href=\"%2\">%2</a></p>")
        .arg(QStringLiteral(OXTAVEL_VERSION), QStringLiteral(OXTAVEL_HOMEPAGE));
}

void ShowAbout(QWidget* parent) {
    QMessageBox::about(parent, QStringLiteral("Oxtavel について"), AboutText());
}
