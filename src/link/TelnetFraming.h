#pragma once

#include "TelnetCodes.h"

#include <QByteArray>
#include <QByteArrayView>

#include <initializer_list>

// What the device-server client sends in telnet framing.
namespace zcv::telnet {

// Data with every 255 doubled, so that the server takes it for data, not a command.
inline QByteArray escaped(QByteArrayView bytes)
{
    QByteArray out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        out.append(c);
        if (quint8(c) == Iac) {
            out.append(c);
        }
    }
    return out;
}

// The bytes as one array.
inline QByteArray bytesOf(std::initializer_list<quint8> bytes)
{
    QByteArray out;
    for (const quint8 b : bytes) {
        out.append(char(b));
    }
    return out;
}

// IAC verb option.
inline QByteArray negotiation(quint8 verb, quint8 option)
{
    return bytesOf({Iac, verb, option});
}

// IAC SB COM-PORT-OPTION command value IAC SE, with the 255s of the value doubled.
inline QByteArray comPortCommand(quint8 command, QByteArrayView value)
{
    return bytesOf({Iac, Sb, ComPortOption, command}) + escaped(value) + bytesOf({Iac, Se});
}

// A speed as SET-BAUDRATE carries it: four bytes, most significant first.
inline QByteArray baudValue(qint32 baud)
{
    const quint32 b = quint32(baud);
    return bytesOf({quint8(b >> 24), quint8(b >> 16), quint8(b >> 8), quint8(b)});
}

} // namespace zcv::telnet
