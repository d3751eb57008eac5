#include "NetworkPort.h"

#include "Timing.h"

#include <QHostAddress>

#include <utility>

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace zcv {

using Step = DeviceServerProtocol::Step;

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
        if (!isOpen()) {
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

void NetworkPort::lose(const QString& why)
{
    const bool wasOpen = isOpen();
    connected_ = false;
    protocol_.connectionEnded();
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
    protocol_.connectionEnded();
    socket_.abort();
}

Result<void> NetworkPort::open(const PortSettings& settings)
{
    if (!openConnection(settings)) {
        return Failure{FailureKind::PortFailed, error_, failure_};
    }
    return {};
}

bool NetworkPort::openConnection(const PortSettings& settings)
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
        protocol_.reopen(settings.baudRate());
    } else {
        disconnectNow();
        if (!connectTo(*address, settings)) {
            disconnectNow(); // a connection that did not become the line is not kept
            return false;
        }
    }
    if (!finishOpen()) {
        disconnectNow();
        return false;
    }
    return true;
}

bool NetworkPort::connectTo(const NetworkAddress& address, const PortSettings& settings)
{
    address_ = address;
    arrived_.clear();
    protocol_.begin(address.protocol == NetworkAddress::Protocol::Rfc2217
                        ? DeviceServerProtocol::Framing::Rfc2217
                        : DeviceServerProtocol::Framing::Raw,
                    settings.baudRate());

    const qint64 wait =
        (settings.probe ? timing::NetworkProbeConnectWait : timing::NetworkConnectWait).count();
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
    return true;
}

bool NetworkPort::finishOpen()
{
    relay();
    while (protocol_.step() != Step::None) {
        if (protocol_.step() == Step::Drain) {
            waitForSocketFlush();
        }
        waitFor(protocol_.stepTime(clock_.nowMs()).count(),
                [this] { return protocol_.stepOver(); });
        protocol_.endStep();
        relay();
    }
    if (const std::optional<OpenFailure>& failure = protocol_.failure()) {
        return failOpen(failure->kind, failure->systemText);
    }
    return true;
}

void NetworkPort::waitForSocketFlush()
{
    waitFor(timing::ComPortAnswerWait.count(), [this] {
        socket_.flush();
        return !connected_ || socket_.bytesToWrite() == 0;
    });
}

void NetworkPort::close()
{
    protocol_.close();
    if (connected_) {
        linger_.start(int(timing::KeptConnectionLinger.count()));
    }
}

void NetworkPort::relay()
{
    for (const QString& note : protocol_.takeNotes()) {
        noteIf(note);
    }
    for (const QByteArray& message : protocol_.takeOutgoing()) {
        send(message);
    }
}

void NetworkPort::send(const QByteArray& bytes)
{
    if (socket_.state() != QAbstractSocket::ConnectedState) {
        return; // gone: the wait that follows sees it
    }
    socket_.write(bytes);
    socket_.flush();
}

void NetworkPort::clearOutput()
{
    if (isOpen()) {
        protocol_.purgeOutput(clock_.nowMs());
        relay();
    }
}

void NetworkPort::clearInput()
{
    if (!isOpen()) {
        return;
    }
    take();
    protocol_.purgeInput();
    relay();
}

bool NetworkPort::write(const QByteArray& bytes)
{
    if (!isOpen()) {
        // A connection that the server closed keeps that as its reason: the write only found it.
        if (!lost_) {
            error_ = QStringLiteral("cannot write to %1: the port is closed").arg(address_.text());
        }
        return false;
    }
    const QByteArray wire = protocol_.framed(bytes);
    if (socket_.state() != QAbstractSocket::ConnectedState || socket_.write(wire) != wire.size()) {
        error_ =
            QStringLiteral("cannot write to %1: %2").arg(address_.text(), socket_.errorString());
        return false;
    }
    socket_.flush();
    protocol_.written(bytes.size(), clock_.nowMs());
    return true;
}

qint64 NetworkPort::outputPending()
{
    if (!isOpen()) {
        return 0;
    }
    socket_.flush();
    take();
    return isOpen() ? socket_.bytesToWrite() : 0;
}

qint64 NetworkPort::inputWaiting()
{
    if (!isOpen()) {
        return 0;
    }
    take();
    return protocol_.dataWaiting();
}

QByteArray NetworkPort::read()
{
    if (!isOpen()) {
        return {};
    }
    if (protocol_.dataWaiting() == 0) {
        take();
    }
    return protocol_.takeData(settings_.inputLength > 0 ? settings_.inputLength
                                                        : protocol_.dataWaiting());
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
        ackAtOnce();
    }
    protocol_.receive(raw);
    relay();
    if (socket_.state() != QAbstractSocket::ConnectedState) {
        lose(QStringLiteral("the device server closed the connection"));
    }
}

} // namespace zcv
