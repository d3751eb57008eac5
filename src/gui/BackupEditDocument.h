#pragma once

#include "backup/EditableBackup.h"

#include <QMap>
#include <QObject>
#include <QUndoStack>

#include <functional>

namespace zcv::gui {

// A backup folder's pair as the editor holds it: the values now, the values as last read or
// saved (what the marks and the count of changed values are measured against), the files the
// folder held then, and every change as a step of the undo stack. A read-only document takes
// no change.
class BackupEditDocument final : public QObject
{
    Q_OBJECT
public:
    BackupEditDocument(const QString& folder, const EditableBackup& backup, bool readOnly,
                       QObject* parent = nullptr);

    const QString& folder() const { return folder_; }
    bool readOnly() const { return readOnly_; }
    const EditableBackup& backup() const { return current_; }
    QUndoStack& undoStack() { return undo_; }
    // Changes that no save holds yet.
    bool unsaved() const { return !undo_.isClean(); }

    // Each change is refused, with the backup's reason, and leaves the document as it was; one
    // that changes nothing leaves no step.
    Result<void> setRecipeValue(int recipe, int column, const QString& typed);
    Result<void> setSystemValue(int column, const QString& typed);
    Result<void> copyRecipe(int from, int to, bool overwrite);
    Result<void> deleteRecipe(int recipe);

    // Whether a value differs from the values last read or saved; a recipe that was not there
    // then has every value changed, and so has one that was deleted.
    bool recipeValueChanged(int recipe, int column) const;
    bool systemValueChanged(int column) const;
    int changedValues() const;

    // The files the folder held when the document was read or last saved, for the save to
    // see whether they were replaced since.
    const QMap<QString, QByteArray>& filesOnDisk() const { return onDisk_; }
    // A save wrote the folder, which now holds reread: the marks start afresh from it; the
    // steps before the save stay, to be undone.
    void saved(const EditableBackup& reread);

    // The state a step of the undo stack leaves.
    void restore(const EditableBackup& state);

signals:
    // The values changed; recipesChanged when recipes came or went.
    void contentChanged(bool recipesChanged);

private:
    Result<void> change(const QString& text,
                        const std::function<Result<bool>(EditableBackup&)>& edit);

    QString folder_;
    bool readOnly_;
    EditableBackup current_;
    EditableBackup saved_;
    QMap<QString, QByteArray> onDisk_;
    QUndoStack undo_;
};

} // namespace zcv::gui
