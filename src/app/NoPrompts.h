#pragma once

#include "UserPrompts.h"

namespace zcv {

// The prompts of a line that nobody sits at (a probe's, a site's unit's): nothing is told, every
// question is answered Cancel, and no file is chosen.
class NoPrompts final : public UserPrompts
{
public:
    void inform(const QString&) override {}
    bool confirmOkCancel(const QString&) override { return false; }
    QString chooseOpenFile(const FileChoice&) override { return {}; }
    QString chooseSaveFile(const FileChoice&) override { return {}; }
};

} // namespace zcv
