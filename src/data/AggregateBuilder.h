#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace data {

class Connection;
class SeriesAggregates;
class SeriesModel;

// Fills in the aggregates the series model lacks (a database that did not keep them yet, series
// written by another program), newest series first, on the model's thread: at once as long as
// that takes no more than a moment (the immediate budget), the rest in slices of a few
// milliseconds between events, so the window stays usable. Each series is computed and stored
// in the shared transaction; the slices commit it now and then and at their end.
class AggregateBuilder : public QObject {
    Q_OBJECT
public:
    AggregateBuilder(SeriesModel& model, SeriesAggregates& aggregates, Connection& connection,
                     QObject* parent = nullptr);

    bool isRunning() const { return m_timer.isActive(); }
    // How long the model may wait for aggregates when it lacks them (default 150 ms).
    void setImmediateBudget(int ms) { m_immediateMs = ms; }
    // Computes whatever the model lacks now, without slices.
    void finish();

signals:
    void progress(int done, int total);
    void finished(int total);

private:
    void schedule();
    void runSlice();
    bool buildFor(int ms); // false when nothing is left
    bool buildNext();
    void commit();

    SeriesModel& m_model;
    SeriesAggregates& m_aggregates;
    Connection& m_connection;
    QTimer m_timer;
    QElapsedTimer m_sinceCommit;
    int m_immediateMs = 150;
    int m_done = 0;
    int m_total = 0;
};

} // namespace data
