#include "app/SplashScreen.h"

#include <QLabel>
#include <QVBoxLayout>

namespace app {

SplashScreen::SplashScreen(QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("qd7SplashForm");
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Quillbox"), this);
    QFont font = title->font();
    font.setPointSize(36);
    font.setBold(true);
    title->setFont(font);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    resize(640, 360);

    m_timer.setInterval(4000);
    connect(&m_timer, &QTimer::timeout, this, &QDialog::accept);
    m_timer.start();
    m_age.start();
}

void SplashScreen::showModalUntilDue() {
    if (m_age.elapsed() >= m_timer.interval())
        return;
    exec();
}

} // namespace app
