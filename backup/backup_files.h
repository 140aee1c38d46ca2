#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

#include "sql_dump.h"

class TUniSQLDatabase;

// The names and texts the backup and restore share, and the reload of a dump.

// The program directory + "work" + the database name (no separator between them).
QString WorkDirectory(const QString& databaseName);
// The description file beside an archive: the chosen name with ".txt" as its extension
// ("/home/anna.kovacs/x.zip" gives "/home/anna.kovacs/x.txt", "a:\x.zip" gives "a:\x.txt").
QString DescriptionTarget(const QString& chosen);
// The name earlier versions wrote: the chosen name cut before its first "." plus ".txt"; the
// restore falls back to it.
QString OldDescriptionTarget(const QString& chosen);
// The files of the backup whose first file is first: first itself and, for a split set, the
// later parts found beside it (in place or staged, see StagedName).
QStringList BackupSetFiles(const QString& first);
// The first file of the set the last backup of databaseName wrote, as the user named it
// ("A:\KOVACS.SPL", "/home/anna/kovacs.zip"), kept in the user's ZARN.INI; "" when none is.
QString LastBackupOf(const QString& databaseName);
// Remembers it; a settings file that cannot be written leaves the earlier name.
void RememberBackup(const QString& databaseName, const QString& firstFile);

// What the menu hands the backup and restore forms: "ZARNDAT001-2026-12-09.zip" and the three
// description lines (database, company, date and time) joined by CR LF.
struct TBackupRequest {
  QString fileName;
  QString description;
};
// The request for databaseName of company, made at the moment at.
TBackupRequest BackupRequestFor(const QString& databaseName, const QString& company,
                                const QDateTime& at);
// Reads the company name (CEG.CEGNEV) over database; flush first runs "flush tables;" and
// "unlock tables;" (before a backup). Raises on a database error.
TBackupRequest MakeBackupRequest(TUniSQLDatabase& database, bool flush);

// The tables of the open database of db, each with whether it holds rows. Raises on a
// database error.
QMap<QString, bool> TablesWithRows(TUniSQLDatabase& db);
// What a dump lacks of the database it was made of, one line each (empty when nothing): every
// table the database had both before and after the dump (TablesWithRows) must be made in it,
// with rows where the table had rows both times, and the restore must take the dump.
QString DumpShortfall(const QString& dumpFile, const QMap<QString, bool>& before,
                      const QMap<QString, bool>& after);

// How a reload ended.
enum class TReloadResult {
  Reloaded,    // the database holds the dump's tables
  Incomplete,  // refused before anything ran: the dump lacks its completion line
  Outside,     // refused before anything ran: the dump would reach beyond its database
  NoRights,    // refused before anything ran: the account may not make the staging database
               // or the load's account
  Busy,        // refused before anything ran: another reload of the database runs
  Unchanged,   // the load failed; the database is as it was
  Lost,        // the connection to the server was lost before the swap; the database is as it was
  Unknown,     // the swap failed so that it cannot be told whether it took place
};

// Reloads a dump into the database of connection without ever leaving it half loaded, and
// without letting the dump change anything else: the dump is checked first (CheckDump), then
// loaded into a staging database by the command-line client in its sandbox mode, under an
// account made for the load with rights on that database only. The tables the dump made are
// then moved out of the load's reach, into a database of their own, and, when all of them are
// plain tables kept in the server's data folder, one RENAME TABLE swaps them in (tables the
// dump lacks stay; the replaced ones go to a third database). Leftovers of an earlier,
// interrupted reload are removed first; the databases and the account go on every path. One
// reload of a database runs at a time (a lock only the program's accounts can take): a second
// one while the first runs changes nothing (Busy).
TReloadResult ReloadDump(const TUniSQLDatabase& connection, const QString& dumpFile,
                         const TStatusProc& status);
// Removes what reloads ended by a kill left on the server: the three databases of each company
// database (isCompanyDatabase tells which are) and its reload account, found by their exact
// names, unless a reload of that database runs now (it holds the reload lock). Nothing else
// is touched. Never raises.
void RemoveReloadLeftovers(TUniSQLDatabase& db,
                           const std::function<bool(const QString&)>& isCompanyDatabase);
// Removes what an interrupted backup or restore left in its work directory: unfinished
// archives (work.zip.*) and dumps (*.sql).
void RemoveWorkLeftovers(const QString& workDir);
// The databases of the reload of databaseName (the load's, the loaded tables' out of its
// reach, the replaced tables'), distinct for every name whatever its length, and its account.
QString StagingDatabase(const QString& databaseName);
QString LoadedDatabase(const QString& databaseName);
QString RetiredDatabase(const QString& databaseName);
QString ReloadAccount(const QString& databaseName);
