#pragma once

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace zsim {

// Saves the unit's settings file on a thread of its own, so that the line never waits for the
// disk: a save ends with a sync to disk, which on a busy machine can take longer than the
// utility waits for a reply. Only the newest settings are written; what is pending when the
// saver goes is written before it goes.
class StateSaver
{
public:
    // Writes one whole file; false on failure, which the saver reports on standard error.
    using Writer = std::function<bool(const QString& path, const QByteArray& json, QString* error)>;

    explicit StateSaver(QString path, Writer writer = writeWhole);
    ~StateSaver();
    StateSaver(const StateSaver&) = delete;
    StateSaver& operator=(const StateSaver&) = delete;

    // Hands the settings over and returns at once.
    void save(QByteArray json);

    // Replaces the file at path by one holding json, complete or not at all.
    static bool writeWhole(const QString& path, const QByteArray& json, QString* error);

private:
    void run();

    const QString path_;
    const Writer writer_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<QByteArray> pending_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace zsim
