/*
 * Shows a frameless, always-on-top splash dialog centred on the primary screen, with a picture
 * rendered from an embedded SVG. On the first show a picture file replaces it if one loads. The
 * timer starts at construction and, when its interval ends, calls closeWhenDue, which emits
 * dueToClose and accepts the dialog. showModalUntilDue either waits modally for that timeout or,
 * if it has already passed, closes at once the same way.
 */
#include "app/SplashScreen.h"

#include "app/PictureFile.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace app {

SplashScreen::SplashScreen(QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("qd7SplashForm");
    setFixedSize(1255, 880);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_picture = new QLabel(this);
    m_picture->setObjectName("Image1");
    m_picture->setPixmap(builtInPicture());
    layout->addWidget(m_picture, 0, Qt::AlignTop | Qt::AlignHCenter);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    m_startupTimer.setObjectName("Timer1");
    m_startupTimer.setInterval(kShowMilliseconds);
    m_startupTimer.setTimerType(Qt::PreciseTimer); // a coarse timer may end it early
    connect(&m_startupTimer, &QTimer::timeout, this, &SplashScreen::closeWhenDue);
    m_startupTimer.start();
    m_age.start();
}

QPixmap SplashScreen::builtInPicture() {
    QSvgRenderer renderer(QStringLiteral(":/embedded/pictures/splash.svg"));
    QPixmap picture(renderer.defaultSize());
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return picture;
}

void SplashScreen::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show loads the file. showModalUntilDue hides the dialog and exec() shows it
    // again, which raises another show event.
    if (m_pictureLoaded)
        return;
    m_pictureLoaded = true;
    const QPixmap own = loadProgramPicture(QStringLiteral("maintenance/splash.jpg"));
    if (!own.isNull())
        m_picture->setPixmap(own);
}

void SplashScreen::showModalUntilDue() {
    if (m_age.elapsed() < m_startupTimer.interval()) {
        hide(); // a shown dialog does not become modal
        exec();
    } else {
        // Past the interval, the dialog closes at once and still emits dueToClose.
        closeWhenDue();
    }
    m_startupTimer.stop();
}

void SplashScreen::closeWhenDue() {
    // QTimer repeats unless set to single-shot, so it is stopped to keep dueToClose from firing
    // again.
    m_startupTimer.stop();
    emit dueToClose();
    accept();
}

} // namespace app
