/*
 * Parses report text into literal, field and variable parts, and expands them again through a
 * caller's resolver. parse scans for brackets: it gathers runs of plain characters into literal
 * parts and hands each bracket's content to parseReference. That content must be a dataset field
 * or one of the names in variables(), or parse throws support::Error.
 */
#include "report/Expression.h"

#include "support/Error.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace report {
namespace {

QString trText(const char* text) {
    return QCoreApplication::translate("report", text);
}

// The field pattern is tried first. Any content with a dot after an identifier is read as a field,
// never as a variable.
Expression::Part parseReference(const QString& inner) {
    // Dataset."FIELD" or Dataset.FIELD, then an optional |format.
    static const QRegularExpression fieldPattern(
        QString::fromLatin1(
            R"re(^\s*([A-Za-z_]\w*)\s*\.\s*(?:"([^"]+)"|([A-Za-z_]\w*))\s*(?:\|(.*))?$)re"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression variablePattern(
        QString::fromLatin1(R"(^\s*([A-Za-z]+#?)\s*(?:\|(.*))?$)"),
        QRegularExpression::DotMatchesEverythingOption);

    Expression::Part part;
    if (const auto match = fieldPattern.match(inner); match.hasMatch()) {
        part.kind = Expression::Part::Kind::Field;
        part.text = match.captured(1);
        // Only the quoted form can hold spaces, and it is trimmed; e.g. [Werte." MVAL "|#0.00]
        // gives dataset "Werte", field "MVAL" and format "#0.00".
        part.field = match.hasCaptured(2) ? match.captured(2).trimmed() : match.captured(3);
        part.format = match.captured(4);
        return part;
    }
    // Variable names are matched case-insensitively, and the part stores the canonical spelling;
    // e.g. [page#|00] gives text "Page#" and format "00".
    if (const auto match = variablePattern.match(inner); match.hasMatch()) {
        for (const QString& variable : Expression::variables()) {
            if (variable.compare(match.captured(1), Qt::CaseInsensitive) == 0) {
                part.kind = Expression::Part::Kind::Variable;
                part.text = variable;
                part.format = match.captured(2);
                return part;
            }
        }
    }
    throw support::Error(trText("Unbekannter Ausdruck [%1]: erlaubt sind Felder wie "
                                "[Werte.\"MVAL\"] und [Page#], [TotalPages#], [Line#], [Date], "
                                "[Time]")
                             .arg(inner));
}

} // namespace

const QStringList& Expression::variables() {
    static const QStringList names{QStringLiteral("Page#"), QStringLiteral("TotalPages#"),
                                   QStringLiteral("Line#"), QStringLiteral("Date"),
                                   QStringLiteral("Time")};
    return names;
}

QString Expression::fieldReference(const QString& dataset, const QString& field) {
    return QStringLiteral("[%1.\"%2\"]").arg(dataset, field);
}

Expression Expression::parse(const QString& text) {
    Expression expression;
    QString literal;
    // Consecutive plain characters form one literal part; an empty literal is never stored.
    auto flushLiteral = [&] {
        if (!literal.isEmpty())
            expression.m_parts.append({Part::Kind::Literal, literal, {}, {}});
        literal.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'[') {
            literal += text[i];
            continue;
        }
        // "[[" is the only escape. A lone "]" outside a reference needs none and stays literal.
        if (i + 1 < text.size() && text[i + 1] == u'[') {
            literal += u'[';
            ++i;
            continue;
        }
        // The first "]" closes the reference, so neither a quoted field name nor a format can
        // contain "]".
        const qsizetype close = text.indexOf(u']', i + 1);
        if (close < 0)
            throw support::Error(
                trText("Ausdruck ohne schließende Klammer: %1").arg(text.mid(i, 40)));
        flushLiteral();
        expression.m_parts.append(parseReference(text.mid(i + 1, close - i - 1)));
        // The loop's ++i then continues just past the closing bracket.
        i = close;
    }
    flushLiteral();
    return expression;
}

QString Expression::expand(const std::function<QString(const Part&)>& resolve) const {
    QString result;
    for (const Part& part : m_parts)
        result += part.kind == Part::Kind::Literal ? part.text : resolve(part);
    return result;
}

} // namespace report
