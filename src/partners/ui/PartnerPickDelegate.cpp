/*
 * Shows a stored partner id as the partner's name and lets the user pick a partner from a combo
 * box, using the rows of the partner model the delegate holds by reference. displayText goes
 * through nameOf, a linear search over those rows. createEditor fills the box with each name and
 * its id as item data. setEditorData selects the item by id, and setModelData writes the chosen
 * item's data back into the cell.
 */
#include "partners/ui/PartnerPickDelegate.h"

#include "data/ValueModel.h"

#include <QComboBox>

namespace partners {

using data::Customer;

PartnerPickDelegate::PartnerPickDelegate(const data::CustomerModel& partners, QObject* parent)
    : QStyledItemDelegate(parent), m_partners(partners) {}

QString PartnerPickDelegate::nameOf(const QVariant& customerId) const {
    if (customerId.isNull())
        return {};
    // Ids are compared as integers and the first matching row wins, so a repeated id always shows
    // the earlier name.
    for (const data::CustomerRow& partner : m_partners.rows())
        if (partner.toInt(Customer::CUSTOMERID) == customerId.toInt())
            return partner.toString(Customer::CUSTOMERNAME);
    return {};
}

QString PartnerPickDelegate::displayText(const QVariant& value, const QLocale&) const {
    return nameOf(value);
}

QWidget* PartnerPickDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                           const QModelIndex&) const {
    auto* editor = new QComboBox(parent);
    for (const data::CustomerRow& partner : m_partners.rows())
        editor->addItem(partner.toString(Customer::CUSTOMERNAME),
                        partner.value(Customer::CUSTOMERID));
    return editor;
}

void PartnerPickDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* box = static_cast<QComboBox*>(editor);
    const QVariant id = index.data(Qt::EditRole);
    // findData gives -1 when no item carries the id, so an unknown id opens the box with no
    // selection, just like a null id.
    box->setCurrentIndex(id.isNull() ? -1 : box->findData(id.toInt()));
}

void PartnerPickDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                       const QModelIndex& index) const {
    const auto* box = static_cast<QComboBox*>(editor);
    // With no selection (index -1) nothing is written, so opening and closing the editor on an
    // unknown or null id keeps the cell's old value.
    if (box->currentIndex() >= 0)
        model->setData(index, box->currentData(), Qt::EditRole);
}

} // namespace partners
