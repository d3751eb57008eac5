#pragma once

#include "Result.h"
#include "SecretFilter.h"

#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <functional>

namespace zcv {

// A trace file of everything that passes on the line, in the layout of TraceFormat.h, for
// support to read. The password never reaches the file. When the file grows past its limit it
// is renamed to NAME.1 (replacing an earlier one) and a new file is begun, so a trace that runs
// for days takes at most about twice the limit on disk.
class WireTrace
{
public:
    // Microseconds on a clock that never goes back.
    using MicrosecondClock = std::function<qint64()>;
    static constexpr qint64 DefaultFileLimit = 50LL * 1024 * 1024;

    // A trace into path, whose head line names what is traced (title). Times count from now on
    // the given clock, by default the system's monotonic clock.
    WireTrace(QString path, QString title, MicrosecondClock clock = {},
              qint64 fileLimit = DefaultFileLimit);
    ~WireTrace();
    WireTrace(const WireTrace&) = delete;
    WireTrace& operator=(const WireTrace&) = delete;

    // Creates the file, replacing one of the same name; a failure is of kind DiskWrite.
    Result<void> begin();
    QString path() const { return path_; }

    // Microseconds since the trace began.
    qint64 nowUs() const;

    // Bytes the port took for sending, or, with a refusal text, bytes it refused.
    void sent(qint64 atUs, QByteArrayView bytes, const QString& refusal = {});
    // Bytes that arrived together.
    void received(qint64 atUs, QByteArrayView bytes);
    // A port event (open, close, clearing of a buffer); the received bytes it threw away, if any,
    // follow the text.
    void event(qint64 atUs, const QString& text, QByteArrayView thrownAway = {});

private:
    void write(qint64 atUs, char marker, const QByteArray& text);
    Result<void> openFile(const QString& note);

    QString path_;
    QString title_;
    MicrosecondClock clock_;
    qint64 fileLimit_;
    qint64 originUs_ = 0;
    QFile file_;
    qint64 fileSize_ = 0;
    SecretFilter secrets_;
};

} // namespace zcv
