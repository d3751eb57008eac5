#pragma once

#include <QObject>
#include <QString>

namespace zcv {

// The one-line status of the main window. Jobs write their progress and outcome here and
// read it back ("Finished", "Upgrade Cancelled"), so it holds exactly the text last written,
// plus any progress dots appended since.
class StatusLine : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    QString text() const { return text_; }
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
    QString text_;
};

} // namespace zcv
