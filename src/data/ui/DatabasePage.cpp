/*
 * Builds the database settings page and converts between one database name and its fields. load
 * splits the configured name with placeOf; login joins the fields again with databaseNameOf; store
 * writes the login only when it changed; testConnection attaches with a separate Connection and
 * detaches. The radio choice enables one group of fields, and retranslate sets every text, again
 * on each language change.
 */
#include "data/ui/DatabasePage.h"

#include "data/Firebird.h"
#include "support/Error.h"
#include "support/UserPrompts.h"

#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace data {
namespace {

// Indexes into m_labels in form-row order; six entries, matching m_labels[6].
enum Label { kFileLabel, kHostLabel, kPortLabel, kPathLabel, kUserLabel, kPasswordLabel };

} // namespace

DatabasePage::DatabasePage(QWidget* parent) : QWidget(parent) {
    setObjectName("DatabasePage");
    m_fileChoice = new QRadioButton(this);
    m_serverChoice = new QRadioButton(this);
    m_file = new QLineEdit(this);
    m_browse = new QToolButton(this);
    m_browse->setText(QStringLiteral("…"));
    m_host = new QLineEdit(this);
    m_port = new QLineEdit(this);
    // The mask accepts up to five digits.
    m_port->setInputMask(QStringLiteral("00000"));
    m_path = new QLineEdit(this);
    m_user = new QLineEdit(this);
    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    m_test = new QPushButton(this);
    m_result = new QLabel(this);
    m_result->setWordWrap(true);
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_note = new QLabel(this);
    m_note->setWordWrap(true);
    for (QLabel*& label : m_labels)
        label = new QLabel(this);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(m_browse);
    auto* form = new QFormLayout;
    form->addRow(m_fileChoice);
    form->addRow(m_labels[kFileLabel], fileRow);
    form->addRow(m_serverChoice);
    form->addRow(m_labels[kHostLabel], m_host);
    form->addRow(m_labels[kPortLabel], m_port);
    form->addRow(m_labels[kPathLabel], m_path);
    form->addRow(m_labels[kUserLabel], m_user);
    form->addRow(m_labels[kPasswordLabel], m_password);
    auto* testRow = new QHBoxLayout;
    testRow->addWidget(m_test);
    testRow->addWidget(m_result, 1);
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addLayout(testRow);
    column->addWidget(m_note);
    column->addStretch(1);

    // Toggling one of the two radio buttons toggles the other, so one connection covers both.
    connect(m_fileChoice, &QRadioButton::toggled, this, &DatabasePage::enableFields);
    connect(m_browse, &QToolButton::clicked, this, &DatabasePage::chooseFile);
    connect(m_test, &QPushButton::clicked, this, &DatabasePage::testConnection);
    // The first check emits toggled, which sets the fields' initial enabled state.
    m_fileChoice->setChecked(true);
    retranslate();
}

DatabasePage::Place DatabasePage::placeOf(const QString& databaseName) {
    Place place;
    // For "srv/3051:/data/q.fdb": host "srv", port "3051", path "/data/q.fdb"; for
    // "srv:/data/q.fdb" the port stays empty. The port is everything after the first slash before
    // the colon.
    if (!Connection::isServerName(databaseName)) {
        place.file = databaseName;
        return place;
    }
    place.server = true;
    // The whole name goes into host, other fields stay empty, and databaseNameOf gives it back
    // unchanged.
    if (databaseName.contains(QLatin1String("://"))) { // a URL form: kept whole
        place.host = databaseName;
        return place;
    }
    const qsizetype colon = databaseName.indexOf(u':');
    const QString server = databaseName.left(colon);
    place.path = databaseName.mid(colon + 1);
    place.host = server.section(u'/', 0, 0);
    place.port = server.section(u'/', 1);
    return place;
}

// Inverse of placeOf with fields trimmed: host "srv", empty port, path "/data/q.fdb" gives
// "srv:/data/q.fdb"; an empty path leaves just "srv" or "srv/3051".
QString DatabasePage::databaseNameOf(const Place& place) {
    if (!place.server)
        return place.file.trimmed();
    QString server = place.host.trimmed();
    if (!place.port.trimmed().isEmpty())
        server += u'/' + place.port.trimmed();
    return place.path.trimmed().isEmpty() ? server : server + u':' + place.path.trimmed();
}

void DatabasePage::load() {
    const DatabaseLogin login = DataModule::configuredLogin();
    const Place place = placeOf(login.databaseName);
    (place.server ? m_serverChoice : m_fileChoice)->setChecked(true);
    m_file->setText(place.file);
    m_host->setText(place.host);
    m_port->setText(place.port);
    m_path->setText(place.path);
    m_user->setText(login.user);
    m_password->setText(login.password);
    m_result->clear();
    enableFields();
}

DatabaseLogin DatabasePage::login() const {
    // Member order of Place: server, file, host, port, path.
    const Place place{m_serverChoice->isChecked(), m_file->text(), m_host->text(),
                      m_port->text(), m_path->text()};
    // User is trimmed; the password is taken as typed.
    return {databaseNameOf(place), m_user->text().trimmed(), m_password->text()};
}

void DatabasePage::store() const {
    const DatabaseLogin shown = login();
    // An empty name is never stored, and an unchanged login is not written.
    if (!shown.databaseName.isEmpty() && !(shown == DataModule::configuredLogin()))
        DataModule::storeLogin(shown);
}

bool DatabasePage::testConnection() {
    const DatabaseLogin shown = login();
    try {
        // A missing local file is reported before any attach; a server path cannot be checked from
        // here.
        if (!m_serverChoice->isChecked() && !QFileInfo(shown.databaseName).isFile())
            throw support::Error(tr("Die Datei %1 ist nicht vorhanden.").arg(shown.databaseName));
        Connection connection;
        connection.open(shown.databaseName, shown.user, shown.password);
        connection.close();
    } catch (const support::Error& error) {
        // The failure text is passed through DataModule::explainedFailure before it is shown.
        m_result->setText(tr("Keine Verbindung: %1").arg(DataModule::explainedFailure(error)));
        return false;
    }
    m_result->setText(tr("Verbindung hergestellt."));
    return true;
}

void DatabasePage::chooseFile() {
    const QString chosen = support::prompts().chooseOpenFile(
        tr("Datenbank wählen"), m_file->text(),
        tr("Firebird-Datenbanken (*.gdb *.fdb)") + QStringLiteral(";;") + tr("Alle Dateien (*)"));
    // An empty result leaves the field as it was.
    if (!chosen.isEmpty())
        m_file->setText(chosen);
}

void DatabasePage::enableFields() {
    const bool file = m_fileChoice->isChecked();
    m_file->setEnabled(file);
    m_browse->setEnabled(file);
    for (QWidget* field : {m_host, m_port, m_path})
        field->setEnabled(!file);
}

void DatabasePage::retranslate() {
    m_fileChoice->setText(tr("Datei auf diesem Rechner"));
    m_serverChoice->setText(tr("Datenbank auf einem Firebird-Server"));
    m_labels[kFileLabel]->setText(tr("Datei:"));
    m_labels[kHostLabel]->setText(tr("Server:"));
    m_labels[kPortLabel]->setText(tr("Port:"));
    m_labels[kPathLabel]->setText(tr("Pfad auf dem Server:"));
    m_labels[kUserLabel]->setText(tr("Benutzer:"));
    m_labels[kPasswordLabel]->setText(tr("Passwort:"));
    m_test->setText(tr("Verbindung testen"));
    m_note->setText(tr("Eine andere Datenbank öffnet Quillbox mit einem Neustart, den es nach OK anbietet."));
    // Shown while the port is empty; databaseNameOf then leaves the port out of the name.
    m_port->setPlaceholderText(QStringLiteral("3050"));
}

void DatabasePage::changeEvent(QEvent* event) {
    // Texts are set anew before the base class handles the event.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

} // namespace data
