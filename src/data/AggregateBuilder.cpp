#include "data/AggregateBuilder.h"

#include "data/Firebird.h"
#include "data/SeriesAggregates.h"
#include "data/SeriesModel.h"

namespace data {
namespace {

constexpr int kSliceMs = 12;        // work between two turns of the event loop
constexpr int kCommitEveryMs = 2000; // stored work survives an interruption

} // namespace

AggregateBuilder::AggregateBuilder(SeriesModel& model, SeriesAggregates& aggregates,
                                   Connection& connection, QObject* parent)
    : QObject(parent), m_model(model), m_aggregates(aggregates), m_connection(connection) {
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &AggregateBuilder::runSlice);
    connect(&m_model, &SeriesModel::aggregatesMissing, this, &AggregateBuilder::schedule);
}

void AggregateBuilder::schedule() {
    if (isRunning())
        return;
    m_done = 0;
    m_total = int(m_model.seriesWithoutAggregates().size());
    if (!buildFor(m_immediateMs)) {
        emit finished(m_done);
        return;
    }
    emit progress(m_done, m_total);
    m_sinceCommit.start();
    m_timer.start();
}

bool AggregateBuilder::buildFor(int ms) {
    QElapsedTimer timer;
    timer.start();
    bool more = true;
    while (more && timer.elapsed() < ms)
        more = m_model.isOpen() && buildNext();
    return more;
}

bool AggregateBuilder::buildNext() {
    const QList<int> missing = m_model.seriesWithoutAggregates();
    if (missing.isEmpty())
        return false;
    m_total = std::max(m_total, m_done + int(missing.size()));
    const int id = missing.first();
    SeriesRow aggregates;
    m_aggregates.rebuild(id, aggregates);
    m_model.setAggregates(id, aggregates);
    ++m_done;
    return true;
}

void AggregateBuilder::commit() {
    m_connection.commit();
    m_sinceCommit.restart();
}

void AggregateBuilder::runSlice() {
    bool more = false;
    try {
        more = buildFor(kSliceMs);
        if (!more || m_sinceCommit.elapsed() >= kCommitEveryMs)
            commit();
    } catch (const FbError&) {
        more = false; // the database went away; a later start builds what is left
    }
    if (more) {
        emit progress(m_done, m_total);
        return;
    }
    m_timer.stop();
    emit finished(m_done);
}

void AggregateBuilder::finish() {
    while (m_model.isOpen() && buildNext()) {
    }
    if (isRunning()) {
        commit();
        m_timer.stop();
        emit finished(m_done);
    }
}

} // namespace data
