#pragma once

#include <QDialog>

class QLabel;

namespace app {

// The about window: borderless, 500 x 402, centred, one picture stretched over it (the JPEG
// named by the string strcoabout) with the program version in its lower right corner; a click
// anywhere closes it.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);

    QLabel* picture() const { return m_picture; }
    QLabel* version() const { return m_version; }

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* m_picture;
    QLabel* m_version;
};

} // namespace app
