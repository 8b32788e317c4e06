#pragma once

#include <QObject>
#include <QTimer>

namespace data {

class Connection;
class SeriesAggregates;
class SeriesModel;

// Fills in the aggregates the series model lacks (a database that did not keep them yet, series
// written by another program), newest series first, on the model's thread: at once as long as
// that takes no more than a moment (the immediate budget), the rest in slices of a few
// milliseconds between events, so the window stays usable. The immediate part joins the
// transaction of the caller that opened the model; each slice stores its series in a
// transaction of its own and commits it without telling other workstations (their series rows
// did not change), and waits while an operation's transaction is open.
class AggregateBuilder : public QObject {
    Q_OBJECT
public:
    AggregateBuilder(SeriesModel& model, SeriesAggregates& aggregates, Connection& connection,
                     QObject* parent = nullptr);

    // Builds whenever the model announces missing aggregates, until this is called: an import
    // worker's data module leaves them to the window's.
    void stopFollowing();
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

    SeriesModel& m_model;
    SeriesAggregates& m_aggregates;
    Connection& m_connection;
    QTimer m_timer;
    int m_immediateMs = 150;
    int m_done = 0;
    int m_total = 0;
};

} // namespace data
