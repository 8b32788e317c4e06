/*
 * Presents the CUSTOMER table as an editable grid model. open loads every row into memory. At most
 * one row is pending at a time, in Edit or Insert, tracked by m_state and m_editRow, and
 * m_beforeEdit keeps the row as it was so cancel can restore it. setData starts editing on the
 * first real change. post checks the required fields and writes through a prepared insert or
 * update statement, committing at once. remove deletes through its own statement. Duplicate
 * numbers and conflicts with other workstations become readable support::Error texts; other
 * database errors propagate.
 */
#include "partners/PartnerTable.h"

#include "data/MeasurementStore.h"
#include "support/Error.h"

#include <QStringList>

#include <ibase.h> // isc_unique_key_violation, isc_no_dup

namespace partners {
namespace {

using data::Customer;
using data::CustomerRow;

// The grid headers, German source texts of the interface language's captions.
const char* const kHeaders[Customer::ColumnCount] = {
    QT_TRANSLATE_NOOP("partners::PartnerTable", "Nummer"),
    QT_TRANSLATE_NOOP("partners::PartnerTable", "Name"),
    QT_TRANSLATE_NOOP("partners::PartnerTable", "Typ"),
    QT_TRANSLATE_NOOP("partners::PartnerTable", "UID-Nr."),
    QT_TRANSLATE_NOOP("partners::PartnerTable", "Postleitzahl"),
    QT_TRANSLATE_NOOP("partners::PartnerTable", "Ort"),
    QT_TRANSLATE_NOOP("partners::PartnerTable", "Land"),
    QT_TRANSLATE_NOOP("partners::PartnerTable", "Adresse 1"),
    QT_TRANSLATE_NOOP("partners::PartnerTable", "Adresse 2"),
    QT_TRANSLATE_NOOP("partners::PartnerTable", "Kontaktname"),
    QT_TRANSLATE_NOOP("partners::PartnerTable", "Telefon"),
    QT_TRANSLATE_NOOP("partners::PartnerTable", "E-Mail"),
    QT_TRANSLATE_NOOP("partners::PartnerTable", "Kommentar"),
    QT_TRANSLATE_NOOP("partners::PartnerTable", "Kommentar 2")};

// Lists the names in column order; the statements bind each value by this index, so it must match
// row.value(c).
QStringList columnNames() {
    QStringList names;
    for (int c = 0; c < Customer::ColumnCount; ++c)
        names << CustomerRow::columnName(c);
    return names;
}

// Builds one placeholder per column, for example "values (?, ?, …, ?)" for all 14 columns.
QString insertSql() {
    QStringList marks;
    for (int c = 0; c < Customer::ColumnCount; ++c)
        marks << QStringLiteral("?");
    return QStringLiteral("insert into CUSTOMER (%1) values (%2)")
        .arg(columnNames().join(", "), marks.join(", "));
}

// Joining with " = ?, " plus the template's final " = ?" yields "A = ?, B = ?, …"; the extra
// placeholder at index ColumnCount is the key in the where clause.
QString updateSql() {
    return QStringLiteral("update CUSTOMER set %1 = ? where CUSTOMERID = ?")
        .arg(columnNames().join(" = ?, "));
}

bool isNumberColumn(int column) {
    return column == Customer::CUSTOMERID || column == Customer::CUSTOMERTYPE;
}

// The value as the column stores it: numbers as integers, empty texts as null.
QVariant stored(int column, const QVariant& value) {
    if (value.isNull())
        return {};
    // The text is trimmed, so " 7 " stores 7. A number that does not parse, such as "12a", becomes
    // null, and check later refuses it if the column is required.
    if (isNumberColumn(column)) {
        bool ok = false;
        const int number = value.toString().trimmed().toInt(&ok);
        return ok ? QVariant(number) : QVariant();
    }
    const QString text = value.toString();
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

// Prepares the statements once on the store's connection and reuses them for every write.
struct PartnerTable::Statements {
    explicit Statements(data::Connection& c)
        : insert(c, insertSql()), update(c, updateSql()),
          remove(c, "delete from CUSTOMER where CUSTOMERID = ?") {}
    data::Statement insert, update, remove;
};

PartnerTable::PartnerTable(data::MeasurementStore& store, QObject* parent)
    : QAbstractTableModel(parent), m_store(store),
      m_statements(std::make_unique<Statements>(store.connection())) {}

PartnerTable::~PartnerTable() = default;

void PartnerTable::open() {
    beginResetModel();
    m_rows = m_store.customers(0);
    m_state = State::Browse;
    m_editRow = -1;
    endResetModel();
    emit stateChanged();
}

void PartnerTable::close() {
    beginResetModel();
    m_rows.clear();
    m_state = State::Browse;
    m_editRow = -1;
    endResetModel();
    emit stateChanged();
}

void PartnerTable::setState(State state, int row) {
    m_state = state;
    m_editRow = row;
    emit stateChanged();
}

int PartnerTable::insert(int at) {
    // If posting the previous row throws, no row is inserted and that row stays in editing.
    post();
    const int row = at < 0 || at > m_rows.size() ? int(m_rows.size()) : at;
    CustomerRow partner;
    // Fills in the type so that only the number and the name are still required before post
    // succeeds.
    partner.setValue(Customer::CUSTOMERTYPE, 1);
    beginInsertRows({}, row, row);
    m_rows.insert(row, partner);
    endInsertRows();
    setState(State::Insert, row);
    return row;
}

void PartnerTable::edit(int row) {
    // A second change to the same row keeps the first snapshot, so cancel returns to the stored
    // values, not to an intermediate state.
    if (row == editingRow())
        return;
    post();
    m_beforeEdit = m_rows[row];
    setState(State::Edit, row);
}

void PartnerTable::check(const CustomerRow& row) const {
    // Reports only the first empty field in this order, named by its translated header.
    for (const int column : {Customer::CUSTOMERID, Customer::CUSTOMERNAME, Customer::CUSTOMERTYPE})
        if (row.isNull(column))
            throw support::Error(tr("Das Feld \"%1\" muss einen Wert haben.")
                                     .arg(tr(kHeaders[column])));
}

void PartnerTable::write(const CustomerRow& row) {
    // The update statement also binds the former CUSTOMERID as its key, so changing the number
    // itself updates the row found under its old number.
    data::Statement& statement =
        m_state == State::Insert ? m_statements->insert : m_statements->update;
    try {
        data::Operation operation(m_store.connection());
        for (int c = 0; c < Customer::ColumnCount; ++c)
            statement.setValue(c, row.value(c));
        if (m_state == State::Edit)
            statement.setValue(Customer::ColumnCount, m_beforeEdit.value(Customer::CUSTOMERID));
        statement.execute();
        operation.commit();
    } catch (const data::FbError& error) {
        // On any thrown error, post never reaches setState, so the row stays in editing for
        // correction or cancel.
        if (error.errorCode() == isc_unique_key_violation || error.errorCode() == isc_no_dup)
            throw support::Error(
                tr("Die Nummer %1 ist bereits vergeben.").arg(row.toInt(Customer::CUSTOMERID)));
        refuseConflict(error);
        throw;
    }
}

void PartnerTable::refuseConflict(const data::FbError& error) const {
    if (error.isConflict())
        throw support::Error(tr("Dieser Geschäftspartner wurde an einem anderen Arbeitsplatz "
                                "geändert oder wird dort gerade bearbeitet; bitte versuchen Sie "
                                "es erneut."));
}

void PartnerTable::post() {
    if (m_state == State::Browse)
        return;
    const CustomerRow& row = m_rows[m_editRow];
    check(row);
    write(row);
    // Returns to browsing only after the write has committed.
    setState(State::Browse, -1);
}

void PartnerTable::cancel() {
    const State was = m_state;
    const int row = m_editRow;
    setState(State::Browse, -1); // first: views reacting to the row changes see no pending edit
    if (was == State::Insert) {
        // An inserted row was never stored, so removing it from memory is enough.
        beginRemoveRows({}, row, row);
        m_rows.removeAt(row);
        endRemoveRows();
    } else if (was == State::Edit) {
        m_rows[row] = m_beforeEdit;
        emit dataChanged(index(row, 0), index(row, Customer::ColumnCount - 1));
    }
}

void PartnerTable::remove(int row) {
    // A row under Edit is restored by cancel and then deleted from the table by its stored number.
    if (row == editingRow()) {
        const bool inserted = m_state == State::Insert;
        cancel(); // the pending change goes with the row
        if (inserted)
            return; // a new row was never stored
    }
    // If this post throws, nothing is deleted.
    post(); // a pending change of another row
    try {
        data::Operation operation(m_store.connection());
        m_statements->remove.setValue(0, m_rows[row].value(Customer::CUSTOMERID));
        m_statements->remove.execute();
        operation.commit();
    } catch (const data::FbError& error) {
        refuseConflict(error);
        throw;
    }
    // The row leaves the grid only after the delete has committed, so a failure leaves the grid
    // unchanged.
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

int PartnerTable::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PartnerTable::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Customer::ColumnCount;
}

QVariant PartnerTable::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_rows[index.row()].value(index.column());
}

QVariant PartnerTable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= Customer::ColumnCount)
        return {};
    return tr(kHeaders[section]);
}

Qt::ItemFlags PartnerTable::flags(const QModelIndex& index) const {
    // Every valid cell is editable; editing begins through setData rather than through an explicit
    // edit call.
    return QAbstractTableModel::flags(index) |
           (index.isValid() ? Qt::ItemIsEditable : Qt::NoItemFlags);
}

bool PartnerTable::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const int row = index.row();
    // The value is normalised before the comparison, so clearing an already null field or retyping
    // the same number counts as no change.
    const QVariant newValue = stored(index.column(), value);
    if (row != editingRow()) {
        if (newValue == m_rows[row].value(index.column()))
            return true; // an editor closed without a change starts no edit
        try {
            // edit posts any other pending row; if that is refused, the text goes to refused() and
            // the typed value is dropped.
            edit(row);
        } catch (const support::Error& error) {
            emit refused(error.text());
            return false;
        }
    }
    // The change stays in memory until post writes it.
    m_rows[row].setValue(index.column(), newValue);
    emit dataChanged(index, index);
    return true;
}

} // namespace partners
