#pragma once

#include "app/UserPrompts.h"

#include <QList>
#include <QStringList>

namespace zcv::test {

// Answers questions and file choices from a script and records what was asked.
class ScriptedPrompts final : public UserPrompts
{
public:
    void inform(const QString& text) override { messages.append(text); }
    bool confirmOkCancel(const QString& text) override
    {
        questions.append(text);
        return confirmAnswers.isEmpty() ? false : confirmAnswers.takeFirst();
    }
    QString chooseOpenFile(const FileChoice& choice) override
    {
        fileChoices.append(choice);
        return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
    }
    QString chooseSaveFile(const FileChoice& choice) override
    {
        fileChoices.append(choice);
        return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
    }

    QList<bool> confirmAnswers;
    QStringList openAnswers;
    QStringList saveAnswers;

    QStringList messages;
    QStringList questions;
    QList<FileChoice> fileChoices;
};

} // namespace zcv::test
