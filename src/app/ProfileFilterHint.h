#pragma once

#include <QLabel>

class QAbstractItemModel;

namespace data {
class SeriesModel;
}

namespace app {

class SeriesTreeModel;

// The status bar's word on the industry profile filter: how many stored series the profile in
// force hides, with a link that shows them all, and, while all are shown, a link back to the
// profile's series. Empty while the profile hides nothing. While the quick filter of the grid
// is in force it says how many series the grid shows of all stored, and how many of them the
// profile hides.
class ProfileFilterHint : public QLabel {
    Q_OBJECT
public:
    explicit ProfileFilterHint(QWidget* parent = nullptr);

    void setModel(data::SeriesModel* series);
    // The grid's rows, limited by the quick filter.
    void setListed(const SeriesTreeModel* listed);
    void refresh();

    // The name of a profile 1..6 in the interface language ("Biomasse", ...); empty otherwise.
    static QString profileName(int profile);

protected:
    void changeEvent(QEvent* event) override;

private:
    void followLink(const QString& link);
    void follow(const QAbstractItemModel* before, const QAbstractItemModel* now);

    data::SeriesModel* m_series = nullptr;
    const SeriesTreeModel* m_listed = nullptr;
};

} // namespace app
