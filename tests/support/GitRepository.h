#pragma once

// git of this machine, for the tests of a site's store: repositories made and read through git
// itself, each command a Run, which a failing check shows with its output.

#include "ProgramRun.h"

#include <QStandardPaths>

namespace zcv::test {

inline QString gitProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("git"));
}

// git on the repository gitDir (a bare one, or a work tree's ".git").
inline Run gitOn(const QString& gitDir, const QStringList& arguments)
{
    return runProgram(gitProgram(), QStringList{QStringLiteral("--git-dir=") + gitDir} + arguments);
}

inline bool makeBareRepository(const QString& path)
{
    return runProgram(gitProgram(), {QStringLiteral("init"), QStringLiteral("--quiet"),
                                     QStringLiteral("--bare"), QStringLiteral("--"), path})
               .exitCode == 0;
}

// The subjects of ref's commits, newest first; none when there is no such ref.
inline QStringList commitSubjects(const QString& gitDir, const QString& ref)
{
    const Run log = gitOn(
        gitDir, {QStringLiteral("log"), QStringLiteral("--format=%s"), ref, QStringLiteral("--")});
    return log.exitCode == 0 ? log.out.split(u'\n', Qt::SkipEmptyParts) : QStringList();
}

// What rev ("plant-north", "plant-north:Mixer 1/Recipes.ZC5") names; empty when nothing.
inline QString objectOf(const QString& gitDir, const QString& rev)
{
    const Run parse = gitOn(gitDir, {QStringLiteral("rev-parse"), QStringLiteral("--verify"),
                                     QStringLiteral("--quiet"), rev});
    return parse.out.trimmed();
}

// The blob git would make of the file at path: equal to a commit's blob exactly when the bytes
// are.
inline QString blobOfFile(const QString& path)
{
    return runProgram(gitProgram(), {QStringLiteral("hash-object"), QStringLiteral("--"), path})
        .out.trimmed();
}

// The paths a commit holds, sorted.
inline QStringList pathsAt(const QString& gitDir, const QString& rev)
{
    const Run tree = gitOn(gitDir, {QStringLiteral("ls-tree"), QStringLiteral("-r"),
                                    QStringLiteral("--name-only"), rev});
    QStringList paths = tree.out.split(u'\n', Qt::SkipEmptyParts);
    paths.sort();
    return paths;
}

} // namespace zcv::test
