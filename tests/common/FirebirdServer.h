#pragma once

#include <QString>

// A Firebird server of its own for tests and benchmarks with several workstations:
// scripts/firebird-server runs /usr/sbin/firebird as a plain process with a private root in
// `folder` (its own configuration, security database and lock folder), listening on a free
// port of 127.0.0.1. The server is stopped by its process id when the object goes.
class FirebirdServer {
public:
    // The password the script gives SYSDBA: the program's default (defaultsettings.ini).
    static constexpr const char* kPassword = "tulipcorn";
    // The workstation user of the README's server section, with only the rights the program
    // needs (resources/program/workstation-user.sql).
    static constexpr const char* kWorkstationUser = "QUILLBOX";
    static constexpr const char* kWorkstationPassword = "quill-ws";

    explicit FirebirdServer(QString folder);
    ~FirebirdServer();
    FirebirdServer(const FirebirdServer&) = delete;
    FirebirdServer& operator=(const FirebirdServer&) = delete;

    // Starts the server (again on the port of an earlier start, else on a free one); false,
    // with error() saying why, when it does not listen.
    bool start();
    void stop();
    bool isRunning() const { return m_running; }
    int port() const { return m_port; }
    // From the next start on, the server opens the event channels of its attachments on this
    // fixed port (Firebird's RemoteAuxPort, as behind a firewall); 0: on a free port each time.
    void setAuxPort(int port) { m_auxPort = port; }
    QString error() const { return m_error; }

    // The database name a workstation uses for a file on this server: "127.0.0.1/port:path".
    QString databaseName(const QString& path) const;
    // A new database file for the server: a copy of the program's template leer.gdb.
    QString createDatabase(const QString& name) const;
    // As an administrator would: creates the workstation user on the server (once) and grants
    // it the rights of workstation-user.sql on the database. False, with error(), on failure.
    bool grantWorkstationUser(const QString& path);

private:
    bool runScript(const QStringList& arguments);
    bool runIsql(const QString& path, const QStringList& arguments, const QByteArray& input);

    QString m_folder;
    int m_port = 0;
    int m_auxPort = 0;
    bool m_running = false;
    QString m_error;
    bool m_userCreated = false;
};
