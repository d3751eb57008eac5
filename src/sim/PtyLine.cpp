/*
 * Carries bytes between a simulated unit and whoever opens the pseudo-terminal's device. Bytes
 * read from the master go to the unit; its answers pass through schedule(), which gives each
 * character a due time, and sendDue() writes those whose time has come and re-arms one timer for
 * the rest. Due times are microseconds on clock_, which the constructor starts. open() must
 * succeed before bytes flow, and vanish() ends the line.
 */
#include "PtyLine.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace zsim {

PtyLine::PtyLine(Unit& unit, qint64 charTimeUs, QObject* parent)
    : QObject(parent), unit_(unit), charTimeUs_(charTimeUs)
{
    clock_.start();
    sendTimer_.setSingleShot(true);
    sendTimer_.setTimerType(Qt::PreciseTimer);
    connect(&sendTimer_, &QTimer::timeout, this, &PtyLine::sendDue);
}

PtyLine::~PtyLine()
{
    // Descriptors are -1 when not open, also after vanish(), so nothing is closed twice. After a
    // failed open() the master is closed here.
    if (slave_ >= 0) {
        ::close(slave_);
    }
    if (master_ >= 0) {
        ::close(master_);
    }
}

bool PtyLine::open()
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        error_ = QStringLiteral("cannot make a pseudo-terminal: %1").arg(strerror(errno));
        return false;
    }
    devicePath_ = QString::fromLocal8Bit(::ptsname(master_));
    slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    if (slave_ < 0) {
        error_ = QStringLiteral("cannot open %1: %2").arg(devicePath_, strerror(errno));
        return false;
    }
    // Raw from the start: no echo and no line-end translation before the host sets the line up.
    termios tio{};
    tcgetattr(slave_, &tio);
    cfmakeraw(&tio);
    tcsetattr(slave_, TCSANOW, &tio);

    readable_ = new QSocketNotifier(master_, QSocketNotifier::Read, this);
    connect(readable_, &QSocketNotifier::activated, this, &PtyLine::onReadable);
    return true;
}

void PtyLine::onReadable()
{
    char buffer[4096];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) {
        return;
    }
    if (!heardAnything_ && vanishAfterMs_ > 0) {
        QTimer::singleShot(vanishAfterMs_, this, &PtyLine::vanish);
    }
    heardAnything_ = true;
    // Traced before the unit answers, since schedule() may write at once and the trace would then
    // show a reply ahead of its request.
    if (trace_) {
        trace_->heard(QByteArray(buffer, n));
    }
    schedule(unit_.hear(QByteArrayView(buffer, n)));
    emit heard();
    if (unit_.vanished()) {
        vanish();
    }
}

void PtyLine::vanish()
{
    // Both the countdown and the unit itself can lead here, so a second call does nothing and
    // vanished() is emitted once.
    if (master_ < 0) {
        return;
    }
    sendTimer_.stop();
    outgoing_.clear();
    delete readable_;
    readable_ = nullptr;
    // Both ends go, so the host's open device hangs up, as after an adapter is pulled out.
    ::close(slave_);
    ::close(master_);
    slave_ = master_ = -1;
    if (trace_) {
        trace_->event(QStringLiteral("vanished: the device is closed"));
    }
    emit vanished();
}

qint32 PtyLine::lineBaud() const
{
    termios tio{};
    if (slave_ < 0 || tcgetattr(slave_, &tio) != 0) {
        return 0;
    }
    switch (cfgetospeed(&tio)) {
    case B1200:
        return 1200;
    case B2400:
        return 2400;
    case B4800:
        return 4800;
    case B9600:
        return 9600;
    case B19200:
        return 19200;
    case B38400:
        return 38400;
    case B57600:
        return 57600;
    case B115200:
        return 115200;
    default:
        return 0;
    }
}

void PtyLine::letHeldRepliesGo()
{
    QList<Emission> held = std::exchange(held_, {});
    if (trace_ && !held.isEmpty()) {
        trace_->event(QStringLiteral("held reply let go"));
    }
    // With the flag still set, schedule() would put them straight back into held_.
    for (Emission& e : held) {
        e.held = false;
    }
    schedule(std::move(held));
}

void PtyLine::schedule(QList<Emission> emissions)
{
    if (emissions.isEmpty()) {
        return;
    }
    // Going backwards keeps the indexes still to be visited valid when an entry is taken out;
    // prepending restores the order of this call's emissions.
    for (qsizetype i = emissions.size() - 1; i >= 0; --i) {
        if (emissions[i].held) {
            held_.prepend(emissions.takeAt(i));
        }
    }
    const qint64 nowUs = clock_.nsecsElapsed() / 1000;
    const qint32 baud = lineBaud();
    const qint32 expected = unit_.expectedBaud();
    if (baud != expected) {
        // Characters sent at another speed than the host listens at arrive as other bytes; with
        // the top bit set, no CR or packet byte survives.
        for (Emission& e : emissions) {
            for (char& c : e.bytes) {
                c = char(quint8(c) | 0x80);
            }
        }
        if (trace_) {
            trace_->event(QStringLiteral("line at %1 baud, the unit talks at %2: answer garbled")
                              .arg(baud)
                              .arg(expected));
        }
    }
    // At 19200 baud 1042 us becomes 521, at 1200 it becomes 8336; an unknown speed keeps the 9600
    // baud time.
    const qint64 charUs = baud > 0 ? charTimeUs_ * 9600 / baud : charTimeUs_;
    for (const Emission& e : emissions) {
        // A reply starts after its delay or when the line is free, whichever is later, so replies
        // do not interleave and the due times in outgoing_ stay in ascending order, which
        // sendDue() relies on.
        qint64 at = qMax(nowUs + e.delayMs * 1000, lineFreeUs_);
        for (const char c : e.bytes) {
            at += charUs;
            outgoing_.push_back({at, c});
        }
        lineFreeUs_ = at;
    }
    sendDue();
}

void PtyLine::sendDue()
{
    const qint64 nowUs = clock_.nsecsElapsed() / 1000;
    QByteArray due;
    while (!outgoing_.empty() && outgoing_.front().dueUs <= nowUs) {
        due.append(outgoing_.front().byte);
        outgoing_.pop_front();
    }
    if (!due.isEmpty()) {
        const ssize_t written = ::write(master_, due.constData(), size_t(due.size()));
        if (trace_ && written > 0) {
            trace_->sent(due.left(written));
        }
        // What the terminal did not take yet goes out on the next tick.
        for (qsizetype i = due.size() - 1; i >= qMax<ssize_t>(written, 0); --i) {
            // Last byte first, so the front of the queue keeps its order; a failed write (-1) puts
            // all of them back.
            outgoing_.push_front({nowUs, due.at(i)});
        }
    }
    if (!outgoing_.empty()) {
        const qint64 waitUs = qMax<qint64>(outgoing_.front().dueUs - nowUs, 0);
        // Rounded up to whole milliseconds: for 1042 us the timer waits 2 ms, where 1 ms would
        // wake it before the byte is due.
        sendTimer_.start(int((waitUs + 999) / 1000));
    }
}

} // namespace zsim
