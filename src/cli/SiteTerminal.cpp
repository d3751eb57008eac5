/*
 * Turns the events of a site run into a block of text that is redrawn whole each time. started()
 * opens a unit's estimate and line, progress() feeds the estimate and rewrites the line, and
 * ended() drops both. draw() then joins the lines and adds the totals.
 */
#include "SiteTerminal.h"

#include "TerminalProgress.h"

namespace zcv::cli {

SiteTerminal::SiteTerminal(Console& console, const SiteRun& run) : console_(console), run_(run)
{
    for (const UnitReport& report : run.reports()) {
        nameWidth_ = qMax(nameWidth_, report.unit.name.size());
    }
}

void SiteTerminal::started(int index, qint64 atMs)
{
    estimates_.insert_or_assign(index, ProgressEstimate(atMs));
    lines_[index] = QStringLiteral("starting");
    draw();
}

void SiteTerminal::progress(int index, const JobProgress& progress, qint64 atMs)
{
    // Progress for a unit not started, or already ended, is dropped and cannot bring its line
    // back.
    const auto it = estimates_.find(index);
    if (it == estimates_.end()) {
        return;
    }
    lines_[index] = terminalProgressLine(it->second.update(progress, atMs));
    draw();
}

void SiteTerminal::ended(int index, bool final)
{
    estimates_.erase(index);
    lines_.erase(index);
    // A non-final end leaves the unit undone, so draw() counts it as waiting once it stops
    // running.
    done_ += final ? 1 : 0;
    draw();
}

void SiteTerminal::draw()
{
    if (!console_.showsProgress()) {
        return;
    }
    QStringList block;
    for (const auto& [index, line] : lines_) {
        block.append(run_.reports().at(index).unit.name.leftJustified(nameWidth_) +
                     QStringLiteral("  ") + line);
    }
    // With 5 units, 1 done and 2 running, 2 are waiting.
    const int total = int(run_.reports().size());
    block.append(QStringLiteral("%1 running, %2 waiting, %3 of %4 done")
                     .arg(run_.running())
                     .arg(total - done_ - run_.running())
                     .arg(done_)
                     .arg(total));
    console_.showProgress(block.join(QLatin1Char('\n')));
}

} // namespace zcv::cli
