#include "data/AggregateBuilder.h"

#include "data/Firebird.h"
#include "data/SeriesAggregates.h"
#include "data/SeriesModel.h"

#include <QElapsedTimer>

#include <limits>

namespace data {
namespace {

constexpr int kSliceMs = 12;   // work between two turns of the event loop
constexpr int kWaitMs = 100;   // pause while a user operation's transaction is open

} // namespace

AggregateBuilder::AggregateBuilder(SeriesModel& model, SeriesAggregates& aggregates,
                                   Connection& connection, QObject* parent)
    : QObject(parent), m_model(model), m_aggregates(aggregates), m_connection(connection) {
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &AggregateBuilder::runSlice);
    connect(&m_model, &SeriesModel::aggregatesMissing, this, &AggregateBuilder::schedule);
}

void AggregateBuilder::stopFollowing() {
    disconnect(&m_model, &SeriesModel::aggregatesMissing, this, &AggregateBuilder::schedule);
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
    m_timer.start(0);
}

bool AggregateBuilder::buildFor(int ms) {
    QElapsedTimer timer;
    timer.start();
    // Within an operation the work joins it; otherwise it is committed here.
    const bool own = !m_connection.inTransaction();
    if (own)
        m_connection.startTransaction();
    bool more = true;
    try {
        while (more && timer.elapsed() < ms)
            more = m_model.isOpen() && buildNext();
    } catch (...) {
        if (own)
            m_connection.rollback();
        throw;
    }
    if (own)
        m_connection.commit(Connection::Notice::Nobody);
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

void AggregateBuilder::runSlice() {
    // A user operation's work in progress is never committed from here: wait for its end.
    if (m_connection.inTransaction()) {
        m_timer.start(kWaitMs);
        return;
    }
    m_timer.setInterval(0);
    bool more = false;
    try {
        more = buildFor(kSliceMs);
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
    buildFor(std::numeric_limits<int>::max());
    if (isRunning()) {
        m_timer.stop();
        emit finished(m_done);
    }
}

} // namespace data
