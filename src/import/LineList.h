#pragma once

#include <QString>
#include <QStringList>

namespace importer {

// The lines of one log text, consumed from the front by the dispatch and the readers.
// Removing the first line only moves a cursor, so a text of millions of lines is walked in
// linear time.
class LineList {
public:
    explicit LineList(QStringList lines) : m_lines(std::move(lines)) {}

    qsizetype size() const { return m_lines.size() - m_front; }
    bool isEmpty() const { return size() == 0; }
    const QString& at(qsizetype i) const { return m_lines.at(m_front + i); }
    const QString& first() const { return at(0); }
    void removeFirst() { m_lines[m_front++].clear(); }
    void replaceFirst(QString text) { m_lines[m_front] = std::move(text); }

private:
    QStringList m_lines;
    qsizetype m_front = 0;
};

} // namespace importer
