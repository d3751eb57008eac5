#include "NetworkPort.h"

#include "TelnetFraming.h"
#include "Timing.h"

#include <QHostAddress>

#include <utility>

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace zcv {
namespace {

using namespace telnet;

QString settingName(quint8 answer)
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

qint32 baudOf(const QByteArray& value)
{
    if (value.size() < 4) {
        return 0;
    }
    return qint32((quint32(quint8(value[0])) << 24) | (quint32(quint8(value[1])) << 16) |
                  (quint32(quint8(value[2])) << 8) | quint32(quint8(value[3])));
}

} // namespace

void NetworkPort::ackAtOnce()
{
#ifdef Q_OS_LINUX
    // A server that sends two small pieces in a row (a purge's answer, then the reply) holds the
    // second back until the first is acknowledged; a delayed acknowledgement would cost 40 ms
    // on every command. Linux turns quick acknowledgements off again by itself, so this is
    // renewed after each read.
    const int on = 1;
    ::setsockopt(int(socket_.socketDescriptor()), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
#endif
}

NetworkPort::NetworkPort(Clock& clock) : clock_(clock)
{
    // What the server sent just before it closed is kept: the socket's own buffer goes with it.
    const auto keep = [this] {
        if (socket_.isOpen()) {
            arrived_ += socket_.readAll();
        }
    };
    QObject::connect(&socket_, &QIODevice::readyRead, &socket_, keep);
    QObject::connect(&socket_, &QAbstractSocket::errorOccurred, &socket_, keep);
    QObject::connect(&socket_, &QIODevice::aboutToClose, &socket_, keep);
    linger_.setSingleShot(true);
    QObject::connect(&linger_, &QTimer::timeout, &socket_, [this] {
        if (!open_) {
            disconnectNow();
        }
    });
}

NetworkPort::~NetworkPort()
{
    disconnectNow();
}

void NetworkPort::noteIf(const QString& text)
{
    if (note_) {
        note_(text);
    }
}

bool NetworkPort::waitFor(qint64 ms, const std::function<bool()>& done)
{
    try {
        return clock_.waitUntil(ms, [&] {
            take();
            return done();
        });
    } catch (const JobInterrupted&) {
        // The program is closing. The port is given up; a job's next wait unwinds it, and the
        // port's work outside a job (a probe, an open from the menu) simply sees a failed open.
        lose(QStringLiteral("the program is closing"));
        lost_ = false; // not the server's doing
        return false;
    }
}

bool NetworkPort::failOpen(OpenFailure::Kind kind, const QString& text)
{
    failure_ = OpenFailure{};
    failure_.kind = kind;
    failure_.systemText = text;
    error_ = QStringLiteral("cannot open %1: %2").arg(settings_.device, text);
    return false;
}

bool NetworkPort::closedWhileOpening()
{
    // ser2net, for one, greets a second client with "Port already in use" and closes. Its text
    // may be lost when the close crosses what this side sent: a server that closes at once is
    // in use all the same.
    return failOpen(OpenFailure::ServerInUse, QString::fromLatin1(greeting_).trimmed());
}

void NetworkPort::lose(const QString& why)
{
    const bool wasOpen = open_;
    connected_ = false;
    open_ = false;
    socket_.abort();
    if (wasOpen) {
        lost_ = true;
        error_ = QStringLiteral("%1: %2").arg(address_.text(), why);
    }
}

bool NetworkPort::speedFixed() const
{
    // By the address asked for, whether or not it connected.
    const Result<NetworkAddress> address = NetworkAddress::parse(settings_.device);
    return address && address->protocol == NetworkAddress::Protocol::Raw;
}

void NetworkPort::disconnectNow()
{
    linger_.stop();
    if (connected_) {
        noteIf(QStringLiteral("disconnect from %1").arg(address_.text()));
    }
    connected_ = false;
    open_ = false;
    socket_.abort();
}

bool NetworkPort::open(const PortSettings& settings)
{
    close();
    settings_ = settings;
    lost_ = false;
    error_.clear();
    failure_ = OpenFailure{};
    const Result<NetworkAddress> address = NetworkAddress::parse(settings.device);
    if (!address) {
        disconnectNow();
        return failOpen(OpenFailure::Other, address.text());
    }
    linger_.stop();
    const bool reuse =
        connected_ && *address == address_ && socket_.state() == QAbstractSocket::ConnectedState;
    if (reuse) {
        take(); // what came while the port was closed is nobody's
    } else {
        disconnectNow();
        if (!connectTo(*address, settings.probe)) {
            disconnectNow(); // a connection that did not become the line is not kept
            return false;
        }
    }
    if (rfc2217() && lineBaud_ != settings.baudRate() && !applySettings(settings.baudRate())) {
        disconnectNow();
        return false;
    }
    input_.clear();
    open_ = true;
    return true;
}

bool NetworkPort::connectTo(const NetworkAddress& address, bool probe)
{
    address_ = address;
    receiver_.reset();
    arrived_.clear();
    heardServer_ = false;
    greeting_.clear();
    input_.clear();
    serverDoesComPort_ = binaryIn_ = binaryOut_ = serverRefused_ = false;
    refusal_.clear();
    lineBaud_ = answeredBaud_ = 0;
    purgesOutstanding_ = 0;
    offeredWill_.reset();
    offeredDo_.reset();

    const qint64 wait =
        (probe ? timing::NetworkProbeConnectWait : timing::NetworkConnectWait).count();
    socket_.connectToHost(address.host, address.port);
    const auto settled = [this] {
        return socket_.state() == QAbstractSocket::ConnectedState ||
               socket_.state() == QAbstractSocket::UnconnectedState;
    };
    waitFor(wait, settled);
    if (socket_.state() != QAbstractSocket::ConnectedState) {
        const bool timedOut = socket_.state() != QAbstractSocket::UnconnectedState ||
                              socket_.error() == QAbstractSocket::SocketTimeoutError;
        const QAbstractSocket::SocketError error = socket_.error();
        const QString systemText = socket_.errorString();
        socket_.abort();
        if (timedOut) {
            return failOpen(OpenFailure::HostTimeout,
                            QStringLiteral("no answer within %1 s").arg(wait / 1000.0));
        }
        switch (error) {
        case QAbstractSocket::ConnectionRefusedError:
            return failOpen(OpenFailure::ConnectionRefused, systemText);
        case QAbstractSocket::HostNotFoundError:
            return failOpen(OpenFailure::HostNotFound, systemText);
        case QAbstractSocket::NetworkError:
            return failOpen(OpenFailure::HostTimeout, systemText);
        default:
            return failOpen(OpenFailure::Other, systemText);
        }
    }
    connected_ = true;
    // Each command line is one small write: sent at once, not held back to gather more.
    socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    ackAtOnce();
    noteIf(QStringLiteral("connected to %1 (%2)")
               .arg(address.text(), socket_.peerAddress().toString()));
    if (rfc2217()) {
        return negotiate();
    }
    // A server that turns this client away says so and closes at once.
    waitFor(timing::NetworkGreetingWindow.count(), [this] { return !connected_; });
    if (!connected_) {
        return closedWhileOpening();
    }
    input_ = greeting_; // the line's own bytes
    greeting_.clear();
    return true;
}

bool NetworkPort::negotiate()
{
    // The server speaks first, as a rule; so a server that turns this client away can do so
    // before anything crosses its close.
    waitFor(timing::NetworkGreetingWindow.count(), [this] { return !connected_ || heardServer_; });
    // What the server did not bring up itself is offered now.
    for (const quint8 option : {ComPortOption, Binary, SuppressGoAhead}) {
        if (!offeredWill_.test(option)) {
            offeredWill_.set(option);
            sendTelnet(negotiation(Will, option));
        }
    }
    for (const quint8 option : {Binary, SuppressGoAhead}) {
        if (!offeredDo_.test(option)) {
            offeredDo_.set(option);
            sendTelnet(negotiation(Do, option));
        }
    }
    const bool agreed = waitFor(timing::ComPortAnswerWait.count(), [this] {
        return !connected_ || serverRefused_ || (serverDoesComPort_ && binaryIn_ && binaryOut_);
    });
    if (!connected_) {
        return closedWhileOpening();
    }
    if (serverRefused_) {
        return failOpen(OpenFailure::Other, refusal_);
    }
    if (!agreed) {
        return failOpen(OpenFailure::Other,
                        QStringLiteral("the device server did not agree to RFC 2217 within %1 s "
                                       "(is the port set to telnet(rfc2217)?)")
                            .arg(timing::ComPortAnswerWait.count() / 1000.0));
    }
    return true;
}

bool NetworkPort::applySettings(qint32 baud)
{
    if (lineBaud_ != 0) {
        waitForLineDrain();
    }
    settingsAnswers_ = 0;
    answeredBaud_ = 0;
    noteIf(QStringLiteral("set %1 baud, 8 data bits, no parity, 1 stop bit").arg(baud));
    sendComPort(SetBaudRate, baudValue(baud));
    sendComPort(SetDataSize, QByteArray(1, char(DataSize8)));
    sendComPort(SetParity, QByteArray(1, char(ParityNone)));
    sendComPort(SetStopSize, QByteArray(1, char(StopSize1)));
    // Never waited for: servers on a pseudo-terminal do not answer it.
    sendComPort(SetControl, QByteArray(1, char(ControlNoFlowControl)));
    const bool answered = waitFor(timing::ComPortAnswerWait.count(),
                                  [this] { return !connected_ || settingsAnswers_ >= 4; });
    if (!connected_ && lineBaud_ != 0) {
        // A connection that served a job before: no second client turned away.
        return failOpen(OpenFailure::Other,
                        QStringLiteral("the device server closed the connection"));
    }
    if (!connected_) {
        return closedWhileOpening();
    }
    if (!answered) {
        return failOpen(OpenFailure::Other,
                        QStringLiteral("the device server did not answer the line settings "
                                       "within %1 s")
                            .arg(timing::ComPortAnswerWait.count() / 1000.0));
    }
    if (answeredBaud_ != baud) {
        return failOpen(OpenFailure::Other,
                        QStringLiteral("the device server set %1 baud instead of %2")
                            .arg(answeredBaud_)
                            .arg(baud));
    }
    lineBaud_ = baud;
    return true;
}

void NetworkPort::waitForLineDrain()
{
    waitFor(timing::ComPortAnswerWait.count(), [this] {
        socket_.flush();
        return !connected_ || socket_.bytesToWrite() == 0;
    });
    const qint64 left = lineFreeAtMs_ - clock_.nowMs();
    waitFor(qMax<qint64>(left, 0) + timing::NetworkDrainMargin.count(), [] { return false; });
}

void NetworkPort::close()
{
    open_ = false;
    input_.clear();
    if (connected_) {
        linger_.start(int(timing::KeptConnectionLinger.count()));
    }
}

void NetworkPort::sendTelnet(const QByteArray& bytes)
{
    if (socket_.state() != QAbstractSocket::ConnectedState) {
        return; // gone: the wait that follows sees it
    }
    socket_.write(bytes);
    socket_.flush();
}

void NetworkPort::sendComPort(quint8 command, const QByteArray& value)
{
    sendTelnet(comPortCommand(command, value));
}

void NetworkPort::clearOutput()
{
    // Only while written bytes may still wait in the server for the line: the exchange drains
    // its output before it reads, and each purge costs the server an answer.
    if (open_ && rfc2217() && lineFreeAtMs_ > clock_.nowMs()) {
        sendComPort(PurgeData, QByteArray(1, char(PurgeTransmit)));
    }
}

void NetworkPort::clearInput()
{
    if (!open_) {
        return;
    }
    take();
    input_.clear();
    if (rfc2217()) {
        // Bytes already on their way from the server are thrown away up to its answer.
        ++purgesOutstanding_;
        sendComPort(PurgeData, QByteArray(1, char(PurgeReceive)));
    }
}

bool NetworkPort::write(const QByteArray& bytes)
{
    if (!open_) {
        // A connection that the server closed keeps that as its reason: the write only found it.
        if (!lost_) {
            error_ = QStringLiteral("cannot write to %1: the port is closed").arg(address_.text());
        }
        return false;
    }
    const QByteArray wire = rfc2217() ? escaped(bytes) : bytes;
    if (socket_.state() != QAbstractSocket::ConnectedState || socket_.write(wire) != wire.size()) {
        error_ =
            QStringLiteral("cannot write to %1: %2").arg(address_.text(), socket_.errorString());
        return false;
    }
    socket_.flush();
    const qint32 baud = qMax(settings_.baudRate(), 1);
    const qint64 lineMs = (bytes.size() * 10 * 1000 + baud - 1) / baud;
    lineFreeAtMs_ = qMax(lineFreeAtMs_, clock_.nowMs()) + lineMs;
    return true;
}

qint64 NetworkPort::outputPending()
{
    if (!open_) {
        return 0;
    }
    socket_.flush();
    take();
    return open_ ? socket_.bytesToWrite() : 0;
}

qint64 NetworkPort::inputWaiting()
{
    if (!open_) {
        return 0;
    }
    take();
    return input_.size();
}

QByteArray NetworkPort::read()
{
    if (!open_) {
        return {};
    }
    if (input_.isEmpty()) {
        take();
    }
    const qsizetype n = settings_.inputLength > 0 ? settings_.inputLength : input_.size();
    const QByteArray got = input_.left(n);
    input_.remove(0, got.size());
    return got;
}

void NetworkPort::take()
{
    if (!connected_) {
        return;
    }
    if (arrived_.isEmpty() && socket_.bytesAvailable() == 0 &&
        socket_.state() == QAbstractSocket::ConnectedState) {
        // A zero timeout polls the socket once and moves what arrived into its buffer.
        socket_.waitForReadyRead(0);
    }
    QByteArray raw = std::exchange(arrived_, {});
    if (socket_.isOpen()) {
        raw += socket_.readAll();
    }
    if (!raw.isEmpty()) {
        heardServer_ = true;
        ackAtOnce();
    }
    QByteArray data;
    QList<TelnetEvent> events;
    if (rfc2217()) {
        receiver_.feed(raw, data, events);
    } else {
        data = raw;
    }
    // Data and events in the order they came: a purge's answer ends the throwing away.
    qsizetype from = 0;
    const auto deliver = [&](qsizetype to) {
        const QByteArrayView part = QByteArrayView(data).sliced(from, to - from);
        if (!open_) {
            greeting_.append(
                part.first(qMin(part.size(), qMax<qsizetype>(0, 1024 - greeting_.size()))));
        } else if (purgesOutstanding_ == 0) {
            input_.append(part);
        }
        from = to;
    };
    for (const TelnetEvent& event : events) {
        deliver(event.dataAt);
        answer(event);
    }
    deliver(data.size());
    if (socket_.state() != QAbstractSocket::ConnectedState) {
        lose(QStringLiteral("the device server closed the connection"));
    }
}

void NetworkPort::answer(const TelnetEvent& event)
{
    if (event.kind == TelnetEvent::Kind::SubNegotiation) {
        if (event.option != ComPortOption || event.payload.isEmpty()) {
            return;
        }
        const quint8 command = quint8(event.payload[0]);
        const QByteArray value = event.payload.mid(1);
        switch (command) {
        case ServerAnswer + SetBaudRate:
            answeredBaud_ = baudOf(value);
            ++settingsAnswers_;
            noteIf(QStringLiteral("server set %1 baud").arg(answeredBaud_));
            break;
        case ServerAnswer + SetDataSize:
        case ServerAnswer + SetParity:
        case ServerAnswer + SetStopSize:
            ++settingsAnswers_;
            noteIf(QStringLiteral("server set %1 %2")
                       .arg(settingName(command))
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
        return;
    }
    const quint8 option = event.option;
    const bool accepted = option == Binary || option == SuppressGoAhead || option == ComPortOption;
    switch (event.verb) {
    case Will:
        if (!accepted) {
            sendTelnet(negotiation(Dont, option));
            return;
        }
        binaryIn_ = binaryIn_ || option == Binary;
        if (!offeredDo_.test(option)) {
            offeredDo_.set(option);
            sendTelnet(negotiation(Do, option));
        }
        return;
    case Do:
        if (!accepted) {
            sendTelnet(negotiation(Wont, option));
            return;
        }
        binaryOut_ = binaryOut_ || option == Binary;
        serverDoesComPort_ = serverDoesComPort_ || option == ComPortOption;
        if (!offeredWill_.test(option)) {
            offeredWill_.set(option);
            sendTelnet(negotiation(Will, option));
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

} // namespace zcv
