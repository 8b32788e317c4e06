#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

class QLabel;

namespace app {

// The window shown while the program starts: borderless, 1255 x 880, centred, one picture at
// the top (the built-in one, or maintenance/splash.jpg of the program folder). Its timer closes
// it 4 seconds after creation.
class SplashScreen : public QDialog {
    Q_OBJECT
public:
    static constexpr int kShowMilliseconds = 4000;

    explicit SplashScreen(QWidget* parent = nullptr);

    // Hides the splash and shows it again modally until 4 seconds after its creation; when
    // that time has already passed, it closes at once. Either way dueToClose() comes first,
    // with the splash still up. The timer stops afterwards.
    void showModalUntilDue();

    QLabel* picture() const { return m_picture; }
    static QPixmap builtInPicture();

signals:
    // The splash is due and about to close: what must be in place when it goes is done now.
    void dueToClose();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void closeWhenDue();

    QLabel* m_picture;
    QTimer m_startupTimer;
    QElapsedTimer m_age;
    bool m_pictureLoaded = false;
};

} // namespace app
