#pragma once

#include "data/Firebird.h"
#include "data/MeasurementStore.h"
#include "data/SeriesModel.h"
#include "data/ValueModel.h"

#include <QObject>

#include <optional>

namespace data {

// Text of the named string strERR_DB_OPEN in the current interface language.
QString strERR_DB_OPEN();

// The main data module: owns the one database connection with its shared transaction, the
// statements and every shared dataset for the life of the process.
class TDataModule1 : public QObject {
    Q_OBJECT
public:
    explicit TDataModule1(QObject* parent = nullptr); // reads headercolor from defines.ini
    ~TDataModule1() override; // closes the connection, committing an active transaction

    // Folder of the default database: "quillbox" below the machine-wide application data
    // folder (on Linux $XDG_DATA_HOME/quillbox, normally ~/.local/share/quillbox).
    static QString defaultFolder();
    static QString defaultDatabasePath(); // defaultFolder() + "/DATA.gdb"

    // Creates the default folder and copies the template leer.gdb from the program folder into
    // it as DATA.gdb, unless a data.gdb (any letter case) is already there.
    void copyDatabase();
    // copyDatabase, settings (DEBUG, USER, PASSWD, DATABASENAME), connect, transaction, the
    // fourteen upgrade steps. A failure to connect is shown through support::prompts() as
    // strERR_DB_OPEN followed by Firebird's text; the result is then false and the connection
    // stays closed. Upgrade steps never fail it. A non-empty databaseName replaces the setting
    // DATABASENAME (the headless import's --database).
    bool openDatabase(const QString& databaseName = QString());
    // The upgrade steps (1 to 14) that changed the schema in the last openDatabase.
    const QList<int>& appliedUpgradeSteps() const { return m_appliedSteps; }
    // Closes the connection (committing) and connects again to the same database. Throws
    // FbError when that fails.
    void reconnect();

    Connection& IBDatabase1() { return m_connection; }
    MeasurementStore& store() { return m_store; }

    // Datasets.
    SeriesModel& IBTMeasurement() { return m_IBTMeasurement; }
    ValueModel& ibtmeasurementvalue() { return m_ibtmeasurementvalue; }
    CustomerModel& qcustomer() { return m_qcustomer; }
    CustomerModel& Lieferanten() { return m_Lieferanten; }

    int getNewMeasurementiD() { return m_store.newMeasurementId(); }
    // Limits the value dataset to one series; 0 gives every value row.
    void filterMeasurementValue(int ameasurementid);
    // Value rows of one series in time order (MEASUREMENTID, POS, MDATE, MVAL, MTEMP).
    QList<ValueRow> IBQMeasurements(int measurementid) {
        return m_store.valuesByDate(measurementid);
    }
    // Sensor of the newest series; nullopt for an empty database.
    std::optional<QString> qgetlastMeasurement() { return m_store.newestSensor(); }
    static int getBrancheFromSensor(const QString& asensor);

    // Commits the shared transaction if it is active.
    void commit() { m_connection.commit(); }

    int CurrentBranche() const { return m_CurrentBranche; }
    // Also the profile the series filter compares with.
    void SetCurrentBranche(int value);
    int headercolor() const { return m_headercolor; }
    void Setheadercolor(int value) { m_headercolor = value; }

private:
    void runUpgradeSteps();

    Connection m_connection;
    MeasurementStore m_store;
    SeriesModel m_IBTMeasurement;
    ValueModel m_ibtmeasurementvalue;
    CustomerModel m_qcustomer;
    CustomerModel m_Lieferanten;
    QList<int> m_appliedSteps;
    QString m_databaseName;
    QString m_user;
    QString m_password;
    int m_CurrentBranche = 0;
    int m_headercolor;
};

} // namespace data
