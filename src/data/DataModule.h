#pragma once

#include "data/AggregateBuilder.h"
#include "data/ChangeListener.h"
#include "data/Firebird.h"
#include "data/MeasurementStore.h"
#include "data/SeriesModel.h"
#include "data/ValueModel.h"

#include <QObject>

#include <optional>

namespace data {

// Text of the named string strERR_DB_OPEN in the current interface language.
QString databaseOpenErrorText();

// What a further attachment needs to open the same database as a data module (a worker
// thread's own attachment).
struct DatabaseLogin {
    QString databaseName;
    QString user;
    QString password;
    bool operator==(const DatabaseLogin&) const = default;
};

// The Firebird event every committed operation posts, and every window listens for.
inline constexpr char kChangeEvent[] = "quillbox_changed";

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

    // The database, user and password of the settings ([GENERAL] DATABASENAME, USER, PASSWD),
    // with the defaults of defaultsettings.ini and the default database.
    static DatabaseLogin configuredLogin();
    // Writes them to the settings; the next openDatabase uses them.
    static void storeLogin(const DatabaseLogin& login);

    // Creates the default folder and copies the template leer.gdb from the program folder into
    // it as DATA.gdb, unless a data.gdb (any letter case) is already there. Returns why the
    // template could not be copied (empty when it was, or was not needed).
    QString copyDatabase();
    // copyDatabase, settings (DEBUG, USER, PASSWD, DATABASENAME), connect, transaction, the
    // fourteen upgrade steps, then the tables of series aggregates and of series keys where they
    // are missing (SeriesAggregates, SeriesKeys). A
    // failure to connect is shown through support::prompts() as strERR_DB_OPEN followed by
    // explainedFailure(); the result is then false and the connection
    // stays closed. Upgrade steps never fail it. A non-empty databaseName replaces the setting
    // DATABASENAME (the headless import's --database).
    bool openDatabase(const QString& databaseName = QString());
    // The upgrade steps (1 to 14) that changed the schema in the last openDatabase.
    const QList<int>& appliedUpgradeSteps() const { return m_appliedSteps; }
    // Closes the connection (committing) and connects again to the same database. Throws
    // FbError when that fails.
    void reconnect();
    // The database, user and password of the last openDatabase or open.
    DatabaseLogin login() const { return {m_databaseName, m_user, m_password}; }
    // Attaches to the database of the login, without the copy and upgrade steps of
    // openDatabase (another attachment already did them). Throws FbError.
    void open(const DatabaseLogin& login);

    Connection& connection() { return m_connection; }
    MeasurementStore& store() { return m_store; }
    SeriesAggregates& aggregates() { return m_store.aggregates(); }
    SeriesKeys& seriesKeys() { return m_store.keys(); }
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

    // Several workstations: from now on every commit (of any workstation, this one included)
    // reaches refresh() soon after, on this object's thread.
    void startListening();
    ChangeListener& changeListener() { return m_listener; }
    // Takes in what was committed since the last look: series (see SeriesModel::applyChanges)
    // and business partners. Attaches again first when the connection was lost. Throws FbError.
    void refresh();

    // What the user is told of a failed operation: a plain sentence for a conflict with
    // another workstation or a lost server; for other failures of the database that the user
    // or an administrator can mend (disk full, read-only file, missing rights, wrong password,
    // server not reachable, not a database) a sentence in the interface language followed by
    // the database's own text; the error's own text otherwise.
    static QString failureMessage(const support::Error& error);
    // A failure that ends more than one step (opening the database, a connection test, an
    // import): what it means where that is known, then always the database's own text.
    static QString explainedFailure(const support::Error& error);
    static QString conflictText();
    static QString connectionLostText();
    // Told while the change listener cannot hear other workstations' changes.
    static QString liveUpdatesUnavailableText();

    int currentProfile() const { return m_currentProfile; }
    // Also the profile the series filter compares with.
    void setCurrentProfile(int value);

private:
    void runUpgradeSteps();

    Connection m_connection;
    ChangeListener m_listener;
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
    bool m_listening = false;
};

} // namespace data
