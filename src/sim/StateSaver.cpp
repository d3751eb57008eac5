/*
 * Passes JSON from the caller to a worker thread through a single optional slot, guarded by one
 * mutex together with the stop flag. The destructor sets that flag, wakes the worker and joins it.
 */
#include "StateSaver.h"

#include <QSaveFile>

#include <cstdio>

namespace zsim {

// The thread starts here and run() uses every other member, so thread_ must stay declared last.
StateSaver::StateSaver(QString path, Writer writer)
    : path_(std::move(path)), writer_(std::move(writer)), thread_([this] { run(); })
{}

StateSaver::~StateSaver()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void StateSaver::save(QByteArray json)
{
    {
        const std::lock_guard lock(mutex_);
        pending_ = std::move(json);
    }
    wake_.notify_one();
}

bool StateSaver::writeWhole(const QString& path, const QByteArray& json, QString* error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(json) < 0 || !f.commit()) {
        *error = f.errorString();
        return false;
    }
    return true;
}

void StateSaver::run()
{
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return pending_ || stopping_; });
        if (!pending_) {
            return; // stopping, and everything is written
        }
        const QByteArray json = std::move(*pending_);
        pending_.reset();
        // The slot is already empty, so save() can refill it during a slow write; the wait's
        // predicate then sees it without another wake-up.
        lock.unlock();
        QString error;
        if (!writer_(path_, json, &error)) {
            std::fprintf(stderr, "zcv-sim: cannot save %s: %s\n", qPrintable(path_),
                         qPrintable(error));
        }
        lock.lock();
    }
}

} // namespace zsim
