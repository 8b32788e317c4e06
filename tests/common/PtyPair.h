#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

// Two connected pseudo-terminals made by socat: the program opens programEnd() as its serial
// port, the test (or the instrument simulator) plays the instrument on instrumentEnd().
class PtyPair {
public:
    explicit PtyPair(const QString& folder);
    ~PtyPair();

    // False when socat is missing or its terminals do not appear.
    bool start();
    // Ends socat: both terminals vanish, as an unplugged adapter does.
    void stop();

    QString programEnd() const { return m_folder + "/program"; }
    QString instrumentEnd() const { return m_folder + "/instrument"; }

private:
    QString m_folder;
    QProcess m_socat;
};

// The instrument's end of a terminal, raw and non-blocking. Every wait processes events, so a
// reader thread's calls into the test's thread go on meanwhile.
class InstrumentLine {
public:
    InstrumentLine() = default;
    ~InstrumentLine();
    InstrumentLine(const InstrumentLine&) = delete;
    InstrumentLine& operator=(const InstrumentLine&) = delete;

    bool open(const QString& path);
    void close();

    void write(const QByteArray& bytes);
    // Waits up to timeoutMs until at least count bytes arrived in all; returns everything
    // received so far and forgets it.
    QByteArray receive(qsizetype count, int timeoutMs);
    // Whatever arrives within ms.
    QByteArray receiveFor(int ms);

private:
    void poll();

    int m_fd = -1;
    QByteArray m_received;
};
