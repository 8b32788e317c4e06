#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace data {
class DatabasePage;
}

namespace comm {

// The settings dialog: a page for a serial port, a page for a network instrument and a page for
// the database. The connection page active when OK is pressed decides the kind of connection;
// OK on the database page keeps the kind stored.
class ConnectionDialog : public QDialog {
    Q_OBJECT
public:
    explicit ConnectionDialog(QWidget* parent = nullptr);

    QTabWidget* pages() const { return m_pages; }
    QComboBox* ports() const { return m_ports; }
    QComboBox* baudRates() const { return m_baudRates; }
    QComboBox* dataBits() const { return m_dataBits; }
    QComboBox* stopBits() const { return m_stopBits; }
    QComboBox* parities() const { return m_parities; }
    QLineEdit* host() const { return m_host; }
    QPushButton* okButton() const { return m_okButton; }
    data::DatabasePage* databasePage() const { return m_database; }

    // The port names the list offers: the machine's serial ports, and the stored port even when
    // it is absent.
    static QStringList portNames(const QString& storedPort);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void onFirstShow();
    void acceptSettings();
    void retranslate();
    QComboBox* addComboBox(QWidget* page, const QString& name, QLabel*& label,
                           const QStringList& items);

    QTabWidget* m_pages;
    QComboBox* m_ports;
    QComboBox* m_baudRates;
    QComboBox* m_dataBits;
    QComboBox* m_stopBits;
    QComboBox* m_parities;
    QLineEdit* m_host;
    data::DatabasePage* m_database;
    QLabel* m_labels[6];
    QPushButton* m_okButton;
    QPushButton* m_cancelButton;
    bool m_shown = false;
};

} // namespace comm
