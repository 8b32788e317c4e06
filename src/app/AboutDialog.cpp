/*
 * Builds the borderless about window: a margin-free layout holds one stretched picture label, a
 * version label is placed over it by fixed geometry, and the dialog is centred on the primary
 * screen. The picture is loaded only when the dialog is shown, and a mouse press anywhere accepts
 * it.
 */
#include "app/AboutDialog.h"

#include "app/PictureFile.h"
#include "support/Language.h"
#include "support/VersionInfo.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace app {

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName("qd7AboutForm");
    setFixedSize(500, 402);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_picture = new QLabel(this);
    m_picture->setObjectName("cxImage1");
    m_picture->setScaledContents(true);
    layout->addWidget(m_picture);
    // Over the picture's bottom band, right of the maker's line.
    m_version = new QLabel("v " + support::VersionInfo::buildVersion(), this);
    m_version->setObjectName("versionLabel");
    m_version->setStyleSheet(QStringLiteral("color: #ffffff;"));
    m_version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The label is a child placed by absolute geometry, not added to the layout, so it sits on top
    // of the picture. Its right edge is 340 + 148 = 488 and its bottom 366 + 30 = 396, both inside
    // the fixed 500 x 402 size.
    m_version->setGeometry(340, 366, 148, 30);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void AboutDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_picture->setPixmap(loadProgramPicture(support::namedString(QStringLiteral("strcoabout"))));
}

void AboutDialog::mousePressEvent(QMouseEvent* event) {
    QDialog::mousePressEvent(event);
    accept();
}

} // namespace app
