#pragma once

#include <QString>
#include <QTemporaryDir>

// Points every folder the program uses (settings, application data, logs, temp, Firebird
// locks) at a fresh temporary directory for the life of the object. The program folder
// stays the build's program folder unless a test overrides it.
class TestSandbox {
public:
    TestSandbox();
    ~TestSandbox();

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};
