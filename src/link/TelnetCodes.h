#pragma once

#include <QtGlobal>

// The telnet bytes of RFC 854 and the com port option of RFC 2217 that the device-server client
// speaks.
namespace zcv::telnet {

inline constexpr quint8 Iac = 255;
inline constexpr quint8 Dont = 254;
inline constexpr quint8 Do = 253;
inline constexpr quint8 Wont = 252;
inline constexpr quint8 Will = 251;
inline constexpr quint8 Sb = 250;
inline constexpr quint8 Se = 240;

// Options.
inline constexpr quint8 Binary = 0;
inline constexpr quint8 SuppressGoAhead = 3;
inline constexpr quint8 ComPortOption = 44;

// COM-PORT-OPTION commands from the client; the server answers each with it plus 100.
inline constexpr quint8 SetBaudRate = 1;
inline constexpr quint8 SetDataSize = 2;
inline constexpr quint8 SetParity = 3;
inline constexpr quint8 SetStopSize = 4;
inline constexpr quint8 SetControl = 5;
inline constexpr quint8 NotifyLineState = 6;
inline constexpr quint8 NotifyModemState = 7;
inline constexpr quint8 PurgeData = 12;
inline constexpr quint8 ServerAnswer = 100;

// Values of the settings the utility sends.
inline constexpr quint8 DataSize8 = 8;
inline constexpr quint8 ParityNone = 1;
inline constexpr quint8 StopSize1 = 1;
inline constexpr quint8 ControlNoFlowControl = 1;
inline constexpr quint8 PurgeReceive = 1;
inline constexpr quint8 PurgeTransmit = 2;

} // namespace zcv::telnet
