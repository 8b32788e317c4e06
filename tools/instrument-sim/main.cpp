// instrument-sim: a simulated vantor instrument for tests, demonstrations and users without
// hardware. See the README for its use.

#include "Console.h"
#include "SerialInstrument.h"
#include "TcpInstrument.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The default access string of Quillbox (INTERFACE/ACCESSSTRING).
constexpr const char* kDefaultAccessString = "3f9a0c5e71";

// A plain array, not a QString, so the signal handler reads no object that needs allocation; it
// stays empty until a link is made.
char g_link[4096] = {}; // removed again when the simulator is stopped

// Runs as a signal handler, so it calls only unlink and _exit, both async-signal-safe; _exit skips
// destructors and exit handlers.
void removeLinkAndExit(int) {
    if (g_link[0])
        ::unlink(g_link);
    _exit(0);
}

void makeRaw(int fd) {
    termios settings{};
    if (tcgetattr(fd, &settings) == 0) {
        // Turns off echo, line editing and character translation, so marker bytes, '&' and CR pass
        // unchanged. If tcgetattr fails, the settings stay as they were.
        cfmakeraw(&settings);
        tcsetattr(fd, TCSANOW, &settings);
    }
}

// A pseudo-terminal of our own: the program opens `link`, we keep the controlling side. Holding
// the terminal side open as well keeps the line up while the program closes and reopens it.
int openOwnPty(const QString& link) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    // grantpt and unlockpt must succeed before the terminal side can be opened.
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        return -1;
    const char* terminal = ptsname(master);
    // Never closed: this is the held-open terminal side described above.
    const int keep = ::open(terminal, O_RDWR | O_NOCTTY);
    if (keep < 0)
        return -1;
    makeRaw(keep);
    const QByteArray path = QFile::encodeName(link);
    ::unlink(path.constData());
    if (::symlink(terminal, path.constData()) != 0)
        return -1;
    // The array starts zeroed and at most size-1 bytes are copied, so the path stays terminated.
    std::strncpy(g_link, path.constData(), sizeof g_link - 1);
    return master;
}

int openDevice(const QString& device) {
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY);
    if (fd >= 0)
        makeRaw(fd);
    return fd;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("instrument-sim");
    QTextStream& out = sim::console();

    QCommandLineParser parser;
    parser.setApplicationDescription("A simulated vantor moisture meter (serial or TCP).");
    parser.addHelpOption();
    const QCommandLineOption serial("serial",
                                    "Talk on an existing terminal, e.g. one end of a "
                                    "socat pair.",
                                    "device");
    const QCommandLineOption pty("pty",
                                 "Create a pseudo-terminal and link it as <path>; "
                                 "configure that path as the port in Quillbox.",
                                 "path");
    const QCommandLineOption tcp("tcp", "Listen on 127.0.0.1:<port> (0: any free port).", "port");
    const QCommandLineOption format("format", "Log format: legacy, marked or column.", "format",
                                    "marked");
    const QCommandLineOption checksum("checksum",
                                      "Serial checksum blocks: none, good or bad-once (each block "
                                      "first with a wrong checksum). The column format always "
                                      "uses blocks.",
                                      "mode", "none");
    const QCommandLineOption access("access", "Access string expected over TCP.", "hex",
                                    kDefaultAccessString);
    const QCommandLineOption push("push-after",
                                  "Send all automatic logs by itself after <ms>, "
                                  "as if the key on the instrument were pressed.",
                                  "ms");
    parser.addOptions({serial, pty, tcp, format, checksum, access, push});
    parser.process(app);

    // TCP takes precedence, and every serial option is then ignored.
    if (parser.isSet(tcp)) {
        auto* instrument = new sim::TcpInstrument(parser.value(access), &app);
        // An unparseable port becomes 0 and so picks any free port.
        if (!instrument->listen(quint16(parser.value(tcp).toUInt()))) {
            out << "cannot listen on port " << parser.value(tcp) << Qt::endl;
            return 1;
        }
        out << "ready tcp 127.0.0.1 " << instrument->port() << Qt::endl;
        return QCoreApplication::exec();
    }

    sim::SerialOptions options;
    const QString formatName = parser.value(format);
    if (formatName == "legacy")
        options.format = sim::LogFormat::Legacy;
    else if (formatName == "column")
        options.format = sim::LogFormat::Column;
    else if (formatName != "marked")
        parser.showHelp(2);
    const QString mode = parser.value(checksum);
    options.checksum = mode == "good"       ? sim::Checksum::Good
                       : mode == "bad-once" ? sim::Checksum::BadOnce
                                            : sim::Checksum::None;
    if (parser.isSet(push))
        options.pushAfterMs = parser.value(push).toInt();

    // Installed before openOwnPty, so a stop after the link is made still removes it.
    std::signal(SIGINT, removeLinkAndExit);
    std::signal(SIGTERM, removeLinkAndExit);
    // --pty wins when both --pty and --serial are given.
    const int fd = parser.isSet(pty)      ? openOwnPty(parser.value(pty))
                   : parser.isSet(serial) ? openDevice(parser.value(serial))
                                          : -1;
    if (fd < 0) {
        out << "give --serial <device>, --pty <path> or --tcp <port>; the terminal could not be "
               "opened"
            << Qt::endl;
        return 1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    // The descriptor is non-blocking by now, so reads and writes return EAGAIN instead of stalling
    // the event loop; the instrument lives until exec returns.
    sim::SerialInstrument instrument(fd, options);
    out << "ready serial " << (parser.isSet(pty) ? parser.value(pty) : parser.value(serial))
        << Qt::endl;
    return QCoreApplication::exec();
}
