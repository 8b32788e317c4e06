#pragma once

#include "TestSandbox.h"

#include "data/Firebird.h"
#include "support/Folders.h"
#include "support/UserPrompts.h"

#include <QDir>
#include <QStringList>

// Answers every question with No, every choice with `choice`, and keeps the texts.
class RecordingPrompts : public support::UserPrompts {
public:
    RecordingPrompts() { support::setPrompts(this); }
    ~RecordingPrompts() override { support::setPrompts(nullptr); }

    void message(const QString&, const QString& text, Icon) override { messages << text; }
    Answer ask(const QString&, const QString& text, Icon, bool) override {
        messages << text;
        return Answer::No;
    }
    // Choices are kept apart from the messages and answered with `choice`.
    int choose(const QString&, const QString& text, const QStringList& offered) override {
        offers << text;
        return offered.isEmpty() ? -1 : choice;
    }
    QString chooseOpenFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseSaveFile(const QString&, const QString&, const QString&) override {
        return saveFile;
    }

    QStringList messages;
    QStringList offers;
    int choice = 0;
    QString saveFile; // the answer of a save dialog
};

// One sandbox (and so one Firebird lock folder) for the whole test process; every test case
// gets fresh machine and user data folders below it, so no two cases share a database file.
class DataCases {
public:
    void next() {
        m_case = m_sandbox.filePath(QStringLiteral("case%1").arg(++m_count));
        QDir().mkpath(m_case);
        support::Folders::setMachineDataDir(m_case + "/machine");
        support::Folders::setUserDataDir(m_case + "/user");
        support::Folders::setDocumentsDir(m_case + "/documents");
        support::Folders::setProgramDir(QStringLiteral(QUILLBOX_TEST_PROGRAM_DIR));
    }
    QString path() const { return m_case; }
    QString filePath(const QString& name) const { return m_case + '/' + name; }

private:
    TestSandbox m_sandbox;
    QString m_case;
    int m_count = 0;
};

// Column names of a table in their order.
inline QStringList tableColumns(data::Connection& connection, const QString& table) {
    data::Statement statement(connection,
                              "select trim(rdb$field_name) from rdb$relation_fields "
                              "where rdb$relation_name = ? order by rdb$field_position");
    statement.setString(0, table);
    statement.open();
    QStringList names;
    while (statement.next())
        names << statement.toString(0);
    return names;
}
