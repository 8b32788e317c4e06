#include "chart/ChartScale.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace chart {
namespace {

constexpr double kMsecsPerMinute = 60 * 1000.0;
constexpr double kMsecsPerDay = 24 * 60 * kMsecsPerMinute;

QDate localDate(double msecs) {
    return QDateTime::fromMSecsSinceEpoch(std::llround(msecs)).date();
}

} // namespace

std::optional<ValueRange> flatAxisRange(double min, double max) {
    if (max - min >= kFlatAxisSpan)
        return std::nullopt;
    return ValueRange{min - kFlatAxisSpan / 2, max + kFlatAxisSpan / 2};
}

ValueRange zoomRange(const ValueRange& range, double percent) {
    return zoomRange(range, percent, (range.min + range.max) / 2);
}

ValueRange zoomRange(const ValueRange& range, double percent, double anchor) {
    const double keep = 1 - 2 * (percent - 100) / 100;
    return {anchor - (anchor - range.min) * keep, anchor + (range.max - anchor) * keep};
}

ValueRange automaticRange(const ValueRange& data, double pad) {
    if (data.span() > 0)
        return data;
    return {data.min - pad, data.max + pad};
}

double niceStep(double span, int parts) {
    if (!(span > 0) || parts < 1)
        return 1;
    const double raw = span / parts;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0}) {
        if (raw <= factor * magnitude)
            return factor * magnitude;
    }
    return 10 * magnitude;
}

QString timeAxisFormat(const ValueRange& msecs, int ticks) {
    const QLocale locale;
    const QString date = locale.dateFormat(QLocale::ShortFormat);
    const double step = msecs.span() / std::max(1, ticks - 1);
    if (step >= kMsecsPerDay)
        return date;
    // The regional long time without its time zone ("t"), without seconds ("ss" and the
    // separator before it) for steps of a minute or more.
    QString time = locale.timeFormat(QLocale::LongFormat);
    time.remove(QLatin1Char('t'));
    time = time.trimmed();
    const qsizetype seconds = time.indexOf(QLatin1String("ss"));
    if (step >= kMsecsPerMinute && seconds > 0)
        time.remove(seconds - 1, 3);
    if (localDate(msecs.min) == localDate(msecs.max))
        return time;
    return date + QLatin1Char(' ') + time;
}

} // namespace chart
