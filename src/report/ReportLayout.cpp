/*
 * Turns a ReportTemplate and its datasets into a PreparedReport by walking the bands with a
 * running vertical position in millimetres. prepareReport builds a short-lived Layouter whose
 * run() places title, header, master data rows, summary and footers, opening pages as bands
 * overflow. While a master data band repeats, m_currentRow maps its dataset to the row being
 * placed, and field expressions read from that map. The page total is unknown until the end, so a
 * marker is written first and replaced once all pages exist.
 */
#include "report/ReportLayout.h"

#include "report/DisplayFormat.h"
#include "report/Expression.h"
#include "support/Error.h"
#include "support/RegionalFormat.h"

#include <QCoreApplication>
#include <QHash>

namespace report {
namespace {

QString trText(const char* text) {
    return QCoreApplication::translate("report", text);
}

// Stands for the page count until the last page is known.
const QString kTotalPagesMark = QString(QChar(0xFDD0));

class Layouter {
public:
    Layouter(const ReportTemplate& report, const QList<const ReportDataset*>& datasets,
             const QDateTime& now)
        : m_report(report), m_datasets(datasets), m_now(now), m_area(report.page.printableRect()) {
        const Band* footer = report.band(BandType::PageFooter);
        // Body bands stop above the page footer: on A4 portrait with 10 mm margins the area ends
        // at 287 mm, and a 15 mm footer leaves 272 mm.
        m_bodyBottom = m_area.bottom() - (footer ? footer->height : 0);
    }

    PreparedReport run() {
        m_result.page = m_report.page;
        startPage(true);
        for (const Band& band : m_report.bands) {
            if (band.type != BandType::MasterData)
                continue;
            const ReportDataset* found = findDataset(band.dataset);
            if (!found)
                throw support::Error(
                    trText("Band \"%1\": %2").arg(bandLabel(band), unknownDataset(band.dataset)));
            const ReportDataset& dataset = *found;
            for (int row = 0; row < dataset.rowCount(); ++row) {
                // Keyed by the dataset's address, so fieldText and Line# see this row for any
                // reference that resolves to the same dataset.
                m_currentRow.insert(&dataset, row);
                place(band);
            }
            // Removed afterwards so later bands fall back to the first row.
            m_currentRow.remove(&dataset);
        }
        if (const Band* summary = m_report.band(BandType::Summary))
            place(*summary);
        finishPage();

        // Every page now exists; for 3 pages each marker becomes "3", barcode texts included.
        const QString total = QString::number(m_result.pages.size());
        for (PreparedPage& page : m_result.pages)
            for (ReportObject& object : page.objects)
                object.text.replace(kTotalPagesMark, total);
        return std::move(m_result);
    }

private:
    void startPage(bool first) {
        // The page is appended before the header is put, so Page# in the header already counts it.
        m_result.pages.append(PreparedPage());
        m_y = m_area.top();
        if (first)
            if (const Band* title = m_report.band(BandType::ReportTitle))
                put(*title);
        if (const Band* header = m_report.band(BandType::PageHeader))
            put(*header);
        // Recorded after title and header so place() can tell whether any body band is on the page
        // yet.
        m_pageStart = m_y;
    }

    void finishPage() {
        if (const Band* footer = m_report.band(BandType::PageFooter)) {
            // The footer always goes at the reserved bottom, not at m_y, whatever height the body
            // reached.
            m_y = m_bodyBottom;
            put(*footer);
        }
    }

    // Places a body band, on a new page when it does not fit; a band taller than an empty page
    // is placed anyway (and cut by the page footer) rather than paging forever.
    void place(const Band& band) {
        // The second test stops a band taller than an empty page from opening page after page; the
        // 1e-6 tolerance absorbs rounding in summed heights.
        if (m_y + band.height > m_bodyBottom + 1e-6 && m_y > m_pageStart + 1e-6) {
            finishPage();
            startPage(false);
        }
        put(band);
    }

    void put(const Band& band) {
        PreparedPage& page = m_result.pages.last();
        for (const ReportObject& object : band.objects) {
            ReportObject placed = object;
            // Band-relative millimetres become paper-relative ones, shifted by the left margin and
            // the band's top.
            placed.geometry.translate(m_area.left(), m_y);
            // Only text and barcode objects have their expressions expanded; other kinds keep
            // their text unchanged.
            if (object.kind == ObjectKind::Text || object.kind == ObjectKind::Barcode)
                placed.text = expand(object, band);
            page.objects.append(std::move(placed));
        }
        m_y += band.height;
    }

    QString expand(const ReportObject& object, const Band& band) {
        try {
            return Expression::parse(object.text).expand([&](const Expression::Part& part) {
                return part.kind == Expression::Part::Kind::Field ? fieldText(part)
                                                                  : variableText(part, band);
            });
        } catch (const support::Error& error) {
            throw support::Error(trText("Band \"%1\", Objekt \"%2\": %3")
                                     .arg(bandLabel(band), object.name, error.text()));
        }
    }

    QString fieldText(const Expression::Part& part) const {
        const ReportDataset* found = findDataset(part.text);
        if (!found)
            throw support::Error(unknownDataset(part.text));
        const ReportDataset& dataset = *found;
        const int field = dataset.fieldIndex(part.field);
        if (field < 0)
            throw support::Error(trText("Der Datensatz \"%1\" hat kein Feld \"%2\"")
                                     .arg(dataset.name(), part.field));
        // A dataset not currently repeating shows row 0; when it has no rows the check below
        // yields an empty text.
        const int row = m_currentRow.value(&dataset, 0);
        if (row >= dataset.rowCount())
            return {};
        return formatValue(dataset.value(row, field),
                           part.format.isEmpty() ? dataset.displayFormat(field) : part.format);
    }

    QString variableText(const Expression::Part& part, const Band& band) const {
        if (part.text == QLatin1String("Page#"))
            return QString::number(m_result.pages.size());
        if (part.text == QLatin1String("TotalPages#"))
            return kTotalPagesMark;
        if (part.text == QLatin1String("Line#")) {
            const ReportDataset* dataset =
                band.type == BandType::MasterData ? findDataset(band.dataset) : nullptr;
            // Rows count from 1; outside a master data band Line# is empty.
            return dataset ? QString::number(m_currentRow.value(dataset, 0) + 1) : QString();
        }
        if (part.text == QLatin1String("Date"))
            return part.format.isEmpty() ? support::formatDate(m_now.date())
                                         : QLocale().toString(m_now.date(), part.format);
        // Any other variable name falls through to the current time.
        return part.format.isEmpty() ? support::formatLongTime(m_now.time())
                                     : QLocale().toString(m_now.time(), part.format);
    }

    const ReportDataset* findDataset(const QString& name) const {
        for (const ReportDataset* dataset : m_datasets)
            if (dataset->name().compare(name, Qt::CaseInsensitive) == 0)
                return dataset;
        return nullptr;
    }

    QString unknownDataset(const QString& name) const {
        QStringList known;
        for (const ReportDataset* dataset : m_datasets)
            known << dataset->name();
        return trText("Unbekannter Datensatz \"%1\" (vorhanden: %2)").arg(name, known.join(", "));
    }

    static QString bandLabel(const Band& band) {
        return band.name.isEmpty() ? bandTypeName(band.type) : band.name;
    }

    const ReportTemplate& m_report;
    // Held by reference; the Layouter lives only inside prepareReport, while the caller's list
    // exists.
    const QList<const ReportDataset*>& m_datasets;
    QDateTime m_now;
    QRectF m_area;
    double m_bodyBottom = 0;
    double m_y = 0;
    double m_pageStart = 0;
    QHash<const ReportDataset*, int> m_currentRow;
    PreparedReport m_result;
};

} // namespace

PreparedReport prepareReport(const ReportTemplate& report,
                             const QList<const ReportDataset*>& datasets, const QDateTime& now) {
    return Layouter(report, datasets, now).run();
}

} // namespace report
