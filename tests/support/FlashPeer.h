#pragma once

#include "FakeSerialPort.h"
#include "FlashLoader.h"
#include "VirtualClock.h"

namespace zcv::test {

// The controller in upgrade mode on the far end of a fake line: the simulator's boot loader on
// the virtual clock. Once the update has booted, the new firmware answers "*3" lines with its
// identification, as the unit does at 9600 baud.
class FlashPeer final : public Peer
{
public:
    explicit FlashPeer(VirtualClock& clock, zsim::FlashOptions options = {})
        : clock_(clock), loader_(std::move(options))
    {}

    QList<PeerReply> hear(QByteArrayView bytes) override
    {
        QList<PeerReply> out;
        for (const char c : bytes) {
            switch (loader_.phase(clock_.nowMs())) {
            case zsim::FlashLoader::Phase::Waiting:
                for (const auto& a : loader_.hear(QByteArrayView(&c, 1), clock_.nowMs())) {
                    out.append({a.delayMs, a.bytes});
                }
                break;
            case zsim::FlashLoader::Phase::Running:
                if (c != '\r') {
                    line_.append(c);
                } else if (std::exchange(line_, {}) == "*3") {
                    out.append({IdentReplyMs, loader_.identAfterReboot() + '\r'});
                }
                break;
            default:
                break; // rebooting, or gone for good: nothing is heard
            }
        }
        return out;
    }

    zsim::FlashLoader& loader() { return loader_; }

private:
    static constexpr qint64 IdentReplyMs = 20;
    VirtualClock& clock_;
    zsim::FlashLoader loader_;
    QByteArray line_;
};

} // namespace zcv::test
