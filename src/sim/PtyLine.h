#pragma once

#include "SimTrace.h"
#include "Unit.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>

class QSocketNotifier;

namespace zsim {

// A pseudo-terminal whose far end is the unit: bytes the host writes to the device reach the
// unit, and the unit's answers go back paced at the line's speed, one character at a time.
// The speed is the one the host set on the terminal when the unit answers: the character time
// follows it, and a speed the unit does not talk at garbles the answer, as on a real line.
class PtyLine : public QObject
{
    Q_OBJECT
public:
    // charTimeUs is one character's time at 9600 baud.
    PtyLine(Unit& unit, qint64 charTimeUs, QObject* parent = nullptr);
    ~PtyLine() override;

    // Opens the pseudo-terminal; false with a reason in error() when it cannot.
    bool open();
    QString devicePath() const { return devicePath_; }
    QString error() const { return error_; }
    // The unit goes away this long after it first hears anything (0: never).
    void setVanishAfterMs(qint64 ms) { vanishAfterMs_ = ms; }
    // Sends the replies held so far (a fault's), as if they came only now.
    void letHeldRepliesGo();
    // Closes the line as an unplugged unit would: the device ends for the host.
    void vanish();
    // Writes every byte heard and sent to trace from now on (nullptr: no trace).
    void setTrace(SimTrace* trace) { trace_ = trace; }

signals:
    // The unit heard bytes and answered them.
    void heard();
    // The line is closed for good.
    void vanished();

private:
    void onReadable();
    void schedule(QList<Emission> emissions);
    // The speed set on the terminal, in baud; 0 when it is none the line knows.
    qint32 lineBaud() const;
    void sendDue();

    Unit& unit_;
    qint64 charTimeUs_;
    int master_ = -1;
    int slave_ = -1; // kept open so the line survives the host closing and reopening it
    QString devicePath_;
    QString error_;
    QSocketNotifier* readable_ = nullptr;
    QElapsedTimer clock_;
    QTimer sendTimer_;
    struct Timed
    {
        qint64 dueUs;
        char byte;
    };
    std::deque<Timed> outgoing_;
    qint64 lineFreeUs_ = 0; // when the line has finished sending what is queued
    qint64 vanishAfterMs_ = 0;
    QList<Emission> held_;
    bool heardAnything_ = false;
    SimTrace* trace_ = nullptr;
};

} // namespace zsim
