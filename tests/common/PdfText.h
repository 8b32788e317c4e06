#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

// The text of a PDF file page by page, as pdftotext (poppler-utils) extracts it with its layout.
// Returns an empty list when pdftotext fails.
QStringList pdfPageTexts(const QString& pdfFile);

// One word of a PDF page with its box in points from the page's top left corner, as
// `pdftotext -bbox` reports it.
struct PdfWord {
    int page = 0; // from 0
    QString text;
    QRectF box;
};

// Every word of a PDF file; an empty list when pdftotext fails.
QList<PdfWord> pdfWords(const QString& pdfFile);
