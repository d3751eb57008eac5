// Network addresses of device servers as they are typed: the three forms, and a text that names
// the wrong part of a malformed one.

#include "WhyNot.h"

#include "link/NetworkAddress.h"

#include <QTest>

using namespace zcv;
using namespace zcv::test;
using Protocol = NetworkAddress::Protocol;

// Checks NetworkAddress::parse from both sides. Qt Test runs a slot once for each row that its
// _data partner adds, so a new form or a new mistake needs only a row. Accepted text is compared
// field by field and then as text() writes it back; refused text is compared by its exact message,
// so rewording a message in the parser breaks a row here.
class TestNetworkAddress : public QObject
{
    Q_OBJECT
private slots:
    void wellFormedAddressesAreTaken_data();
    void wellFormedAddressesAreTaken();
    void malformedAddressesNameTheWrongPart_data();
    void malformedAddressesNameTheWrongPart();
    void onlyTextWithASchemeIsANetworkAddress();
};

void TestNetworkAddress::wellFormedAddressesAreTaken_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("protocol");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("shown");
    QTest::newRow("rfc2217, name")
        << "rfc2217://plant-7.example.com:4001" << int(Protocol::Rfc2217) << "plant-7.example.com"
        << 4001 << "rfc2217://plant-7.example.com:4001";
    // Port 1 here and 65535 in the next row are the ends of the accepted range; the malformed rows
    // try 0 and 65536, just outside it.
    QTest::newRow("tcp, IPv4") << "tcp://192.168.1.20:1" << int(Protocol::Raw) << "192.168.1.20"
                               << 1 << "tcp://192.168.1.20:1";
    QTest::newRow("socket is tcp") << "socket://server:65535" << int(Protocol::Raw) << "server"
                                   << 65535 << "tcp://server:65535";
    // The host is kept without its brackets, and text() puts them back so that the port's colon
    // stays distinct from the address's own.
    QTest::newRow("IPv6 in brackets") << "rfc2217://[fe80::1]:2217" << int(Protocol::Rfc2217)
                                      << "fe80::1" << 2217 << "rfc2217://[fe80::1]:2217";
    QTest::newRow("scheme in capitals") << "RFC2217://host:7000" << int(Protocol::Rfc2217) << "host"
                                        << 7000 << "rfc2217://host:7000";
}

void TestNetworkAddress::wellFormedAddressesAreTaken()
{
    QFETCH(QString, text);
    QFETCH(int, protocol);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, shown);
    const Result<NetworkAddress> address = NetworkAddress::parse(text);
    // A failed check leaves the function here, so the fields below are read only from an address
    // that was parsed.
    QVERIFY2(address, qPrintable(whyNot(address)));
    QCOMPARE(int(address->protocol), protocol);
    QCOMPARE(address->host, host);
    QCOMPARE(int(address->port), port);
    QCOMPARE(address->text(), shown);
}

void TestNetworkAddress::malformedAddressesNameTheWrongPart_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown kind") << "telnet://host:23"
                                  << "unknown kind \"telnet://\": use rfc2217://, tcp:// or "
                                     "socket://";
    QTest::newRow("no host") << "rfc2217://:4000"
                             << "the host is missing";
    QTest::newRow("no port") << "tcp://host"
                             << "the port is missing: add \":PORT\" after the host";
    QTest::newRow("port 0") << "tcp://host:0"
                            << "the port \"0\" is no number from 1 to 65535";
    QTest::newRow("port too high") << "tcp://host:65536"
                                   << "the port \"65536\" is no number from 1 to 65535";
    // The whole text after the colon has to be a number; leading digits are not enough.
    QTest::newRow("port not a number") << "tcp://host:80a"
                                       << "the port \"80a\" is no number from 1 to 65535";
    // 300 is above 255, the most one part can hold. Four dotted numbers are judged as an IPv4
    // address, not let through as a host name.
    QTest::newRow("bad IPv4") << "rfc2217://192.168.1.300:4000"
                              << "\"192.168.1.300\" is no IPv4 address";
    QTest::newRow("bad name") << "rfc2217://my_host:4000"
                              << "\"my_host\" is no host name";
    // The last colon parts host from port, so the message names fe80::1 and leaves out 4000.
    QTest::newRow("IPv6 without brackets") << "rfc2217://fe80::1:4000"
                                           << "the IPv6 address \"fe80::1\" must stand in "
                                              "brackets, as in [fe80::1]";
    QTest::newRow("bad IPv6") << "rfc2217://[fe80::zz]:4000"
                              << "\"[fe80::zz]\" is no IPv6 address";
    QTest::newRow("IPv6 not closed") << "rfc2217://[fe80::1:4000"
                                     << "the IPv6 address has no closing \"]\"";
}

void TestNetworkAddress::malformedAddressesNameTheWrongPart()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    const Result<NetworkAddress> address = NetworkAddress::parse(text);
    QVERIFY(!address);
    // Every row fails with this same kind, so only the text tells one mistake from another.
    QCOMPARE(address.kind(), FailureKind::PortFailed);
    QCOMPARE(address.text(), error);
}

// A true answer does not promise that parse will succeed: the telnet scheme counts here, yet parse
// refuses it as an unknown kind.
void TestNetworkAddress::onlyTextWithASchemeIsANetworkAddress()
{
    QVERIFY(NetworkAddress::isNetwork("rfc2217://host:1"));
    QVERIFY(NetworkAddress::isNetwork("telnet://host:1")); // meant as one, and refused as such
    QVERIFY(!NetworkAddress::isNetwork("/dev/ttyUSB0"));
    QVERIFY(!NetworkAddress::isNetwork("COM3"));
}

// Runs without a GUI application, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestNetworkAddress)
#include "tst_networkaddress.moc"
