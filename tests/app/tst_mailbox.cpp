// The mailbox that hands functions between threads: in order, across the mailboxes of one
// thread too, and each function once.

#include "CallThere.h"

#include "app/Mailbox.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

using namespace zcv;
using namespace zcv::test;

class TestMailbox : public QObject
{
    Q_OBJECT
private slots:
    void runsInTheOrderOfPostingAcrossMailboxes();
    void callWaitsForTheOtherThread();
};

// A status text, then the job's end, then a later text: posted to two mailboxes of one thread,
// they must run as posted, or the end is heard before the text that came first.
void TestMailbox::runsInTheOrderOfPostingAcrossMailboxes()
{
    Mailbox status;
    Mailbox session;
    QStringList ran;
    status.post([&] { ran << "text 1"; });
    session.post([&] { ran << "end"; });
    status.post([&] { ran << "text 2"; });
    QCoreApplication::processEvents();
    QCOMPARE(ran, QStringList({"text 1", "end", "text 2"}));
}

void TestMailbox::callWaitsForTheOtherThread()
{
    QThread other;
    Mailbox there;
    there.moveToThread(&other);
    other.start();
    QThread* ranOn = nullptr;
    callThere(there, [&] { ranOn = QThread::currentThread(); });
    QCOMPARE(ranOn, &other);
    other.quit();
    other.wait();
}

QTEST_GUILESS_MAIN(TestMailbox)
#include "tst_mailbox.moc"
