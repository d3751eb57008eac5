// The wire trace in real time: zcv --trace against zcv-sim --trace. Every byte the simulator
// heard stands in zcv's trace as sent, in the same order, and every byte it sent as received
// (or thrown away by a clear); both traces keep one layout.

#include "SimProcess.h"
#include "ZcvProgram.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace zcv::test;

namespace {

// One line of a trace: time, marker, the rest.
const QRegularExpression TraceLine(QStringLiteral("^ *\\d+\\.\\d{3} ([<>-]) (.*)$"));
// The bytes of a line in hex, in front of their text between bars.
const QRegularExpression HexBytes(QStringLiteral("^((?:[0-9a-f*]{2} )*[0-9a-f*]{2}) \\|.*\\|$"));

struct Trace
{
    QStringList sent;     // hex tokens, "**" for a masked byte
    QStringList received; // also the bytes a clear or close threw away
    QStringList badLines;
};

Trace readTrace(const QString& path)
{
    Trace t;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        t.badLines.append(QStringLiteral("cannot read %1").arg(path));
        return t;
    }
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        const QRegularExpressionMatch m = TraceLine.match(line);
        if (!m.hasMatch()) {
            t.badLines.append(line);
            continue;
        }
        QString rest = m.captured(2);
        const QString marker = m.captured(1);
        if (marker == QLatin1String("-")) {
            const qsizetype at = rest.indexOf(QLatin1String(", thrown away: "));
            if (at < 0) {
                continue;
            }
            rest = rest.mid(at + 15);
        }
        const QRegularExpressionMatch bytes = HexBytes.match(rest);
        if (!bytes.hasMatch()) {
            t.badLines.append(line);
            continue;
        }
        (marker == QLatin1String(">") ? t.sent : t.received) +=
            bytes.captured(1).split(QLatin1Char(' '));
    }
    return t;
}

} // namespace

class TestTraceLine : public QObject
{
    Q_OBJECT
private slots:
    void everyByteBothWaysInOrder();
};

void TestTraceLine::everyByteBothWaysInOrder()
{
    QTemporaryDir dir;
    const QString simTrace = dir.filePath("sim.txt");
    const QString zcvTrace = dir.filePath("zcv.txt");
    SimProcess sim({"--recipes", "0", "--trace", simTrace});
    QVERIFY2(sim.start(), qPrintable(sim.error()));

    const Run zcv = runZcv({"--trace", zcvTrace, "backup", "--port", sim.devicePath(), "--dir",
                            dir.path(), "--recipes-only"});
    QCOMPARE(zcv.exitCode, 0);
    sim.stop();

    const Trace utility = readTrace(zcvTrace);
    const Trace unit = readTrace(simTrace);
    QVERIFY2(utility.badLines.isEmpty(), qPrintable(utility.badLines.join('\n')));
    QVERIFY2(unit.badLines.isEmpty(), qPrintable(unit.badLines.join('\n')));
    // "*3" and a recipe read at least went out.
    QVERIFY(utility.sent.join(' ').contains("2a 33 0d"));
    QVERIFY(utility.sent.join(' ').contains("23 20 52 20 31 20 34 0d"));
    QCOMPARE(unit.received, utility.sent);
    QCOMPARE(utility.received, unit.sent);
}

QTEST_GUILESS_MAIN(TestTraceLine)
#include "tst_traceline.moc"
