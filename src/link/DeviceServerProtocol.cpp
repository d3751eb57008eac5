#include "DeviceServerProtocol.h"

#include "TelnetFraming.h"
#include "Timing.h"

#include <utility>

namespace zcv {
namespace {

using namespace telnet;

// What a server says before the line opens is kept up to this size, for the text of a refusal.
constexpr qsizetype ServerGreetingBound = 1024;

QString comPortSettingName(quint8 answer)
{
    switch (answer - ServerAnswer) {
    case SetDataSize:
        return QStringLiteral("data size");
    case SetParity:
        return QStringLiteral("parity");
    case SetStopSize:
        return QStringLiteral("stop size");
    default:
        return QStringLiteral("setting %1").arg(answer);
    }
}

qint32 comPortBaudOf(const QByteArray& value)
{
    if (value.size() < 4) {
        return 0;
    }
    return qint32((quint32(quint8(value[0])) << 24) | (quint32(quint8(value[1])) << 16) |
                  (quint32(quint8(value[2])) << 8) | quint32(quint8(value[3])));
}

} // namespace

void DeviceServerProtocol::begin(Framing framing, qint32 baud)
{
    // What was written last still takes the server's line its time.
    const qint64 lineFreeAtMs = lineFreeAtMs_;
    *this = DeviceServerProtocol();
    lineFreeAtMs_ = lineFreeAtMs;
    framing_ = framing;
    baud_ = baud;
    step_ = Step::Greeting;
}

void DeviceServerProtocol::reopen(qint32 baud)
{
    baud_ = baud;
    failure_.reset();
    changeSpeed();
}

void DeviceServerProtocol::close()
{
    lineOpen_ = false;
    input_.clear();
}

void DeviceServerProtocol::connectionEnded()
{
    connectionGone_ = true;
    lineOpen_ = false;
}

std::chrono::milliseconds DeviceServerProtocol::stepTime(qint64 nowMs) const
{
    switch (step_) {
    case Step::Greeting:
        return timing::NetworkGreetingWindow;
    case Step::Drain:
        return std::chrono::milliseconds(qMax<qint64>(lineFreeAtMs_ - nowMs, 0)) +
               timing::NetworkDrainMargin;
    case Step::Options:
    case Step::Settings:
        return timing::ComPortAnswerWait;
    case Step::None:
        break;
    }
    return {};
}

bool DeviceServerProtocol::stepOver() const
{
    switch (step_) {
    case Step::Greeting:
        // The server speaks first, as a rule; so a server that turns this client away can do so
        // before anything crosses its close. A raw connection still up after the step is the line.
        return connectionGone_ || (rfc2217() && heardServer_);
    case Step::Options:
        return connectionGone_ || serverRefused_ || agreed();
    case Step::Drain:
        return false; // RFC 2217 has no drain: its time is the step
    case Step::Settings:
        return connectionGone_ || settingsAnswers_ >= 4;
    case Step::None:
        break;
    }
    return true;
}

void DeviceServerProtocol::endStep()
{
    const Step finished = std::exchange(step_, Step::None);
    switch (finished) {
    case Step::Greeting:
        if (connectionGone_) {
            failClosedWhileOpening();
        } else if (!rfc2217()) {
            openLine();
        } else {
            offerOptions();
            step_ = Step::Options;
        }
        return;
    case Step::Options:
        if (connectionGone_) {
            failClosedWhileOpening();
        } else if (serverRefused_) {
            fail(OpenFailure::Other, refusal_);
        } else if (!agreed()) {
            fail(OpenFailure::Other,
                 QStringLiteral("the device server did not agree to RFC 2217 within %1 s "
                                "(is the port set to telnet(rfc2217)?)")
                     .arg(timing::ComPortAnswerWait.count() / 1000.0));
        } else {
            changeSpeed();
        }
        return;
    case Step::Drain:
        sendSettings();
        return;
    case Step::Settings:
        if (connectionGone_ && lineBaud_ != 0) {
            // A connection that served a job before: no second client turned away.
            fail(OpenFailure::Other, QStringLiteral("the device server closed the connection"));
        } else if (connectionGone_) {
            failClosedWhileOpening();
        } else if (settingsAnswers_ < 4) {
            fail(OpenFailure::Other,
                 QStringLiteral("the device server did not answer the line settings within %1 s")
                     .arg(timing::ComPortAnswerWait.count() / 1000.0));
        } else if (answeredBaud_ != baud_) {
            fail(OpenFailure::Other, QStringLiteral("the device server set %1 baud instead of %2")
                                         .arg(answeredBaud_)
                                         .arg(baud_));
        } else {
            lineBaud_ = baud_;
            openLine();
        }
        return;
    case Step::None:
        return;
    }
}

void DeviceServerProtocol::offerOptions()
{
    // What the server did not bring up itself.
    for (const quint8 option : {ComPortOption, Binary, SuppressGoAhead}) {
        if (!offeredWill_.test(option)) {
            offeredWill_.set(option);
            outgoing_.append(negotiation(Will, option));
        }
    }
    for (const quint8 option : {Binary, SuppressGoAhead}) {
        if (!offeredDo_.test(option)) {
            offeredDo_.set(option);
            outgoing_.append(negotiation(Do, option));
        }
    }
}

void DeviceServerProtocol::changeSpeed()
{
    if (!rfc2217() || lineBaud_ == baud_) {
        openLine();
    } else if (lineBaud_ != 0) {
        step_ = Step::Drain; // what went out at the old speed first
    } else {
        sendSettings();
    }
}

void DeviceServerProtocol::sendSettings()
{
    settingsAnswers_ = 0;
    answeredBaud_ = 0;
    notes_.append(QStringLiteral("set %1 baud, 8 data bits, no parity, 1 stop bit").arg(baud_));
    sendComPort(SetBaudRate, baudValue(baud_));
    sendComPort(SetDataSize, QByteArray(1, char(DataSize8)));
    sendComPort(SetParity, QByteArray(1, char(ParityNone)));
    sendComPort(SetStopSize, QByteArray(1, char(StopSize1)));
    // Never waited for: servers on a pseudo-terminal do not answer it.
    sendComPort(SetControl, QByteArray(1, char(ControlNoFlowControl)));
    step_ = Step::Settings;
}

void DeviceServerProtocol::sendComPort(quint8 command, const QByteArray& value)
{
    outgoing_.append(comPortCommand(command, value));
}

void DeviceServerProtocol::openLine()
{
    input_.clear();
    lineOpen_ = true;
}

void DeviceServerProtocol::fail(OpenFailure::Kind kind, const QString& text)
{
    OpenFailure failure;
    failure.kind = kind;
    failure.systemText = text;
    failure_ = failure;
}

void DeviceServerProtocol::failClosedWhileOpening()
{
    // ser2net, for one, greets a second client with "Port already in use" and closes. Its text
    // may be lost when the close crosses what this side sent: a server that closes at once is
    // in use all the same.
    fail(OpenFailure::ServerInUse, QString::fromLatin1(greeting_).trimmed());
}

QByteArray DeviceServerProtocol::takeData(qsizetype most)
{
    const QByteArray got = input_.left(most);
    input_.remove(0, got.size());
    return got;
}

QByteArray DeviceServerProtocol::framed(QByteArrayView data) const
{
    return rfc2217() ? escaped(data) : data.toByteArray();
}

void DeviceServerProtocol::written(qsizetype count, qint64 nowMs)
{
    const qint32 baud = qMax(baud_, 1);
    const qint64 lineMs = (count * 10 * 1000 + baud - 1) / baud;
    lineFreeAtMs_ = qMax(lineFreeAtMs_, nowMs) + lineMs;
}

void DeviceServerProtocol::purgeOutput(qint64 nowMs)
{
    // Only while written bytes may still wait in the server for the line: the exchange drains
    // its output before it reads, and each purge costs the server an answer.
    if (rfc2217() && lineFreeAtMs_ > nowMs) {
        sendComPort(PurgeData, QByteArray(1, char(PurgeTransmit)));
    }
}

void DeviceServerProtocol::purgeInput()
{
    input_.clear();
    if (rfc2217()) {
        // Bytes already on their way from the server are thrown away up to its answer.
        ++purgesOutstanding_;
        sendComPort(PurgeData, QByteArray(1, char(PurgeReceive)));
    }
}

QList<QByteArray> DeviceServerProtocol::takeOutgoing()
{
    return std::exchange(outgoing_, {});
}

QStringList DeviceServerProtocol::takeNotes()
{
    return std::exchange(notes_, {});
}

void DeviceServerProtocol::receive(QByteArrayView bytes)
{
    if (bytes.isEmpty()) {
        return;
    }
    heardServer_ = true;
    if (!rfc2217()) {
        deliver(bytes);
        return;
    }
    QByteArray data;
    QList<TelnetEvent> events;
    receiver_.feed(bytes, data, events);
    // Data and events in the order they came: a purge's answer ends the throwing away.
    qsizetype from = 0;
    for (const TelnetEvent& event : events) {
        deliver(QByteArrayView(data).sliced(from, event.dataAt - from));
        from = event.dataAt;
        answer(event);
    }
    deliver(QByteArrayView(data).sliced(from));
}

void DeviceServerProtocol::deliver(QByteArrayView data)
{
    if (!lineOpen_) {
        greeting_.append(data.first(
            qMin(data.size(), qMax<qsizetype>(0, ServerGreetingBound - greeting_.size()))));
    } else if (purgesOutstanding_ == 0) {
        input_.append(data);
    }
}

void DeviceServerProtocol::answer(const TelnetEvent& event)
{
    if (event.kind == TelnetEvent::Kind::SubNegotiation) {
        answerComPort(event);
        return;
    }
    const quint8 option = event.option;
    const bool accepted = option == Binary || option == SuppressGoAhead || option == ComPortOption;
    switch (event.verb) {
    case Will:
        if (!accepted) {
            outgoing_.append(negotiation(Dont, option));
            return;
        }
        binaryIn_ = binaryIn_ || option == Binary;
        if (!offeredDo_.test(option)) {
            offeredDo_.set(option);
            outgoing_.append(negotiation(Do, option));
        }
        return;
    case Do:
        if (!accepted) {
            outgoing_.append(negotiation(Wont, option));
            return;
        }
        binaryOut_ = binaryOut_ || option == Binary;
        serverDoesComPort_ = serverDoesComPort_ || option == ComPortOption;
        if (!offeredWill_.test(option)) {
            offeredWill_.set(option);
            outgoing_.append(negotiation(Will, option));
        }
        return;
    case Wont:
    case Dont:
        if (option == Binary || (option == ComPortOption && event.verb == Dont)) {
            serverRefused_ = true;
            refusal_ = option == Binary
                           ? QStringLiteral("the device server refuses binary transmission")
                           : QStringLiteral("the device server refuses RFC 2217 (COM-PORT-OPTION)");
        }
        return;
    default:
        return;
    }
}

void DeviceServerProtocol::answerComPort(const TelnetEvent& event)
{
    if (event.option != ComPortOption || event.payload.isEmpty()) {
        return;
    }
    const quint8 command = quint8(event.payload[0]);
    const QByteArray value = event.payload.mid(1);
    switch (command) {
    case ServerAnswer + SetBaudRate:
        answeredBaud_ = comPortBaudOf(value);
        ++settingsAnswers_;
        notes_.append(QStringLiteral("server set %1 baud").arg(answeredBaud_));
        break;
    case ServerAnswer + SetDataSize:
    case ServerAnswer + SetParity:
    case ServerAnswer + SetStopSize:
        ++settingsAnswers_;
        notes_.append(QStringLiteral("server set %1 %2")
                          .arg(comPortSettingName(command))
                          .arg(value.isEmpty() ? 0 : quint8(value[0])));
        break;
    case ServerAnswer + PurgeData:
        if (!value.isEmpty() && quint8(value[0]) != PurgeTransmit && purgesOutstanding_ > 0) {
            --purgesOutstanding_;
        }
        break;
    default:
        break; // line and modem state notifications, the answer to SET-CONTROL
    }
}

} // namespace zcv
