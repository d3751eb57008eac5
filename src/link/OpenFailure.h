#pragma once

#include <QString>

namespace zcv {

// Why the last open failed, told apart as far as the system allows, so that the user can be
// told what to do and not only what the system said.
struct OpenFailure
{
    enum Kind {
        PermissionDenied,
        Busy,
        NoSuchDevice,
        // A device server at a network address:
        ConnectionRefused, // nothing listens at the port: the server is down, or a wrong port
        HostTimeout,       // the host did not answer within the connect timeout
        HostNotFound,      // the host name is not known
        ServerInUse,       // the server took the connection only to say so (systemText) and close
        Other
    };
    Kind kind = Other;
    QString systemText{}; // what the system said
    // PermissionDenied: the group whose members may open the device (empty when the device's
    // rights give no group access), and the user who was refused.
    QString group{};
    QString user{};
    // Busy: the program that holds the device and its process id, when they can be found.
    QString holder{};
    qint64 holderPid = 0;
};

} // namespace zcv
