/*
 * Carries a prompt from a job's thread to the front end's thread and holds the job until an answer
 * or a withdrawal comes. The four prompts all go through ask, each with its own answer type and
 * its own value for Cancel. One mutex guards the withdrawn flag and the answer, and answered_
 * wakes the waiting job for either.
 */
#include "RelayedPrompts.h"

#include <QThread>

#include <memory>
#include <optional>

namespace zcv {

template <typename T> T RelayedPrompts::ask(std::function<T(UserPrompts&)> question, T cancelAnswer)
{
    // Posting and then waiting here would block the very event loop that has to run the question.
    if (QThread::currentThread() == frontMail_.thread()) {
        return question(front_); // asked on the front end's own thread
    }
    // Shared, because after a withdrawal ask returns while the posted question may still run and
    // store its answer.
    auto answer = std::make_shared<std::optional<T>>();
    {
        const std::lock_guard lock(mutex_);
        if (withdrawn_) {
            return cancelAnswer;
        }
    }
    frontMail_.post([this, answer, question = std::move(question)] {
        T given = question(front_);
        const std::lock_guard lock(mutex_);
        *answer = std::move(given);
        answered_.notify_all();
    });
    std::unique_lock lock(mutex_);
    answered_.wait(lock, [&] { return answer->has_value() || withdrawn_; });
    // An answer that is already there wins over a withdrawal.
    return answer->has_value() ? **answer : cancelAnswer;
}

void RelayedPrompts::inform(const QString& text)
{
    ask<bool>(
        [text](UserPrompts& p) {
            p.inform(text);
            return true;
        },
        false);
}

bool RelayedPrompts::confirmOkCancel(const QString& text)
{
    return ask<bool>([text](UserPrompts& p) { return p.confirmOkCancel(text); }, false);
}

QString RelayedPrompts::chooseOpenFile(const FileChoice& choice)
{
    return ask<QString>([choice](UserPrompts& p) { return p.chooseOpenFile(choice); }, {});
}

QString RelayedPrompts::chooseSaveFile(const FileChoice& choice)
{
    return ask<QString>([choice](UserPrompts& p) { return p.chooseSaveFile(choice); }, {});
}

void RelayedPrompts::withdraw()
{
    const std::lock_guard lock(mutex_);
    withdrawn_ = true;
    answered_.notify_all();
}

void RelayedPrompts::reopen()
{
    const std::lock_guard lock(mutex_);
    withdrawn_ = false;
}

} // namespace zcv
