#include "ProgressEstimate.h"

namespace zcv {

ProgressView ProgressEstimate::update(const JobProgress& progress, qint64 nowMs)
{
    if (progress.stage != stage_ || progress.done < last_.done) {
        stage_ = progress.stage;
        stageStartMs_ = nowMs;
        stageStartDone_ = progress.done;
        lastStepMs_ = nowMs;
    } else if (progress.done != last_.done) {
        lastStepMs_ = nowMs;
    }
    last_ = progress;
    return view(nowMs);
}

ProgressView ProgressEstimate::view(qint64 nowMs) const
{
    ProgressView v;
    v.stage = last_.stage;
    v.detail = last_.detail;
    v.elapsedMs = nowMs - jobStart_;
    v.upTo = last_.totalIsUpperBound;
    if (last_.total > 0) {
        v.percent = int(qBound(qint64(0), last_.done * 100 / last_.total, qint64(100)));
    }
    // The pace of the stage so far: time per step, measured up to the latest step, so that a
    // pause between reports does not count as a slower step.
    const qint64 stepsTimed = last_.done - stageStartDone_;
    if (stepsTimed > 0 && last_.total >= last_.done) {
        const qint64 perStepTimes = lastStepMs_ - stageStartMs_;
        const qint64 remaining = last_.total - last_.done;
        // Rounded to the nearest millisecond; time since the last step is already spent.
        const qint64 left = (perStepTimes * remaining + stepsTimed / 2) / stepsTimed;
        v.leftMs = qMax<qint64>(0, left - (nowMs - lastStepMs_));
    }
    return v;
}

QString formatDuration(qint64 ms)
{
    const qint64 seconds = qMax<qint64>(0, (ms + 500) / 1000);
    const qint64 h = seconds / 3600;
    const qint64 m = seconds / 60 % 60;
    const qint64 s = seconds % 60;
    if (h > 0) {
        return QStringLiteral("%1:%2:%3")
            .arg(h)
            .arg(m, 2, 10, QLatin1Char('0'))
            .arg(s, 2, 10, QLatin1Char('0'));
    }
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

QString progressText(const ProgressView& view)
{
    QString text = view.stage;
    if (!view.detail.isEmpty()) {
        text += QStringLiteral(" (%1)").arg(view.detail);
    }
    text +=
        QStringLiteral("  %1%  %2 elapsed").arg(view.percent).arg(formatDuration(view.elapsedMs));
    if (view.leftMs) {
        text += QStringLiteral(", %1 %2 left")
                    .arg(view.upTo ? QStringLiteral("up to") : QStringLiteral("about"),
                         formatDuration(*view.leftMs));
    }
    return text;
}

} // namespace zcv
