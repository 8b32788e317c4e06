#include "support/RegionalFormat.h"

#include <QLocale>

namespace support {

QString formatDate(const QDate& value) {
    return QLocale().toString(value, QLocale().dateFormat(QLocale::ShortFormat));
}

namespace {

QString longTimeFormat() {
    // Qt's long time format carries a time zone ("t"); the regional long time has none.
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}

} // namespace

QString formatLongTime(const QTime& value) { return QLocale().toString(value, longTimeFormat()); }

QString dateTimeFormat() { return QLocale().dateFormat(QLocale::ShortFormat) + ' ' + longTimeFormat(); }

QString formatDateTime(const QDateTime& value) {
    const QString date = formatDate(value.date());
    if (value.time() == QTime(0, 0))
        return date;
    return date + ' ' + formatLongTime(value.time());
}

} // namespace support
