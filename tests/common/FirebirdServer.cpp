/*
 * Runs a Firebird server of its own for tests through scripts/firebird-server and talks to it with
 * isql-fb. start picks a port and runs the script's start action, stop runs its stop action, and
 * the destructor calls stop. runScript and runIsql both wait up to 60 s, keep the merged output in
 * m_error and report success only on a normal exit with code 0. Database files are copies of the
 * template leer.gdb, named for workstations by databaseName through the server's port, so start
 * must succeed before they are used.
 */
#include "FirebirdServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>

namespace {

const QString kScript = QStringLiteral(QUILLBOX_TEST_SOURCE_DIR "/../scripts/firebird-server");

// A port nobody listens on now: the system's choice for a listener that closes at once.
int freePort() {
    // The listener closes when probe goes out of scope, leaving the system-chosen port free; 0
    // comes back when listening fails.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

} // namespace

FirebirdServer::FirebirdServer(QString folder) : m_folder(std::move(folder)) {
    QDir().mkpath(m_folder);
}

FirebirdServer::~FirebirdServer() {
    stop();
}

bool FirebirdServer::start() {
    // A restart keeps the port the workstations know. Another program may take a probed port
    // before the server does: a few are tried.
    const bool restart = m_port != 0;
    // On a restart all three attempts reuse the known port; on a first start each attempt probes a
    // new one.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!restart)
            m_port = freePort();
        if (runScript({"start", m_folder, QString::number(m_port), kPassword})) {
            m_running = true;
            return true;
        }
    }
    return false;
}

void FirebirdServer::stop() {
    // The stop action runs only after a successful start; m_running is cleared either way.
    if (m_running)
        runScript({"stop", m_folder});
    m_running = false;
}

bool FirebirdServer::runScript(const QStringList& arguments) {
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("FIREBIRD_SERVER_OWNER",
                       QString::number(QCoreApplication::applicationPid()));
    // The aux port reaches the script only when set, so 0 leaves the choice to the server.
    if (m_auxPort != 0)
        environment.insert("FIREBIRD_AUX_PORT", QString::number(m_auxPort));
    script.setProcessEnvironment(environment);
    script.start(kScript, arguments);
    // After 60 s the script is killed and waited for, and a fixed message replaces its output.
    if (!script.waitForFinished(60000)) {
        script.kill();
        script.waitForFinished();
        m_error = QStringLiteral("firebird-server did not finish");
        return false;
    }
    // The merged output becomes error() even on success.
    m_error = QString::fromLocal8Bit(script.readAll()).trimmed();
    return script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
}

QString FirebirdServer::databaseName(const QString& path) const {
    return QStringLiteral("127.0.0.1/%1:%2").arg(m_port).arg(QFileInfo(path).absoluteFilePath());
}

QString FirebirdServer::createDatabase(const QString& name) const {
    const QString path = m_folder + '/' + name;
    // An older file of that name is removed first, since QFile::copy does not overwrite.
    QFile::remove(path);
    QFile::copy(QStringLiteral(QUILLBOX_TEST_PROGRAM_DIR "/leer.gdb"), path);
    // Only the owner may read and write the copy.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

bool FirebirdServer::runIsql(const QString& path, const QStringList& arguments,
                             const QByteArray& input) {
    QProcess isql;
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(QStringLiteral("isql-fb"), QStringList{"-q", "-b", "-user", "SYSDBA", "-password",
                                                      kPassword} +
                                              arguments + QStringList{databaseName(path)});
    // The SQL goes in on standard input, and closing the write channel lets isql see its end.
    isql.write(input);
    isql.closeWriteChannel();
    // On timeout isql is killed; the exit check below then reports failure.
    if (!isql.waitForFinished(60000)) {
        isql.kill();
        isql.waitForFinished();
    }
    m_error = QString::fromLocal8Bit(isql.readAll()).trimmed();
    return isql.exitStatus() == QProcess::NormalExit && isql.exitCode() == 0;
}

bool FirebirdServer::grantWorkstationUser(const QString& path) {
    // The user is created once per object; the flag is set only after isql succeeded, so a failed
    // attempt is tried again on the next call.
    if (!m_userCreated) {
        const QByteArray create = QStringLiteral("create or alter user %1 password '%2';\ncommit;\n")
                                      .arg(kWorkstationUser, kWorkstationPassword)
                                      .toUtf8();
        if (!runIsql(path, {}, create))
            return false;
        m_userCreated = true;
    }
    // The grants run from the SQL file given with -i, with nothing on standard input.
    return runIsql(path,
                   {"-i", QStringLiteral(QUILLBOX_TEST_SOURCE_DIR
                                         "/../resources/program/workstation-user.sql")},
                   {});
}
