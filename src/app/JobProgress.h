#pragma once

#include <QString>

namespace zcv {

// How far a long job is: a stage name and a count of steps done out of a total. Front ends may
// show it as a progress bar; jobs report it without knowing whether anyone listens.
class JobProgress
{
public:
    virtual ~JobProgress() = default;
    virtual void report(const QString& stage, qint64 done, qint64 total) = 0;
};

class NoProgress final : public JobProgress
{
public:
    void report(const QString&, qint64, qint64) override {}
};

} // namespace zcv
