#pragma once

#include "report/ReportDataset.h"
#include "report/ReportTemplate.h"

#include <QDateTime>
#include <QList>

namespace report {

// A report laid out on pages: every object with its place on the paper (millimetres from the
// paper's top left corner) and its text filled in.
struct PreparedPage {
    QList<ReportObject> objects;
};

struct PreparedReport {
    PageSetup page;
    QList<PreparedPage> pages;
};

// Lays the template's bands out over the datasets: the report title once at the top of the
// first page, the page header at the top of every page (below the title on the first), each
// master data band once per row of its dataset in template order, the summary after the last
// data band, the page footer at the bottom of every page. A band that does not fit in what is
// left above the page footer starts a new page. A field outside the data band of its dataset
// shows the dataset's first row, or nothing when the dataset has no rows.
// Raises support::Error for a dataset or field the template names but the datasets lack.
PreparedReport prepareReport(const ReportTemplate& report,
                             const QList<const ReportDataset*>& datasets,
                             const QDateTime& now = QDateTime::currentDateTime());

} // namespace report
