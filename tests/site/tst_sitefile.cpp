// The site file: what a good one gives, every unit's port and folder, and the whole message of
// each file it refuses.

#include "TestFiles.h"

#include "site/SiteFile.h"
#include "site/SiteFileWriter.h"

#include <QTemporaryDir>
#include <QTest>

using namespace zcv;
using namespace zcv::test;

namespace {

QString describeAddress(const PortAddress& address)
{
    return address.isPath() ? QStringLiteral("path ") + address.devicePath
                            : QStringLiteral("COM%1").arg(address.comNumber);
}

// One line for the site, one for each unit, with every field, so that a difference shows which.
QStringList describe(const Site& site)
{
    QStringList lines{QStringLiteral("\"%1\" in %2, retries %3, jobs %4, fast %5")
                          .arg(site.name, site.folder)
                          .arg(site.retries)
                          .arg(site.jobs)
                          .arg(int(site.fast))};
    for (const SiteUnit& unit : site.units) {
        lines.append(QStringLiteral("%1 \"%2\" on %3 = %4, folder \"%5\" = %6, recipes only %7, "
                                    "fast %8")
                         .arg(QString::number(unit.line), unit.name, unit.port,
                              describeAddress(unit.address), unit.folder,
                              site.unitFolder(unit, site.folder))
                         .arg(int(unit.recipesOnly))
                         .arg(int(unit.fast)));
    }
    const SiteStoreSettings& store = site.store;
    if (store.on) {
        lines.append(QStringLiteral("store to \"%1\" on branch \"%2\" by \"%3\", key \"%4\", "
                                    "known hosts \"%5\"")
                         .arg(store.remote, store.branch, store.author, store.remoteKey,
                              store.remoteKnownHosts));
    }
    return lines;
}

const QByteArray ExampleSite =
    "[Site]\n"
    "Name=Plant North\n"
    "; the units' folders go below this one, relative to this file\n"
    "Folder=Backups\n"
    "\n"
    "[Mixer 1]\n"
    "Port=rfc2217://10.1.0.20:4001\n"
    "\n"
    "[Mixer 2]\n"
    "Port=/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0\n"
    "RecipesOnly=1\n"
    "Folder=Mixer 2 (old)\n";

} // namespace

class TestSiteFile : public QObject
{
    Q_OBJECT
private slots:
    void readsGoodFiles_data();
    void readsGoodFiles();
    void storeRemoteForms_data();
    void storeRemoteForms();
    void unitFolderBelowAnyRoot_data();
    void unitFolderBelowAnyRoot();
    void refusesBadFiles_data();
    void refusesBadFiles();
    void unreadableFile_data();
    void unreadableFile();
    void writesBackWhatItRead_data();
    void writesBackWhatItRead();
    void editsKeepWhatTheyDoNotTouch();
    void newSite();

private:
    QTemporaryDir dir_;
};

void TestSiteFile::readsGoodFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("site"); // "<dir>": the site file's folder

    QTest::newRow("example") << ExampleSite
                             << QStringList{
                                    "\"Plant North\" in <dir>/Backups, retries 1, jobs 8, fast 0",
                                    "6 \"Mixer 1\" on rfc2217://10.1.0.20:4001 = path "
                                    "rfc2217://10.1.0.20:4001, folder \"Mixer 1\" = "
                                    "<dir>/Backups/Mixer 1, recipes only 0, fast 0",
                                    "9 \"Mixer 2\" on "
                                    "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-"
                                    "port0 = path /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_"
                                    "A50285BI-if00-port0, folder \"Mixer 2 (old)\" = "
                                    "<dir>/Backups/Mixer 2 (old), recipes only 1, fast 0"};

    QTest::newRow("every key set, a unit's Fast beats the site's")
        << QByteArray("[Site]\nName=P\nFolder=B\nRetries=0\nJobs=2\nFast=1\n"
                      "[A]\nPort=1\nFolder=a\nRecipesOnly=0\nFast=0\n"
                      "[B]\nPort=2\nRecipesOnly=1\n")
        << QStringList{"\"P\" in <dir>/B, retries 0, jobs 2, fast 1",
                       "7 \"A\" on 1 = COM1, folder \"a\" = <dir>/B/a, recipes only 0, fast 0",
                       "12 \"B\" on 2 = COM2, folder \"B\" = <dir>/B/B, recipes only 1, fast 1"};

    QTest::newRow("[Site] after the units still sets their Fast")
        << QByteArray("[A]\nPort=1\n[Site]\nFast=1\nRetries=12\nJobs=100\n")
        << QStringList{"\"\" in <dir>, retries 12, jobs 100, fast 1",
                       "1 \"A\" on 1 = COM1, folder \"A\" = <dir>/A, recipes only 0, fast 1"};

    QTest::newRow("no [Site]: the site file's folder")
        << QByteArray("[Mixer 1]\nPort=3\n")
        << QStringList{"\"\" in <dir>, retries 1, jobs 8, fast 0",
                       "1 \"Mixer 1\" on 3 = COM3, folder \"Mixer 1\" = <dir>/Mixer 1, recipes "
                       "only 0, fast 0"};

    QTest::newRow("empty Folder: the site file's folder")
        << QByteArray("[Site]\nFolder=\n[A]\nPort=3\n")
        << QStringList{"\"\" in <dir>, retries 1, jobs 8, fast 0",
                       "3 \"A\" on 3 = COM3, folder \"A\" = <dir>/A, recipes only 0, fast 0"};

    QTest::newRow("keys and sections in any case, names as written")
        << QByteArray("[SITE]\nname=N\nFOLDER=Saved\nrEtRiEs=3\nJOBS=4\nfast=1\n"
                      "[mixer ONE]\nPORT=4\nfolder=m\nRECIPESONLY=1\nFAST=0\n")
        << QStringList{"\"N\" in <dir>/Saved, retries 3, jobs 4, fast 1",
                       "7 \"mixer ONE\" on 4 = COM4, folder \"m\" = <dir>/Saved/m, recipes "
                       "only 1, fast 0"};

    QTest::newRow("comments, blanks and trimmed values")
        << QByteArray("; a site\n"
                      "  # indented comment = [not a section]\n"
                      "\t\n"
                      "  [ Site ]  \n"
                      "  Name  =  Plant  North  \n"
                      "\t; Folder=Nowhere\n"
                      "[  Mixer 1  ]\n"
                      "Port = 5 \n"
                      "   \n"
                      "# [Mixer 2]\n")
        << QStringList{"\"Plant  North\" in <dir>, retries 1, jobs 8, fast 0",
                       "7 \"Mixer 1\" on 5 = COM5, folder \"Mixer 1\" = <dir>/Mixer 1, recipes "
                       "only 0, fast 0"};

    // Comments stand on lines of their own: after a value, ";" and "=" are the value's.
    QTest::newRow("value with ; and =")
        << QByteArray("[Site]\nName=North ; old=new\n[A]\nPort=6\n")
        << QStringList{"\"North ; old=new\" in <dir>, retries 1, jobs 8, fast 0",
                       "3 \"A\" on 6 = COM6, folder \"A\" = <dir>/A, recipes only 0, fast 0"};

    QTest::newRow("CRLF line ends, no end on the last line")
        << QByteArray("[Site]\r\nName=P\r\n\r\n[A]\r\nPort=/dev/ttyUSB0\r\nFolder=F")
        << QStringList{"\"P\" in <dir>, retries 1, jobs 8, fast 0",
                       "4 \"A\" on /dev/ttyUSB0 = path /dev/ttyUSB0, folder \"F\" = <dir>/F, "
                       "recipes only 0, fast 0"};

    QTest::newRow("COM numbers 1 to 10, with leading zeros")
        << QByteArray("[A]\nPort=01\n[B]\nPort=10\n[C]\nPort=007\n")
        << QStringList{"\"\" in <dir>, retries 1, jobs 8, fast 0",
                       "1 \"A\" on 01 = COM1, folder \"A\" = <dir>/A, recipes only 0, fast 0",
                       "3 \"B\" on 10 = COM10, folder \"B\" = <dir>/B, recipes only 0, fast 0",
                       "5 \"C\" on 007 = COM7, folder \"C\" = <dir>/C, recipes only 0, fast 0"};

    // As zcv's --port: anything that is neither a number nor an address is a device path.
    QTest::newRow("device paths")
        << QByteArray("[A]\nPort=/dev/ttyS0\n[B]\nPort=COM3\n[C]\nPort=ttyUSB1\n")
        << QStringList{"\"\" in <dir>, retries 1, jobs 8, fast 0",
                       "1 \"A\" on /dev/ttyS0 = path /dev/ttyS0, folder \"A\" = <dir>/A, recipes "
                       "only 0, fast 0",
                       "3 \"B\" on COM3 = path COM3, folder \"B\" = <dir>/B, recipes only 0, "
                       "fast 0",
                       "5 \"C\" on ttyUSB1 = path ttyUSB1, folder \"C\" = <dir>/C, recipes only "
                       "0, fast 0"};

    QTest::newRow("network addresses")
        << QByteArray("[A]\nPort=rfc2217://ds1.plant:4001\n[B]\nPort=tcp://[::1]:5000\n"
                      "[C]\nPort=socket://10.1.0.21:4002/\n")
        << QStringList{"\"\" in <dir>, retries 1, jobs 8, fast 0",
                       "1 \"A\" on rfc2217://ds1.plant:4001 = path rfc2217://ds1.plant:4001, "
                       "folder \"A\" = <dir>/A, recipes only 0, fast 0",
                       "3 \"B\" on tcp://[::1]:5000 = path tcp://[::1]:5000, folder \"B\" = "
                       "<dir>/B, recipes only 0, fast 0",
                       "5 \"C\" on socket://10.1.0.21:4002/ = path socket://10.1.0.21:4002/, "
                       "folder \"C\" = <dir>/C, recipes only 0, fast 0"};

    QTest::newRow("absolute folders")
        << QByteArray("[Site]\nFolder=/srv/plant\n[A]\nPort=1\nFolder=/mnt/usb/A\n[B]\nPort=2\n")
        << QStringList{"\"\" in /srv/plant, retries 1, jobs 8, fast 0",
                       "3 \"A\" on 1 = COM1, folder \"/mnt/usb/A\" = /mnt/usb/A, recipes only 0, "
                       "fast 0",
                       "6 \"B\" on 2 = COM2, folder \"B\" = /srv/plant/B, recipes only 0, fast 0"};

    QTest::newRow("folders cleaned, kept as written")
        << QByteArray("[Site]\nFolder=Old/../Saved/\n[A]\nPort=1\nFolder=Line 1/./A//\n")
        << QStringList{"\"\" in <dir>/Saved, retries 1, jobs 8, fast 0",
                       "3 \"A\" on 1 = COM1, folder \"Line 1/./A//\" = <dir>/Saved/Line 1/A, "
                       "recipes only 0, fast 0"};

    QTest::newRow("UTF-8 with a byte order mark")
        << QByteArray("\xef\xbb\xbf[Site]\nName=Werk S\xc3\xbc"
                      "d\n[Mischer \xc3\xa4]\nPort=1\n")
        << QStringList{"\"Werk S\u00fcd\" in <dir>, retries 1, jobs 8, fast 0",
                       "3 \"Mischer \u00e4\" on 1 = COM1, folder \"Mischer \u00e4\" = "
                       "<dir>/Mischer \u00e4, recipes only 0, fast 0"};

    QTest::newRow("a store with every key")
        << QByteArray("[Site]\nName=Plant North\nFolder=Backups\nstore=Git\n"
                      "Remote=ssh://git@backup.example:2222/plants.git\nBranch=north/mixers\n"
                      "Author=Plant IT <it@plant.example>\nRemoteKey=keys/plant-north\n"
                      "RemoteKnownHosts=/etc/zcv/known_hosts\n[A]\nPort=1\nFolder=Line 1/A\n")
        << QStringList{"\"Plant North\" in <dir>/Backups, retries 1, jobs 8, fast 0",
                       "10 \"A\" on 1 = COM1, folder \"Line 1/A\" = <dir>/Backups/Line 1/A, "
                       "recipes only 0, fast 0",
                       "store to \"ssh://git@backup.example:2222/plants.git\" on branch "
                       "\"north/mixers\" by \"Plant IT <it@plant.example>\", key "
                       "\"<dir>/keys/plant-north\", known hosts \"/etc/zcv/known_hosts\""};
    QTest::newRow("a store's branch made from the name, commits kept here")
        << QByteArray("[Site]\nName= -Plant  North (2)! \nStore=git\n[A]\nPort=1\n")
        << QStringList{"\"-Plant  North (2)!\" in <dir>, retries 1, jobs 8, fast 0",
                       "4 \"A\" on 1 = COM1, folder \"A\" = <dir>/A, recipes only 0, fast 0",
                       "store to \"\" on branch \"plant-north-2\" by \"\", key \"\", known "
                       "hosts \"\""};
    QTest::newRow("Latin-1") << QByteArray("[Site]\nName=Werk S\xfc"
                                           "d\n[Mischer \xe4]\nPort=1\n")
                             << QStringList{
                                    "\"Werk S\u00fcd\" in <dir>, retries 1, jobs 8, fast 0",
                                    "3 \"Mischer \u00e4\" on 1 = COM1, folder \"Mischer \u00e4\" = "
                                    "<dir>/Mischer \u00e4, recipes only 0, fast 0"};
}

void TestSiteFile::readsGoodFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, site);

    const QString path = dir_.filePath("plant.ini");
    writeFile(path, file);
    const Result<Site> read = readSiteFile(path);
    QVERIFY2(read, qPrintable(read ? QString() : read.text()));
    QCOMPARE(read->filePath, path);
    QCOMPARE(describe(*read), site.replaceInStrings("<dir>", dir_.path()));
}

// Each kind of address that git pushes to and the store takes; a path from the site file's
// folder, as Folder.
void TestSiteFile::storeRemoteForms_data()
{
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QString>("read"); // "<dir>": the site file's folder

    QTest::newRow("ssh") << "ssh://git@backup.example:2222/plants.git"
                         << "ssh://git@backup.example:2222/plants.git";
    QTest::newRow("https with a user") << "https://it@git.example/plants/north.git"
                                       << "https://it@git.example/plants/north.git";
    QTest::newRow("git") << "git://git.example/plants.git"
                         << "git://git.example/plants.git";
    QTest::newRow("file") << "file:///srv/git/plants.git"
                          << "file:///srv/git/plants.git";
    QTest::newRow("user@host:path") << "git@backup.example:plants.git"
                                    << "git@backup.example:plants.git";
    QTest::newRow("host:path") << "backup:plants.git"
                               << "backup:plants.git";
    QTest::newRow("a path") << "/srv/git/plants.git"
                            << "/srv/git/plants.git";
    QTest::newRow("a relative path") << "Server/plants.git"
                                     << "<dir>/Server/plants.git";
    QTest::newRow("a colon after a slash") << "./a:b.git"
                                           << "<dir>/a:b.git";
}

void TestSiteFile::storeRemoteForms()
{
    QFETCH(QString, remote);
    QFETCH(QString, read);
    const QString path = dir_.filePath("remote.ini");
    writeFile(path, "[Site]\nName=P\nStore=git\nRemote=" + remote.toUtf8() + "\n[A]\nPort=1\n");
    const Result<Site> site = readSiteFile(path);
    QVERIFY2(site, qPrintable(site ? QString() : site.text()));
    QCOMPARE(site->store.remote, read.replace("<dir>", dir_.path()));
}

void TestSiteFile::unitFolderBelowAnyRoot_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("unitFolder");

    QTest::newRow("relative") << "Mixer 1"
                              << "/srv/plant"
                              << "/srv/plant/Mixer 1";
    QTest::newRow("root with a slash") << "Mixer 1"
                                       << "/srv/plant/"
                                       << "/srv/plant/Mixer 1";
    QTest::newRow("below a folder") << "Line 2/Mixer"
                                    << "/srv"
                                    << "/srv/Line 2/Mixer";
    QTest::newRow("up and over") << "../other/M"
                                 << "/srv/plant"
                                 << "/srv/other/M";
    QTest::newRow("absolute") << "/mnt/usb/M"
                              << "/srv/plant"
                              << "/mnt/usb/M";
    QTest::newRow("relative root") << "M"
                                   << "backups"
                                   << "backups/M";
}

void TestSiteFile::unitFolderBelowAnyRoot()
{
    QFETCH(QString, folder);
    QFETCH(QString, root);
    QFETCH(QString, unitFolder);

    SiteUnit unit;
    unit.name = QStringLiteral("M");
    unit.folder = folder;
    QCOMPARE(Site().unitFolder(unit, root), unitFolder);
}

void TestSiteFile::refusesBadFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message"); // "<file>": the site file's path

    QTest::newRow("unit without Port")
        << QByteArray("[Site]\nName=P\n\n[Mixer 1]\nPort=1\n[Mixer 2]\nFolder=X\n")
        << "<file>:6: unit \"Mixer 2\" has no Port";
    QTest::newRow("empty Port") << QByteArray("[A]\nPort=\n") << "<file>:2: Port must not be empty";

    QTest::newRow("one COM number twice")
        << QByteArray("[A]\nPort=3\n[B]\nRecipesOnly=1\nPort=03\n")
        << "<file>:5: unit \"B\" is on the port of unit \"A\" (03)";
    QTest::newRow("one device path twice")
        << QByteArray("[A]\nPort=/dev/ttyUSB0\n[B]\nPort=2\n[C]\nPort= /dev/ttyUSB0 \n")
        << "<file>:6: unit \"C\" is on the port of unit \"A\" (/dev/ttyUSB0)";
    QTest::newRow("one address twice")
        << QByteArray("[A]\nPort=tcp://10.1.0.20:4001\n[B]\nPort=tcp://10.1.0.20:4001\n")
        << "<file>:4: unit \"B\" is on the port of unit \"A\" (tcp://10.1.0.20:4001)";

    QTest::newRow("a unit's name as another's folder")
        << QByteArray("[A]\nPort=1\nFolder=B\n[B]\nPort=2\n")
        << "<file>:4: unit \"B\" has the folder of unit \"A\" (B)";
    QTest::newRow("one folder in two cases")
        << QByteArray("[A]\nPort=1\nFolder=Mixer\n[B]\nPort=2\nFolder=MIXER\n")
        << "<file>:6: unit \"B\" has the folder of unit \"A\" (MIXER)";
    QTest::newRow("one folder spelled two ways")
        << QByteArray("[A]\nPort=1\nFolder=Line/A\n[B]\nPort=2\nFolder=Line//./A/\n")
        << "<file>:6: unit \"B\" has the folder of unit \"A\" (Line//./A/)";
    QTest::newRow("one folder, absolute and relative")
        << QByteArray("[Site]\nFolder=/srv/plant\n[A]\nPort=1\n[B]\nPort=2\nFolder=/srv/plant/a\n")
        << "<file>:7: unit \"B\" has the folder of unit \"A\" (/srv/plant/a)";
    QTest::newRow("unit names in two cases")
        << QByteArray("[Mixer]\nPort=1\n[C]\nPort=3\nFolder=mixer\n")
        << "<file>:5: unit \"C\" has the folder of unit \"Mixer\" (mixer)";

    QTest::newRow("address without port")
        << QByteArray("[A]\nPort=rfc2217://host\n")
        << "<file>:2: unit \"A\": the port is missing: add \":PORT\" after the host";
    QTest::newRow("address port out of range")
        << QByteArray("[A]\nPort=tcp://10.1.0.20:70000\n")
        << "<file>:2: unit \"A\": the port \"70000\" is no number from 1 to 65535";
    QTest::newRow("address of unknown kind")
        << QByteArray("[A]\nPort=telnet://host:23\n")
        << "<file>:2: unit \"A\": unknown kind \"telnet://\": use rfc2217://, tcp:// or socket://";
    QTest::newRow("COM number 0") << QByteArray("[A]\nPort=0\n")
                                  << "<file>:2: unit \"A\": a port number is 1 to 10, or give a "
                                     "device path";
    QTest::newRow("COM number 11") << QByteArray("[A]\nPort=1\n[B]\nPort=11\n")
                                   << "<file>:4: unit \"B\": a port number is 1 to 10, or give a "
                                      "device path";
    QTest::newRow("COM number beyond any int")
        << QByteArray("[A]\nPort=99999999999999999999\n")
        << "<file>:2: unit \"A\": a port number is 1 to 10, or give a device path";

    QTest::newRow("unknown key in a unit")
        << QByteArray("[Mixer 1]\nProt=3\n") << "<file>:2: unknown key \"Prot\" in [Mixer 1]";
    QTest::newRow("unit key in [Site]") << QByteArray("[site]\nPort=3\n[A]\nPort=1\n")
                                        << "<file>:2: unknown key \"Port\" in [site]";
    QTest::newRow("site key in a unit")
        << QByteArray("[A]\nPort=1\nJobs=2\n") << "<file>:3: unknown key \"Jobs\" in [A]";

    const QString retries = QStringLiteral("<file>:2: Retries must be a whole number from 0 on");
    const QString jobs = QStringLiteral("<file>:2: Jobs must be a whole number from 1 on");
    QTest::newRow("Retries negative") << QByteArray("[Site]\nRetries=-1\n") << retries;
    QTest::newRow("Retries in words") << QByteArray("[Site]\nRetries=two\n") << retries;
    QTest::newRow("Retries with a sign") << QByteArray("[Site]\nRetries=+1\n") << retries;
    QTest::newRow("Retries empty") << QByteArray("[Site]\nRetries=\n") << retries;
    QTest::newRow("Jobs zero") << QByteArray("[Site]\nJobs=0\n") << jobs;
    QTest::newRow("Jobs with a fraction") << QByteArray("[Site]\nJobs=2.5\n") << jobs;
    QTest::newRow("Jobs beyond any int") << QByteArray("[Site]\nJobs=99999999999\n") << jobs;
    QTest::newRow("Jobs with a unit") << QByteArray("[Site]\nJobs=4 x\n") << jobs;
    QTest::newRow("Fast 2 in [Site]")
        << QByteArray("[Site]\nFast=2\n") << "<file>:2: Fast must be 0 or 1";
    QTest::newRow("Fast yes in a unit")
        << QByteArray("[A]\nPort=1\nFast=yes\n") << "<file>:3: Fast must be 0 or 1";
    QTest::newRow("RecipesOnly true")
        << QByteArray("[A]\nPort=1\nRecipesOnly=true\n") << "<file>:3: RecipesOnly must be 0 or 1";
    QTest::newRow("RecipesOnly empty")
        << QByteArray("[A]\nPort=1\nRecipesOnly=\n") << "<file>:3: RecipesOnly must be 0 or 1";
    QTest::newRow("empty unit Folder")
        << QByteArray("[A]\nPort=1\nFolder=\n")
        << "<file>:3: Folder must not be empty: leave it out for the unit's name";

    QTest::newRow("key before any section") << QByteArray("; plant\nName=P\n[A]\nPort=1\n")
                                            << "<file>:2: key \"Name\" before any section";
    QTest::newRow("line without =") << QByteArray("[A]\nPort 3\n")
                                    << "<file>:2: \"Port 3\" is no [section], key=value or comment";
    QTest::newRow("no key before =")
        << QByteArray("[A]\n  = 3\n") << "<file>:2: \"= 3\" has no key before \"=\"";
    QTest::newRow("section header not closed")
        << QByteArray("[A]\nPort=1\n[Mixer 1\n")
        << "<file>:3: section header \"[Mixer 1\" does not end with \"]\"";
    QTest::newRow("comment after a section header")
        << QByteArray("[Mixer 1] ; main\n")
        << "<file>:1: section header \"[Mixer 1] ; main\" does not end with \"]\"";
    QTest::newRow("section without a name")
        << QByteArray("[A]\nPort=1\n[ ]\n") << "<file>:3: section header \"[ ]\" has no name";

    QTest::newRow("unit twice") << QByteArray("[A]\nPort=1\n\n[a]\nPort=2\n")
                                << "<file>:4: duplicate section [a] (first on line 1)";
    QTest::newRow("[Site] twice") << QByteArray("[Site]\nName=P\n[A]\nPort=1\n[SITE]\n")
                                  << "<file>:5: duplicate section [SITE] (first on line 1)";
    QTest::newRow("key twice in a unit") << QByteArray("[A]\nPort=1\nport=2\n")
                                         << "<file>:3: duplicate key \"port\" in [A] (first on "
                                            "line 2)";
    QTest::newRow("key twice in [Site]")
        << QByteArray("[Site]\nJobs=2\nName=P\nJobs=3\n[A]\nPort=1\n")
        << "<file>:4: duplicate key \"Jobs\" in [Site] (first on line 2)";
    QTest::newRow("names with percent signs as written")
        << QByteArray("[Mixer %1]\nPort=1\nPort=2\n")
        << "<file>:3: duplicate key \"Port\" in [Mixer %1] (first on line 2)";

    const QString noUnit =
        QStringLiteral("<file>: no unit: add a section with a Port for each unit");
    QTest::newRow("empty file") << QByteArray() << noUnit;
    QTest::newRow("only comments") << QByteArray("; nothing yet\n\n# still nothing\n") << noUnit;
    QTest::newRow("only [Site]") << QByteArray("[Site]\nName=P\nFolder=B\n") << noUnit;

    // The first faulty line is named before what the units lack together.
    QTest::newRow("a line's fault before the units' checks")
        << QByteArray("[A]\n[B]\nPort=1\nBogus=1\n") << "<file>:4: unknown key \"Bogus\" in [B]";

    QTest::newRow("too large") << QByteArray("[A]\nPort=1\n") + QByteArray(1024 * 1024, '\n')
                               << "<file>: larger than 1 MiB, too large for a site file";

    // The store's keys: line 4 holds the key of each row below.
    const QByteArray store = "[Site]\nName=P\nStore=git\n";
    const QByteArray unit = "\n[A]\nPort=1\n";
    const QString forms = "give ssh://, https://, git://, file://, user@host:path or a path";
    QTest::newRow("Store of another kind") << QByteArray("[Site]\nName=P\nStore=svn\n") + unit
                                           << "<file>:3: Store must be git, or left out";
    QTest::newRow("Remote running a command")
        << store + "Remote=ext::sh -c touch% /tmp/x" + unit
        << "<file>:4: Remote \"ext::sh -c touch% /tmp/x\" names a remote helper: " + forms;
    QTest::newRow("Remote on a file descriptor")
        << store + "Remote=fd::17" + unit
        << "<file>:4: Remote \"fd::17\" names a remote helper: " + forms;
    QTest::newRow("Remote as an option") << store + "Remote=--upload-pack=touch /tmp/x" + unit
                                         << "<file>:4: Remote must not begin with \"-\"";
    QTest::newRow("Remote's host as an option")
        << store + "Remote=ssh://-oProxyCommand=touch /tmp/x/plants.git" + unit
        << "<file>:4: Remote's host must not begin with \"-\"";
    QTest::newRow("Remote over plain http, its password masked")
        << store + "Remote=http://it:s3cret@git.example/plants.git" + unit
        << "<file>:4: Remote \"http://it:***@git.example/plants.git\" is of a kind the store "
           "does not take: " +
               forms;
    QTest::newRow("Remote empty")
        << store + "Remote=" + unit
        << "<file>:4: Remote must not be empty: leave it out to keep the commits in the site's "
           "folder";
    const QString noBranch = "<file>:4: Branch \"%1\" is no name git takes for a branch: %2";
    QTest::newRow("Branch as an option")
        << store + "Branch=-f" + unit << noBranch.arg("-f", "it begins with \"-\"");
    QTest::newRow("Branch with ..")
        << store + "Branch=plant..north" + unit << noBranch.arg("plant..north", "it holds \"..\"");
    QTest::newRow("Branch with a blank")
        << store + "Branch=plant north" + unit << noBranch.arg("plant north", "it holds a blank");
    QTest::newRow("Branch ending in .lock")
        << store + "Branch=plants/north.lock" + unit
        << noBranch.arg("plants/north.lock", "a part ends with \".lock\"");
    QTest::newRow("Branch HEAD") << store + "Branch=HEAD" + unit
                                 << noBranch.arg("HEAD", "git keeps \"HEAD\" for itself");
    QTest::newRow("Author without an address")
        << store + "Author=Plant IT" + unit << "<file>:4: Author must be written as Name <email>";
    QTest::newRow("RemoteKey with a double quote")
        << store + "RemoteKey=/etc/zcv/\"key\"" + unit
        << "<file>:4: RemoteKey must name a file, without a double quote";
    QTest::newRow("neither Branch nor Name") << QByteArray("[Site]\nStore=git\n") + unit
                                             << "<file>:2: Store=git needs a Branch, or a Name to "
                                                "make it from";
    QTest::newRow("a store's key without a store")
        << QByteArray("[Site]\nName=P\nBranch=p\n") + unit << "<file>:3: Branch needs Store=git";
    QTest::newRow("a unit outside the store's folder")
        << store + unit + "Folder=/mnt/usb/A\n"
        << "<file>:7: unit \"A\": its folder /mnt/usb/A lies outside the site's folder <dir>, "
           "which the store keeps";
    QTest::newRow("a unit in the repository's own folder")
        << store + unit + "Folder=.git/A\n"
        << "<file>:7: unit \"A\": its folder <dir>/.git/A lies in the repository's own \".git\" "
           "folder";
}

void TestSiteFile::refusesBadFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);

    const QString path = dir_.filePath("bad site.ini");
    writeFile(path, file);
    const Result<Site> read = readSiteFile(path);
    QVERIFY2(!read, qPrintable(read ? describe(*read).join('\n') : QString()));
    QCOMPARE(read.text(), message.replace("<file>", path).replace("<dir>", dir_.path()));
    QCOMPARE(read.kind(), FailureKind::Usage);
}

void TestSiteFile::unreadableFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing") << "missing.ini"
                             << "No such file or directory";
    QTest::newRow("a folder") << "folder.ini"
                              << "file to open is a directory";
}

void TestSiteFile::unreadableFile()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);

    QVERIFY(QDir(dir_.path()).mkpath("folder.ini"));
    const QString path = dir_.filePath(name);
    const Result<Site> read = readSiteFile(path);
    QVERIFY(!read);
    QCOMPARE(read.text(), QStringLiteral("cannot read %1: %2").arg(path, reason));
    QCOMPARE(read.kind(), FailureKind::BadFile);
}

namespace {

// A site file with everything a technician may write: comments, keys the window does not show,
// blank lines, a key written in its own case.
const char* const HandWritten = "; Plant North, three mixers\n"
                                "[Site]\n"
                                "Name=Plant North\n"
                                "; below this file\n"
                                "Folder=Backups\n"
                                "Retries=2\n"
                                "Store=git\n"
                                "Remote=ssh://git@backup.example/plants.git\n"
                                "\n"
                                "[Mixer 1]\n"
                                "port=rfc2217://10.1.0.20:4001\n"
                                "Fast=1\n"
                                "\n"
                                "# the old one, going in spring\n"
                                "[Mixer 2]\n"
                                "Port=/dev/ttyUSB1\n"
                                "RecipesOnly=1\n"
                                "\n"
                                "[Mixer 3]\n"
                                "Port=3\n";

Site readText(const QString& dir, const QByteArray& text)
{
    const QString path = QDir(dir).filePath("site.ini");
    writeFile(path, text);
    Result<Site> read = readSiteFile(path);
    if (!read) {
        qFatal("%s", qPrintable(read.text()));
    }
    return *read;
}

} // namespace

void TestSiteFile::writesBackWhatItRead_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("LF") << QByteArray(HandWritten);
    QTest::newRow("CR LF") << QByteArray(HandWritten).replace("\n", "\r\n");
    QTest::newRow("no [Site], no end of line") << QByteArray("[A]\nPort=1");
}

void TestSiteFile::writesBackWhatItRead()
{
    QFETCH(QByteArray, file);
    const Site site = readText(dir_.path(), file);
    const QString text = QString::fromUtf8(file);
    const QString lineEnd = text.contains("\r\n") ? "\r\n" : "\n";
    QCOMPARE(siteFileText(site, text), text.endsWith('\n') ? text : text + lineEnd);
}

void TestSiteFile::editsKeepWhatTheyDoNotTouch()
{
    Site site = readText(dir_.path(), HandWritten);
    site.name = "Plant North (new)";
    site.units[0].name = "Mixer One"; // its folder stays "Mixer 1"
    site.units[1].port = "/dev/ttyUSB2";
    site.units[1].recipesOnly = false;
    site.units.removeAt(2);
    SiteUnit added;
    added.name = "Mixer 4";
    added.port = "tcp://10.1.0.21:4001";
    added.folder = "Mixer 4";
    added.recipesOnly = true;
    site.units.append(added);

    const QString text = siteFileText(site, HandWritten);
    QCOMPARE(text, QStringLiteral("; Plant North, three mixers\n"
                                  "[Site]\n"
                                  "Name=Plant North (new)\n"
                                  "; below this file\n"
                                  "Folder=Backups\n"
                                  "Retries=2\n"
                                  "Store=git\n"
                                  "Remote=ssh://git@backup.example/plants.git\n"
                                  "\n"
                                  "[Mixer One]\n"
                                  "port=rfc2217://10.1.0.20:4001\n"
                                  "Fast=1\n"
                                  "Folder=Mixer 1\n"
                                  "\n"
                                  "# the old one, going in spring\n"
                                  "[Mixer 2]\n"
                                  "Port=/dev/ttyUSB2\n"
                                  "RecipesOnly=0\n"
                                  "\n"
                                  "[Mixer 4]\n"
                                  "Port=tcp://10.1.0.21:4001\n"
                                  "RecipesOnly=1\n"));
    // What zcv site reads from it is what was edited.
    const Site back = readText(dir_.path(), text.toUtf8());
    QCOMPARE(back.name, site.name);
    QCOMPARE(back.retries, 2);
    // The store stays; its branch, made from the name, follows it.
    QCOMPARE(back.store.remote, site.store.remote);
    QCOMPARE(back.store.branch, "plant-north-new");
    QCOMPARE(back.units.size(), 3);
    QCOMPARE(back.units[0].folder, "Mixer 1");
    QVERIFY(back.units[0].fast);
    QCOMPARE(back.units[1].port, "/dev/ttyUSB2");
    QCOMPARE(back.units[2].name, "Mixer 4");
    QVERIFY(back.units[2].recipesOnly);
}

void TestSiteFile::newSite()
{
    Site site;
    site.name = "Plant South";
    SiteUnit unit;
    unit.name = "Mixer 1";
    unit.port = "/dev/ttyUSB0";
    unit.folder = "Mixer 1";
    site.units.append(unit);
    QCOMPARE(siteFileText(site, {}),
             QStringLiteral("[Site]\nName=Plant South\n\n[Mixer 1]\nPort=/dev/ttyUSB0\n"));
}

QTEST_MAIN(TestSiteFile)
#include "tst_sitefile.moc"
