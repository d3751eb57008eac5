#include "AddressedPort.h"

namespace zcv {

Result<void> AddressedPort::open(const PortSettings& settings)
{
    SerialPort* next =
        NetworkAddress::isNetwork(settings.device) ? static_cast<SerialPort*>(&network_) : &serial_;
    if (next != current_) {
        current_->close();
        if (current_ == &network_) {
            network_.disconnectNow(); // no connection is kept for a port no longer used
        }
        current_ = next;
    }
    return current_->open(settings);
}

} // namespace zcv
