#pragma once

#include <QBitArray>
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

namespace zsim {

// The simulator's own wire trace, in the layout of the utility's traces so that the two can be
// laid side by side:
//
//      500.052 > 5a 43 30 35 0d |ZC05.|
//
// milliseconds since the trace began with three decimals in ten columns; ">" what the simulator
// sends, "<" what it hears, "-" an event; the bytes in hex, then as text between bars with "."
// for what is not printable ASCII. The password (system parameter 104) shows as "**" and "*".
// Past its size limit the file moves to NAME.1 and a new one begins.
class SimTrace
{
public:
    explicit SimTrace(QString path, qint64 fileLimit = 50LL * 1024 * 1024);

    // Creates the file; false with the reason in error().
    bool begin();
    QString error() const { return error_; }

    void heard(const QByteArray& bytes);
    void sent(const QByteArray& bytes);
    void event(const QString& text);

private:
    // Which heard bytes are the password: the value of "# W 0 104 v". A read "# R 0 104" makes
    // the next reply line secret.
    QBitArray secretHeard(const QByteArray& bytes);
    QBitArray secretSent(const QByteArray& bytes);
    void write(char marker, const QByteArray& text);
    bool openFile(const QString& note);

    QString path_;
    qint64 fileLimit_;
    QElapsedTimer clock_;
    QFile file_;
    qint64 fileSize_ = 0;
    QString error_;
    QByteArray line_; // the command line heard so far, up to a bound
    bool valueSecret_ = false;
    bool replySecret_ = false;
};

} // namespace zsim
