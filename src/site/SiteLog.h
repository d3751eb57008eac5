#pragma once

#include "SiteRun.h"
#include "SiteStoreResult.h"

#include <QByteArray>
#include <QMap>

namespace zcv {

// The site lock and the site log live in the root folder of a site's backups.
inline constexpr char SiteLockFileName[] = ".site-lock";
inline constexpr char SiteLogFileName[] = "site-log.csv";

QString siteLockPath(const QString& root);
QString siteLogPath(const QString& root);

// How a unit's run reads in the table, the log and the summary: "ok" or the failure's text.
QString unitResultText(const UnitReport& report);
// A backup's change ("first", "none", a count), a compare's count of differences; "-" when the
// run found none to give.
QString unitChangesText(const UnitReport& report, SiteTask task);

// The unit's run in seconds, to a tenth.
double unitSeconds(const UnitReport& report);

// The store's row in the table and the site log: its unit, "(store)", and its kind, "store";
// its result, "ok" or why it failed; its changes, the commit the run made (short) or "none".
inline constexpr char SiteStoreRowName[] = "(store)";
inline constexpr char SiteStoreRowKind[] = "store";
QString storeResultText(const SiteStoreResult& store);
QString storeChangesText(const SiteStoreResult& store);

// The site log: a CSV file in the style of the mix log export (UTF-8 with a byte-order mark,
// commas, CR LF, cells quoted as RFC 4180 asks), its header row written when it is made:
//   time,unit,result,kind,changes,seconds,attempts
// kind is the failure's kind ("no-answer"), empty after a success. Each row goes to the end of
// the file in one write, so that a row is whole or missing. A failure is of kind DiskWrite.
// Backups only: a compare writes nothing.
Result<void> appendSiteLogRow(const QString& root, const QDateTime& time, const UnitReport& report);
// The store's row of a run, after the units' rows: unit "(store)", kind "store".
Result<void> appendSiteLogStoreRow(const QString& root, const QDateTime& time,
                                   const SiteStoreResult& store);

// A row of the site log, by its header's names.
using SiteLogRow = QMap<QString, QString>;
// The rows of the site log in root, oldest first; none when there is no log. A row whose
// quotes do not close is dropped with what follows it.
QList<SiteLogRow> readSiteLog(const QString& root);

// One line of cells, quoted as the site log quotes them; also read back by readCsvRows.
QByteArray csvRow(const QStringList& cells);
QList<QStringList> readCsvRows(const QByteArray& text);

} // namespace zcv
