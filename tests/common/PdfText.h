#pragma once

#include <QString>
#include <QStringList>

// The text of a PDF file page by page, as pdftotext (poppler-utils) extracts it with its layout.
// Returns an empty list when pdftotext fails.
QStringList pdfPageTexts(const QString& pdfFile);
