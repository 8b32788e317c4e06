#pragma once

#include <QDialog>

class QLabel;

namespace app {

// The industry selection window: six picture buttons, one per industry profile. The result
// is the chosen profile 1..6, or 0 when the window is closed without a choice.
class IndustryDialog : public QDialog {
    Q_OBJECT
public:
    explicit IndustryDialog(QWidget* parent = nullptr);

    static const QStringList& captions();     // German captions, profile order
    static const QStringList& pictureFiles(); // below maintenance/, profile order

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void retranslate();
    QLabel* m_heading;
    QList<QLabel*> m_captionLabels;
};

} // namespace app
