// zcv's progress line as a person at a terminal sees it: zcv's standard output and standard
// error on one pseudo-terminal, the bytes read back and played onto a model of the screen.

#include "SimProcess.h"
#include "ZcvProgram.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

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

} // namespace

class TestProgressScreen : public QObject
{
    Q_OBJECT
private slots:
    void progressLineStaysOnScreenDuringABackup();
};

void TestProgressScreen::progressLineStaysOnScreenDuringABackup()
{
    QTemporaryDir dir;
    SimProcess sim({"--trace", dir.filePath("sim.trace")});
    QVERIFY2(sim.start(), qPrintable(sim.error()));

    ProgramRun zcv(zcvProgram(),
                   {"--trace", dir.filePath("zcv.trace"), "backup", "--port", sim.devicePath(),
                    "--dir", dir.path(), "--overwrite"},
                   {.terminal = Terminal::BothStreams});
    QVERIFY(zcv.start());

    // Up to the job's third status line ("Parameter 103"), then into the read that follows
    // it: each read waits 500 ms for its reply, with the progress line below the status lines.
    const auto screenOf = [](const QString& shown) {
        Screen screen;
        screen.play(shown.toUtf8());
        return screen;
    };
    QVERIFY(zcv.waitFor(
        [&] {
            const QString shown = zcv.run().terminal;
            const QString below = screenOf(shown).cursorLine();
            return shown.count('\n') >= 3 && below.startsWith("System parameters  [") &&
                   below.contains("%");
        },
        "the progress line below three status lines"));
    const QString shown = zcv.run().terminal;
    zcv.sendSignal(SIGTERM);
    QVERIFY(zcv.finish());
    QCOMPARE(shown.count('\n'), 3);

    const Screen screen = screenOf(shown);
    QCOMPARE(screen.lines().mid(0, 3),
             QStringList({"Parameter 101", "Parameter 102", "Parameter 103"}));
    // Below them, while the unit is asked, the progress line.
    QVERIFY2(screen.cursorLine().startsWith("System parameters  [") &&
                 screen.cursorLine().contains("%"),
             qPrintable(screen.cursorLine()));
}

QTEST_GUILESS_MAIN(TestProgressScreen)
#include "tst_progressscreen.moc"
