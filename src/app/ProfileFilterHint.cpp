/*
 * Shows a rich-text hint with how many series are displayed and how many the industry profile
 * hides, plus a link that switches the profile filter. setModel and setListed each swap the
 * watched model through follow, so reset, insert and remove signals of the current models re-run
 * refresh. refresh builds the text from the series model's stored count, its visible rows and its
 * profile name, and from the listed tree's rows when its quick filter is set. Clicking a link
 * calls setFiltered on the series model, and a language change rebuilds the text.
 */
#include "app/ProfileFilterHint.h"

#include "app/IndustryDialog.h"
#include "app/SeriesTreeModel.h"
#include "data/SeriesModel.h"

#include <QCoreApplication>
#include <QEvent>

namespace app {

ProfileFilterHint::ProfileFilterHint(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("ProfileFilterHint"));
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(this, &QLabel::linkActivated, this, &ProfileFilterHint::followLink);
}

void ProfileFilterHint::setModel(data::SeriesModel* series) {
    // The old model is disconnected before the pointer is replaced; otherwise it would keep
    // calling refresh.
    follow(m_series, series);
    m_series = series;
    refresh();
}

void ProfileFilterHint::setListed(const SeriesTreeModel* listed) {
    follow(m_listed, listed);
    m_listed = listed;
    refresh();
}

// Refreshes the hint whenever the rows of `now` (in place of `before`) change.
void ProfileFilterHint::follow(const QAbstractItemModel* before, const QAbstractItemModel* now) {
    if (before)
        disconnect(before, nullptr, this, nullptr);
    if (now) {
        connect(now, &QAbstractItemModel::modelReset, this, &ProfileFilterHint::refresh);
        connect(now, &QAbstractItemModel::rowsInserted, this, &ProfileFilterHint::refresh);
        connect(now, &QAbstractItemModel::rowsRemoved, this, &ProfileFilterHint::refresh);
    }
}

// Profiles count from 1, so profile 3 takes caption 2; any other value gives an empty name, shown
// as "keines". Translating in the dialog's context matches its caption text.
QString ProfileFilterHint::profileName(int profile) {
    if (profile < 1 || profile > IndustryDialog::captions().size())
        return {};
    return QCoreApplication::translate("app::IndustryDialog",
                                       IndustryDialog::captions().at(profile - 1).toUtf8());
}

void ProfileFilterHint::refresh() {
    if (!m_series || !m_series->isOpen()) {
        clear();
        return;
    }
    const int stored = int(m_series->allSeries().size());
    // Example: 40 stored series with 28 model rows gives 12 hidden by the profile.
    const int hidden = stored - m_series->rowCount();
    QString name = profileName(m_series->profile());
    if (name.isEmpty())
        name = tr("keines");
    // With a quick filter set, the count compares the listed rows with all stored series.
    if (m_listed && !m_listed->filter().isEmpty()) {
        QString text =
            tr("%1 von %n Messreihen angezeigt", nullptr, stored).arg(m_listed->rowCount());
        if (m_series->filtered() && hidden > 0)
            text += tr(" – %n durch das Profil „%1“ ausgeblendet (<a href=\"all\">alle "
                       "zeigen</a>)",
                       nullptr, hidden)
                        .arg(name.toHtmlEscaped());
        else if (!m_series->filtered())
            text += tr(" – <a href=\"profile\">nur Profil „%1“</a>").arg(name.toHtmlEscaped());
        setText(text);
    } else if (m_series->filtered() && hidden > 0)
        setText(tr("Profil „%1“ blendet %2 von %n Messreihen aus – <a href=\"all\">alle "
                   "zeigen</a>",
                   nullptr, stored)
                    .arg(name.toHtmlEscaped())
                    .arg(hidden));
    else if (!m_series->filtered())
        setText(tr("Alle %n Messreihen angezeigt – <a href=\"profile\">nur Profil „%1“</a>",
                   nullptr, stored)
                    .arg(name.toHtmlEscaped()));
    else
        clear();
}

void ProfileFilterHint::followLink(const QString& link) {
    if (m_series)
        m_series->setFiltered(link != QLatin1String("all"));
}

void ProfileFilterHint::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QLabel::changeEvent(event);
}

} // namespace app
