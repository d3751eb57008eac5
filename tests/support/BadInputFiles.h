#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <sys/resource.h>

namespace zcv::test {

// Damaged or hostile input files for the readers' tests, and what such a test checks around
// them: files left open, memory taken.

// Bytes of every value in a fixed random order; with withMarker false, without any "@".
inline QByteArray binaryGarbage(qsizetype size, bool withMarker)
{
    QRandomGenerator random(20261215);
    QByteArray bytes(size, '\0');
    for (char& c : bytes) {
        c = char(random.bounded(256));
        if (!withMarker && c == '@') {
            c = '#';
        }
    }
    return bytes;
}

// Writes head, then size bytes of fill, then tail, in blocks: a 100 MB file without 100 MB
// in memory.
inline void writeLargeFile(const QString& path, const QByteArray& head, qint64 size, char fill,
                           const QByteArray& tail = {})
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(head), head.size());
    const QByteArray block(1 << 20, fill);
    for (qint64 left = size; left > 0; left -= block.size()) {
        const qint64 n = qMin<qint64>(left, block.size());
        QCOMPARE(f.write(block.constData(), n), n);
    }
    QCOMPARE(f.write(tail), tail.size());
}

// The file of one case of a table: head, then size bytes of fill, then tail.
struct FileCase
{
    QByteArray head;
    qint64 size = 0;
    char fill = 'x';
    QByteArray tail;
};

inline FileCase fileOf(const QByteArray& head, qint64 size = 0, char fill = 'x',
                       const QByteArray& tail = {})
{
    return FileCase{head, size, fill, tail};
}

inline void writeLargeFile(const QString& path, const FileCase& file)
{
    writeLargeFile(path, file.head, file.size, file.fill, file.tail);
}

// Files and other descriptors this process holds open.
inline qsizetype openDescriptors()
{
    return QDir(QStringLiteral("/proc/self/fd"))
        .entryList(QDir::NoDotAndDotDot | QDir::AllEntries)
        .size();
}

// The most memory this process has held so far, in MiB.
inline qint64 peakMemoryMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace zcv::test

Q_DECLARE_METATYPE(zcv::test::FileCase)
