#pragma once

#include "Console.h"

#include "app/UserPrompts.h"

#include <optional>

namespace zcv::cli {

// The questions and file choices of a job, answered from zcv's arguments, or from standard
// input when the arguments leave a question open. Messages go to standard error.
class ConsolePrompts final : public UserPrompts
{
public:
    explicit ConsolePrompts(Console& console) : console_(console) {}

    // The answer to every OK/Cancel question (--yes, --overwrite); unset asks on standard input.
    void setConfirmAnswer(std::optional<bool> answer) { confirmAnswer_ = answer; }
    // Whether a message waits for Enter before the job goes on, as a message box waits for OK.
    void setWaitAfterMessages(bool wait) { waitAfterMessages_ = wait; }
    // The files that the job's open and save dialogs would offer; empty cancels the dialog.
    void setOpenFile(const QString& path) { openFile_ = path; }
    void setSaveFile(const QString& path) { saveFile_ = path; }

    void inform(const QString& text) override;
    bool confirmOkCancel(const QString& text) override;
    QString chooseOpenFile(const FileChoice& choice) override;
    QString chooseSaveFile(const FileChoice& choice) override;

private:
    void show(const QString& text);

    Console& console_;
    std::optional<bool> confirmAnswer_;
    bool waitAfterMessages_ = false;
    QString openFile_;
    QString saveFile_;
};

} // namespace zcv::cli
