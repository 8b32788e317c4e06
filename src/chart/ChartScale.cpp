#include "chart/ChartScale.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace chart {
namespace {

constexpr double kMsecsPerSecond = 1000.0;
constexpr double kMsecsPerMinute = 60 * kMsecsPerSecond;
constexpr double kMsecsPerHour = 60 * kMsecsPerMinute;
constexpr double kMsecsPerDay = 24 * kMsecsPerHour;
constexpr qint64 kWholeDay = 86400 * 1000;

// The steps tried for a time axis, finest first; years follow, 1, 2 and 5 times powers of ten.
constexpr TimeStep kTimeSteps[] = {
    {TimeStep::Second, 1},  {TimeStep::Second, 2},  {TimeStep::Second, 5},  {TimeStep::Second, 10},
    {TimeStep::Second, 15}, {TimeStep::Second, 30}, {TimeStep::Minute, 1},  {TimeStep::Minute, 2},
    {TimeStep::Minute, 5},  {TimeStep::Minute, 10}, {TimeStep::Minute, 15}, {TimeStep::Minute, 30},
    {TimeStep::Hour, 1},    {TimeStep::Hour, 2},    {TimeStep::Hour, 3},    {TimeStep::Hour, 6},
    {TimeStep::Hour, 12},   {TimeStep::Day, 1},     {TimeStep::Day, 2},     {TimeStep::Week, 1},
    {TimeStep::Week, 2},    {TimeStep::Month, 1},   {TimeStep::Month, 2},   {TimeStep::Month, 3},
    {TimeStep::Month, 6}};
constexpr int kMaxYearStep = 100'000'000;
constexpr double kMaxMsecs = 1e17; // about three million years

QDate localDate(double msecs) {
    return QDateTime::fromMSecsSinceEpoch(std::llround(msecs)).date();
}

qint64 floorMultiple(qint64 value, qint64 step) {
    const qint64 rest = value % step;
    return rest < 0 ? value - rest - step : value - rest;
}

// A local date and time of day, counted on the wall clock so that a step over a change of
// the clock (summer time) lands on the same round time as on any other day.
struct WallClock {
    QDate date;
    qint64 msecsOfDay = 0;

    double msecsSinceEpoch() const {
        const QDateTime at =
            msecsOfDay == 0 ? date.startOfDay()
                            : QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(msecsOfDay)));
        return double(at.toMSecsSinceEpoch());
    }
};

// The round instant of `step` at or before `from`.
WallClock roundDown(const QDateTime& from, const TimeStep& step) {
    const QDate date = from.date();
    switch (step.unit) {
    case TimeStep::Second:
    case TimeStep::Minute:
    case TimeStep::Hour: {
        const qint64 length = qint64(step.msecs());
        return {date, floorMultiple(from.time().msecsSinceStartOfDay(), length)};
    }
    case TimeStep::Day:
        return {QDate::fromJulianDay(floorMultiple(date.toJulianDay(), step.count))};
    case TimeStep::Week: {
        const QDate start =
            date.addDays(-((date.dayOfWeek() - QLocale().firstDayOfWeek() + 7) % 7));
        // Weeks counted from the start of Julian days: a two-week step takes every other one.
        const qint64 week = floorMultiple(start.toJulianDay(), 7) / 7;
        return {start.addDays(-7 * (week - floorMultiple(week, step.count)))};
    }
    case TimeStep::Month:
        return {QDate(date.year(), date.month() - (date.month() - 1) % step.count, 1)};
    case TimeStep::Year:
        return {QDate(int(floorMultiple(date.year(), step.count)), 1, 1)};
    }
    return {};
}

WallClock next(const WallClock& at, const TimeStep& step) {
    switch (step.unit) {
    case TimeStep::Second:
    case TimeStep::Minute:
    case TimeStep::Hour: {
        // The sub-day steps divide a day: a step past midnight lands on it.
        const qint64 msecs = at.msecsOfDay + qint64(step.msecs());
        return msecs < kWholeDay ? WallClock{at.date, msecs} : WallClock{at.date.addDays(1)};
    }
    case TimeStep::Day:
        return {at.date.addDays(step.count)};
    case TimeStep::Week:
        return {at.date.addDays(7 * step.count)};
    case TimeStep::Month:
        return {at.date.addMonths(step.count)};
    case TimeStep::Year:
        return {at.date.addYears(step.count)};
    }
    return {};
}

// The round instants of `step` inside `range`, or none when there are more than `maxTicks`.
std::optional<QList<double>> ticksOf(const ValueRange& range, const TimeStep& step, int maxTicks) {
    // Cheap test first: local time conversions are slow, and most steps are far too fine.
    if (range.span() / step.msecs() > maxTicks + 1)
        return std::nullopt;
    QList<double> ticks;
    WallClock at = roundDown(QDateTime::fromMSecsSinceEpoch(qint64(std::floor(range.min))), step);
    // Rounding down lands at most a step (and a change of the clock) before the range, so the
    // loop reaches the range's end unless there are too many instants in it or the calendar
    // ends first (a zoom out to whole millennia).
    for (int i = 0; i < maxTicks + 3 && at.date.isValid(); ++i, at = next(at, step)) {
        const double msecs = at.msecsSinceEpoch();
        if (msecs > range.max)
            return ticks;
        if (msecs >= range.min && (ticks.isEmpty() || msecs > ticks.last())) {
            if (ticks.size() == maxTicks)
                return std::nullopt;
            ticks.append(msecs);
        }
    }
    return at.date.isValid() ? std::nullopt : std::optional(ticks);
}

// A reading's place on the other axis for `x` on this one: between two readings on the line
// through them, beyond the first or the last one at `outsideScale`. Where several readings
// share `x`, the window's lower end takes the first of them and its upper end the last.
double placeOnOtherAxis(const QList<QPointF>& places, double x, bool upperEnd,
                        double outsideScale) {
    const auto lower = std::lower_bound(places.cbegin(), places.cend(), x,
                                        [](const QPointF& p, double at) { return p.x() < at; });
    const auto upper = std::upper_bound(lower, places.cend(), x,
                                        [](double at, const QPointF& p) { return at < p.x(); });
    if (lower != upper)
        return upperEnd ? std::prev(upper)->y() : lower->y();
    if (lower == places.cbegin())
        return lower->y() - (lower->x() - x) * outsideScale;
    if (lower == places.cend())
        return places.last().y() + (x - places.last().x()) * outsideScale;
    const QPointF& before = *std::prev(lower);
    return before.y() + (x - before.x()) * (lower->y() - before.y()) / (lower->x() - before.x());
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
    if (!(data.span() > 0))
        return {data.min - pad, data.max + pad};
    const double margin = data.span() * kAxisMargin;
    return {data.min - margin, data.max + margin};
}

std::optional<ValueRange> matchingWindow(const QList<QPointF>& places, const ValueRange& window,
                                         double outsideScale) {
    if (places.isEmpty())
        return std::nullopt;
    const bool sameOrder =
        std::is_sorted(places.cbegin(), places.cend(),
                       [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
    if (sameOrder)
        return ValueRange{placeOnOtherAxis(places, window.min, false, outsideScale),
                          placeOnOtherAxis(places, window.max, true, outsideScale)};
    std::optional<ValueRange> inView;
    for (const QPointF& place : places) {
        if (place.x() < window.min || place.x() > window.max)
            continue;
        inView =
            inView ? ValueRange{std::min(inView->min, place.y()), std::max(inView->max, place.y())}
                   : ValueRange{place.y(), place.y()};
    }
    if (inView && inView->span() > 0)
        return inView;
    return std::nullopt;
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

double TimeStep::msecs() const {
    constexpr double unitMsecs[] = {kMsecsPerSecond,   kMsecsPerMinute,  kMsecsPerHour,
                                    kMsecsPerDay,      7 * kMsecsPerDay, 30 * kMsecsPerDay,
                                    365 * kMsecsPerDay};
    return count * unitMsecs[unit];
}

TimeTicks roundTimeTicks(const ValueRange& msecs, int maxTicks) {
    // Zoomed out by the wheel far enough, the range leaves what a date-time can hold.
    const auto representable = [](double at) { return std::abs(at) < kMaxMsecs; };
    if (!(msecs.span() >= 0) || maxTicks < 1 || !representable(msecs.min) ||
        !representable(msecs.max))
        return {};
    for (const TimeStep& step : kTimeSteps) {
        if (auto ticks = ticksOf(msecs, step, maxTicks))
            return {step, *ticks};
    }
    for (int years = 1; years <= kMaxYearStep; years *= 10) {
        for (int factor : {1, 2, 5}) {
            const TimeStep step{TimeStep::Year, years * factor};
            if (auto ticks = ticksOf(msecs, step, maxTicks))
                return {step, *ticks};
        }
    }
    return {};
}

QString timeAxisFormat(const ValueRange& msecs, double stepMsecs) {
    const QLocale locale;
    const QString date = locale.dateFormat(QLocale::ShortFormat);
    if (stepMsecs >= kMsecsPerDay)
        return date;
    // The regional long time without its time zone ("t"), without seconds ("ss" and the
    // separator before it) for steps of a minute or more.
    QString time = locale.timeFormat(QLocale::LongFormat);
    time.remove(QLatin1Char('t'));
    time = time.trimmed();
    const qsizetype seconds = time.indexOf(QLatin1String("ss"));
    if (stepMsecs >= kMsecsPerMinute && seconds > 0)
        time.remove(seconds - 1, 3);
    if (localDate(msecs.min) == localDate(msecs.max))
        return time;
    return date + QLatin1Char(' ') + time;
}

} // namespace chart
