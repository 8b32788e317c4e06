#pragma once

#include <QLabel>

namespace data {
class SeriesModel;
}

namespace app {

// The status bar's word on the industry profile filter: how many stored series the profile in
// force hides, with a link that shows them all, and, while all are shown, a link back to the
// profile's series. Empty while the profile hides nothing.
class ProfileFilterHint : public QLabel {
    Q_OBJECT
public:
    explicit ProfileFilterHint(QWidget* parent = nullptr);

    void setModel(data::SeriesModel* series);
    void refresh();

    // The name of a profile 1..6 in the interface language ("Biomasse", ...); empty otherwise.
    static QString profileName(int profile);

protected:
    void changeEvent(QEvent* event) override;

private:
    void followLink(const QString& link);

    data::SeriesModel* m_series = nullptr;
};

} // namespace app
