#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace zcv::test {

inline QByteArray pairSwapped(QByteArray bytes)
{
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        std::swap(bytes[i], bytes[i + 1]);
    }
    return bytes;
}

// A working image of `length` bytes (as it is sent) holding `version` and a 00 at 0-based
// offset 16. The other bytes run through every value, the framing bytes 02, 03 and 10 included.
inline QByteArray workingImage(qsizetype length, const QByteArray& version)
{
    QByteArray bytes(length, '\0');
    for (qsizetype i = 0; i < length; ++i) {
        bytes[i] = char(i * 7 + 3);
    }
    bytes.replace(16, version.size() + 1, version + '\0');
    return bytes.left(length);
}

// Image files in a temporary folder. The file holds the working image with its pairs swapped.
class ImageFiles
{
public:
    QString write(const QString& name, const QByteArray& working)
    {
        return writeRaw(name, pairSwapped(working));
    }
    QString writeRaw(const QString& name, const QByteArray& fileBytes)
    {
        const QString path = dir_.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(fileBytes) != fileBytes.size()) {
            return {};
        }
        return path;
    }
    QString path(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

} // namespace zcv::test
