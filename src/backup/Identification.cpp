#include "Identification.h"

#include "NumberText.h"

#include "link/ControllerCommands.h"
#include "link/Timing.h"

namespace zcv {

bool NewUnit(const QByteArray& ident)
{
    const auto version = readDecimal(QString::fromLatin1(ident.right(4)));
    return !version || *version >= 5;
}

Identification identifyForBackup(JobContext& ctx)
{
    constexpr int maxRetries = 5;
    const qint64 wait = timing::CommandReplyWait.count();
    Identification id;
    id.answered = ctx.link.transferCommand(commands::Identify, wait, id.reply) != 0;
    int retries = 0;
    while (id.reply == commands::ReplyBusy) {
        id.answered = ctx.link.transferCommand(commands::Identify, wait, id.reply) != 0;
        ctx.link.WaitMs(timing::SettlePause.count());
        if (++retries == maxRetries) {
            id.gaveUp = true;
            break;
        }
    }
    return id;
}

} // namespace zcv
