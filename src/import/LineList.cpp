/*
 * LineList's constructor records where each line starts and how long it is, as 32-bit offsets.
 * view resolves an index against the front cursor, and removeFirst advances the cursor, dropping
 * any replacement made for the old front line.
 */
#include "import/LineList.h"

#include "support/Error.h"

#include <limits>

namespace importer {

LineList::LineList(QStringView text) : m_text(text) {
    // Every start and length is stored as quint32, so this limit keeps each offset representable.
    if (text.size() > std::numeric_limits<quint32>::max())
        throw support::Error(QStringLiteral("The text is too long to be read"));
    const qsizetype size = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (c != u'\r' && c != u'\n')
            continue;
        m_lines.push_back({quint32(start), quint32(i - start)});
        // CR LF is one break. Skipping its LF keeps it from ending an empty line, so "a\r\nb"
        // gives two lines, while "a\r\rb" gives three.
        if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // A text that ends in a break leaves start equal to size here, so no trailing empty line is
    // added.
    if (start < size)
        m_lines.push_back({quint32(start), quint32(size - start)});
}

QStringView LineList::view(qsizetype i) const {
    // A replacement only stands in for index 0; every other index still reads the original text.
    if (i == 0 && m_replacedFront)
        return *m_replacedFront;
    const Span& span = m_lines[size_t(m_front + i)];
    return m_text.mid(span.start, span.length);
}

void LineList::removeFirst() {
    m_replacedFront.reset();
    ++m_front;
}

} // namespace importer
