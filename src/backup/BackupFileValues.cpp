#include "BackupFileValues.h"

#include "BackupFileReader.h"
#include "BackupFiles.h"
#include "Conversion.h"

#include <QFile>

namespace zcv {
namespace {

constexpr int MaxRecipeNumber = 99;
// The system fields whose conversion the restore checks before it writes anything: "Moisture
// offset" (117) and "Moisture gain" (118), converted once "Dry weight" (119) is reached.
constexpr int SystemOffsetField = 16;
constexpr int SystemGainField = 17;
constexpr int SystemFieldsToDryWeight = 19;

std::optional<int> recipeNumber(const QByteArray& field)
{
    bool isNumber = false;
    const int r = field.toInt(&isNumber);
    return isNumber && r >= 1 && r <= MaxRecipeNumber ? std::optional<int>(r) : std::nullopt;
}

} // namespace

QList<int> BackupFileValues::recipes() const
{
    QList<int> numbers;
    for (const QList<QByteArray>& line : recipeLines) {
        if (const auto r = recipeNumber(line.value(0)); r && !numbers.contains(*r)) {
            numbers.append(*r);
        }
    }
    return numbers;
}

std::optional<QString> readBackupFileValues(const QString& folder, const char* fileName,
                                            const QString& job, BackupFileValues& values,
                                            std::function<void()> beforeEachByte)
{
    const QString path = backupFilePath(folder, fileName);
    const auto damaged = [&](const QString& why) {
        return QStringLiteral("Error - %1 - %2 cancelled").arg(why, job);
    };
    const QString tooLong = QStringLiteral("%1 has a value longer than %2 characters")
                                .arg(QLatin1String(fileName))
                                .arg(BackupFileReader::MaxFieldLength);
    BackupFileReader reader(path, std::move(beforeEachByte));
    if (!QFile::exists(path) || !reader.open()) {
        return QStringLiteral("Backup File not found - please check directory");
    }
    const auto newFormat = reader.readHeader();
    if (!newFormat) {
        return damaged(QStringLiteral("%1 has no @ marker").arg(QLatin1String(fileName)));
    }
    values = BackupFileValues();
    values.newFormat = *newFormat;
    if (QByteArrayView(fileName) == SystemFileName) {
        QByteArray field;
        while (true) {
            const auto end = reader.readField(field);
            if (end == BackupFileReader::FieldEnd::EndOfFile) {
                return std::nullopt;
            }
            if (end == BackupFileReader::FieldEnd::TooLong) {
                return damaged(tooLong);
            }
            values.systemFields.append({field, end == BackupFileReader::FieldEnd::LineEnd});
        }
    }
    while (true) {
        const BackupFileReader::Record record = reader.readRecord();
        if (record.tooLong) {
            return damaged(tooLong);
        }
        const QByteArray recipe = record.fields[0];
        if (!recipe.isEmpty()) {
            if (!recipeNumber(recipe)) {
                return damaged(QStringLiteral("recipe number %1 is not from 1 to %2")
                                   .arg(QString::fromLatin1(recipe))
                                   .arg(MaxRecipeNumber));
            }
            values.recipeLines.append(record.fields);
        }
        if (record.endOfFile) {
            return std::nullopt;
        }
    }
}

std::optional<QMap<int, QByteArray>> restoredSystemValues(const BackupFileValues& file,
                                                          RestoreMode mode)
{
    const bool convert = mode == RestoreMode::Conversion;
    const auto& fields = file.systemFields;
    if (convert && fields.size() >= SystemFieldsToDryWeight &&
        !conversion::convertSystemCalibration(fields[SystemGainField].first,
                                              fields[SystemOffsetField].first)) {
        return std::nullopt;
    }
    SystemRestorePlan plan(convert);
    QMap<int, QByteArray> values;
    for (const auto& [field, lineEnd] : fields) {
        for (const ParameterWrite& w : plan.next(field, lineEnd)) {
            values.insert(w.parameter, w.value);
        }
    }
    return values;
}

std::optional<QMap<int, QMap<int, QByteArray>>>
restoredRecipeValues(const BackupFileValues& file, RestoreMode mode, QByteArray* failedRecipe)
{
    QMap<int, QMap<int, QByteArray>> recipes;
    for (const QList<QByteArray>& line : file.recipeLines) {
        const auto writes = recipeWrites(line, mode == RestoreMode::Conversion);
        if (!writes) {
            *failedRecipe = line.value(0);
            return std::nullopt;
        }
        QMap<int, QByteArray>& values = recipes[*recipeNumber(line.value(0))];
        for (const ParameterWrite& w : writes->values + writes->followUps) {
            values.insert(w.parameter, w.value);
        }
    }
    return recipes;
}

} // namespace zcv
