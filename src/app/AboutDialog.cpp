#include "app/AboutDialog.h"

#include "app/PictureFile.h"
#include "support/Language.h"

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
