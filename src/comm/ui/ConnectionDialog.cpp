/*
 * Builds a modal settings dialog with three tabs: serial port, TCP host and a database page. It
 * fills the widgets from ConnectionSettings when it is first shown and writes them back when OK is
 * pressed. The constructor creates the widgets with empty captions, and retranslate() supplies
 * every visible text, again on each language change. The stored connection type chooses the tab
 * that opens, and the tab open at OK stores it back.
 */
#include "comm/ui/ConnectionDialog.h"

#include "comm/ConnectionSettings.h"
#include "data/ui/DatabasePage.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QTabWidget>
#include <QVBoxLayout>

namespace comm {
namespace {

// Indexes into m_labels; addComboBox fills the first five through its reference parameter, and the
// constructor fills the host label.
enum Label { kPortLabel, kBaudLabel, kDataBitsLabel, kStopBitsLabel, kParityLabel, kHostLabel };

void selectText(QComboBox* box, const QString& text) {
    box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

} // namespace

ConnectionDialog::ConnectionDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("SettingsForm");
    setModal(true);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName("PageControl1");
    auto* serial = new QWidget;
    serial->setObjectName("TabSheet1");
    new QFormLayout(serial);
    m_ports = addComboBox(serial, "comport", m_labels[kPortLabel], {});
    m_baudRates =
        addComboBox(serial, "ComboBox5", m_labels[kBaudLabel], {"9600", "19200", "38400", ""});
    m_dataBits = addComboBox(serial, "ComboBox2", m_labels[kDataBitsLabel], {"7", "8"});
    m_stopBits = addComboBox(serial, "ComboBox3", m_labels[kStopBitsLabel], {"1", "1.5", "2"});
    m_parities = addComboBox(serial, "ComboBox4", m_labels[kParityLabel], {"N", "E", "O"});

    auto* tcp = new QWidget;
    tcp->setObjectName("TabSheet2");
    auto* tcpForm = new QFormLayout(tcp);
    m_host = new QLineEdit(QString::fromLatin1(ConnectionSettings::kDefaultHost), tcp);
    m_host->setObjectName("Edit1");
    m_labels[kHostLabel] = new QLabel(tcp);
    tcpForm->addRow(m_labels[kHostLabel], m_host);

    m_pages->addTab(serial, QString());
    m_pages->addTab(tcp, QString());
    m_database = new data::DatabasePage;
    m_pages->addTab(m_database, QString());

    m_okButton = new QPushButton(this);
    m_okButton->setObjectName("Button2");
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(this);
    m_cancelButton->setObjectName("Button1");
    connect(m_okButton, &QPushButton::clicked, this, &ConnectionDialog::acceptSettings);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    auto* column = new QVBoxLayout(this);
    column->addWidget(m_pages);
    column->addLayout(buttons);
    retranslate();
}

QComboBox* ConnectionDialog::addComboBox(QWidget* page, const QString& name, QLabel*& label,
                                         const QStringList& items) {
    auto* box = new QComboBox(page);
    box->setObjectName(name);
    box->addItems(items);
    label = new QLabel(page);
    // The static_cast requires that the page already has a QFormLayout, which is why the
    // constructor creates one before the first call.
    static_cast<QFormLayout*>(page->layout())->addRow(label, box);
    return box;
}

void ConnectionDialog::retranslate() {
    setWindowTitle(tr("Einstellungen"));
    m_pages->setTabText(0, tr("Serielle"));
    m_pages->setTabText(1, tr("TCP"));
    m_pages->setTabText(2, tr("Datenbank"));
    m_labels[kPortLabel]->setText(tr("Anschluss:"));
    m_labels[kBaudLabel]->setText(tr("Baudrate:"));
    m_labels[kDataBitsLabel]->setText(tr("Datenbits:"));
    m_labels[kStopBitsLabel]->setText(tr("Stopbits:"));
    m_labels[kParityLabel]->setText(tr("Parität:"));
    m_labels[kHostLabel]->setText(tr("Host:"));
    m_okButton->setText(tr("&OK"));
    m_cancelButton->setText(tr("&Abbrechen"));
}

void ConnectionDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

QStringList ConnectionDialog::portNames(const QString& storedPort) {
    QStringList names;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        names.append(info.portName());
    // The stored port stays selectable even when it is not present now; an empty stored name adds
    // an empty entry.
    if (!names.contains(storedPort))
        names.append(storedPort);
    return names;
}

void ConnectionDialog::showEvent(QShowEvent* event) {
    // Settings are read only on the first show of this dialog object, so a later show keeps
    // whatever the widgets hold.
    if (!m_shown) {
        m_shown = true;
        onFirstShow();
    }
    QDialog::showEvent(event);
}

void ConnectionDialog::onFirstShow() {
    using S = ConnectionSettings;
    const QString port = S::readText(S::kPort, S::defaultPort());
    m_ports->clear();
    m_ports->addItems(portNames(port));
    m_host->setText(S::readText(S::kHost, S::kDefaultHost));
    // Runs after the list is refilled; findText gives -1 for a missing text, which leaves the box
    // with no selection.
    selectText(m_ports, port);
    m_database->load();
    // Any TYPE other than 0 is TCP.
    m_pages->setCurrentIndex(S::readInteger(S::kType, S::kDefaultType) == 0 ? 0 : 1);
    selectText(m_baudRates, S::readText(S::kBaudRate, QString::number(S::kDefaultBaudRate)));
    selectText(m_dataBits, S::readText(S::kDataBits, QString::number(S::kDefaultDataBits)));
    selectText(m_parities, S::readText(S::kParity, S::kDefaultParity));
    // Stop bits are stored as the index (0 for "1", 1 for "1.5", 2 for "2"), matching what
    // acceptSettings writes.
    m_stopBits->setCurrentIndex(S::readInteger(S::kStopBits, S::kDefaultStopBits));
}

void ConnectionDialog::acceptSettings() {
    using S = ConnectionSettings;
    // Without a selected port (no entry at all) the stored one stays.
    if (m_ports->currentIndex() >= 0)
        S::writeText(S::kPort, m_ports->currentText());
    // Each field is written whichever tab is open; a box with no selection writes an empty text.
    S::writeText(S::kBaudRate, m_baudRates->currentText());
    S::writeText(S::kDataBits, m_dataBits->currentText());
    S::writeText(S::kStopBits, QString::number(m_stopBits->currentIndex()));
    S::writeText(S::kParity, m_parities->currentText());
    S::writeText(S::kHost, m_host->text());
    // The connection page open at OK decides the kind; on the database page it stays.
    if (m_pages->currentIndex() < 2)
        S::writeText(S::kType, QString::number(m_pages->currentIndex()));
    // The database page stores its own settings after the connection ones, and only then does the
    // dialog close as accepted.
    m_database->store();
    accept();
}

} // namespace comm
