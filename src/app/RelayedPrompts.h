#pragma once

#include "Mailbox.h"
#include "UserPrompts.h"

#include <QObject>

#include <condition_variable>
#include <functional>
#include <mutex>

namespace zcv {

// The questions of a job that runs on a line thread, asked on the front end's thread (where
// the window's dialogs must open) while the job's thread waits for the answer. Withdrawn
// questions, and any asked after, get the answer of Cancel at once, so that nothing waits on
// a question that nobody will answer.
class RelayedPrompts final : public UserPrompts
{
public:
    // front answers on the thread of its mailbox.
    RelayedPrompts(UserPrompts& front, Mailbox& frontMail) : front_(front), frontMail_(frontMail) {}

    void inform(const QString& text) override;
    bool confirmOkCancel(const QString& text) override;
    QString chooseOpenFile(const FileChoice& choice) override;
    QString chooseSaveFile(const FileChoice& choice) override;

    // From any thread: the open question and later ones are answered Cancel, until reopen().
    void withdraw();
    void reopen();

private:
    template <typename T> T ask(std::function<T(UserPrompts&)> question, T cancelAnswer);

    UserPrompts& front_;
    Mailbox& frontMail_;
    std::mutex mutex_;
    std::condition_variable answered_;
    bool withdrawn_ = false;
};

} // namespace zcv
