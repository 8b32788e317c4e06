/*
 * Builds the made-up instrument logs and network measurements that the simulator hands out. Each
 * of the three log builders turns a date and three readings into a header line and value lines.
 * Fields are joined with tabs, and each format adds the marker bytes it needs. builderFor picks a
 * builder by format, and samples calls it twice, with two fixed reading sets and two dates from
 * dateFor. The public functions only choose manual or automatic logs, and sampleMeasurements
 * builds its JSON objects apart from the logs.
 */
#include "SampleLogs.h"

#include <QJsonObject>

namespace sim {
namespace {

// Marker bytes of the log text: serial number end, manual and automatic log lines, and the
// column format (which also switches the serial line to checksum blocks).
constexpr char kSerialEnd = 0x01;
constexpr char kManual = 0x02;
constexpr char kAuto = 0x03;
constexpr char kColumn = 0x05;

// Serial number written into the Marked and Column headers, between the leading marker and ':'
// plus the kSerialEnd byte.
const QByteArray kSerialNumber = "12345";

QByteArray fields(std::initializer_list<QByteArray> parts) {
    QByteArray line;
    for (const QByteArray& part : parts) {
        // Puts a tab between neighbours, and comparing addresses with begin() skips the tab before
        // the first part. So fields({"", "Probe"}) gives "\tProbe", and an empty first part leaves
        // a leading tab.
        if (&part != parts.begin())
            line += '\t';
        line += part;
    }
    return line;
}

// The instrument's degree sign is the byte 0xF8 ("ø" in Windows-1252).
QByteArray celsius(const char* number) {
    // The literal is split because "\xF8C" would be read as the single hex escape 0xF8C.
    // celsius("21.5") gives "21.5", then byte 0xF8, then "C".
    return QByteArray(number) + "\xF8"
                                "C";
}

QByteArray markedHeader(const QByteArray& fieldsText) {
    // Example: 'N', "12345", ':', byte 0x01, then the tab-joined fields.
    return 'N' + kSerialNumber + ':' + kSerialEnd + fieldsText;
}

QByteArray columnHeader(const QByteArray& partB) {
    // Same serial part as the marked header but led by kColumn, then a name and version pair and a
    // second kSerialEnd before the caller's fields.
    return kColumn + kSerialNumber + ':' + kSerialEnd + "vantor sim\t1.0" + kSerialEnd + partB;
}

struct Reading {
    const char* time;
    const char* moisture;
    const char* temperature;
};

Log legacy(bool manual, const char* date, const Reading (&readings)[3]) {
    // The count field holds the first reading's moisture, e.g. "3logs  12.4%". The header also
    // repeats the date with the first and last reading times, and no line carries marker bytes.
    const QByteArray count = "3logs  " + QByteArray(readings[0].moisture) + '%';
    Log log{fields({"", "Probe", "Lager 1", "", "Fichte", "25", date, readings[0].time, count, date,
                    readings[2].time})};
    int pos = 1;
    for (const Reading& r : readings) {
        const QByteArray value = QByteArray(r.moisture) + "%  " + celsius(r.temperature);
        const QByteArray number = "Nr.: " + QByteArray::number(pos++);
        // Manual value lines carry date and time as well, automatic ones only number and value.
        log.append(manual ? fields({"", date, r.time, number, value}) : fields({number, value}));
    }
    return log;
}

Log marked(bool manual, const char* date, const Reading (&readings)[3]) {
    // Unlike legacy, the count is a plain "3logs" and the value has one space.
    Log log{markedHeader(fields({"", "Probe", "Halle 2", "", "Fichte", "31", date, readings[0].time,
                                 "3logs", date, readings[2].time}))};
    int pos = 1;
    for (const Reading& r : readings) {
        const QByteArray value = QByteArray(r.moisture) + "% " + celsius(r.temperature);
        const QByteArray number = "Nr.: " + QByteArray::number(pos++);
        // Each value line is led by a marker byte, e.g. an automatic line is byte 0x03, then "Nr.:
        // 1\t12.4% 21.5" and the degree bytes.
        log.append(manual ? kManual + fields({date, r.time, number, value})
                          : kAuto + fields({number, value}));
    }
    return log;
}

Log column(bool manual, const char* date, const Reading (&readings)[3]) {
    Log log{columnHeader(
        fields({"Probe", "Buche", "31", date, readings[0].time, date, readings[2].time}))};
    // A line of column names follows the header, with the datetime column only in manual logs.
    log.append(manual ? kManual + fields({"datetime", "pos", "moisture", "temp"})
                      : kAuto + fields({"pos", "moisture", "temp"}));
    int pos = 1;
    for (const Reading& r : readings) {
        const QByteArray moisture = QByteArray(r.moisture) + '%';
        const QByteArray temperature = celsius(r.temperature);
        if (manual) {
            // Manual lines start with the kManual byte and a space, and put date and time into one
            // field.
            const QByteArray when = QByteArray(date) + ' ' + r.time;
            const QByteArray number = "Nr.: " + QByteArray::number(pos++);
            log.append(QByteArray(1, kManual) + ' ' +
                       fields({when, number, moisture, temperature}));
        } else {
            // The first value line of an automatic log carries two leading characters, the
            // later ones one.
            const QByteArray prefix = pos == 1 ? QByteArray(1, kAuto) + ' ' : QByteArray(1, kAuto);
            // With the first reading set the automatic lines are byte 0x03, a space,
            // "Nr.1\t12.4%\t21.5" plus degree bytes, then byte 0x03 directly before "Nr.2" and
            // "Nr.3".
            const QByteArray number = "Nr." + QByteArray::number(pos++);
            log.append(prefix + fields({number, moisture, temperature}));
        }
    }
    return log;
}

using Builder = Log (*)(bool, const char*, const Reading (&)[3]);

Builder builderFor(LogFormat format) {
    switch (format) {
    case LogFormat::Legacy:
        return legacy;
    case LogFormat::Marked:
        return marked;
    case LogFormat::Column:
        break;
    }
    // Column takes this fall-through return, which also covers any value outside the three
    // enumerators.
    return column;
}

// Each format and kind gets its own days, so that all samples can live in one database.
const char* dateFor(LogFormat format, bool manual, int index) {
    static const char* const dates[3][2][2] = {
        {{"18.04.02", "18.04.03"}, {"18.04.04", "18.04.05"}},
        {{"18.05.02", "18.05.03"}, {"18.05.04", "18.05.05"}},
        {{"18.06.02", "18.06.03"}, {"18.06.04", "18.06.05"}},
    };
    // Indexed as [format][manual, automatic][log index], relying on the enumerator order 0, 1, 2.
    // E.g. the second automatic Marked log gets dates[1][1][1], "18.05.05".
    return dates[int(format)][manual ? 0 : 1][index];
}

QList<Log> samples(LogFormat format, bool manual) {
    static const Reading first[3] = {
        {"09:00:00", "12.4", "21.5"}, {"09:00:10", "12.9", "21.4"}, {"09:00:20", "13.1", "21.2"}};
    static const Reading second[3] = {
        {"14:30:00", "17.8", "19.0"}, {"14:30:30", "18.2", "18.7"}, {"14:31:00", "18.0", "18.9"}};
    const Builder build = builderFor(format);
    // Always two logs: the first reading set with date index 0, the second with index 1, so their
    // header dates and times differ.
    return {build(manual, dateFor(format, manual, 0), first),
            build(manual, dateFor(format, manual, 1), second)};
}

} // namespace

QList<Log> sampleManualLogs(LogFormat format) {
    return samples(format, true);
}

QList<Log> sampleAutoLogs(LogFormat format) {
    return samples(format, false);
}

// Three fixed measurements in the order the TCP reply keeps; only datetime, barcode, moisture and
// temperature differ.
QJsonArray sampleMeasurements() {
    const auto measurement = [](const char* when, const char* barcode, double moisture,
                                double temperature) {
        return QJsonObject{{"datetime", when},
                           {"barcode", barcode},
                           {"note", "Silo 3"},
                           {"calibration", "Weizen"},
                           {"device", "vantor G"},
                           {"serial_number", "54321"},
                           {"version", 3},
                           {"result_gauged", 1},
                           {"moisture", moisture},
                           {"temperature", temperature},
                           {"hl_weight", 76.5},
                           {"hl_weight_unit", "kg/hl"},
                           {"temp_unit", QStringLiteral("°C")},
                           {"moisture_unit", "%"}};
    };
    return {measurement("2018-07-02 10:15:00", "4006381333931", 14.5, 21.5),
            measurement("2018-07-02 10:20:30", "4006381333948", 13.5, 22.0),
            measurement("2018-07-03 08:05:45", "4006381333955", 15.25, 19.5)};
}

} // namespace sim
