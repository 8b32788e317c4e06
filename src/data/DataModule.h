#pragma once

#include "data/AggregateBuilder.h"
#include "data/Firebird.h"
#include "data/MeasurementStore.h"
#include "data/SeriesModel.h"
#include "data/ValueModel.h"

#include <QObject>

#include <optional>

namespace data {

// Text of the named string strERR_DB_OPEN in the current interface language.
QString databaseOpenErrorText();

// The main data module: owns the one database connection with its shared transaction, the
// statements and every shared dataset for the life of the process.
class DataModule : public QObject {
    Q_OBJECT
public:
    explicit DataModule(QObject* parent = nullptr);
    ~DataModule() override; // closes the connection, committing an active transaction

    // Folder of the default database: "quillbox" below the machine-wide application data
    // folder (on Linux $XDG_DATA_HOME/quillbox, normally ~/.local/share/quillbox).
    static QString defaultFolder();
    static QString defaultDatabasePath(); // defaultFolder() + "/DATA.gdb"

    // Creates the default folder and copies the template leer.gdb from the program folder into
    // it as DATA.gdb, unless a data.gdb (any letter case) is already there.
    void copyDatabase();
    // copyDatabase, settings (DEBUG, USER, PASSWD, DATABASENAME), connect, transaction, the
    // fourteen upgrade steps, then the table of series aggregates where it is missing. A
    // failure to connect is shown through support::prompts() as strERR_DB_OPEN followed by
    // Firebird's text; the result is then false and the connection
    // stays closed. Upgrade steps never fail it. A non-empty databaseName replaces the setting
    // DATABASENAME (the headless import's --database).
    bool openDatabase(const QString& databaseName = QString());
    // The upgrade steps (1 to 14) that changed the schema in the last openDatabase.
    const QList<int>& appliedUpgradeSteps() const { return m_appliedSteps; }
    // Closes the connection (committing) and connects again to the same database. Throws
    // FbError when that fails.
    void reconnect();

    Connection& connection() { return m_connection; }
    MeasurementStore& store() { return m_store; }
    SeriesAggregates& aggregates() { return m_store.aggregates(); }
    // Fills in the aggregates the series model lacks, between events.
    AggregateBuilder& aggregateBuilder() { return m_aggregateBuilder; }

    // Datasets.
    SeriesModel& seriesModel() { return m_seriesModel; }
    ValueModel& valueModel() { return m_valueModel; }
    CustomerModel& customers() { return m_customers; }
    CustomerModel& suppliers() { return m_suppliers; }

    int newMeasurementId() { return m_store.newMeasurementId(); }
    // Limits the value dataset to one series; 0 gives every value row.
    void filterValues(int measurementId);
    // Value rows of one series in time order (MEASUREMENTID, POS, MDATE, MVAL, MTEMP).
    QList<ValueRow> valuesByDate(int measurementid) { return m_store.valuesByDate(measurementid); }
    // Sensor of the newest series; nullopt for an empty database.
    std::optional<QString> newestSensor() { return m_store.newestSensor(); }
    static int profileOfSensor(const QString& sensor);

    // Commits the shared transaction if it is active.
    void commit() { m_connection.commit(); }

    int currentProfile() const { return m_currentProfile; }
    // Also the profile the series filter compares with.
    void setCurrentProfile(int value);

private:
    void runUpgradeSteps();

    Connection m_connection;
    MeasurementStore m_store;
    SeriesModel m_seriesModel;
    ValueModel m_valueModel;
    CustomerModel m_customers;
    CustomerModel m_suppliers;
    AggregateBuilder m_aggregateBuilder;
    QList<int> m_appliedSteps;
    QString m_databaseName;
    QString m_user;
    QString m_password;
    int m_currentProfile = 0;
};

} // namespace data
