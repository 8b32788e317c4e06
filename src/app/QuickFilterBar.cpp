/*
 * Builds the filter row above the grid and turns its fields into one series::SeriesFilter. Each
 * edit of a field calls tell(), which emits filterChanged with the whole current filter. setFilter
 * fills every field while m_setting is set, so listeners get one signal at its end rather than one
 * per field.
 */
#include "app/QuickFilterBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>

namespace app {

QuickFilterBar::QuickFilterBar(QWidget* parent)
    : QWidget(parent), m_text(new QLineEdit(this)), m_period(new QCheckBox(this)),
      m_from(new QDateEdit(this)), m_until(new QLabel(this)), m_to(new QDateEdit(this)),
      m_kind(new QComboBox(this)) {
    setObjectName(QStringLiteral("QuickFilterBar"));
    m_text->setObjectName(QStringLiteral("QuickFilterText"));
    m_text->setClearButtonEnabled(true);
    // Both date edits stay disabled until the period checkbox is switched on; the toggled handler
    // below enables them.
    for (QDateEdit* edit : {m_from, m_to}) {
        edit->setCalendarPopup(true);
        edit->setEnabled(false);
    }
    // Switched on, the period first covers the last month rather than one day.
    m_from->setDate(QDate::currentDate().addMonths(-1));
    m_to->setDate(QDate::currentDate());
    // The four empty items only reserve the indexes. retranslate() writes their texts from a table
    // of exactly four entries, so the combo must not hold more items. Their order is the order of
    // SeriesFilter::Kind that filter() casts the index to.
    m_kind->addItems({QString(), QString(), QString(), QString()}); // texts: retranslate

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 2);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_period);
    layout->addWidget(m_from);
    layout->addWidget(m_until);
    layout->addWidget(m_to);
    layout->addWidget(m_kind);

    connect(m_text, &QLineEdit::textChanged, this, &QuickFilterBar::tell);
    connect(m_period, &QCheckBox::toggled, this, [this](bool on) {
        m_from->setEnabled(on);
        m_to->setEnabled(on);
        tell();
    });
    for (QDateEdit* edit : {m_from, m_to})
        connect(edit, &QDateEdit::dateChanged, this, &QuickFilterBar::tell);
    connect(m_kind, &QComboBox::currentIndexChanged, this, &QuickFilterBar::tell);
    // WidgetWithChildrenShortcut lets Esc fire whenever focus is in the bar or any of its fields,
    // and only there.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &QuickFilterBar::clear);
    retranslate();
}

series::SeriesFilter QuickFilterBar::filter() const {
    series::SeriesFilter filter;
    filter.text = m_text->text();
    // With the period off, from and to keep the SeriesFilter defaults, so the dates still shown in
    // the edits limit nothing.
    if (m_period->isChecked()) {
        filter.from = m_from->date();
        filter.to = m_to->date();
    }
    filter.kind = series::SeriesFilter::Kind(m_kind->currentIndex());
    return filter;
}

void QuickFilterBar::setFilter(const series::SeriesFilter& filter) {
    m_setting = true;
    m_text->setText(filter.text);
    // A null date leaves its edit at the earlier date. With the period on, filter() reports that
    // date, so a filter with only from set reads back with both dates. Checking the box also runs
    // the toggled handler, which enables the edits; m_setting holds back its tell().
    m_period->setChecked(!filter.from.isNull() || !filter.to.isNull());
    if (!filter.from.isNull())
        m_from->setDate(filter.from);
    if (!filter.to.isNull())
        m_to->setDate(filter.to);
    m_kind->setCurrentIndex(int(filter.kind));
    m_setting = false;
    tell();
}

void QuickFilterBar::tell() {
    if (!m_setting)
        emit filterChanged(filter());
}

void QuickFilterBar::retranslate() {
    m_text->setPlaceholderText(tr("Filter: Seriennummer, Zusatzdaten, Sorte, Sensor, Partner"));
    m_text->setToolTip(tr("Zeigt nur die Messreihen, die diesen Text enthalten (Esc: Filter "
                          "löschen)"));
    m_period->setText(tr("Zeitraum"));
    m_until->setText(tr("bis"));
    // QT_TR_NOOP only marks the texts for translation; tr() below looks them up in the current
    // language on every call.
    const char* kinds[] = {QT_TR_NOOP("Alle Arten"), QT_TR_NOOP("Manuell"),
                           QT_TR_NOOP("Automatisch"), QT_TR_NOOP("Zusammengeführt")};
    for (int i = 0; i < m_kind->count(); ++i)
        m_kind->setItemText(i, tr(kinds[i]));
}

void QuickFilterBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

} // namespace app
