#pragma once

#include <QString>
#include <source_location>
#include <stdexcept>

namespace support {

// The program's exception: carries a user-readable text and the place it was raised, which
// writeLog reports as the exception location.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& text,
                   std::source_location where = std::source_location::current())
        : std::runtime_error(text.toStdString()), m_text(text), m_where(where) {}

    const QString& text() const { return m_text; }
    const std::source_location& where() const { return m_where; }

private:
    QString m_text;
    std::source_location m_where;
};

} // namespace support
