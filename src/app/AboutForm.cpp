/*
 * Builds a borderless, fixed 500 x 402 about window, centred on the primary screen, with one
 * stretched picture label and nothing over it. The label receives the strcoabout picture each time
 * the dialog is shown, and a mouse press accepts the dialog.
 */
#include "app/AboutForm.h"

#include "app/PictureFile.h"
#include "support/Language.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace app {

Tqd7AboutForm::Tqd7AboutForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName("qd7AboutForm");
    setFixedSize(500, 402);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_cxImage1 = new QLabel(this);
    m_cxImage1->setObjectName("cxImage1");
    m_cxImage1->setScaledContents(true);
    layout->addWidget(m_cxImage1);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void Tqd7AboutForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_cxImage1->setPixmap(loadProgramPicture(support::namedString(QStringLiteral("strcoabout"))));
}

// The base handler runs first, then accept() closes the dialog with an accepted result.
void Tqd7AboutForm::mousePressEvent(QMouseEvent* event) {
    QDialog::mousePressEvent(event);
    accept();
}

} // namespace app
