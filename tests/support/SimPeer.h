#pragma once

#include "FakeSerialPort.h"
#include "Unit.h"

namespace zcv::test {

// The virtual controller's unit on the far end of a fake line.
class SimPeer final : public Peer
{
public:
    explicit SimPeer(zsim::UnitOptions options = {}) : unit_(std::move(options)) {}
    // A unit holding these settings, without faults.
    explicit SimPeer(zsim::UnitState state) : unit_(withState(std::move(state))) {}
    QList<PeerReply> hear(QByteArrayView bytes) override
    {
        QList<PeerReply> out;
        for (const zsim::Emission& e : unit_.hear(bytes)) {
            out.append({e.delayMs, e.bytes});
        }
        return out;
    }
    zsim::Unit& unit() { return unit_; }
    // The parameter writes the unit heard, in order, without the other commands.
    QList<QByteArray> writesHeard()
    {
        QList<QByteArray> out;
        for (const QByteArray& line : unit_.linesHeard()) {
            if (line.startsWith("# W")) {
                out.append(line);
            }
        }
        return out;
    }

private:
    static zsim::UnitOptions withState(zsim::UnitState state)
    {
        zsim::UnitOptions options;
        options.state = std::move(state);
        return options;
    }

    zsim::Unit unit_;
};

} // namespace zcv::test
