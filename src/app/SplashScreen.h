#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

namespace app {

// The window shown while the program starts; its timer closes it 4 seconds after creation.
class SplashScreen : public QDialog {
    Q_OBJECT
public:
    explicit SplashScreen(QWidget* parent = nullptr);
    // Shows the splash modally until 4 seconds after its creation; returns at once when
    // that time has already passed.
    void showModalUntilDue();

private:
    QTimer m_timer;
    QElapsedTimer m_age;
};

} // namespace app
