#pragma once

#include "report/ReportLayout.h"

#include <QImage>
#include <QStringList>

class QPainter;

namespace report {

// Paints one object. `rect` is where the object goes in the painter's coordinates and
// `unitsPerMm` how many of those units make a millimetre there; `page` gives the default font.
void paintObject(QPainter& painter, const ReportObject& object, const QRectF& rect,
                 double unitsPerMm, const PageSetup& page);

// Paints a prepared page into `paper`, the rectangle that stands for the whole sheet.
void paintPage(QPainter& painter, const PreparedReport& report, int page, const QRectF& paper);

// The page as an image at the given resolution, white behind the objects.
QImage renderPage(const PreparedReport& report, int page, int dpi);

// Writes the report as one PDF document; raises support::Error when the file cannot be written.
void exportPdf(const PreparedReport& report, const QString& fileName);

// Writes one PNG per page, named after `fileName` with "_<page>" before the extension
// (report.png gives report_1.png, report_2.png, ...); returns the names written. Raises
// support::Error when a file cannot be written.
QStringList exportPng(const PreparedReport& report, const QString& fileName, int dpi = 150);

} // namespace report
