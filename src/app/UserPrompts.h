#pragma once

#include <QString>

namespace zcv {

// What a file dialog offers: its initial name and its one filter ("(*.txt)|*.txt" is the
// description "(*.txt)" with the pattern "*.txt").
struct FileChoice
{
    QString initialName;
    QString filterDescription;
    QString filterPattern;
    bool mustExist = false;
};

// The questions, messages and file choices of the jobs. The window shows message boxes and
// dialogs; zcv answers from its arguments; tests answer from a script.
class UserPrompts
{
public:
    virtual ~UserPrompts() = default;

    // A message with an OK button.
    virtual void inform(const QString& text) = 0;
    // An error question with OK and Cancel, Cancel the default; true for OK.
    virtual bool confirmOkCancel(const QString& text) = 0;
    // A file to read or to write; the empty text when the user cancels.
    virtual QString chooseOpenFile(const FileChoice& choice) = 0;
    virtual QString chooseSaveFile(const FileChoice& choice) = 0;
    // Closes an open question or dialog as its Cancel would: the job that asked it was stopped
    // or the program is closing.
    virtual void dismissOpen() {}
};

} // namespace zcv
