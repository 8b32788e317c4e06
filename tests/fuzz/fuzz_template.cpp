// The report template reader: every template a user may open in the designer or print with.
// Refusals (support::Error naming file and line) are expected; anything else is a finding. A
// template that is read must be written as it reads back (the designer saves what it opened).
#include "report/ReportTemplate.h"
#include "support/Error.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using report::ReportTemplate;
    const QByteArray xml(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const ReportTemplate report = ReportTemplate::fromXml(xml, QStringLiteral("fuzz.fr3"));
        for (const auto& band : report.bands)
            for (const auto& object : band.objects)
                report::decodePicture(object.imageData);
        const QByteArray written = report.toXml();
        if (ReportTemplate::fromXml(written, QStringLiteral("again.fr3")).toXml() != written)
            __builtin_trap();
    } catch (const support::Error&) {
    }
    return 0;
}
