/*
 * Shows a frameless, always-on-top splash dialog centred on the primary screen. Its picture is
 * rendered from an embedded SVG and, on the first show, replaced by a picture file when that
 * loads. Timer1 starts at construction and accepts the dialog when its interval ends.
 * showModalUntilDue blocks in exec() only while that interval has not yet passed.
 */
#include "app/SplashForm.h"

#include "app/PictureFile.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace app {

Tqd7SplashForm::Tqd7SplashForm(QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("qd7SplashForm");
    setFixedSize(1255, 880);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_image1 = new QLabel(this);
    m_image1->setObjectName("Image1");
    m_image1->setPixmap(builtInPicture());
    layout->addWidget(m_image1, 0, Qt::AlignTop | Qt::AlignHCenter);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    m_timer1.setObjectName("Timer1");
    m_timer1.setInterval(kShowMilliseconds);
    connect(&m_timer1, &QTimer::timeout, this, &QDialog::accept);
    m_timer1.start();
    m_age.start();
}

QPixmap Tqd7SplashForm::builtInPicture() {
    QSvgRenderer renderer(QStringLiteral(":/embedded/pictures/splash.svg"));
    QPixmap picture(renderer.defaultSize());
    // The white fill lets transparent parts of the SVG show on white.
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return picture;
}

void Tqd7SplashForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The picture file is read only on the first show.
    if (m_pictureLoaded)
        return;
    m_pictureLoaded = true;
    const QPixmap own = loadProgramPicture(QStringLiteral("maintenance/splash.jpg"));
    if (!own.isNull())
        m_image1->setPixmap(own);
}

void Tqd7SplashForm::showModalUntilDue() {
    // m_age started together with the timer, so comparing its elapsed time with the interval tells
    // whether the timeout is still to come.
    if (m_age.elapsed() < m_timer1.interval())
        exec();
    m_timer1.stop();
}

} // namespace app
