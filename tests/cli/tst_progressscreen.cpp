// zcv's progress line as a person at a terminal sees it: zcv's standard output and standard
// error on one pseudo-terminal, the bytes read back and played onto a model of the screen.

#include "SimProcess.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

using namespace zcv::test;

namespace {

// The screen of a terminal, as far as zcv drives it: characters overwrite, CR goes back to the
// start of the line, LF goes down a line, and ESC [ K erases to the end of the line.
class Screen
{
public:
    void play(const QByteArray& bytes)
    {
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const char c = bytes.at(i);
            if (c == '\r') {
                col_ = 0;
            } else if (c == '\n') {
                ++row_;
            } else if (c == '\x1b' && bytes.mid(i, 3) == "\x1b[K") {
                line().truncate(col_);
                i += 2;
            } else {
                QString& l = line();
                if (l.size() <= col_) {
                    l = l.leftJustified(col_);
                    l.append(QLatin1Char(c));
                } else {
                    l[col_] = QLatin1Char(c);
                }
                ++col_;
            }
        }
    }
    const QStringList& lines() const { return lines_; }
    // The line the cursor is on.
    QString cursorLine() const { return lines_.value(row_); }

private:
    QString& line()
    {
        while (lines_.size() <= row_) {
            lines_.append(QString());
        }
        return lines_[row_];
    }

    QStringList lines_;
    int row_ = 0;
    int col_ = 0;
};

// A pseudo-terminal whose far end a program writes to.
class Terminal
{
public:
    Terminal()
    {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) {
            device_ = QString::fromLocal8Bit(ptsname(master_));
            // Held open here too, so that reading never finds the far end closed.
            slave_ = ::open(ptsname(master_), O_RDWR | O_NOCTTY);
        }
    }
    ~Terminal()
    {
        if (slave_ >= 0) {
            ::close(slave_);
        }
        if (master_ >= 0) {
            ::close(master_);
        }
    }
    bool ready() const { return slave_ >= 0; }
    QString device() const { return device_; }

    // Reads what arrives within timeoutMs (waiting for the first byte at most that long).
    QByteArray read(int timeoutMs)
    {
        QByteArray got;
        pollfd p{master_, POLLIN, 0};
        while (::poll(&p, 1, timeoutMs) > 0) {
            char buffer[4096];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            got.append(buffer, n);
            timeoutMs = 0;
        }
        return got;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    QString device_;
};

} // namespace

class TestProgressScreen : public QObject
{
    Q_OBJECT
private slots:
    void progressLineStaysOnScreenDuringABackup();
};

void TestProgressScreen::progressLineStaysOnScreenDuringABackup()
{
    SimProcess sim;
    QVERIFY2(sim.start(), qPrintable(sim.error()));
    Terminal terminal;
    QVERIFY(terminal.ready());
    QTemporaryDir dir;

    QProcess zcv;
    zcv.setStandardInputFile(QProcess::nullDevice());
    zcv.setStandardOutputFile(terminal.device());
    zcv.setStandardErrorFile(terminal.device());
    zcv.start(QStringLiteral(ZCV_PATH),
              {"backup", "--port", sim.devicePath(), "--dir", dir.path(), "--overwrite"});
    QVERIFY(zcv.waitForStarted());

    // Up to the job's third status line ("Parameter 103"), then a while into the read that
    // follows it: each read waits 500 ms for its reply.
    QByteArray shown;
    QElapsedTimer elapsed;
    elapsed.start();
    while (shown.count('\n') < 3 && elapsed.elapsed() < 10000) {
        shown += terminal.read(100);
    }
    shown += terminal.read(200);
    zcv.terminate();
    zcv.waitForFinished();
    QCOMPARE(shown.count('\n'), 3);

    Screen screen;
    screen.play(shown);
    QCOMPARE(screen.lines().mid(0, 3),
             QStringList({"Parameter 101", "Parameter 102", "Parameter 103"}));
    // Below them, while the unit is asked, the progress line.
    QVERIFY2(screen.cursorLine().startsWith("System parameters  [") &&
                 screen.cursorLine().contains("%"),
             qPrintable(screen.cursorLine()));
}

QTEST_GUILESS_MAIN(TestProgressScreen)
#include "tst_progressscreen.moc"
