#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace report {

// The text of a text or bar-code object: literal text with bracketed parts that the engine
// fills in. Nothing else is evaluated.
//   [Werte."MVAL"]            a field of a dataset (the quotes may be left out)
//   [Werte."MVAL"|#0.00]      the same with a display format
//   [Page#] [TotalPages#] [Line#] [Date] [Time]   page number, page count, row number, today,
//                                                  now ([Date|dd.MM.yyyy] takes a format)
//   [[                        a literal "["
class Expression {
public:
    struct Part {
        enum class Kind { Literal, Field, Variable };
        Kind kind = Kind::Literal;
        QString text;   // literal text, the dataset's name or the variable's name
        QString field;  // field name (Field)
        QString format; // display format, empty for the default
    };

    // Raises support::Error with a readable message when a bracket is not closed or its content
    // is not a field reference or a known variable.
    static Expression parse(const QString& text);

    // The text with every field and variable replaced by what `resolve` returns for it.
    QString expand(const std::function<QString(const Part&)>& resolve) const;

    const QList<Part>& parts() const { return m_parts; }

    static const QStringList& variables();
    // The reference to a field as the designer inserts it: [Dataset."FIELD"].
    static QString fieldReference(const QString& dataset, const QString& field);

private:
    QList<Part> m_parts;
};

} // namespace report
