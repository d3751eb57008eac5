#pragma once

#include "app/UserPrompts.h"

#include <QEventLoop>
#include <QList>
#include <QStringList>

#include <functional>

namespace zcv::test {

// Answers questions and file choices from a script and records what was asked.
class ScriptedPrompts final : public UserPrompts
{
public:
    void inform(const QString& text) override
    {
        asked();
        messages.append(text);
    }
    bool confirmOkCancel(const QString& text) override
    {
        asked();
        questions.append(text);
        if (!stayedOpen()) {
            return false;
        }
        return confirmAnswers.isEmpty() ? false : confirmAnswers.takeFirst();
    }
    QString chooseOpenFile(const FileChoice& choice) override
    {
        asked();
        fileChoices.append(choice);
        if (!stayedOpen()) {
            return QString();
        }
        return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
    }
    QString chooseSaveFile(const FileChoice& choice) override
    {
        asked();
        fileChoices.append(choice);
        if (!stayedOpen()) {
            return QString();
        }
        return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
    }
    void dismissOpen() override
    {
        ++dismissed;
        if (open_) {
            open_->quit();
        }
    }
    bool isOpen() const { return open_ != nullptr; }

    // Runs whenever a question or a dialog comes up, so that a test can look at the window
    // while the box is open.
    std::function<void()> onAsk;
    // Questions and file choices stay open, as a modal dialog does, until dismissOpen() closes
    // them as their Cancel would.
    bool holdOpen = false;
    int dismissed = 0;

    QList<bool> confirmAnswers;
    QStringList openAnswers;
    QStringList saveAnswers;

    QStringList messages;
    QStringList questions;
    QList<FileChoice> fileChoices;

private:
    // False when the question was held open and then dismissed.
    bool stayedOpen()
    {
        if (!holdOpen) {
            return true;
        }
        QEventLoop loop;
        open_ = &loop;
        loop.exec();
        open_ = nullptr;
        return false;
    }
    void asked()
    {
        if (onAsk) {
            onAsk();
        }
    }

    QEventLoop* open_ = nullptr;
};

} // namespace zcv::test
