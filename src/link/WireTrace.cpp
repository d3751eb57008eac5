/*
 * Turns timed port traffic into lines of a text file and begins a new file when the current one is
 * full. The methods sent(), received() and event() build their text with the help of the secret
 * filter and hand it to write(), which does nothing while no file is open, so begin() has to
 * succeed first. A failed write closes the file, and later lines are dropped.
 */
#include "WireTrace.h"

#include "TraceFormat.h"

#include <QElapsedTimer>

#include <memory>

namespace zcv {
namespace {

WireTrace::MicrosecondClock monotonicClock()
{
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer] { return timer->nsecsElapsed() / 1000; };
}

} // namespace

// originUs_ is read from clock_, so clock_ must stay declared before it in the class. It is set
// only here, so times run on when a new file is begun.
WireTrace::WireTrace(QString path, QString title, MicrosecondClock clock, qint64 fileLimit)
    : path_(std::move(path)), title_(std::move(title)),
      clock_(clock ? std::move(clock) : monotonicClock()), fileLimit_(fileLimit),
      originUs_(clock_())
{}

WireTrace::~WireTrace()
{
    if (file_.isOpen()) {
        write(nowUs(), trace::Event, "trace ends");
    }
}

Result<void> WireTrace::begin()
{
    return openFile({});
}

Result<void> WireTrace::openFile(const QString& note)
{
    file_.setFileName(path_);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return Failure{FailureKind::DiskWrite, file_.errorString()};
    }
    fileSize_ = 0;
    QByteArray head = "# wire trace of " + title_.toUtf8() + '\n' +
                      "# ms since the trace began; > sent, < received, - port event; "
                      "bytes in hex, then as text\n";
    if (!note.isEmpty()) {
        head += "# " + note.toUtf8() + '\n';
    }
    fileSize_ += file_.write(head);
    file_.flush();
    return {};
}

qint64 WireTrace::nowUs() const
{
    return clock_() - originUs_;
}

void WireTrace::sent(qint64 atUs, QByteArrayView bytes, const QString& refusal)
{
    // The filter gets the bytes even when the file is closed, as this runs before write() checks;
    // refused bytes go through it too.
    const QByteArray field = trace::bytesField(bytes, secrets_.sent(bytes));
    if (refusal.isEmpty()) {
        write(atUs, trace::Sent, field);
    } else {
        write(atUs, trace::Event, "write refused (" + refusal.toUtf8() + "): " + field);
    }
}

void WireTrace::received(qint64 atUs, QByteArrayView bytes)
{
    write(atUs, trace::Received, trace::bytesField(bytes, secrets_.received(bytes)));
}

void WireTrace::event(qint64 atUs, const QString& text, QByteArrayView thrownAway)
{
    QByteArray line = text.toUtf8();
    if (!thrownAway.isEmpty()) {
        line += ", thrown away: " + trace::bytesField(thrownAway, secrets_.received(thrownAway));
    }
    write(atUs, trace::Event, line);
}

void WireTrace::write(qint64 atUs, char marker, const QByteArray& text)
{
    if (!file_.isOpen()) {
        return;
    }
    const QByteArray line = trace::line(atUs, marker, text);
    // Written through at once, so that the trace of a program that dies is complete. One that
    // cannot be written ends there.
    if (file_.write(line) != line.size() || !file_.flush()) {
        file_.close();
        return;
    }
    fileSize_ += line.size();
    // The line that reaches the limit stays in the old file: with a limit of 1000, 990 plus a line
    // of 20 makes 1010 and ends it.
    if (fileSize_ < fileLimit_) {
        return;
    }
    file_.close();
    const QString earlier = path_ + QStringLiteral(".1");
    // QFile::rename does not replace an existing file, so the earlier part has to go first.
    QFile::remove(earlier);
    QFile::rename(path_, earlier);
    (void)openFile(QStringLiteral("continued; the part before is in %1").arg(earlier));
}

} // namespace zcv
