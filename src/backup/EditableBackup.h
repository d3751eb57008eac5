#pragma once

#include "link/Result.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace zcv {

// The lines of a backup file before its values, kept byte for byte.
struct BackupFileHead
{
    QByteArray header; // the header line with its CR LF; empty in a file without one
    QByteArray labels; // the label line with its CR LF
    QByteArray marker; // "@" CR LF
    QStringList names; // the label line's names in file order, "Recipe No." left out
    // The restore's test: the text before the "@" does not begin with "Zelto-Control V".
    bool earlierFormat = true;

    // The lines as a save writes them: the header line keeps its identification and takes the
    // time of the save (a header line from which no identification can be told apart without
    // changing the restore's test stays as it is).
    QByteArray bytes(const QDateTime& when, const QLocale& locale) const;
};

// One value line of Recipes.ZC5: the recipe and its values, up to where the unit stopped.
struct RecipeLine
{
    int recipe = 0;
    QList<QByteArray> values;
    QByteArray text;     // the line as read, CR LF included
    bool edited = false; // made anew from recipe and values when saved

    QByteArray bytes() const;
};

// The value line of System.ZC5: the values up to where the unit stopped.
struct SystemLine
{
    QList<QByteArray> values;
    QByteArray text; // as read, CR LF included; empty in a file that ends after its "@"
    bool edited = false;

    QByteArray bytes() const;
};

// A value as it was and as it is now.
struct ValueChange
{
    QByteArray before;
    QByteArray after;
    bool secret = false; // the password: neither is shown

    bool changed() const { return before != after; }
};

// A backup folder's pair read as the backup writes it, edited, and written back as the backup
// would write it: the lines before the values as they stand, the lines of untouched recipes
// byte for byte, the recipes in ascending number, CR LF. A value is set only where the unit
// gave one, and only to a value that a restore of the file takes (see restorableValue).
class EditableBackup
{
public:
    // A sound file is a few kilobytes: 99 recipes of 25 values.
    static constexpr qint64 MaxFileSize = 1024 * 1024;

    // Reads Recipes.ZC5 and System.ZC5 in folder; a folder may hold only one of them. A file
    // whose lines are not those a backup writes is refused, of kind BadFile, naming the file,
    // the line and what is wrong; so is a folder without either file.
    static Result<EditableBackup> read(const QString& folder);

    bool hasRecipes() const { return recipeHead_.has_value(); }
    bool hasSystem() const { return systemHead_.has_value(); }
    // The file's head; only for a file the backup holds.
    const BackupFileHead& recipeHead() const { return *recipeHead_; }
    const BackupFileHead& systemHead() const { return *systemHead_; }

    // Column k of a file holds the value of the k-th name of its label line.
    static int recipeParameterOf(int column);
    static int systemParameterOf(int column);

    QList<int> recipes() const { return recipeLines_.keys(); }
    std::optional<RecipeLine> recipeLine(int recipe) const;
    const SystemLine& systemLine() const { return systemLine_; }

    // Each edit is refused, of kind Usage, with its reason, and leaves the backup as it was: a
    // recipe or file the backup does not hold (BadFile for a missing file), a recipe number
    // outside 1 to 99, a cell past the end of its line, a value a restore would not take.
    Result<ValueChange> setRecipeValue(int recipe, int column, const QString& typed);
    Result<ValueChange> setSystemValue(int column, const QString& typed);
    // Copies the values of recipe from into recipe to; a recipe to that exists is replaced
    // only when overwrite is set.
    Result<void> copyRecipe(int from, int to, bool overwrite);
    Result<void> deleteRecipe(int recipe);
    // Puts a recipe line back as it was (an undo), or removes the recipe when there is none.
    void putRecipeLine(int recipe, const std::optional<RecipeLine>& line);
    void putSystemLine(const SystemLine& line) { systemLine_ = line; }

    // The files the backup holds ("System.ZC5", "Recipes.ZC5"), their bytes as read, and their
    // bytes as a save at when writes them.
    QStringList fileNames() const;
    QByteArray bytesAsRead(const QString& fileName) const;
    // Every file as read, by name: what the folder held when the backup was read.
    QMap<QString, QByteArray> filesAsRead() const;
    QByteArray bytesToSave(const QString& fileName, const QDateTime& when,
                           const QLocale& locale) const;
    // Whether any recipe or value differs from the files as read.
    bool changed() const;

private:
    Result<void> checkRecipeNumber(int recipe) const;
    Result<RecipeLine> heldRecipe(int recipe) const;
    QByteArray body(const QString& fileName) const;
    QMap<int, QList<QByteArray>> recipeValues() const;

    std::optional<BackupFileHead> recipeHead_;
    QMap<int, RecipeLine> recipeLines_;
    QByteArray recipeBytes_;
    std::optional<BackupFileHead> systemHead_;
    SystemLine systemLine_;
    QByteArray systemBytes_;
    // The values as read, for changed().
    QMap<int, QList<QByteArray>> readRecipeValues_;
    QList<QByteArray> readSystemValues_;
};

} // namespace zcv
