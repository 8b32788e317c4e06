#pragma once

#include <QStyledItemDelegate>

namespace data {
class CustomerModel;
}

namespace partners {

// The pick list of the master view's columns "Kunde" (CUSTOMERID, over customers) and
// "Lieferant" (SUPPLIERID, over suppliers): the cell shows the partner's name, empty when the
// list has no partner with that id; its editor offers the names of the list in the list's
// order, without a header, and stores the chosen partner's CUSTOMERID.
class PartnerPickDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    PartnerPickDelegate(const data::CustomerModel& partners, QObject* parent = nullptr);

    QString nameOf(const QVariant& customerId) const;

    QString displayText(const QVariant& value, const QLocale& locale) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

private:
    const data::CustomerModel& m_partners;
};

} // namespace partners
