/*
 * Keeps an edited backup as whole snapshots. An edit works on a copy of the current state; if it
 * succeeds and changes something, the states before and after go onto the undo stack as one step,
 * and pushing that step is what makes the new state current. Undo and redo come back through
 * restore(), which swaps a state in and announces it. The marks and the count compare the current
 * state with the one last read or saved and do not look at the stack.
 */
#include "BackupEditDocument.h"

#include <QUndoCommand>

namespace zcv::gui {
namespace {

// One change: the document before and after it.
class BackupEditStep final : public QUndoCommand
{
public:
    // Copies both states but refers to the document, which holds because the step lives on that
    // document's own undo stack.
    BackupEditStep(BackupEditDocument& document, const EditableBackup& before,
                   const EditableBackup& after, const QString& text)
        : QUndoCommand(text), document_(document), before_(before), after_(after)
    {}
    void undo() override { document_.restore(before_); }
    // QUndoStack::push() calls this at once, so it also applies the change the first time.
    void redo() override { document_.restore(after_); }

private:
    BackupEditDocument& document_;
    EditableBackup before_;
    EditableBackup after_;
};

// A column past the end gives nothing, which differs from a value that is there but empty.
std::optional<QByteArray> valueAt(const QList<QByteArray>& values, int column)
{
    return column < values.size() ? std::optional<QByteArray>(values[column]) : std::nullopt;
}

// A recipe that is not there reads as one without values, so two states can be compared without
// asking first.
QList<QByteArray> recipeValues(const EditableBackup& backup, int recipe)
{
    const auto line = backup.recipeLine(recipe);
    return line ? line->values : QList<QByteArray>();
}

} // namespace

// Both states start out equal, so a document just opened has no changed values.
BackupEditDocument::BackupEditDocument(const QString& folder, const EditableBackup& backup,
                                       bool readOnly, QObject* parent)
    : QObject(parent), folder_(folder), readOnly_(readOnly), current_(backup), saved_(backup),
      onDisk_(backup.filesAsRead())
{}

// edit alters the copy it is given and tells whether anything changed. On failure the copy is
// dropped, so a half-made edit never reaches the document; false succeeds without a step, true
// pushes one.
Result<void> BackupEditDocument::change(const QString& text,
                                        const std::function<Result<bool>(EditableBackup&)>& edit)
{
    if (readOnly_) {
        return Failure{FailureKind::Usage, QStringLiteral("the backup is open read-only")};
    }
    EditableBackup next = current_;
    const Result<bool> changed = edit(next);
    if (!changed) {
        return changed.failure();
    }
    if (*changed) {
        // The stack takes ownership of the step and runs its redo(), which sets current_ through
        // restore(); nothing else has to assign it.
        undo_.push(new BackupEditStep(*this, current_, next, text));
    }
    return {};
}

Result<void> BackupEditDocument::setRecipeValue(int recipe, int column, const QString& typed)
{
    // The name only serves the step's text. value() gives an empty one for a column out of range,
    // so the column still reaches the edit, which judges it.
    const QString name =
        current_.hasRecipes() ? current_.recipeHead().names.value(column) : QString();
    return change(QStringLiteral("recipe %1 %2").arg(recipe).arg(name),
                  [&](EditableBackup& b) -> Result<bool> {
                      const Result<ValueChange> set = b.setRecipeValue(recipe, column, typed);
                      if (!set) {
                          return set.failure();
                      }
                      return set->changed();
                  });
}

Result<void> BackupEditDocument::setSystemValue(int column, const QString& typed)
{
    const QString name =
        current_.hasSystem() ? current_.systemHead().names.value(column) : QString();
    return change(QStringLiteral("system %1").arg(name), [&](EditableBackup& b) -> Result<bool> {
        const Result<ValueChange> set = b.setSystemValue(column, typed);
        if (!set) {
            return set.failure();
        }
        return set->changed();
    });
}

Result<void> BackupEditDocument::copyRecipe(int from, int to, bool overwrite)
{
    return change(QStringLiteral("copy recipe %1 to %2").arg(from).arg(to),
                  [&](EditableBackup& b) -> Result<bool> {
                      if (const Result<void> copied = b.copyRecipe(from, to, overwrite); !copied) {
                          return copied.failure();
                      }
                      // copyRecipe() tells only success or failure, so a copy that succeeds
                      // becomes a step.
                      return true;
                  });
}

Result<void> BackupEditDocument::deleteRecipe(int recipe)
{
    return change(QStringLiteral("delete recipe %1").arg(recipe),
                  [&](EditableBackup& b) -> Result<bool> {
                      if (const Result<void> deleted = b.deleteRecipe(recipe); !deleted) {
                          return deleted.failure();
                      }
                      return true;
                  });
}

bool BackupEditDocument::recipeValueChanged(int recipe, int column) const
{
    // Presence is compared before values: a column that neither side holds reads as nothing on
    // both and would otherwise look unchanged.
    if (current_.recipeLine(recipe).has_value() != saved_.recipeLine(recipe).has_value()) {
        return true;
    }
    return valueAt(recipeValues(current_, recipe), column) !=
           valueAt(recipeValues(saved_, recipe), column);
}

bool BackupEditDocument::systemValueChanged(int column) const
{
    return valueAt(current_.systemLine().values, column) !=
           valueAt(saved_.systemLine().values, column);
}

int BackupEditDocument::changedValues() const
{
    int count = 0;
    // Joins the recipes of both states, so that a deleted recipe is counted with the values it
    // had.
    QList<int> recipes = current_.recipes();
    for (const int r : saved_.recipes()) {
        if (!recipes.contains(r)) {
            recipes.append(r);
        }
    }
    for (const int r : recipes) {
        // The longer line sets the range: a new recipe of 12 values against none saved counts 12.
        const qsizetype columns =
            qMax(recipeValues(current_, r).size(), recipeValues(saved_, r).size());
        for (int column = 0; column < columns; ++column) {
            count += recipeValueChanged(r, column) ? 1 : 0;
        }
    }
    const qsizetype columns =
        qMax(current_.systemLine().values.size(), saved_.systemLine().values.size());
    for (int column = 0; column < columns; ++column) {
        count += systemValueChanged(column) ? 1 : 0;
    }
    return count;
}

void BackupEditDocument::saved(const EditableBackup& reread)
{
    // Compared before current_ is overwritten, as afterwards the two lists would be the same.
    // restore() keeps the same order.
    const bool recipesChanged = reread.recipes() != current_.recipes();
    current_ = reread;
    saved_ = reread;
    onDisk_ = reread.filesAsRead();
    // Marks the stack's present position as saved, so undoing past it makes the document unsaved
    // again. It comes after the assignments because its cleanChanged signal can make listeners
    // read them at once.
    undo_.setClean();
    emit contentChanged(recipesChanged);
}

void BackupEditDocument::restore(const EditableBackup& state)
{
    const bool recipesChanged = state.recipes() != current_.recipes();
    // Only current_ moves. saved_ and onDisk_ stay, so going back past a save shows as changed
    // values.
    current_ = state;
    emit contentChanged(recipesChanged);
}

} // namespace zcv::gui
