// The time left of a job, from the time its steps have taken: the arithmetic as tables.

#include "app/ProgressEstimate.h"

#include <QTest>

using namespace zcv;

namespace {

// A report at a moment of the job (milliseconds since it started).
struct Report
{
    // Relative to the start of the job; timeLeft() adds its start reading before it hands the
    // moment to the estimate.
    qint64 atMs;
    JobProgress progress;
};

} // namespace

// Lets a list of reports be stored in a QVariant, which is how a test column carries its values.
// The macro has to stand outside every namespace and after Report is complete.
Q_DECLARE_METATYPE(QList<Report>)

class TestProgressEstimate : public QObject
{
    Q_OBJECT
private slots:
    void timeLeft_data();
    void timeLeft();
    void durations_data();
    void durations();
    void text();
};

void TestProgressEstimate::timeLeft_data()
{
    QTest::addColumn<QList<Report>>("reports");
    QTest::addColumn<qint64>("viewAtMs");
    QTest::addColumn<int>("percent");
    QTest::addColumn<qint64>("leftMs"); // -1: not known yet
    QTest::addColumn<bool>("upTo");

    QTest::newRow("nothing done yet")
        << QList<Report>{{0, {"Recipes", 0, 100}}} << qint64(5000) << 0 << qint64(-1) << false;
    // 10 steps in 30 s are 3 s a step, and the 90 steps still to do give 270 s.
    QTest::newRow("10 of 100 in 30 s")
        << QList<Report>{{0, {"Recipes", 0, 100}}, {30000, {"Recipes", 10, 100}}} << qint64(30000)
        << 10 << qint64(270000) << false;
    // Same pace as the row above, viewed 2 s after the last report: 270 s less those 2 s is 268 s.
    // The wait does not slow the pace, it only counts down.
    QTest::newRow("time since the last step is spent")
        << QList<Report>{{0, {"Recipes", 0, 100}}, {30000, {"Recipes", 10, 100}}} << qint64(32000)
        << 10 << qint64(268000) << false;
    // One step of 1 s is left, but the view comes 8 s after the last report, so 1000 - 8000 is
    // held at 0.
    QTest::newRow("never below nothing")
        << QList<Report>{{0, {"Recipes", 0, 2}}, {1000, {"Recipes", 1, 2}}} << qint64(9000) << 50
        << qint64(0) << false;
    // 2520 steps at 500 ms are 1260000 ms. 1 of 2521 is less than one percent and shows as 0.
    QTest::newRow("an upper bound says so")
        << QList<Report>{{0, {"Recipes", 0, 2521, true}}, {500, {"Recipes", 1, 2521, true}}}
        << qint64(500) << 0 << qint64(1260000) << true;
    // The last report lowers the total to the 121 steps done, so nothing is left and the upper
    // bound is gone, whatever the pace was before.
    QTest::newRow("a total that shrinks") << QList<Report>{{0, {"Recipes", 0, 2521, true}},
                                                           {60000, {"Recipes", 120, 2521, true}},
                                                           {60500, {"Recipes", 121, 121, false}}}
                                          << qint64(60500) << 100 << qint64(0) << false;
    // The reboot wait steps at its own pace: the records' pace says nothing of it.
    QTest::newRow("each stage its own pace")
        << QList<Report>{{0, {"Programming", 0, 10}},
                         {1000, {"Programming", 10, 10}},
                         {1000, {"Waiting for the restart", 0, 120, true}},
                         {3000, {"Waiting for the restart", 2, 120, true}}}
        << qint64(3000) << 1 << qint64(118000) << true;
    // The second stage begins with 46 steps done at 23 s. Its pace is the 10 steps since then in 5
    // s, 500 ms each, so the remaining 40 take 20 s. Counting all 56 as done in those 5 s would
    // give under 4 s.
    QTest::newRow("a stage that starts with steps done")
        << QList<Report>{{0, {"System parameters", 0, 96}},
                         {23000, {"Recipes", 46, 96}},
                         {28000, {"Recipes", 56, 96}}}
        << qint64(28000) << 58 << qint64(20000) << false;
    QTest::newRow("a third, rounded down")
        << QList<Report>{{0, {"Mix log", 0, 3}}, {1000, {"Mix log", 1, 3}}} << qint64(1000) << 33
        << qint64(2000) << false;
}

void TestProgressEstimate::timeLeft()
{
    QFETCH(QList<Report>, reports);
    QFETCH(qint64, viewAtMs);
    QFETCH(int, percent);
    QFETCH(qint64, leftMs);
    QFETCH(bool, upTo);

    // A start other than 0 shows that the estimate works with differences and not with the bare
    // clock reading.
    const qint64 start = 100000; // any clock reading
    ProgressEstimate estimate(start);
    for (const Report& r : reports) {
        estimate.update(r.progress, start + r.atMs);
    }
    const ProgressView view = estimate.view(start + viewAtMs);
    QCOMPARE(view.stage, reports.last().progress.stage);
    QCOMPARE(view.percent, percent);
    QCOMPARE(view.elapsedMs, viewAtMs);
    // -1 stands in the tables for a missing value, as a column of qint64 cannot hold "not known".
    QCOMPARE(view.leftMs.value_or(-1), leftMs);
    QCOMPARE(view.upTo, upTo);
}

void TestProgressEstimate::durations_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing") << qint64(0) << "0:00";
    QTest::newRow("seconds") << qint64(7000) << "0:07";
    QTest::newRow("rounded down") << qint64(59499) << "0:59";
    // The rounding to whole seconds comes before the split into minutes: 59.5 s becomes 60 s and
    // so 1:00, not 0:60.
    QTest::newRow("rounded up") << qint64(59500) << "1:00";
    QTest::newRow("a full backup") << qint64(21 * 60000 + 5000) << "21:05";
    QTest::newRow("an hour") << qint64(3600000) << "1:00:00";
    // 3725 s are 1 h, 2 min and 5 s. Minutes get two digits once an hour stands before them.
    QTest::newRow("hours") << qint64(3725000) << "1:02:05";
}

void TestProgressEstimate::durations()
{
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(formatDuration(ms), text);
}

void TestProgressEstimate::text()
{
    // One view is filled in step by step. While leftMs is empty the text ends at the elapsed time;
    // upTo then changes "about" to "up to", and a detail goes in brackets after the stage.
    ProgressView view;
    view.stage = "Recipes";
    view.percent = 42;
    view.elapsedMs = 31000;
    QCOMPARE(progressText(view), QStringLiteral("Recipes  42%  0:31 elapsed"));
    view.leftMs = 70000;
    QCOMPARE(progressText(view), QStringLiteral("Recipes  42%  0:31 elapsed, about 1:10 left"));
    view.upTo = true;
    view.detail = "812 characters";
    QCOMPARE(progressText(view),
             QStringLiteral("Recipes (812 characters)  42%  0:31 elapsed, up to 1:10 left"));
}

QTEST_GUILESS_MAIN(TestProgressEstimate)
#include "tst_progressestimate.moc"
