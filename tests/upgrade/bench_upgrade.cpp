// Not a test: flashes a 64 KiB image into zcv-sim on a pseudo-terminal through QSerialPort and
// prints the utility's own time per record, that is the time of a record's round trip less the
// time spent asleep waiting for the line and the unit. It flashes twice: without a wire trace,
// then with every byte traced to a file, so that the cost of the trace shows.
//
//   bench_upgrade [zcv-sim options...]

#include "ImageFiles.h"
#include "SimLine.h"

#include "link/EventLoopClock.h"
#include "upgrade/UpgradeJob.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace zcv;
using namespace zcv::test;

namespace {

// The real clock, counting the time its waits spend asleep.
class MeasuringClock final : public Clock
{
public:
    MeasuringClock() { wall_.start(); }
    qint64 nowMs() const override { return inner_.nowMs(); }
    void pumpEvents() override { inner_.pumpEvents(); }
    bool waitUntil(qint64 ms, const std::function<bool()>& done) override
    {
        const qint64 start = wall_.nsecsElapsed();
        const bool result = inner_.waitUntil(ms, done);
        asleepNs_ += wall_.nsecsElapsed() - start;
        return result;
    }
    qint64 asleepNs() const { return asleepNs_; }
    qint64 wallNs() const { return wall_.nsecsElapsed(); }

private:
    EventLoopClock inner_;
    QElapsedTimer wall_;
    qint64 asleepNs_ = 0;
};

// Notes the wall and the asleep time at the end of every record.
class RecordTimes final : public JobEvents
{
public:
    explicit RecordTimes(const MeasuringClock& clock) : clock_(clock) {}
    void handle(const JobEvent& event) override
    {
        const JobProgress* p = event.as<JobProgress>();
        if (p && p->stage == QLatin1String("Programming") && p->done > 0) {
            marks.push_back({clock_.wallNs(), clock_.asleepNs()});
        }
    }
    struct Mark
    {
        qint64 wallNs;
        qint64 asleepNs;
    };
    std::vector<Mark> marks;

private:
    const MeasuringClock& clock_;
};

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

// Flashes the image once, tracing the line into tracePath unless it is empty; prints the times
// per record. False when the upgrade did not complete.
bool flash(const QStringList& simOptions, const QString& image, const QString& tracePath)
{
    MeasuringClock clock;
    RecordTimes times(clock);
    SimLine line(simOptions, clock, times);
    if (!line.open()) {
        return false;
    }
    if (!tracePath.isEmpty()) {
        auto trace = std::make_unique<WireTrace>(tracePath, QStringLiteral("bench_upgrade"));
        if (!trace->begin()) {
            return false;
        }
        line.traced.setTrace(std::move(trace));
    }
    line.prompts.openAnswers.append(image);
    runUpgrade(line.context);
    line.traced.setTrace(nullptr);
    std::printf("%s\n", tracePath.isEmpty() ? "without trace:" : "with trace:");
    std::printf("  outcome: %s\n", qPrintable(line.status.text()));
    if (times.marks.size() < 2) {
        return false;
    }

    std::vector<qint64> own;
    std::vector<qint64> total;
    for (std::size_t i = 1; i < times.marks.size(); ++i) {
        const auto& a = times.marks[i - 1];
        const auto& b = times.marks[i];
        total.push_back(b.wallNs - a.wallNs);
        own.push_back((b.wallNs - a.wallNs) - (b.asleepNs - a.asleepNs));
    }
    std::sort(own.begin(), own.end());
    qint64 ownSum = 0;
    qint64 totalSum = 0;
    for (std::size_t i = 0; i < own.size(); ++i) {
        ownSum += own[i];
        totalSum += total[i];
    }
    const double n = double(own.size());
    std::printf("  records: %zu\n", times.marks.size());
    std::printf("  per record, round trip: mean %.3f ms\n", ms(totalSum) / n);
    std::printf("  per record, utility's own time: mean %.3f ms, median %.3f ms, 99th %.3f ms, "
                "max %.3f ms\n",
                ms(ownSum) / n, ms(own[own.size() / 2]), ms(own[own.size() * 99 / 100]),
                ms(own.back()));
    if (!tracePath.isEmpty()) {
        std::printf("  trace: %lld bytes\n", QFileInfo(tracePath).size());
    }
    return line.status.text() == QStringLiteral("Completed successfully");
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Replies at the pace of 19200 baud; the new firmware is up before the first request.
    QStringList simOptions{"--char-us", "521", "--boot-ms", "1000"};
    simOptions += app.arguments().mid(1);

    ImageFiles files;
    const QString image =
        files.write(QStringLiteral("bench.bin"), workingImage(64 * 1024, "Zelto-Control V 6.02"));
    QTemporaryDir traces;
    const bool plain = flash(simOptions, image, QString());
    const bool traced = flash(simOptions, image, traces.filePath(QStringLiteral("upgrade.trace")));
    return plain && traced ? 0 : 1;
}
