#pragma once

#include "app/UserPrompts.h"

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
        return confirmAnswers.isEmpty() ? false : confirmAnswers.takeFirst();
    }
    QString chooseOpenFile(const FileChoice& choice) override
    {
        asked();
        fileChoices.append(choice);
        return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
    }
    QString chooseSaveFile(const FileChoice& choice) override
    {
        asked();
        fileChoices.append(choice);
        return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
    }

    // Runs whenever a question or a dialog comes up, so that a test can look at the window
    // while the box is open.
    std::function<void()> onAsk;

    QList<bool> confirmAnswers;
    QStringList openAnswers;
    QStringList saveAnswers;

    QStringList messages;
    QStringList questions;
    QList<FileChoice> fileChoices;

private:
    void asked()
    {
        if (onAsk) {
            onAsk();
        }
    }
};

} // namespace zcv::test
