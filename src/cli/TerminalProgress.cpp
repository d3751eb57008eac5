/*
 * Turns a job's progress reports into the text of one console line. Each report goes through an
 * estimate kept between calls and comes out as a view, which a free function formats without
 * touching any state.
 */
#include "TerminalProgress.h"

namespace zcv::cli {
namespace {

constexpr int BarWidth = 20;

} // namespace

void TerminalProgress::progress(const JobProgress& progress, qint64 atMs)
{
    if (!console_.showsProgress()) {
        return;
    }
    if (!estimate_) {
        // The estimate starts at the first report that is shown, not at construction.
        estimate_.emplace(atMs);
    }
    console_.showProgress(terminalProgressLine(estimate_->update(progress, atMs)));
}

QString terminalProgressLine(const ProgressView& view)
{
    // Integer division rounds down: 35 percent fills 35 * 20 / 100 = 7 cells, and 99 percent fills
    // 19.
    const int filled = view.percent * BarWidth / 100;
    QString line = QStringLiteral("%1  [%2%3]  %4%")
                       .arg(view.stage, QString(filled, QLatin1Char('#')),
                            QString(BarWidth - filled, QLatin1Char('.')))
                       .arg(view.percent, 3);
    if (view.leftMs) {
        line += QStringLiteral("  %1 %2 left")
                    .arg(view.upTo ? QStringLiteral("up to") : QStringLiteral("about"),
                         formatDuration(*view.leftMs));
    }
    if (!view.detail.isEmpty()) {
        line += QStringLiteral("  (%1)").arg(view.detail);
    }
    return line;
}

} // namespace zcv::cli
