#pragma once

#include "data/DataModule.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace data {

// The settings page of the database: a file opened by the embedded engine on this computer, or
// a database on a Firebird server (host, port, path on the server), with user and password and
// a test of the connection. It reads and writes [GENERAL] DATABASENAME, USER and PASSWD, which
// the program uses from its next start.
class DatabasePage : public QWidget {
    Q_OBJECT
public:
    explicit DatabasePage(QWidget* parent = nullptr);

    void load(); // from the settings
    DatabaseLogin login() const; // what the page shows
    void store() const;
    // Attaches to the database of login() and detaches again; the page says how it went.
    bool testConnection();

    // A database name split into the page's fields; "host/port:path" and "host:path" name a
    // server, anything else is a file.
    struct Place {
        bool server = false;
        QString file, host, port, path;
    };
    static Place placeOf(const QString& databaseName);
    static QString databaseNameOf(const Place& place);

    QRadioButton* fileChoice() const { return m_fileChoice; }
    QRadioButton* serverChoice() const { return m_serverChoice; }
    QLineEdit* file() const { return m_file; }
    QLineEdit* host() const { return m_host; }
    QLineEdit* port() const { return m_port; }
    QLineEdit* path() const { return m_path; }
    QLineEdit* user() const { return m_user; }
    QLineEdit* password() const { return m_password; }
    QPushButton* testButton() const { return m_test; }
    QLabel* result() const { return m_result; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void chooseFile();
    void enableFields();

    QRadioButton* m_fileChoice;
    QRadioButton* m_serverChoice;
    QLineEdit* m_file;
    QToolButton* m_browse;
    QLineEdit* m_host;
    QLineEdit* m_port;
    QLineEdit* m_path;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QPushButton* m_test;
    QLabel* m_result;
    QLabel* m_note;
    QLabel* m_labels[6];
};

} // namespace data
