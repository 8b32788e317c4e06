/*
 * Builds a modal dialog with a serial page and a TCP page, loads it from ConnectionSettings on its
 * first show and writes it back when OK is pressed. The constructor creates widgets and labels
 * without text, and retranslate supplies every visible string, both at construction and on each
 * language change. On the first showEvent, FormShow reads the stored values and selects the
 * matching combo entries. Button2Click writes every field, plus the current page index as the
 * connection type, and then accepts the dialog.
 */
#include "comm/ui/SettingsForm.h"

#include "comm/ConnectionSettings.h"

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

// These are slots of m_labels, whose six entries match this enum's six values.
enum Label { kPortLabel, kBaudLabel, kDataBitsLabel, kStopBitsLabel, kParityLabel, kHostLabel };

void selectText(QComboBox* box, const QString& text) {
    // findText returns -1 when no entry matches exactly, which clears the selection: a stored baud
    // rate of "57600", for example, leaves the box without a current entry.
    box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

} // namespace

TSettingsForm::TSettingsForm(QWidget* parent) : QDialog(parent) {
    setObjectName("SettingsForm");
    setModal(true);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName("PageControl1");
    auto* serial = new QWidget;
    serial->setObjectName("TabSheet1");
    // The page owns this layout, and addComboBox finds it again through page->layout(), so it must
    // exist before the first addComboBox call.
    new QFormLayout(serial);
    // The list starts empty; FormShow fills it with portNames() each time it runs.
    m_comport = addComboBox(serial, "comport", m_labels[kPortLabel], {});
    m_ComboBox5 =
        addComboBox(serial, "ComboBox5", m_labels[kBaudLabel], {"9600", "19200", "38400", ""});
    m_ComboBox2 = addComboBox(serial, "ComboBox2", m_labels[kDataBitsLabel], {"7", "8"});
    m_ComboBox3 = addComboBox(serial, "ComboBox3", m_labels[kStopBitsLabel], {"1", "1.5", "2"});
    m_ComboBox4 = addComboBox(serial, "ComboBox4", m_labels[kParityLabel], {"N", "E", "O"});

    auto* tcp = new QWidget;
    tcp->setObjectName("TabSheet2");
    auto* tcpForm = new QFormLayout(tcp);
    // The default host stays in the field until FormShow puts the stored one there.
    m_Edit1 = new QLineEdit(QString::fromLatin1(ConnectionSettings::kDefaultHost), tcp);
    m_Edit1->setObjectName("Edit1");
    m_labels[kHostLabel] = new QLabel(tcp);
    tcpForm->addRow(m_labels[kHostLabel], m_Edit1);

    // The order of the tabs makes serial index 0 and TCP index 1, and Button2Click stores that
    // index as the connection type.
    m_pages->addTab(serial, QString());
    m_pages->addTab(tcp, QString());

    m_Button2 = new QPushButton(this);
    m_Button2->setObjectName("Button2");
    m_Button2->setDefault(true);
    m_cancelButton = new QPushButton(this);
    m_cancelButton->setObjectName("Button1");
    connect(m_Button2, &QPushButton::clicked, this, &TSettingsForm::Button2Click);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_Button2);
    buttons->addWidget(m_cancelButton);
    auto* column = new QVBoxLayout(this);
    column->addWidget(m_pages);
    column->addLayout(buttons);
    retranslate();
}

QComboBox* TSettingsForm::addComboBox(QWidget* page, const QString& name, QLabel*& label,
                                      const QStringList& items) {
    auto* box = new QComboBox(page);
    box->setObjectName(name);
    box->addItems(items);
    label = new QLabel(page);
    // The cast relies on the page's layout being a QFormLayout, as the constructor sets up.
    static_cast<QFormLayout*>(page->layout())->addRow(label, box);
    return box;
}

void TSettingsForm::retranslate() {
    setWindowTitle(tr("Einstellungen"));
    m_pages->setTabText(0, tr("Serielle"));
    m_pages->setTabText(1, tr("TCP"));
    m_labels[kPortLabel]->setText(tr("Anschluss:"));
    m_labels[kBaudLabel]->setText(tr("Baudrate:"));
    m_labels[kDataBitsLabel]->setText(tr("Datenbits:"));
    m_labels[kStopBitsLabel]->setText(tr("Stopbits:"));
    m_labels[kParityLabel]->setText(tr("Parität:"));
    m_labels[kHostLabel]->setText(tr("Host:"));
    m_Button2->setText(tr("&OK"));
    m_cancelButton->setText(tr("&Abbrechen"));
}

void TSettingsForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

QStringList TSettingsForm::portNames(const QString& storedPort) {
    QStringList names;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        names.append(info.portName());
    // A stored port missing from the machine is appended last, so "COM7" still appears after the
    // detected ports.
    if (!names.contains(storedPort))
        names.append(storedPort);
    return names;
}

void TSettingsForm::showEvent(QShowEvent* event) {
    // Stored values are loaded only once, so showing the same dialog again keeps the user's edits.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
    QDialog::showEvent(event);
}

void TSettingsForm::FormShow() {
    using S = ConnectionSettings;
    const QString port = S::readText(S::kPort, S::defaultPort());
    m_comport->clear();
    m_comport->addItems(portNames(port));
    m_Edit1->setText(S::readText(S::kHost, S::kDefaultHost));
    // Selection comes after filling the list, and portNames adds the stored port, so it always
    // matches.
    selectText(m_comport, port);
    const int page = S::readInteger(S::kType, S::kDefaultType);
    m_pages->setCurrentIndex(page);
    selectText(m_ComboBox5, S::readText(S::kBaudRate, QString::number(S::kDefaultBaudRate)));
    selectText(m_ComboBox2, S::readText(S::kDataBits, QString::number(S::kDefaultDataBits)));
    selectText(m_ComboBox4, S::readText(S::kParity, S::kDefaultParity));
    // Stop bits are read as an index: 0 selects "1", 1 selects "1.5" and 2 selects "2".
    m_ComboBox3->setCurrentIndex(S::readInteger(S::kStopBits, S::kDefaultStopBits));
}

void TSettingsForm::Button2Click() {
    using S = ConnectionSettings;
    // Without a selected port (no entry at all) the stored one stays.
    if (m_comport->currentIndex() >= 0)
        S::writeText(S::kPort, m_comport->currentText());
    // The combos are written as their text, so a box without a current entry stores an empty
    // string.
    S::writeText(S::kBaudRate, m_ComboBox5->currentText());
    S::writeText(S::kDataBits, m_ComboBox2->currentText());
    // Written as the index rather than the text, which matches FormShow's readInteger.
    S::writeText(S::kStopBits, QString::number(m_ComboBox3->currentIndex()));
    S::writeText(S::kParity, m_ComboBox4->currentText());
    S::writeText(S::kHost, m_Edit1->text());
    // With the TCP page active, "1" is stored.
    S::writeText(S::kType, QString::number(m_pages->currentIndex()));
    accept();
}

} // namespace comm
