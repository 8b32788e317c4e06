#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace importer {

// The lines of one log text, consumed from the front by the dispatch and the readers. The
// text is cut at CR LF, a lone CR and a lone LF; a break at the very end adds no empty line.
// The list keeps only where each line lies in the text (which must outlive it), so a text of
// millions of short lines costs a few bytes per line beside itself; a line becomes a string
// when it is asked for. Removing the first line only moves a cursor.
class LineList {
public:
    explicit LineList(QStringView text);

    qsizetype size() const { return qsizetype(m_lines.size()) - m_front; }
    bool isEmpty() const { return size() == 0; }
    QString at(qsizetype i) const { return view(i).toString(); }
    QString first() const { return at(0); }
    // The line without a copy; valid until the front line is removed or replaced.
    QStringView view(qsizetype i) const;
    void removeFirst();
    void replaceFirst(QString text) { m_replacedFront = std::move(text); }

private:
    struct Span {
        quint32 start;
        quint32 length;
    };
    QStringView m_text;
    std::vector<Span> m_lines;
    qsizetype m_front = 0;
    std::optional<QString> m_replacedFront; // the first line as replaced
};

} // namespace importer
