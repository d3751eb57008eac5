/*
 * Saves bytes through a QSaveFile and turns a failure into text.
 */
#include "WholeFile.h"

#include <QDir>
#include <QSaveFile>

namespace zcv {

Result<void> writeWholeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // The tests run in order: a failed open or a short write skips commit, and the unfinished file
    // is then discarded.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        return Failure{FailureKind::DiskWrite,
                       QStringLiteral("cannot write %1: %2")
                           .arg(QDir::toNativeSeparators(path), file.errorString())};
    }
    return {};
}

} // namespace zcv
