/*
 * Plays the unit's side of a firmware upgrade. hear() feeds host bytes one at a time to take(),
 * which finds the packets; handlePacket() checks each one, applies its command to the stored
 * records and queues an answer with its delay, bent by a configured fault where one matches. Once
 * "Pu" is heard, the loader takes no more bytes, and phase() works out from the time passed and
 * the image received whether the unit is booting, running or dead. No timer runs here: the caller
 * supplies the time and has to honour the delays.
 */
#include "FlashLoader.h"

#include <optional>

namespace zsim {
namespace {

constexpr char PacketStart = 0x02;
constexpr char PacketEnd = 0x03;
constexpr char EscapeByte = 0x10;
// Both the size a record must have and the distance between records in the image.
constexpr int RecordBytes = 128;

// Answers of the loader, and what it says instead when a fault asks for another answer.
constexpr char HelloAnswer[] = "Hello";
constexpr char NotReadyAnswer[] = "Busy";
constexpr char FlashTypeAnswer[] = "S";
constexpr char OtherFlashTypeAnswer[] = "F";
constexpr char ErasedAnswer[] = "01";
constexpr char NotErasedAnswer[] = "00";
constexpr char RecordAnswer[] = "0001, 0001";
constexpr char RecordRefusedAnswer[] = "0001, 0000";
constexpr char UpdateAnswer[] = "01";

char headerChar(int nibble)
{
    // Puts four bits into a printable character, 0x40 to 0x4F, which can never be mistaken for a
    // framing byte: the byte 0x5A travels as 0x45 0x4A.
    return char(0x40 | (nibble & 0x0F));
}

// A packet from the unit: its address character is 0x60 plus the address it was asked on.
QByteArray unitPacket(int address, int code, const QByteArray& text, bool spoilCheck)
{
    QByteArray inside;
    inside.append(char(0x60 + address));
    inside.append(headerChar(code >> 4));
    inside.append(headerChar(code));
    for (const char c : text) {
        if (c == PacketStart || c == PacketEnd || c == EscapeByte) {
            inside.append(EscapeByte);
        }
        inside.append(c);
    }
    // The check value is the XOR of the bytes as they travel, escape bytes included, but without
    // the start and end bytes.
    quint8 check = 0;
    for (const char c : inside) {
        check ^= quint8(c);
    }
    if (spoilCheck) {
        // One flipped bit is enough to make the check value differ from the right one.
        check ^= 0x01;
    }
    return PacketStart + inside + PacketEnd + headerChar(check >> 4) + headerChar(check);
}

QByteArray withoutEscapes(const QByteArray& travelled)
{
    QByteArray plain;
    for (qsizetype i = 0; i < travelled.size(); ++i) {
        if (travelled.at(i) == EscapeByte && i + 1 < travelled.size()) {
            ++i;
        }
        plain.append(travelled.at(i));
    }
    return plain;
}

// "Pw", the record number in decimal digits, ",", then exactly 128 bytes.
bool parseRecord(const QByteArray& command, int* number, QByteArray* bytes)
{
    const qsizetype comma = command.indexOf(',');
    // Refuses a missing comma (-1) as well as "Pw," with no digits, where the comma is at 2. In
    // "Pw12," it is at 4, so two digits are read. The first comma ends the number, so the 128
    // bytes may hold commas themselves.
    if (comma < 3) {
        return false;
    }
    const QByteArray digits = command.mid(2, comma - 2);
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    bool ok = false;
    *number = digits.toInt(&ok);
    *bytes = command.mid(comma + 1);
    // ok is false when the digits are too large for an int.
    return ok && bytes->size() == RecordBytes;
}

std::optional<FlashFault::Step> stepOf(const QByteArray& command)
{
    if (command == "P?") {
        return FlashFault::Hello;
    }
    if (command == "Pt?") {
        return FlashFault::Type;
    }
    if (command == "Pe") {
        return FlashFault::Erase;
    }
    if (command.startsWith("Pw")) {
        return FlashFault::Record;
    }
    if (command == "Pu") {
        return FlashFault::Update;
    }
    return std::nullopt;
}

QByteArray versionIn(const QByteArray& image)
{
    // The names are tried in this order, so the first spelling wins even if the other stands
    // earlier in the image. Without a closing 00 the text runs to the end of the image.
    for (const char* name : {"Zelto-Control V", "Zelto Control V"}) {
        const qsizetype at = image.indexOf(name);
        if (at >= 0) {
            const qsizetype end = image.indexOf('\0', at);
            return image.mid(at, end < 0 ? -1 : end - at);
        }
    }
    return {};
}

} // namespace

bool parseFlashFault(const QString& text, FlashFault* fault)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 2) {
        return false;
    }
    static const QMap<QString, FlashFault::Step> steps{{"hello", FlashFault::Hello},
                                                       {"type", FlashFault::Type},
                                                       {"erase", FlashFault::Erase},
                                                       {"update", FlashFault::Update}};
    static const QMap<QString, FlashFault::Kind> kinds{{"silent", FlashFault::Silent},
                                                       {"wrong", FlashFault::Wrong},
                                                       {"bad-check", FlashFault::BadCheck}};
    bool isRecord = false;
    const int record = parts[0].toInt(&isRecord);
    // A first part that reads as a number means a record and must not be negative; otherwise it
    // has to be a step name.
    if ((!isRecord && !steps.contains(parts[0])) || (isRecord && record < 0) ||
        !kinds.contains(parts[1])) {
        return false;
    }
    *fault = {isRecord ? FlashFault::Record : steps.value(parts[0]), isRecord ? record : 0,
              kinds.value(parts[1])};
    return true;
}

FlashLoader::FlashLoader(FlashOptions options) : options_(std::move(options)) {}

QList<FlashLoader::Answer> FlashLoader::hear(QByteArrayView bytes, qint64 nowMs)
{
    QList<Answer> out;
    for (const char c : bytes) {
        // While it reboots, and afterwards, the loader is gone: nothing reaches it.
        if (updateHeard_) {
            break;
        }
        take(c, nowMs, out);
    }
    return out;
}

void FlashLoader::take(char byte, qint64 nowMs, QList<Answer>& out)
{
    switch (framing_) {
    case Framing::Idle:
        // FF FF before a packet and the 00 after it, and anything else between packets.
        if (byte == PacketStart) {
            travelled_.clear();
            framing_ = Framing::Inside;
        }
        break;
    case Framing::Inside:
        if (byte == PacketStart) {
            travelled_.clear(); // the host started over
        } else if (byte == PacketEnd) {
            trailer_.clear();
            framing_ = Framing::Trailer;
        } else {
            // The escape byte is kept, since the check value covers it; withoutEscapes() removes
            // it later.
            travelled_.append(byte);
            if (byte == EscapeByte) {
                framing_ = Framing::AfterEscape;
            }
        }
        break;
    case Framing::AfterEscape:
        // Taken whatever its value, so an escaped 0x02 or 0x03 neither restarts nor ends the
        // packet.
        travelled_.append(byte);
        framing_ = Framing::Inside;
        break;
    case Framing::Trailer:
        trailer_.append(byte);
        if (trailer_.size() == 2) {
            // Back to Idle whether the packet proves good or bad, so the next start byte is always
            // recognised.
            framing_ = Framing::Idle;
            handlePacket(out, nowMs);
        }
        break;
    }
}

void FlashLoader::handlePacket(QList<Answer>& out, qint64 nowMs)
{
    quint8 check = 0;
    for (const char c : travelled_) {
        check ^= quint8(c);
    }
    // Undoes headerChar(): 0x45 0x4A gives 0x5A. take() calls this method only with both trailer
    // bytes present.
    const int sent = ((quint8(trailer_.at(0)) - 0x40) << 4) + (quint8(trailer_.at(1)) - 0x40);
    const QByteArray plain = withoutEscapes(travelled_);
    // The address character and two code characters must be there before they are read below; the
    // command text may be empty.
    if (sent != check || plain.size() < 3) {
        ++badPackets_; // a damaged packet is not answered
        return;
    }
    // The host's address character is 0x40 plus the address and the answer's is 0x60 plus it:
    // asked with 0x41, the unit answers with 0x61.
    const int address = quint8(plain.at(0)) - 0x40;
    const int code = ((quint8(plain.at(1)) & 0x0F) << 4) | (quint8(plain.at(2)) & 0x0F);
    const QByteArray command = plain.mid(3);
    // Recorded before faults are looked up, so unknown commands and those a fault leaves
    // unanswered are listed as well.
    commands_.append(command);

    const std::optional<FlashFault::Step> step = stepOf(command);
    if (!step) {
        return; // an unknown command goes unanswered
    }
    int record = 0;
    QByteArray recordBytes;
    const bool wellFormed =
        *step != FlashFault::Record || parseRecord(command, &record, &recordBytes);
    const FlashFault* fault = faultAt(*step, record);
    const bool silent = fault && fault->kind == FlashFault::Silent;
    const bool wrong = fault && fault->kind == FlashFault::Wrong;
    const bool badCheck = fault && fault->kind == FlashFault::BadCheck;
    // A lost command must change nothing, so it leaves before the switch. "Pu" goes on, because no
    // answer is its normal course and the reboot still has to start.
    if (silent && *step != FlashFault::Update) {
        return; // the command is lost
    }

    QByteArray text;
    switch (*step) {
    case FlashFault::Hello:
        text = wrong ? NotReadyAnswer : HelloAnswer;
        break;
    case FlashFault::Type:
        text = wrong ? OtherFlashTypeAnswer : FlashTypeAnswer;
        break;
    case FlashFault::Erase:
        // A refused erase keeps the records. With a bad-check fault the erase does happen, and
        // only its answer is spoiled.
        if (!wrong) {
            records_.clear();
        }
        text = wrong ? NotErasedAnswer : ErasedAnswer;
        break;
    case FlashFault::Record:
        if (wellFormed && !wrong) {
            // A record sent again replaces the one with the same number, so repeats do not add to
            // the count.
            records_.insert(record, recordBytes);
        }
        text = wellFormed && !wrong ? RecordAnswer : RecordRefusedAnswer;
        break;
    case FlashFault::Update:
        // The loader applies the records and reboots, normally without a word.
        updateHeard_ = true;
        updateAtMs_ = nowMs;
        // Only these two faults make the loader answer "Pu"; either way it has already stopped
        // listening.
        if (!wrong && !badCheck) {
            return;
        }
        text = UpdateAnswer;
        break;
    }
    const qint64 delay = *step == FlashFault::Erase ? options_.eraseMs : options_.answerMs;
    out.append({delay, unitPacket(address, code, text, badCheck)});
}

const FlashFault* FlashLoader::faultAt(FlashFault::Step step, int record) const
{
    for (const FlashFault& f : options_.faults) {
        // The record number counts only for the Record step, and the first match in the list wins.
        // The pointer leads into options_.faults, so it must not outlive a change to that list.
        if (f.step == step && (step != FlashFault::Record || f.record == record)) {
            return &f;
        }
    }
    return nullptr;
}

FlashLoader::Phase FlashLoader::phase(qint64 nowMs) const
{
    if (!updateHeard_) {
        return Phase::Waiting;
    }
    // With "Pu" at 1000 ms and bootMs 6000, the unit is booting up to 6999 and running or dead
    // from 7000 on.
    if (nowMs - updateAtMs_ < options_.bootMs) {
        return Phase::Booting;
    }
    return identAfterReboot().isEmpty() ? Phase::Dead : Phase::Running;
}

QByteArray FlashLoader::image() const
{
    QByteArray out;
    // lastKey() needs a map that is not empty.
    if (records_.isEmpty()) {
        return out;
    }
    // Sized by the highest record number, not the count: records 0 and 2 alone make 384 bytes,
    // with bytes 128 to 255 left at FF.
    out.fill('\xFF', qsizetype(records_.lastKey() + 1) * RecordBytes);
    for (auto it = records_.cbegin(); it != records_.cend(); ++it) {
        out.replace(qsizetype(it.key()) * RecordBytes, RecordBytes, it.value());
    }
    return out;
}

QByteArray FlashLoader::identAfterReboot() const
{
    return options_.rebootIdent.isEmpty() ? versionIn(image()) : options_.rebootIdent;
}

} // namespace zsim
