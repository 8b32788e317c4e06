#include "data/DataModule.h"

#include "data/SchemaChange.h"
#include "data/SensorProfiles.h"
#include "support/EventLog.h"
#include "support/Folders.h"
#include "support/IniFile.h"
#include "support/Language.h"
#include "support/Settings.h"
#include "support/ShutdownSignals.h"
#include "support/UserPrompts.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>

#include <ibase.h> // isc_already_opened, the codes of objects that exist

namespace data {
namespace {

const QString kGeneral = QStringLiteral("GENERAL");

// Defaults of the per-user settings, shipped beside the program (the database password among
// them, so that it is configuration rather than code).
QString defaultSetting(const QString& key) {
    return support::IniFile(support::Folders::programDir() + "/defaultsettings.ini")
        .readString(kGeneral, key);
}

// Makes MTEMP accept an empty temperature; see stepStillNeeded().
constexpr int kDropTemperatureNotNullStep = 15;

// The schema upgrade, one statement per step in this order. A step whose column, table or index
// exists already is skipped, so an up-to-date database passes through unchanged and an older one
// gains what it lacks; a step failing for another reason is logged and the start goes on.
const char* const kUpgradeSteps[] = {
    // 1 add6values
    "alter table measurementvalue\n"
    "add weight float,\n"
    "add weightunit varchar(8),\n"
    "add bulk float,\n"
    "add bulkunit varchar(8),\n"
    "add atro float,\n"
    "add atroiunit varchar(8)",
    // 2 IBSQL1
    "alter table measurement\n"
    "add avg1 float,\n"
    "add avg2 float,\n"
    "add avg3 float,\n"
    "add avg4 float,\n"
    "add avg5 float,\n"
    "add avg6 float",
    // 3 IBSQL2
    "alter table measurement\n"
    "add field1 varchar(128),\n"
    "add field2 varchar(128),\n"
    "add field3 varchar(128),\n"
    "add field4 varchar(128),\n"
    "add field5 varchar(128),\n"
    "add field6 varchar(128),\n"
    "add field7 varchar(128)",
    // 4 IBSQL3
    "alter table measurement\n"
    "add field8 varchar(128),\n"
    "add field9 varchar(128),\n"
    "add field10 varchar(128),\n"
    "add field11 varchar(128),\n"
    "add field12 varchar(128),\n"
    "add field13 varchar(128),\n"
    "add field14 varchar(128),\n"
    "add custval8 float,\n"
    "add custval9 float,\n"
    "add custval10 float,\n"
    "add custval11 float,\n"
    "add custval12 float,\n"
    "add custval13 float,\n"
    "add custval14 float,\n"
    "add customerid integer",
    // 5 IBSQL4
    "alter table measurementvalue\n"
    "add custcaption1 varchar(128),\n"
    "add custval1 float,\n"
    "add custcaption2 varchar(128),\n"
    "add custval2 float,\n"
    "add custcaption3 varchar(128),\n"
    "add custval3 float,\n"
    "add custcaption4 varchar(128),\n"
    "add custval4 float,\n"
    "add custcaption5 varchar(128),\n"
    "add custval5 float,\n"
    "add custcaption6 varchar(128),\n"
    "add custval6 float",
    // 6 IBSQL5
    "CREATE TABLE \"CUSTOMER\" (\n"
    "\"CUSTOMERID\" INTEGER NOT NULL,\n"
    "\"CUSTOMERNAME\" VARCHAR(96) NOT NULL,\n"
    "\"CUSTOMERTYPE\" SMALLINT NOT NULL,\n"
    "\"UID\" VARCHAR(30),\n"
    "\"PLZ\" VARCHAR(30),\n"
    "\"CITY\" VARCHAR(128),\n"
    "\"COUNTRY\" VARCHAR(128),\n"
    "\"STREET1\" VARCHAR(128),\n"
    "\"STREET2\" VARCHAR(128),\n"
    "\"CONTACTNAME\" VARCHAR(255),\n"
    "\"TELEPHONE\" VARCHAR(30),\n"
    "\"EMAIL\" VARCHAR(128),\n"
    "\"COMMENT1\" VARCHAR(255),\n"
    "\"COMMENT2\" VARCHAR(255),\n"
    "PRIMARY KEY (\"CUSTOMERID\")\n"
    ")",
    // 7 IBSQL6
    "create index idxcustemer1 on CUSTOMER (customerid)",
    // 8 IBSQL7
    "create index idxcustemer2 on CUSTOMER (customername)",
    // 9 IBSQL8
    "create index idxcustemer3 on MEASUREMENT(customerid)",
    // 10 IBSQL9
    "create index idxcustemer4 on MEASUREMENT (STARTTIME)",
    // 11 IBSQL10
    "alter table measurement\n"
    "add supplierid integer",
    // 12 IBSQL11
    "alter table measurementvalue\n"
    "add Hektoliterunit varchar(12),\n"
    "add Hektoliter float,\n"
    "add Barcode varchar(32),\n"
    "add Taupunktunit varchar(12),\n"
    "add Taupunkt float,\n"
    "add co2unit varchar(12),\n"
    "add co2 float,\n"
    "add luftdruckunit varchar(12),\n"
    "add luftdruck float,\n"
    "add vocunit varchar(12),\n"
    "add voc float",
    // 13 IBSQL12
    "alter table measurement\n"
    "add version integer,\n"
    "add result_gauged integer",
    // 14 IBSQL13
    "alter table measurement\n"
    "add caption1 varchar(32),\n"
    "add caption2 varchar(32),\n"
    "add caption3 varchar(32)",
    // 15 a reading without a temperature keeps it empty
    "alter table measurementvalue\n"
    "alter MTEMP drop not null",
};

// Dropping NOT NULL succeeds also on a column that allows empty values already: that step
// runs only while MTEMP still refuses them, so it is not taken again at every start.
bool stepStillNeeded(Connection& connection, int number) {
    if (number != kDropTemperatureNotNullStep)
        return true;
    return schemaHas(connection,
                     "select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = "
                     "'MEASUREMENTVALUE' and RDB$NULL_FLAG = 1 and RDB$FIELD_NAME = ?",
                     QStringLiteral("MTEMP"));
}

// Whether a schema step failed only because what it adds is there already: a table, an index,
// or a column (a second row for it in RDB$RELATION_FIELDS).
bool alreadyExists(const support::Error& error) {
    const auto* fbError = dynamic_cast<const FbError*>(&error);
    return fbError && (fbError->hasCode(isc_dyn_dup_table) || fbError->hasCode(isc_dyn_dup_index) ||
                       fbError->hasCode(isc_unique_key_violation) || fbError->hasCode(isc_no_dup));
}

} // namespace

QString databaseOpenErrorText() {
    return support::namedString(QStringLiteral("strERR_DB_OPEN"));
}

DataModule::DataModule(QObject* parent)
    : QObject(parent), m_listener(m_connection, kChangeEvent), m_store(m_connection),
      m_seriesModel(m_store, this), m_valueModel(m_store, this), m_customers(m_store, 1, this),
      m_suppliers(m_store, 2, this),
      m_aggregateBuilder(m_seriesModel, m_store.aggregates(), m_connection, this) {
    m_connection.setChangeEvent(kChangeEvent);
}

DataModule::~DataModule() = default;

QString DataModule::defaultFolder() {
    return support::Folders::machineDataDir() + "/quillbox";
}

QString DataModule::defaultDatabasePath() {
    return defaultFolder() + "/DATA.gdb";
}

QString DataModule::copyDatabase() {
    const QString folder = defaultFolder();
    QDir dir;
    dir.mkpath(folder);
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (name.compare(QLatin1String("data.gdb"), Qt::CaseInsensitive) == 0)
            return {};
    // Copied under a temporary name and renamed, so an interrupted copy never leaves a
    // damaged DATA.gdb that later starts would take for the database.
    const QString target = defaultDatabasePath();
    const QString partial = target + ".partial";
    QFile::remove(partial);
    QFile source(support::Folders::programDir() + "/leer.gdb");
    if (!source.copy(partial))
        return tr("Die leere Datenbank %1 kann nicht kopiert werden: %2")
            .arg(QDir::toNativeSeparators(source.fileName()), source.errorString());
    // The template may be installed read-only; the database must be writable.
    QFile::setPermissions(partial, QFile::ReadOwner | QFile::WriteOwner);
    if (!QFile::rename(partial, target))
        QFile::remove(partial);
    return {};
}

DatabaseLogin DataModule::configuredLogin() {
    const QString userDefault = defaultSetting("USER");
    return {support::Settings::readString(kGeneral, "DATABASENAME", defaultDatabasePath()),
            support::Settings::readString(kGeneral, "USER",
                                          userDefault.isEmpty() ? "sysdba" : userDefault),
            support::Settings::readString(kGeneral, "PASSWD", defaultSetting("PASSWD"))};
}

void DataModule::storeLogin(const DatabaseLogin& login) {
    support::Settings::writeString(kGeneral, "DATABASENAME", login.databaseName);
    support::Settings::writeString(kGeneral, "USER", login.user);
    support::Settings::writeString(kGeneral, "PASSWD", login.password);
}

bool DataModule::openDatabase(const QString& databaseName) {
    m_appliedSteps.clear();
    const QString folder = defaultFolder();
    const DatabaseLogin configured = configuredLogin();
    m_databaseName = !databaseName.isEmpty() ? databaseName : configured.databaseName;
    m_user = configured.user;
    m_password = configured.password;
    // The template becomes the default database only when that is the one to open.
    QString templateProblem;
    if (m_databaseName == defaultDatabasePath())
        templateProblem = copyDatabase();
    try {
        support::getEventLog().setConfiguredDebugLevel(
            support::Settings::readInteger(kGeneral, "DEBUG", 0));
        support::writeLog(folder);
        m_connection.open(m_databaseName, m_user, m_password);
        support::ShutdownSignals::installActive(); // over the engine's handlers
        m_connection.startTransaction();
    } catch (const support::Error& error) {
        support::ShutdownSignals::installActive();
        try {
            m_connection.close();
        } catch (const support::Error&) {
        }
        // The embedded engine opens a file for one process only: say so plainly.
        const auto* fbError = dynamic_cast<const FbError*>(&error);
        QString text =
            fbError && fbError->hasCode(isc_already_opened)
                ? support::namedString(QStringLiteral("strERR_DB_IN_USE")).arg(m_databaseName)
                : databaseOpenErrorText() + u'\n' + explainedFailure(error);
        // A database that was to be made from the template is missing for that reason.
        if (!templateProblem.isEmpty())
            text += u'\n' + templateProblem;
        support::writeLog(error.text());
        if (!templateProblem.isEmpty())
            support::writeLog(templateProblem);
        support::prompts().message(QString(), text, support::UserPrompts::Icon::Error);
        return false;
    }
    runUpgradeSteps();
    aggregates().addToSchema();
    seriesKeys().addToSchema();
    return true;
}

void DataModule::runUpgradeSteps() {
    m_appliedSteps.clear();
    // Each step is committed by itself, so a step that fails at its commit (another workstation
    // uses the table: next start) takes no other step with it.
    int number = 0;
    for (const char* step : kUpgradeSteps) {
        ++number;
        try {
            if (!stepStillNeeded(m_connection, number))
                continue;
            applySchemaChange(m_connection, QString::fromLatin1(step));
            m_appliedSteps.append(number);
        } catch (const support::Error& error) {
            // Already there: the next step runs. Any other failure is logged with the step's
            // number, and the start goes on without it (the next start tries it again).
            if (!alreadyExists(error))
                support::writeLog(QStringLiteral("Upgrade step %1 failed: %2")
                                      .arg(number)
                                      .arg(error.text()),
                                  false);
        }
    }
    // A kill while a step was committed can leave only some of its columns, after which the
    // step itself always fails: the missing ones are added one by one.
    number = 0;
    for (const char* step : kUpgradeSteps) {
        ++number;
        try {
            if (completeAddedColumns(m_connection, QString::fromLatin1(step)) &&
                !m_appliedSteps.contains(number))
                m_appliedSteps.append(number);
        } catch (const support::Error& error) {
            support::writeLog(QStringLiteral("Upgrade step %1 not completed: %2")
                                  .arg(number)
                                  .arg(error.text()),
                              false);
        }
    }
    std::sort(m_appliedSteps.begin(), m_appliedSteps.end());
}

void DataModule::reconnect() {
    m_connection.close();
    if (m_databaseName.isEmpty())
        throw FbError(databaseOpenErrorText());
    m_connection.open(m_databaseName, m_user, m_password);
}

void DataModule::open(const DatabaseLogin& login) {
    m_connection.close();
    m_databaseName = login.databaseName;
    m_user = login.user;
    m_password = login.password;
    m_connection.open(m_databaseName, m_user, m_password);
}

void DataModule::startListening() {
    if (!m_listening) {
        // Failures are only logged: the user hears of a lost server once, from the operation
        // or the refresh that meets it.
        connect(&m_listener, &ChangeListener::changed, this, [this] {
            try {
                refresh();
            } catch (const support::Error& error) {
                support::writeLog(error.text(), false);
            }
        });
        m_listening = true;
    }
    m_listener.start();
}

void DataModule::refresh() {
    m_connection.reattachIfLost();
    if (!m_connection.isOpen())
        return;
    m_seriesModel.applyChanges();
    m_customers.reload();
    m_suppliers.reload();
}

namespace {

// What a failure of the database means and what mends it, in the interface language; empty
// when Firebird's own text says all there is.
QString meaningOf(const FbError& error) {
    switch (error.osError()) {
    case ENOSPC:
        return DataModule::tr("Der Datenträger der Datenbank ist voll: was danach kam, wurde "
                              "nicht gespeichert. Schaffen Sie Platz und wiederholen Sie den "
                              "Schritt.");
    case EACCES:
    case EPERM:
    case EROFS:
        return DataModule::tr("Quillbox darf die Datenbankdatei nicht schreiben (Rechte der "
                              "Datei oder ihres Ordners, schreibgeschützter Datenträger); "
                              "nichts wurde gespeichert.");
    case ENOENT:
        return DataModule::tr("Die Datenbankdatei ist nicht vorhanden.");
    default:
        break;
    }
    const auto has = [&error](std::intptr_t code) { return error.hasCode(code); };
    if (has(isc_read_only_database) || has(isc_read_only_trans))
        return DataModule::tr("Die Datenbank ist schreibgeschützt; nichts wurde gespeichert.");
    if (has(isc_login) || has(isc_psw_db_error) || has(isc_sec_context))
        return DataModule::tr("Benutzername oder Passwort der Datenbank werden nicht "
                              "angenommen (Einstellungen, Seite „Datenbank“).");
    if (has(isc_no_priv))
        return DataModule::tr("Dem Datenbankbenutzer fehlt das Recht dazu; ein Administrator "
                              "kann es ihm geben.");
    if (has(isc_network_error) || has(isc_unavailable))
        return DataModule::tr("Der Datenbankserver ist nicht erreichbar: läuft er, und sind "
                              "Servername und Port richtig?");
    if (has(isc_bad_db_format))
        return DataModule::tr("Die Datei ist keine Datenbank, die Quillbox öffnen kann.");
    if (has(isc_db_corrupt))
        return DataModule::tr("Die Datenbank ist beschädigt; ein Administrator kann sie mit "
                              "gfix prüfen und eine Sicherung zurückspielen.");
    return {};
}

} // namespace

QString DataModule::explainedFailure(const support::Error& error) {
    const auto* fb = dynamic_cast<const FbError*>(&error);
    const QString meaning = fb ? meaningOf(*fb) : QString();
    if (meaning.isEmpty())
        return error.text();
    return meaning + QStringLiteral("\n") + tr("Meldung der Datenbank: %1").arg(error.text());
}

QString DataModule::failureMessage(const support::Error& error) {
    if (const auto* fb = dynamic_cast<const FbError*>(&error)) {
        if (fb->isConflict())
            return conflictText();
        if (fb->isConnectionLost())
            return connectionLostText();
    }
    return explainedFailure(error);
}

QString DataModule::conflictText() {
    return tr("Diese Messreihe wurde an einem anderen Arbeitsplatz geändert oder wird dort "
              "gerade bearbeitet; bitte versuchen Sie es erneut.");
}

QString DataModule::connectionLostText() {
    return tr("Die Verbindung zum Datenbankserver ist unterbrochen; die letzte Aktion wurde "
              "nicht gespeichert. Quillbox verbindet sich neu, sobald der Server erreichbar ist: "
              "mit „Aktualisieren“ (F5) oder beim nächsten Arbeitsschritt.");
}

QString DataModule::liveUpdatesUnavailableText() {
    return tr("Änderungen anderer Arbeitsplätze erscheinen nicht von selbst (der Server nimmt "
              "keine Benachrichtigungen an); „Aktualisieren“ (F5) zeigt sie.");
}

void DataModule::filterValues(int measurementId) {
    m_valueModel.filterValues(measurementId);
}

int DataModule::profileOfSensor(const QString& sensor) {
    return SensorProfiles().profileOf(sensor);
}

void DataModule::setCurrentProfile(int value) {
    m_currentProfile = value;
    m_seriesModel.setProfile(value);
}

} // namespace data
