/*
 * Reads the series of an instrument log text. Each of the six entry points builds one SeriesFormat
 * (legacy, marked or column, for the manual or automatic log) and hands it to readSeries.
 * readSeries lets the format read and store the header through the SeriesStore. readValueLines
 * then counts the value lines that follow, spreads times for an automatic log, turns each line
 * into a ValueRow, and saves or refuses it before finishSeries closes the series. The column
 * format keeps its column-name line in the store's ImportState, because each format object lives
 * only for one readSeries call.
 */
#include "import/LogReaders.h"

#include "import/ImportTrace.h"
#include "import/LogText.h"
#include "import/SeriesStore.h"
#include "support/Error.h"

#include <QSet>

#include <optional>

namespace importer {
namespace {

// These are the kind values passed to the store with every header; automatic() tests for
// kAutomaticLog.
constexpr int kManualLog = 1;
constexpr int kAutomaticLog = 2;

// The fields a header storing reads; a control character among them refuses the series.
const QStringList& checkedHeader(const QStringList& fields) {
    // checkedHeader returns its argument, so the check can sit inline in the call that stores the
    // header.
    for (const QString& field : fields)
        if (hasControlCharacter(field))
            throw support::Error(QStringLiteral("The header line holds a control character"));
    return fields;
}

} // namespace

void takeSerialNumber(LineList& lines, ImportState& state) {
    const QString line = lines.first();
    // For a line "XABCxrest", with the kSerialEnd character at index 4, mid(1, 2) gives "AB". The
    // first character and the one just before the separator are left out.
    const qsizetype at = line.indexOf(kSerialEnd); // 0-based; its 1-based position is at + 1
    // A separator at index 0, 1 or 2, or none at all, leaves the serial number empty.
    state.serialNumber = at >= 3 ? line.mid(1, at - 2) : QString();
    // The front line now begins at the separator itself. This is the form ColumnFormat::readHeader
    // later splits at kSerialEnd.
    if (at >= 0)
        lines.replaceFirst(line.mid(at));
}

// What distinguishes the six readers: how a header is read and stored, and how a value line
// is prepared, accepted and turned into a value row.
class SeriesFormat {
public:
    SeriesFormat(int kind, QString countLabel, QString lineLabel)
        : m_kind(kind), m_countLabel(std::move(countLabel)), m_lineLabel(std::move(lineLabel)) {}
    virtual ~SeriesFormat() = default;

    int kind() const { return m_kind; }
    bool automatic() const { return m_kind == kAutomaticLog; }
    const QString& countLabel() const { return m_countLabel; }
    const QString& lineLabel() const { return m_lineLabel; }

    // Reads and stores the header at the front. nullopt: no header of this reader, nothing
    // consumed. Otherwise the series (not opened: refused as a duplicate), with the header
    // lines consumed as the format does.
    virtual std::optional<StoredSeries> readHeader(LineList& lines, SeriesStore& store) = 0;
    // The part of value line number `index` that is split into fields.
    virtual QStringView valuePart(QStringView line, int index) const = 0;
    // The first line whose field count is not accepted ends the series' value lines.
    virtual bool acceptsValueFields(qsizetype count) const = 0;
    // A line that cannot be a value line whatever its field count: it ends the value lines.
    virtual bool endsValueLines(QStringView) const { return false; }
    // fillRow refuses a single line by raising support::Error, which readValueLines catches and
    // records.
    virtual void fillRow(const LogFieldViews& fields, ValueRow& row) const = 0;

private:
    int m_kind;
    QString m_countLabel;
    QString m_lineLabel;
};

namespace {

// A legacy header is a line of exactly 11 tab fields. Its value lines are split whole: 5 fields in
// the manual log and 2 in the automatic one.
class LegacyFormat : public SeriesFormat {
public:
    LegacyFormat(int kind, QString countLabel)
        : SeriesFormat(kind, std::move(countLabel), QStringLiteral("inmanlog: ")) {}

    std::optional<StoredSeries> readHeader(LineList& lines, SeriesStore& store) override {
        const QStringList fields = splitLogFields(lines.view(0));
        if (fields.size() != 11)
            return std::nullopt;
        // The header is removed before storing, so a header the store refuses still counts as
        // consumed.
        lines.removeFirst();
        return store.storeLegacyHeader(checkedHeader(fields), kind());
    }
    QStringView valuePart(QStringView line, int) const override { return line; }
    bool acceptsValueFields(qsizetype count) const override {
        return count == (automatic() ? 2 : 5);
    }
    void fillRow(const LogFieldViews& fields, ValueRow& row) const override {
        // In the manual log, fields 1 and 2 are the date and time, 3 the position and 4 the
        // measurement. In the automatic log, field 0 is the position and field 1 the measurement.
        const int at = automatic() ? 0 : 3;
        if (!automatic())
            row.mdate = parseLogDateTime(fields[1], fields[2]);
        // The position is read from the field's fifth character on.
        row.pos = parsePositionText(fields[at], 5);
        const LegacyMeasurement measured = parseLegacyMeasurement(fields[at + 1]);
        row.mval = measured.moisture;
        row.mtemp = measured.temperature;
        row.unit = QStringLiteral("% F");
        row.unitTemp = QStringLiteral("\u00B0 C");
    }
};

// Marked headers and value lines begin with one marker character, which is cut off before the line
// is split.
class MarkedFormat : public SeriesFormat {
public:
    MarkedFormat(int kind, QString countLabel, QString lineLabel, const UnitConversionTable& units)
        : SeriesFormat(kind, std::move(countLabel), std::move(lineLabel)), m_units(units) {}

    std::optional<StoredSeries> readHeader(LineList& lines, SeriesStore& store) override {
        const QStringList fields = splitLogFields(lines.view(0).mid(1));
        const qsizetype count = fields.size();
        if (automatic()) {
            // An automatic header has 11 or 12 fields. A manual one has 11 fields in the short
            // layout or 17 in the long layout.
            if (count != 11 && count != 12)
                return std::nullopt;
            // A refused automatic header stays in the list; the dispatch drops it.
            const StoredSeries stored = store.storeMarkedHeader(checkedHeader(fields), kind());
            if (stored.opened)
                lines.removeFirst();
            return stored;
        }
        if (count != 11 && count != 17)
            return std::nullopt;
        // The layout is chosen per header and then decides the field count and the columns of that
        // series' value lines.
        m_longLayout = count == 17;
        // A manual header is removed before the control-character check, so a refused header is
        // consumed and readSeries returns true.
        lines.removeFirst();
        checkedHeader(fields);
        return m_longLayout ? store.storeLongHeader(fields, kind())
                            : store.storeMarkedHeader(fields, kind());
    }
    QStringView valuePart(QStringView line, int) const override { return line.mid(1); }
    bool acceptsValueFields(qsizetype count) const override {
        if (automatic())
            return count == 2;
        // Short manual value lines have 4 fields, long ones 9.
        return count == (m_longLayout ? 9 : 4);
    }
    void fillRow(const LogFieldViews& fields, ValueRow& row) const override {
        if (automatic()) {
            row.pos = parsePositionText(fields[0], 5);
            setCombined(fields[1], row);
            return;
        }
        // The short layout holds date, time, position and one combined moisture and temperature
        // field. The long layout adds separate moisture (field 3) and temperature (field 4)
        // fields.
        row.mdate = parseLogDateTime(fields[0], fields[1]);
        row.pos = parsePositionText(fields[2], 5);
        if (!m_longLayout) {
            setCombined(fields[3], row);
            return;
        }
        const QStringView moistureText =
            fields[3].isEmpty() ? fields[6] : withoutBlanksAround(fields[3]);
        const MeasuredValue moisture = splitValueAndUnit(moistureText, m_units);
        row.mval = moisture.value;
        row.unit = moisture.unit;
        const MeasuredValue temperature =
            splitValueAndUnit(withoutBlanksAround(fields[4]), m_units);
        row.mtemp = temperature.value;
        row.unitTemp = withDegreeSign(temperature.unit);
    }

private:
    // Both values come from one field: "12.5% 20øC" is cut at its first space into moisture and
    // temperature.
    void setCombined(QStringView field, ValueRow& row) const {
        const CombinedMeasurement measured = parseCombinedMeasurement(field, m_units);
        row.mval = measured.moisture.value;
        row.unit = measured.moisture.unit;
        row.mtemp = measured.temperature.value;
        row.unitTemp = measured.temperature.unit;
    }

    // This is a reference to the store's table, which therefore must outlive the format.
    const UnitConversionTable& m_units;
    bool m_longLayout = false;
};

// A column header line holds a serial part and a part B separated by kSerialEnd. The line after it
// names the columns, and each measured field of a value line is stored under its column's name.
class ColumnFormat : public SeriesFormat {
public:
    ColumnFormat(int kind, ImportState& state, const UnitConversionTable& units)
        : SeriesFormat(kind, QStringLiteral("olcount: "), QStringLiteral("inmanlog: ")),
          m_state(state), m_units(units) {}

    std::optional<StoredSeries> readHeader(LineList& lines, SeriesStore& store) override {
        const QString header = lines.first();
        const QStringView text = QStringView(header).mid(1);
        // The split is searched after the marker character, so a header without kSerialEnd is not
        // of this reader and nothing is consumed.
        const qsizetype split = text.indexOf(kSerialEnd);
        if (split < 0)
            return std::nullopt;
        lines.removeFirst();
        // Only part B is checked for control characters; the whole header line goes to the store.
        checkedHeader(splitLogFields(text.mid(split + 1))); // part B, which is stored
        const StoredSeries stored = store.storeColumnHeader(header, kind());
        // For a duplicate or a refused series, the column-name line is not consumed and stays at
        // the front of the list.
        if (!stored.opened)
            return stored;
        // The column-name line is kept in ImportState. If the header was the last line, the names
        // stay empty.
        m_state.currentHeader = lines.isEmpty() ? QString() : lines.first();
        if (!lines.isEmpty())
            lines.removeFirst();
        // Field i of a value line is read under m_names[i].
        m_names = splitLogFields(QStringView(m_state.currentHeader).mid(1));
        return stored;
    }
    QStringView valuePart(QStringView line, int index) const override {
        // The manual log's value lines start with two characters that are not data; in the
        // automatic log only its first value line does, the later ones with one.
        return line.mid(automatic() && index > 0 ? 1 : 2);
    }
    bool acceptsValueFields(qsizetype count) const override {
        return count >= (automatic() ? 3 : 4) && count <= 9;
    }
    // A column header has as many tab fields as a value line, but carries the 0x01 separator,
    // which no value line does. (A first value line may begin with 0x05.)
    bool endsValueLines(QStringView line) const override { return line.contains(kSerialEnd); }
    void fillRow(const LogFieldViews& fields, ValueRow& row) const override {
        // An automatic line has the position at index 0 (read from its fourth character) and
        // measured fields 1 to 6. A manual line carries the date and time, separated by a space,
        // at index 0, the position at 1 and measured fields 2 to 7.
        qsizetype first = 1;
        qsizetype last = 6;
        if (automatic()) {
            row.pos = parsePositionText(fields[0], 4);
        } else {
            const SpaceCut cut = cutAtFirstSpace(fields[0], 1000);
            row.mdate = parseLogDateTime(withoutBlanksAround(cut.before),
                                         withoutBlanksAround(cut.after));
            row.pos = parsePositionText(fields[1], 5);
            first = 2;
            last = 7;
        }
        // Fields beyond the last measured index are ignored. A shorter line leaves the remaining
        // columns unset.
        for (qsizetype i = first; i <= last && i < fields.size(); ++i)
            setMeasured(i, fields[i], row);
    }

private:
    void setMeasured(qsizetype index, QStringView field, ValueRow& row) const {
        // A field past the end of the name list refuses the whole value line.
        if (index >= m_names.size())
            throw support::Error(QStringLiteral("Value field %1 has no column name").arg(index));
        MeasuredValue measured = splitValueAndUnit(withoutBlanksAround(field), m_units);
        // The ø to ° replacement applies to every column's unit, not only the temperature's.
        measured.unit = withDegreeSign(measured.unit);
        // The columns a measured field can fill; a field under another name is read only.
        struct NamedColumn {
            QStringView name;
            std::optional<double> ValueRow::*value;
            QString ValueRow::*unit;
        };
        static constexpr NamedColumn kColumns[] = {
            {u"moisture", &ValueRow::mval, &ValueRow::unit},
            {u"temp", &ValueRow::mtemp, &ValueRow::unitTemp},
            {u"weight", &ValueRow::weight, &ValueRow::weightUnit},
            {u"bulk", &ValueRow::bulk, &ValueRow::bulkUnit},
            {u"atro", &ValueRow::atro, &ValueRow::atroUnit},
        };
        // Names are compared exactly and case-sensitively. A field whose name matches no entry is
        // parsed and checked but stored nowhere.
        for (const NamedColumn& column : kColumns) {
            if (m_names[index] == column.name) {
                row.*column.value = measured.value;
                row.*column.unit = measured.unit;
            }
        }
    }

    ImportState& m_state;
    const UnitConversionTable& m_units;
    QStringList m_names;
};

} // namespace

LogReaders::LogReaders(SeriesStore& store) : m_store(store) {}

bool LogReaders::readLegacyManualLog(LineList& lines) {
    // The count and line labels appear only in the trace output.
    LegacyFormat format(kManualLog, QStringLiteral("olcount: "));
    return readSeries(lines, format);
}

bool LogReaders::readLegacyAutoLog(LineList& lines) {
    LegacyFormat format(kAutomaticLog, QStringLiteral("olmancount: "));
    return readSeries(lines, format);
}

bool LogReaders::readMarkedManualLog(LineList& lines) {
    MarkedFormat format(kManualLog, QStringLiteral("olcount: "), QStringLiteral("inmanlog: "),
                        m_store.units());
    return readSeries(lines, format);
}

bool LogReaders::readMarkedAutoLog(LineList& lines) {
    MarkedFormat format(kAutomaticLog, QStringLiteral("olmancount: "),
                        QStringLiteral("inhautolog: "), m_store.units());
    return readSeries(lines, format);
}

bool LogReaders::readColumnManualLog(LineList& lines) {
    ColumnFormat format(kManualLog, m_store.state(), m_store.units());
    return readSeries(lines, format);
}

bool LogReaders::readColumnAutoLog(LineList& lines) {
    ColumnFormat format(kAutomaticLog, m_store.state(), m_store.units());
    return readSeries(lines, format);
}

// Returns whether any line was consumed; the comparison covers the header alone as well as the
// header with its value lines.
bool LogReaders::readSeries(LineList& lines, SeriesFormat& format) {
    const qsizetype before = lines.size();
    std::optional<StoredSeries> stored;
    try {
        stored = format.readHeader(lines, m_store);
    } catch (const std::exception& e) {
        if (endsImport(e))
            throw;
        m_store.refuseSeries({}, {}, QString::fromUtf8(e.what()));
        return lines.size() != before;
    }
    // Not a header of this reader, or a duplicate: its value lines drop out in the dispatch.
    if (stored && stored->opened) {
        readValueLines(lines, format, *stored);
        // finishSeries is called only for a series that was opened.
        m_store.finishSeries();
    }
    return lines.size() != before;
}

void LogReaders::readValueLines(LineList& lines, SeriesFormat& format,
                                const StoredSeries& stored) {
    // Counted first, so that an automatic log knows the times of its rows before they are saved.
    qsizetype count = 0;
    const auto fieldsOfLine = [&lines, &format](qsizetype index) {
        return logFieldCount(format.valuePart(lines.view(index), int(index)));
    };
    // Counting covers only the consecutive lines from the front that a value line can be. The loop
    // ends at the first line that ends the value lines or has a field count the format rejects.
    while (count < lines.size() && !format.endsValueLines(lines.view(count)) &&
           format.acceptsValueFields(fieldsOfLine(count)))
        ++count;
    if (tracing())
        trace(format.countLabel() + QString::number(lines.isEmpty() ? 0 : fieldsOfLine(0)));
    std::optional<AutoLogTimes> times;
    // The times are spread over all counted lines, across the milliseconds from the series start
    // to its end, so refused lines also take up a slot.
    if (format.automatic())
        times = m_store.spreadAutoLogTimes(int(count), stored.start.msecsTo(stored.end),
                                           stored.start);

    QSet<int> positions;
    for (int row = 0; row < count; ++row) {
        // Each pass removes the front line at the end of the loop, so the current line is always
        // at index 0. row only tells valuePart which line number it is.
        const QStringView part = format.valuePart(lines.view(0), row);
        const LogFieldViews fields = logFieldViews(part);
        if (tracing())
            trace(fieldsTrace(format.lineLabel(), splitLogFields(part)));
        ValueRow value;
        QString refusal;
        // The tab is the one control character allowed, since it separates the fields.
        if (hasControlCharacter(part)) {
            refusal = QStringLiteral("it holds a control character");
        } else {
            try {
                format.fillRow(fields, value);
            } catch (const support::Error& e) {
                refusal = e.text();
            }
        }
        // Only saved rows record their position, so positions 1, 2, 1 refuse the third line, while
        // a refused line's position may still appear later.
        if (refusal.isEmpty() && positions.contains(value.pos))
            refusal = QStringLiteral("position %1 is repeated").arg(value.pos);
        if (refusal.isEmpty() && !value.mval)
            refusal = QStringLiteral("it has no moisture value");
        if (!refusal.isEmpty()) {
            m_store.refuseReading(QStringLiteral("value line %1: %2").arg(row + 1).arg(refusal));
        } else {
            positions.insert(value.pos);
            if (times) {
                // An automatic row always takes its spread time by line number, replacing any date
                // the line set.
                value.mdate = times->timeOf(row);
                if (tracing())
                    trace(QString::number(row));
            }
            m_store.saveValueRow(std::move(value));
        }
        // The line is removed whether it was saved or refused.
        lines.removeFirst();
    }
}

} // namespace importer
