#pragma once

#include <QByteArrayView>

#include <span>

namespace zcv::fuzz {

// One reader of outside input, driven by arbitrary bytes. The same bodies run under libFuzzer
// (scripts/fuzz.sh) and in the replay test of the normal build. A broken promise of the reader
// ends the process with a message, so the fuzzer keeps the input as a crash.
struct FuzzTarget
{
    const char* name; // also the folder of its corpus and of its regression inputs
    void (*run)(QByteArrayView data);
};

// The restore's backup file reader: the recipe and the system restore of the bytes as a backup
// file, against the in-process unit on the virtual clock.
void fuzzRestore(QByteArrayView data);
// Both report readers (recipe and system report) on the bytes as a backup file.
void fuzzReports(QByteArrayView data);
// The firmware image loader: signature search, version text, records.
void fuzzFirmwareImage(QByteArrayView data);
// The packet receiver of the flash protocol, fed directly and through ReceivePacket.
void fuzzPacketReceiver(QByteArrayView data);
// The reply collector of the command exchange: the bytes arrive on the port after a command.
void fuzzCommandReply(QByteArrayView data);
// The settings reader on the bytes as config.ini, and a value written into it read back.
void fuzzIniFile(QByteArrayView data);
// The mix log reader on the bytes as a log file, and its CSV export and statistics.
void fuzzMixLog(QByteArrayView data);
// The telnet receiver of the RFC 2217 port: the bytes from a device server, whole and in pieces
// of the size the first byte gives, must come out the same.
void fuzzTelnetReceiver(QByteArrayView data);

// The device server's protocol: the bytes from the server at any point of the RFC 2217
// agreement or of a raw connection, between the port's own acts (the step's time running out,
// purges, writes, a speed change, a close), whole and a byte at a time alike.
void fuzzDeviceServerProtocol(QByteArrayView data);
// The backup editor's reader on the bytes after the first as System.ZC5 (first byte "S") or
// Recipes.ZC5: what it takes, saved with a value changed, reads back with the same names,
// recipes and values, and in the same format.
void fuzzBackupEdit(QByteArrayView data);

std::span<const FuzzTarget> fuzzTargets();

} // namespace zcv::fuzz
