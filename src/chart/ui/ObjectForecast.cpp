/*
 * Offers a forecast over several series of one object through a check box, and draws one mean
 * point per series as a green curve with markers. offer resets the stored ids and means. The box's
 * toggle handler reads the rows through the loader on the first check, and undoes the check
 * without emitting anything if reading fails. draw and extent then work from the cached means, and
 * retranslate refreshes the texts that carry the counts.
 */
#include "chart/ui/ObjectForecast.h"

#include "chart/ObjectVisits.h"
#include "support/Error.h"
#include "support/EventLog.h"
#include "support/UserPrompts.h"

#include <QChart>
#include <QCheckBox>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QValueAxis>

namespace chart {

ObjectForecast::ObjectForecast(QChart* chart, QValueAxis* moistureAxis, RowsLoader loader,
                               QWidget* controlsParent)
    : QObject(chart), m_chart(chart), m_loader(std::move(loader)) {
    m_box = new QCheckBox(controlsParent);
    m_box->setObjectName("cbObjectForecast");
    m_box->hide();
    m_curve = new QLineSeries(chart);
    m_curve->setObjectName("ObjectMeans");
    m_curve->setPen(QPen(QColor(0, 128, 0), 1.5));
    m_curve->setPointsVisible(true);
    m_curve->setMarkerSize(7);
    chart->addSeries(m_curve);
    m_curve->attachAxis(moistureAxis);
    connect(m_box, &QCheckBox::toggled, this, [this](bool on) {
        if (on && !readMeans()) {
            // Blocks the box's signals so that unchecking it does not re-enter this handler, and
            // chosenChanged is not emitted for a choice that never took effect.
            const QSignalBlocker quiet(m_box);
            m_box->setChecked(false);
            return;
        }
        emit chosenChanged(on);
    });
    draw(ChartXAxis::Position);
}

void ObjectForecast::offer(const QList<int>& seriesIds) {
    // A single series gives no object forecast, so fewer than two ids clear the offer and hide the
    // box.
    m_seriesIds = seriesIds.size() >= 2 ? seriesIds : QList<int>();
    m_means.clear();
    // Cleared so that the new series are read at the next choice instead of reusing the old means.
    m_read = false;
    m_box->setVisible(!m_seriesIds.isEmpty());
    retranslate();
}

bool ObjectForecast::isChosen() const {
    return m_box->isChecked() && !m_seriesIds.isEmpty();
}

// The rows are read once; a failure to read them is told to the user and the choice undone.
bool ObjectForecast::readMeans() {
    // Later checks reuse the means already read, so the loader runs at most once per offer.
    if (m_read)
        return true;
    QList<ChartSeriesData> visits;
    try {
        for (const int id : m_seriesIds)
            visits.append(m_loader ? m_loader(id) : ChartSeriesData{id, {}});
    } catch (const support::Error& error) {
        // Any read failure aborts the whole read: m_means and m_read stay unchanged, so the next
        // check tries again.
        support::writeLog(error.text(), false);
        support::prompts().message(m_box->window()->windowTitle(), error.text(),
                                   support::UserPrompts::Icon::Error);
        return false;
    }
    m_means = visitMeans(visits);
    m_read = true;
    retranslate();
    return true;
}

void ObjectForecast::attachHorizontalAxis(QAbstractAxis* axis) {
    m_curve->attachAxis(axis);
}

void ObjectForecast::draw(ChartXAxis axis) {
    // Means are drawn only on the time axis, as their X values are times.
    const bool shown = isChosen() && axis == ChartXAxis::Time;
    m_curve->replace(shown ? m_means : QList<QPointF>());
    for (QLegendMarker* marker : m_chart->legend()->markers(m_curve))
        marker->setVisible(m_curve->count() > 0);
}

std::optional<ForecastOverlay::Extent> ObjectForecast::extent() const {
    // An empty curve means draw put nothing in it; otherwise it holds exactly m_means, so the
    // range below is taken from m_means.
    if (m_curve->count() == 0)
        return std::nullopt;
    // X comes from the first and last means, which are in time order; the moisture range starts at
    // the first mean and widens over all of them.
    ForecastOverlay::Extent extent{{m_means.first().x(), m_means.last().x()},
                                   {m_means.first().y(), m_means.first().y()}};
    for (const QPointF& mean : m_means)
        extent.moisture = {std::min(extent.moisture.min, mean.y()),
                           std::max(extent.moisture.max, mean.y())};
    return extent;
}

void ObjectForecast::retranslate() {
    const int offered = int(m_seriesIds.size());
    m_box->setText(tr("Prognose über %n Messreihen dieses Objekts", nullptr, offered));
    m_box->setToolTip(tr("Jede markierte Messreihe mit gleichen Zusatzdaten 1 und gleicher "
                         "Kennlinie wird ein Punkt (mittlere Zeit, mittlere Feuchte); die "
                         "Prognose wird über diese Punkte berechnet"));
    // The legend name counts the means read, which can be fewer than the offered series.
    m_curve->setName(tr("Mittel aus %n Messreihen", nullptr, int(m_means.size())));
}

} // namespace chart
