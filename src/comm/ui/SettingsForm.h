#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace comm {

// The connection settings dialog: a page for a serial port and a page for a network
// instrument. The page active when OK is pressed decides the kind of connection.
class TSettingsForm : public QDialog {
    Q_OBJECT
public:
    explicit TSettingsForm(QWidget* parent = nullptr);

    QTabWidget* pages() const { return m_pages; }
    QComboBox* comport() const { return m_comport; }
    QComboBox* baudRates() const { return m_ComboBox5; }
    QComboBox* dataBits() const { return m_ComboBox2; }
    QComboBox* stopBits() const { return m_ComboBox3; }
    QComboBox* parities() const { return m_ComboBox4; }
    QLineEdit* host() const { return m_Edit1; }
    QPushButton* okButton() const { return m_Button2; }

    // The port names the list offers: the machine's serial ports, and the stored port even when
    // it is absent.
    static QStringList portNames(const QString& storedPort);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void FormShow();
    void Button2Click();
    void retranslate();
    QComboBox* addComboBox(QWidget* page, const QString& name, QLabel*& label,
                           const QStringList& items);

    QTabWidget* m_pages;
    QComboBox* m_comport;
    QComboBox* m_ComboBox5;
    QComboBox* m_ComboBox2;
    QComboBox* m_ComboBox3;
    QComboBox* m_ComboBox4;
    QLineEdit* m_Edit1;
    QLabel* m_labels[6];
    QPushButton* m_Button2;
    QPushButton* m_cancelButton;
    bool m_shown = false;
};

} // namespace comm
