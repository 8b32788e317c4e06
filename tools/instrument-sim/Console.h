#pragma once

#include <QTextStream>

namespace sim {

// What the simulator does, one line at a time on standard output.
inline QTextStream& console() {
    static QTextStream stream(stdout);
    return stream;
}

} // namespace sim
