#pragma once

#include "Mailbox.h"

#include <QObject>
#include <QString>

#include <mutex>

namespace zcv {

// The one-line status of the main window. Jobs write their progress and outcome here and
// read it back ("Finished", "Upgrade Cancelled"), so it holds exactly the text last written,
// plus any progress dots appended since. Jobs write it on their line thread while the window
// adds dots and clears it on its own: it holds its text under a lock, and its signals always
// come on its own thread, in the order of the writes (a write from another thread is heard
// there a moment later). A listener shows text() as it stands when it hears a change.
class StatusLine : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    QString text() const;
    // Replaces the whole text.
    void set(const QString& text);
    void clear() { set(QString()); }
    // One progress dot of the one-second timer.
    void appendDot();

signals:
    // A job wrote a new text.
    void written(const QString& text);
    // The text changed, by a write or a dot.
    void changed(const QString& text);

private:
    // Emits on this object's thread.
    void tell(QString text, bool written);

    mutable std::mutex mutex_;
    QString text_;
    Mailbox mail_;
};

} // namespace zcv
