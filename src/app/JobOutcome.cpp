#include "JobOutcome.h"

namespace zcv {

QString failureHint(const JobOutcome& outcome)
{
    if (outcome.kind() == FailureKind::NoAnswer) {
        // The port opened, so the unit is not at the other end of it or not listening.
        return QStringLiteral("The controller did not answer. Check the cable and the serial "
                              "adapter, and that the controller shows its Start page.");
    }
    return {};
}

} // namespace zcv
