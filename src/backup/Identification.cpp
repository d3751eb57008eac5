/*
 * Asks the unit for its identification, repeating the request while it is busy, and tells the
 * unit's generation from the reply.
 */
#include "Identification.h"

#include "NumberText.h"

#include "link/ControllerCommands.h"
#include "link/Timing.h"

namespace zcv {

bool NewUnit(const QByteArray& ident)
{
    // A reply ending in "4.20" is below 5 and gives false.
    const auto version = readDecimal(QString::fromLatin1(ident.right(4)));
    return !version || *version >= 5;
}

Identification identifyForBackup(JobContext& ctx)
{
    constexpr int maxRetries = 5;
    const qint64 wait = timing::CommandReplyWait.count();
    Identification id;
    const auto ask = [&] {
        const CommandReply reply = ctx.link.transferCommand(commands::Identify, wait);
        id.reply = reply.text;
        id.missing = reply.missing;
    };
    ask();
    int retries = 0;
    // A unit that stays busy is asked again, unless the user stops the job meanwhile.
    while (id.reply == commands::ReplyBusy && !ctx.cancelRequested()) {
        ask();
        // The pause comes after the request, so the first retry goes out at once.
        ctx.link.WaitMs(timing::SettlePause.count());
        if (++retries == maxRetries) {
            id.gaveUp = true;
            break;
        }
    }
    return id;
}

} // namespace zcv
