/*
 * Wraps another serial port and passes every call on to it, writing what happens to a wire trace
 * while one is set. Received bytes gather in received_ over several reads and become one trace
 * line when the input runs dry, the line grows too long or another event comes, so the trace keeps
 * the order of things. wasOpen_ remembers the last known state, so that a port found closed
 * without a close() is reported once as lost.
 */
#include "TracedPort.h"

namespace zcv {
namespace {

// Longest line of received bytes, and most bytes read out ahead of a clear or close: bounds
// that keep a line that streams without end from growing one trace line without end.
constexpr qsizetype ReceivedLineBound = 1024;
constexpr qsizetype ThrowAwayBound = 64 * 1024;

QString describe(const PortSettings& s)
{
    return QStringLiteral("%1 %2 %3, input length %4, input buffer %5")
        .arg(s.device, s.lineSettings,
             s.textMode ? QStringLiteral("text") : QStringLiteral("binary"))
        .arg(s.inputLength)
        .arg(s.inputBufferSize);
}

// Busy and ServerInUse share one text; Other leaves the switch and ends at the general "error".
QString kindText(OpenFailure::Kind kind)
{
    switch (kind) {
    case OpenFailure::PermissionDenied:
        return QStringLiteral("permission denied");
    case OpenFailure::Busy:
        return QStringLiteral("in use");
    case OpenFailure::NoSuchDevice:
        return QStringLiteral("no such device");
    case OpenFailure::ConnectionRefused:
        return QStringLiteral("connection refused");
    case OpenFailure::HostTimeout:
        return QStringLiteral("no answer from the host");
    case OpenFailure::HostNotFound:
        return QStringLiteral("host name not found");
    case OpenFailure::ServerInUse:
        return QStringLiteral("in use");
    case OpenFailure::Other:
        break;
    }
    return QStringLiteral("error");
}

} // namespace

TracedPort::TracedPort(SerialPort& inner) : inner_(inner) {}

TracedPort::~TracedPort()
{
    // The note sink captures this, and the inner port is only referenced, so the sink must be gone
    // before this object is.
    setTrace(nullptr);
    inner_.setNoteSink(nullptr);
}

void TracedPort::setTrace(std::unique_ptr<WireTrace> trace)
{
    // Bytes gathered so far belong to the old trace and must be written before it is replaced.
    endReceivedLine();
    trace_ = std::move(trace);
    // Without a trace wasOpen_ is not kept up to date, so it is read afresh here; a stale true
    // would report a loss that never happened.
    wasOpen_ = inner_.isOpen();
    if (trace_) {
        inner_.setNoteSink([this](const QString& text) {
            // A note may come between two reads; the bytes read before it are written first.
            endReceivedLine();
            trace_->event(trace_->nowUs(), text);
        });
    } else {
        inner_.setNoteSink(nullptr);
    }
    if (trace_ && wasOpen_) {
        trace_->event(trace_->nowUs(), QStringLiteral("port open: ") + describe(inner_.settings()));
    }
}

Result<void> TracedPort::open(const PortSettings& settings)
{
    if (!trace_) {
        return inner_.open(settings);
    }
    // Opening an open port closes it first.
    close();
    const Result<void> opened = inner_.open(settings);
    wasOpen_ = opened.ok();
    const QString what = QStringLiteral("open ") + describe(settings);
    if (opened) {
        trace_->event(trace_->nowUs(), what);
    } else {
        // A failure without device details is traced as Other, with its own text in place of the
        // system's.
        const OpenFailure failure =
            opened.failure().port.value_or(OpenFailure{OpenFailure::Other, opened.text()});
        trace_->event(trace_->nowUs(), QStringLiteral("%1 failed: %2: %3")
                                           .arg(what, kindText(failure.kind), failure.systemText));
    }
    return opened;
}

void TracedPort::close()
{
    if (!trace_) {
        inner_.close();
        return;
    }
    endReceivedLine();
    // A port that has already gone is reported as lost here, and no "close" event follows.
    noticeLoss();
    if (inner_.isOpen()) {
        const QByteArray unread = takeWaiting();
        inner_.close();
        trace_->event(trace_->nowUs(), QStringLiteral("close"), unread);
    }
    wasOpen_ = false;
}

void TracedPort::clearOutput()
{
    if (!trace_) {
        inner_.clearOutput();
        return;
    }
    endReceivedLine();
    // Asked before the clear, which would leave nothing to count. The query itself still pushes
    // out what it can, so only the remainder is reported.
    const qint64 unsent = inner_.isOpen() ? inner_.outputPending() : 0;
    inner_.clearOutput();
    trace_->event(trace_->nowUs(),
                  unsent > 0
                      ? QStringLiteral("clear output, %1 unsent bytes thrown away").arg(unsent)
                      : QStringLiteral("clear output"));
    noticeLoss();
}

void TracedPort::clearInput()
{
    if (!trace_) {
        inner_.clearInput();
        return;
    }
    endReceivedLine();
    // The waiting bytes are read out so that the trace can show them; clearInput() then discards
    // whatever takeWaiting() left behind.
    const QByteArray waiting = inner_.isOpen() ? takeWaiting() : QByteArray();
    inner_.clearInput();
    trace_->event(trace_->nowUs(), QStringLiteral("clear input"), waiting);
    noticeLoss();
}

bool TracedPort::write(const QByteArray& bytes)
{
    bytesWritten_ += bytes.size();
    if (!trace_) {
        return inner_.write(bytes);
    }
    endReceivedLine();
    // The time is taken before the write, so the line shows when sending began even if the inner
    // port takes long.
    const qint64 at = trace_->nowUs();
    const bool taken = inner_.write(bytes);
    trace_->sent(at, bytes, taken ? QString() : inner_.errorString());
    noticeLoss();
    return taken;
}

qint64 TracedPort::outputPending()
{
    const qint64 pending = inner_.outputPending();
    if (trace_) {
        noticeLoss();
    }
    return pending;
}

qint64 TracedPort::inputWaiting()
{
    const qint64 waiting = inner_.inputWaiting();
    // Loss is looked for only once nothing waits, so bytes still to be read come before it in the
    // trace.
    if (trace_ && waiting <= 0) {
        // Nothing more came with the bytes read so far.
        endReceivedLine();
        noticeLoss();
    }
    return waiting;
}

QByteArray TracedPort::read()
{
    const QByteArray got = inner_.read();
    bytesRead_ += got.size();
    if (!trace_ || got.isEmpty()) {
        return got;
    }
    // A line carries the time of its first bytes. With input length 1, "ZC05" and its CR take five
    // reads but give one line, provided inputWaiting() stays above 0 between them.
    if (received_.isEmpty()) {
        receivedAtUs_ = trace_->nowUs();
    }
    received_ += got;
    if (received_.size() >= ReceivedLineBound) {
        endReceivedLine();
    }
    return got;
}

void TracedPort::endReceivedLine()
{
    if (trace_ && !received_.isEmpty()) {
        trace_->received(receivedAtUs_, received_);
    }
    received_.clear();
}

// Needs a trace: callers check trace_ first. Clearing wasOpen_ keeps later calls from reporting
// the same loss again.
void TracedPort::noticeLoss()
{
    if (wasOpen_ && !inner_.isOpen()) {
        endReceivedLine();
        trace_->event(trace_->nowUs(),
                      QStringLiteral("the port closed under the utility: ") + inner_.errorString());
        wasOpen_ = false;
    }
}

// Reads from the inner port directly, so these bytes enter neither bytesRead_ nor received_. The
// bound is checked before each read, so the last read may carry the result past it.
QByteArray TracedPort::takeWaiting()
{
    QByteArray out;
    while (out.size() < ThrowAwayBound && inner_.inputWaiting() > 0) {
        const QByteArray got = inner_.read();
        if (got.isEmpty()) {
            break;
        }
        out += got;
    }
    return out;
}

} // namespace zcv
