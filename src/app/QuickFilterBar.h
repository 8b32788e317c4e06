#pragma once

#include "series/SeriesFilter.h"
#include "support/ui/GridLayoutStore.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

namespace app {

// The quick filter above the series grid: one text field (serial number, captions, material,
// sensor, partner), a period of days that can be switched on, and the log kind. Every change
// is told at once (filterChanged); Esc anywhere in the bar clears it. Its state is kept with
// the grid layout, as the view "QuickFilter".
class QuickFilterBar : public QWidget, public support::StoredGridView {
    Q_OBJECT
public:
    explicit QuickFilterBar(QWidget* parent = nullptr);

    series::SeriesFilter filter() const;
    void setFilter(const series::SeriesFilter& filter);
    void clear() { setFilter({}); }

    QString viewName() const override { return QStringLiteral("QuickFilter"); }
    QByteArray saveLayout() const override { return filter().toBytes(); }
    void restoreLayout(const QByteArray& layout) override {
        setFilter(series::SeriesFilter::fromBytes(layout));
    }

signals:
    void filterChanged(const series::SeriesFilter& filter);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void tell();

    QLineEdit* m_text;
    QCheckBox* m_period;
    QDateEdit* m_from;
    QLabel* m_until;
    QDateEdit* m_to;
    QComboBox* m_kind;
    bool m_setting = false; // while setFilter fills the fields: one signal at its end
};

} // namespace app
