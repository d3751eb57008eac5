#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QMap>
#include <QString>

namespace zsim {

// A fault of the loader at one step of the flash sequence.
struct FlashFault
{
    enum Step { Hello, Type, Erase, Record, Update };
    enum Kind {
        Silent,  // no answer
        Wrong,   // another answer: no "Hello", another flash type, erase or record refused,
                 // or, to "Pu", an answer at all
        BadCheck // the right answer with a wrong check value
    };
    Step step = Hello;
    int record = 0; // the record number, for Record
    Kind kind = Silent;
};

// "hello", "type", "erase", "update" or a record number, a colon, and "silent", "wrong" or
// "bad-check": "3:wrong" refuses record 3. False when the text is none of these.
bool parseFlashFault(const QString& text, FlashFault* fault);

struct FlashOptions
{
    QList<FlashFault> faults;
    // Identification after the reboot; empty: the version text of the image received.
    QByteArray rebootIdent;
    qint64 answerMs = 2;  // time to answer a command
    qint64 eraseMs = 300; // time the erase takes before it is confirmed
    qint64 bootMs = 6000; // from "Pu" until the new firmware answers line commands
};

// The unit powered up with its tick pressed, "Waiting for Host": its boot loader takes framed
// packets, keeps the records it is sent and, after "Pu", reboots into the image they make up.
// Written from the unit's side, sharing no code with the utility's framing.
class FlashLoader
{
public:
    // Bytes the loader sends, starting delayMs after the packet that caused them.
    struct Answer
    {
        qint64 delayMs = 0;
        QByteArray bytes;
    };
    enum class Phase {
        Waiting, // in upgrade mode, taking packets
        Booting, // "Pu" heard: silent until the boot time has passed
        Running, // the new firmware runs and identifies itself with identAfterReboot()
        Dead     // the image holds no version: the unit does not come back
    };

    explicit FlashLoader(FlashOptions options = {});

    // Bytes from the host at time nowMs (milliseconds on any steady clock).
    QList<Answer> hear(QByteArrayView bytes, qint64 nowMs);
    Phase phase(qint64 nowMs) const;

    // The records received, in order of their numbers; gaps read as erased flash (FF).
    QByteArray image() const;
    // What the new firmware answers "*3" with: the image's version text, from its signature
    // up to the next 00, unless the options name another.
    QByteArray identAfterReboot() const;

    // The data of every good packet heard, in order.
    const QList<QByteArray>& commandsHeard() const { return commands_; }
    int recordsStored() const { return int(records_.size()); }
    int badPacketsHeard() const { return badPackets_; }
    FlashOptions& options() { return options_; }

private:
    void take(char byte, qint64 nowMs, QList<Answer>& out);
    void handlePacket(QList<Answer>& out, qint64 nowMs);
    const FlashFault* faultAt(FlashFault::Step step, int record) const;

    FlashOptions options_;
    // Framing of the packet coming in: the bytes between start and end as they travelled.
    enum class Framing { Idle, Inside, AfterEscape, Trailer };
    Framing framing_ = Framing::Idle;
    QByteArray travelled_;
    QByteArray trailer_;

    QMap<int, QByteArray> records_;
    QList<QByteArray> commands_;
    int badPackets_ = 0;
    bool updateHeard_ = false;
    qint64 updateAtMs_ = 0;
};

} // namespace zsim
