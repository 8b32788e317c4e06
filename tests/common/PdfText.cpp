/*
 * Extracts text from a PDF for tests by running pdftotext, either as laid-out text split into
 * pages or as words with their page and bounding box parsed from its -bbox output. Both return an
 * empty list when the tool fails or takes over 60 s.
 */
#include "PdfText.h"

#include <QProcess>
#include <QXmlStreamReader>

QStringList pdfPageTexts(const QString& pdfFile) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), pdfFile, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast(); // pdftotext ends every page with a form feed
    return pages;
}

QList<PdfWord> pdfWords(const QString& pdfFile) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-bbox"), pdfFile, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    QList<PdfWord> words;
    QXmlStreamReader xml(process.readAllStandardOutput());
    // Starts at -1 so the first page element makes it 0; a word before any page would get -1.
    int page = -1;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"page") {
            ++page;
        } else if (xml.name() == u"word") {
            // A missing attribute reads as 0.
            const auto at = [&xml](const char* name) {
                return xml.attributes().value(QLatin1String(name)).toDouble();
            };
            const QRectF box(QPointF(at("xMin"), at("yMin")), QPointF(at("xMax"), at("yMax")));
            // readElementText moves the reader past the word's end tag.
            words.append({page, xml.readElementText(), box});
        }
    }
    return words;
}
