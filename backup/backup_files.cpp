#include "backup_files.h"

#include <mysqld_error.h>

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>

#include "app_globals.h"
#include "dump_check.h"
#include "exceptions.h"
#include "file_splitter.h"
#include "floppy_drive.h"
#include "memory_ini_file.h"
#include "uni_sql_database.h"
#include "uni_sql_query.h"

namespace {

QString Quoted(const QString& identifier) {
  return '`' + QString(identifier).replace('`', QStringLiteral("``")) + '`';
}

QStringList Tables(TUniSQLDatabase& db, const QString& database) {
  TUniSQLQuery q;
  q.SetDatabase(&db);
  q.SetSQL(QStringLiteral("show tables from ") + Quoted(database));
  q.Open();
  QStringList tables;
  for (q.First(); !q.Eof(); q.Next()) tables << q.Fields(0)->Text();
  return tables;
}

unsigned ServerError(const Exception& e) {
  const auto* database = dynamic_cast<const EDatabaseError*>(&e);
  return database ? database->Code() : 0;
}

// Access denied to a database, to a table (mysql.user), to a right (CREATE USER), to granting.
bool NoRight(unsigned error) {
  return error == 1044 || error == 1045 || error == 1142 || error == 1227 || error == 1410;
}

void DropQuietly(TUniSQLDatabase& db, const QString& database) {
  try {
    RunStatements(db, QStringLiteral("drop database if exists ") + Quoted(database));
  } catch (const Exception&) {
  }
}

}  // namespace

QString WorkDirectory(const QString& databaseName) {
  return Globals().ProgramDir + QStringLiteral("work") + databaseName;
}

QString DescriptionTarget(const QString& chosen) {
  const qsizetype separator = qMax(chosen.lastIndexOf('/'), chosen.lastIndexOf('\\'));
  const qsizetype dot = chosen.lastIndexOf('.');
  return (dot > separator ? chosen.left(dot) : chosen) + QStringLiteral(".txt");
}

QString OldDescriptionTarget(const QString& chosen) {
  const qsizetype dot = chosen.indexOf('.');
  return (dot >= 0 ? chosen.left(dot) : chosen) + QStringLiteral(".txt");
}

QStringList BackupSetFiles(const QString& first) {
  QStringList files{first};
  for (int k = 1; k <= 999; ++k) {
    const QString part = TFileSplitter::NextPartName(first, k);
    if (ExistingLocalPath(part).isEmpty() && ExistingLocalPath(StagedName(part)).isEmpty()) break;
    files << part;
  }
  return files;
}

namespace {

const QString kBackupsSection = QStringLiteral("MENTESEK");

// The settings class finds the file in any case.
QString UserIni() { return Globals().UserDir + QStringLiteral("ZARN.INI"); }

}  // namespace

QString LastBackupOf(const QString& databaseName) {
  TMemoryIniFile ini(UserIni());
  return ini.ReadString(kBackupsSection, databaseName, QString());
}

void RememberBackup(const QString& databaseName, const QString& firstFile) {
  try {
    TMemoryIniFile ini(UserIni());
    ini.WriteString(kBackupsSection, databaseName, firstFile);
    ini.UpdateFile();
  } catch (const Exception&) {
    // The settings file could not be read: only the next restore's proposal is lost.
  }
}

TBackupRequest BackupRequestFor(const QString& databaseName, const QString& company,
                                const QDateTime& at) {
  TBackupRequest request;
  request.fileName = databaseName + '-' + at.date().toString(QStringLiteral("yyyy-MM-dd")) + ".zip";
  request.description = databaseName + QStringLiteral(" ÉCS adatbázis") + "\r\n" + company +
                        "\r\n" + at.toString(QStringLiteral("yyyy.MM.dd HH:mm:ss"));
  return request;
}

TBackupRequest MakeBackupRequest(TUniSQLDatabase& database, bool flush) {
  TUniSQLQuery Qceg;
  Qceg.SetDatabase(&database);
  Qceg.SetSQL(QStringLiteral("select CEGNEV from CEG"));
  Qceg.Open();
  const QString company = Qceg.Eof() ? QString() : Qceg.Fields(0)->Text();
  Qceg.Close();
  if (flush)
    RunStatements(database,
                  QStringList{QStringLiteral("flush tables;"), QStringLiteral("unlock tables;")});
  return BackupRequestFor(database.Databasename(), company, QDateTime::currentDateTime());
}

namespace {

// The first 16 hex digits of the SHA-1 of name.
QString NameHash(const QString& name) {
  return QString::fromLatin1(
      QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

// A database name as a grant writes it to name exactly that database: its "_" and "%" (which a
// grant reads as wildcards) and "\\" escaped.
QString GrantEscaped(const QString& database) {
  QString name = database;
  return name.replace('\\', QStringLiteral("\\\\"))
      .replace('_', QStringLiteral("\\_"))
      .replace('%', QStringLiteral("\\%"));
}

// A database name is at most 64 characters, also as a grant writes it. A name that leaves no
// room for the suffix is cut and told apart by the hash of the whole name.
QString Suffixed(const QString& databaseName, const QString& suffix) {
  if (GrantEscaped(databaseName + suffix).size() <= 64) return databaseName + suffix;
  const QString tail = '_' + NameHash(databaseName) + suffix;
  QString head = databaseName;
  while (GrantEscaped(head + tail).size() > 64) head.chop(1);
  return head + tail;
}

}  // namespace

QString StagingDatabase(const QString& databaseName) {
  return Suffixed(databaseName, QStringLiteral("_TOLTES"));
}

QString LoadedDatabase(const QString& databaseName) {
  return Suffixed(databaseName, QStringLiteral("_UJ"));
}

QString RetiredDatabase(const QString& databaseName) {
  return Suffixed(databaseName, QStringLiteral("_REGI"));
}

QString ReloadAccount(const QString& databaseName) {
  // Short enough for every server, the same for a database each time (leftovers are found).
  return QStringLiteral("zarn_toltes_") + NameHash(databaseName);
}

QMap<QString, bool> TablesWithRows(TUniSQLDatabase& db) {
  TUniSQLQuery tables;
  tables.SetDatabase(&db);
  tables.SetSQL(QStringLiteral(
      "select TABLE_NAME from information_schema.TABLES where TABLE_SCHEMA = database() and "
      "TABLE_TYPE = 'BASE TABLE'"));
  tables.Open();
  QMap<QString, bool> out;
  for (tables.First(); !tables.Eof(); tables.Next()) {
    const QString name = tables.Fields(0)->Text();
    TUniSQLQuery any;
    any.SetDatabase(&db);
    any.SetSQL(QStringLiteral("select 1 from ") + Quoted(name) + QStringLiteral(" limit 1"));
    any.Open();
    out[name] = !any.Eof();
  }
  return out;
}

QString DumpShortfall(const QString& dumpFile, const QMap<QString, bool>& before,
                      const QMap<QString, bool>& after) {
  TDumpTables dumped;
  switch (CheckDump(dumpFile, &dumped)) {
    case TDumpCheck::Incomplete:
      return QStringLiteral("A mentett SQL fájl nem teljes (hiányzik a záró sora).");
    case TDumpCheck::Outside:
      return QStringLiteral("A mentett SQL fájlt a visszatöltés nem fogadná el.");
    case TDumpCheck::Confined:
      break;
  }
  // A table made, dropped, filled or emptied meanwhile by another workstation is judged by
  // what it was both before and after.
  QStringList lacking;
  for (auto it = before.cbegin(); it != before.cend(); ++it) {
    if (!after.contains(it.key())) continue;
    if (!dumped.created.contains(it.key()))
      lacking << QStringLiteral("A mentésből hiányzik a(z) %1 tábla.").arg(it.key());
    else if (it.value() && after.value(it.key()) && dumped.rows.value(it.key()) == 0)
      lacking << QStringLiteral("A mentésből hiányoznak a(z) %1 tábla sorai.").arg(it.key());
  }
  return lacking.join('\n');
}

namespace {

// db set to the server of like, as user, on database.
void Configure(TUniSQLDatabase& db, const TUniSQLDatabase& like, const QString& user,
               const QString& password, const QString& database) {
  db.SetHost(like.Host());
  db.SetPort(like.Port());
  db.SetUser(user);
  db.Setpassword(password);
  db.SetDatabasename(database);
}

// A database name as a grant names exactly that database.
QString GrantedDatabase(const QString& database) { return Quoted(GrantEscaped(database)); }

// Runs sql with the account's name, host and password in escaped.
void RunForAccount(TUniSQLDatabase& admin, const QString& sql, const QString& user,
                   const QString& host, const QString& password = {}) {
  TUniSQLQuery q;
  q.SetDatabase(&admin);
  q.SetSQL(sql);
  q.SetParamEscaped(QStringLiteral("USERNAME"), user);
  q.SetParamEscaped(QStringLiteral("HOSTNAME"), host);
  q.SetParamSecret(QStringLiteral("SECRET"), password);
  q.ExecSQL();
}

// The first column of every row of sql, its :NAME set to name (escaped); an empty list when
// it fails.
QStringList FirstColumn(TUniSQLDatabase& db, const QString& sql, const QString& name = {}) {
  QStringList values;
  try {
    TUniSQLQuery q;
    q.SetDatabase(&db);
    q.SetSQL(sql);
    q.SetParamEscaped(QStringLiteral("NAME"), name);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) values << q.Fields(0)->Text();
  } catch (const Exception&) {
  }
  return values;
}

// Drops user on hosts and on every host the server knows it on, and ends the sessions still
// open under it (a session keeps the rights it had on its own database); quietly.
void DropAccount(TUniSQLDatabase& admin, const QString& user, QStringList hosts) {
  hosts << FirstColumn(admin, QStringLiteral("select Host from mysql.user where User = ':NAME'"),
                       user);
  hosts.removeDuplicates();
  for (const QString& host : hosts) {
    try {
      RunForAccount(admin, QStringLiteral("drop user if exists ':USERNAME'@':HOSTNAME'"), user,
                    host);
    } catch (const Exception&) {
    }
  }
  for (const QString& id : FirstColumn(
           admin,
           QStringLiteral("select ID from information_schema.PROCESSLIST where USER = ':NAME'"),
           user)) {
    try {
      RunStatements(admin, QStringLiteral("kill connection ") + QString::number(id.toLongLong()));
    } catch (const Exception&) {
    }
  }
}

// The lock of a company's reload: the company's row of the table VISSZATOLTES of the system
// database, held by a transaction of a connection of its own; taken without waiting, released
// at the end of the scope, and by the server when the program or its connection ends. Only an
// account that may write the system database takes it, so nobody outside the program can
// block a restore. A reload holds it while it runs, and the removal of leftovers while it
// drops them, so neither takes away what the other works with.
class TReloadLock {
 public:
  enum class State { Held, Busy, Failed };

  TReloadLock(const TUniSQLDatabase& like, const QString& target) {
    Configure(m_db, like, like.User(), like.password(), QLatin1String(kSystemDatabase));
    try {
      m_db.Connect();
      // The lock is held while the reload runs, longer than an idle transaction may last; a
      // vanished workstation's goes with its connection.
      try {
        RunStatements(m_db, QStringLiteral("set session idle_transaction_timeout = 0"));
      } catch (const EDatabaseError&) {
      }
      RunStatements(m_db, {QStringLiteral("set session innodb_lock_wait_timeout = 1;"),
                           QStringLiteral("create table if not exists VISSZATOLTES (ADATBAZIS "
                                          "varchar(64) not null primary key) engine=InnoDB default "
                                          "charset=utf8mb4 collate=utf8mb4_bin;")});
      if (FirstColumn(
              m_db, QStringLiteral("select ADATBAZIS from VISSZATOLTES where ADATBAZIS = ':NAME'"),
              target)
              .isEmpty())
        Run(QStringLiteral("insert ignore into VISSZATOLTES values (':NAME')"), target, false);
      RunStatements(m_db, QStringLiteral("start transaction"));
      Run(QStringLiteral(
              "select ADATBAZIS from VISSZATOLTES where ADATBAZIS = ':NAME' for update nowait"),
          target, true);
      m_state = State::Held;
    } catch (const EDatabaseError& e) {
      m_error = e.Code();
      m_state = m_error == ER_LOCK_WAIT_TIMEOUT ? State::Busy : State::Failed;
      m_db.Disconnect();
    }
  }
  ~TReloadLock() {
    try {
      if (m_db.Connected()) RunStatements(m_db, QStringLiteral("rollback"));
    } catch (const Exception&) {
    }
  }
  TReloadLock(const TReloadLock&) = delete;
  TReloadLock& operator=(const TReloadLock&) = delete;

  State Taken() const { return m_state; }
  bool Held() const { return m_state == State::Held; }
  // The server's error number when it failed.
  unsigned Error() const { return m_error; }
  // Leaves the lock to the server: the connection is closed without a word to it.
  void Abandon() { m_db.Disconnect(); }

 private:
  void Run(const QString& sql, const QString& target, bool rows) {
    TUniSQLQuery q;
    q.SetDatabase(&m_db);
    q.SetSQL(sql);
    q.SetParamEscaped(QStringLiteral("NAME"), target);
    if (rows)
      q.Open();
    else
      q.ExecSQL();
  }

  TUniSQLDatabase m_db;
  State m_state = State::Failed;
  unsigned m_error = 0;
};

// The hosts the reload's account is made on: the one the server sees this machine as, or each
// name of the loopback for a local server.
QStringList AccountHosts(TUniSQLDatabase& admin) {
  TUniSQLQuery q;
  q.SetDatabase(&admin);
  q.SetSQL(QStringLiteral("select user()"));
  q.Open();
  const QString seen = q.Fields(0)->Text();
  const QString host = seen.mid(seen.lastIndexOf('@') + 1);
  const QStringList loopback{QStringLiteral("localhost"), QStringLiteral("127.0.0.1"),
                             QStringLiteral("::1")};
  return loopback.contains(host) ? loopback : QStringList{host};
}

// The reload's account: on AccountHosts, with rights on the staging database only.
class TReloadAccount {
 public:
  TReloadAccount(TUniSQLDatabase& admin, const QString& target)
      : m_admin(admin), m_user(ReloadAccount(target)) {}
  ~TReloadAccount() { Drop(); }

  // Removes the account on every host, an earlier reload's too, and ends its sessions.
  void Drop() {
    DropAccount(m_admin, m_user, m_hosts);
    m_hosts.clear();
  }

  // False (with the server's error number in error) when the account could not be made.
  bool Create(const QString& staging, unsigned& error) {
    m_password.clear();
    for (int i = 0; i < 2; ++i)
      m_password += QString::number(QRandomGenerator::system()->generate64(), 16);
    try {
      for (const QString& h : AccountHosts(m_admin)) {
        m_hosts << h;
        RunForAccount(m_admin,
                      QStringLiteral("create user ':USERNAME'@':HOSTNAME' identified by ':SECRET'"),
                      m_user, h, m_password);
        RunForAccount(
            m_admin,
            QStringLiteral("grant select, insert, update, delete, create, drop, index, "
                           "alter, references, lock tables, create temporary tables on ") +
                GrantedDatabase(staging) + QStringLiteral(".* to ':USERNAME'@':HOSTNAME'"),
            m_user, h);
      }
      return true;
    } catch (const Exception& e) {
      error = ServerError(e);
      Drop();
      return false;
    }
  }

  const QString& User() const { return m_user; }
  const QString& Password() const { return m_password; }

 private:
  TUniSQLDatabase& m_admin;
  QString m_user;
  QString m_password;
  QStringList m_hosts;
};

// The tables of database that are plain tables of an engine the dump check admits, kept in
// the server's data folder (no DATA or INDEX DIRECTORY, no partitions). Raises.
QStringList TablesInDataFolder(TUniSQLDatabase& admin, const QString& database) {
  TUniSQLQuery q;
  q.SetDatabase(&admin);
  q.SetSQL(QStringLiteral(
      "select TABLE_NAME, ENGINE, CREATE_OPTIONS, TABLE_TYPE from information_schema.TABLES "
      "where TABLE_SCHEMA = ':NAME'"));
  q.SetParamEscaped(QStringLiteral("NAME"), database);
  q.Open();
  QStringList tables;
  for (q.First(); !q.Eof(); q.Next()) {
    const QString options = q.Fields(2)->Text().toUpper();
    if (q.Fields(3)->Text() == QLatin1String("BASE TABLE") &&
        KeptInDatabaseFiles(q.Fields(1)->Text()) && !options.contains(QLatin1String("DIRECTORY")) &&
        !options.contains(QLatin1String("PARTITIONED")))
      tables << q.Fields(0)->Text();
  }
  return tables;
}

// How a failed statement of the reload ends it.
TReloadResult Refused(unsigned error) {
  if (IsConnectionLost(error)) return TReloadResult::Lost;
  return NoRight(error) ? TReloadResult::NoRights : TReloadResult::Unchanged;
}

}  // namespace

TReloadResult ReloadDump(const TUniSQLDatabase& connection, const QString& dumpFile,
                         const TStatusProc& status) {
  TDumpTables dumped;
  switch (CheckDump(dumpFile, &dumped)) {
    case TDumpCheck::Incomplete:
      return TReloadResult::Incomplete;
    case TDumpCheck::Outside:
      return TReloadResult::Outside;
    case TDumpCheck::Confined:
      break;
  }
  const QString target = connection.Databasename();
  const QString staging = StagingDatabase(target);
  const QString loadedIn = LoadedDatabase(target);
  const QString retired = RetiredDatabase(target);
  TUniSQLDatabase admin;
  Configure(admin, connection, connection.User(), connection.password(), target);
  try {
    admin.Connect();
    // No wait of the reload on a lock outlasts the read time-out.
    RunStatements(admin, QStringLiteral("set session lock_wait_timeout = %1")
                             .arg(TUniSQLDatabase::ReadWriteTimeout()));
  } catch (const Exception&) {
    return TReloadResult::Lost;
  }
  // One reload of a database at a time; the lock also tells a later start that this reload's
  // databases and account are in use, not left over.
  TReloadLock lock(connection, target);
  switch (lock.Taken()) {
    case TReloadLock::State::Busy:
      return TReloadResult::Busy;
    case TReloadLock::State::Failed:
      return Refused(lock.Error());
    case TReloadLock::State::Held:
      break;
  }
  const auto dropAll = [&] {
    for (const QString& database : {staging, loadedIn, retired}) DropQuietly(admin, database);
  };
  TReloadAccount account(admin, target);
  account.Drop();
  try {
    RunStatements(admin,
                  {QStringLiteral("drop database if exists ") + Quoted(staging) + ';',
                   QStringLiteral("drop database if exists ") + Quoted(loadedIn) + ';',
                   QStringLiteral("drop database if exists ") + Quoted(retired) + ';',
                   QStringLiteral("create database ") + Quoted(staging) +
                       QStringLiteral(" character set utf8mb4 collate utf8mb4_hungarian_ci;")});
  } catch (const Exception& e) {
    DropQuietly(admin, staging);
    return Refused(ServerError(e));
  }
  unsigned error = 0;
  if (!account.Create(staging, error)) {
    DropQuietly(admin, staging);
    return Refused(error);
  }
  TUniSQLDatabase load;
  Configure(load, connection, account.User(), account.Password(), staging);
  TReloadResult result = TReloadResult::Unchanged;
  bool silent = false;
  const bool ran = SqlRestore(load, dumpFile, status, &silent);
  if (silent) {
    // The server gives no answer: rather than wait for it once more per statement, what the
    // reload made is left for the next start (or restore) to remove. The live tables were not
    // touched.
    admin.Disconnect();
    lock.Abandon();
    return TReloadResult::Unchanged;
  }
  if (ran) {
    account.Drop();  // the load is over: nothing more runs under it
    QStringList loaded;
    try {
      // The dump's own tables are taken out of the load's reach (a session of its account
      // that is still open keeps its rights on the staging database) and only then looked at:
      // what goes into the company is what the dump made, kept in the server's data folder.
      const QStringList staged = Tables(admin, staging);
      for (const QString& table : dumped.created)
        if (!staged.contains(table)) throw Exception(QStringLiteral("not loaded"));
      if (dumped.created.isEmpty()) throw Exception(QStringLiteral("empty dump"));
      // Looked at before the move as well: a table whose files lie elsewhere is not moved
      // (the server would leave a part of it behind).
      const auto refuseOutside = [&](const QString& database) {
        const QStringList kept = TablesInDataFolder(admin, database);
        for (const QString& table : dumped.created) {
          if (!kept.contains(table)) {
            result = TReloadResult::Outside;
            throw Exception(QStringLiteral("outside"));
          }
        }
      };
      refuseOutside(staging);
      RunStatements(admin,
                    QStringLiteral("create database ") + Quoted(loadedIn) +
                        QStringLiteral(" character set utf8mb4 collate utf8mb4_hungarian_ci"));
      QStringList moves;
      for (const QString& table : dumped.created)
        moves << Quoted(staging) + '.' + Quoted(table) + QStringLiteral(" to ") + Quoted(loadedIn) +
                     '.' + Quoted(table);
      RunStatements(admin, QStringLiteral("rename table ") + moves.join(QStringLiteral(", ")));
      refuseOutside(loadedIn);
      loaded = dumped.created;
      const QStringList current = Tables(admin, target);
      RunStatements(admin,
                    QStringLiteral("create database ") + Quoted(retired) +
                        QStringLiteral(" character set utf8mb4 collate utf8mb4_hungarian_ci"));
      QStringList pairs;
      for (const QString& table : loaded) {
        if (current.contains(table))
          pairs << Quoted(target) + '.' + Quoted(table) + QStringLiteral(" to ") + Quoted(retired) +
                       '.' + Quoted(table);
        pairs << Quoted(loadedIn) + '.' + Quoted(table) + QStringLiteral(" to ") + Quoted(target) +
                     '.' + Quoted(table);
      }
      RunStatements(admin, QStringLiteral("rename table ") + pairs.join(QStringLiteral(", ")));
      result = TReloadResult::Reloaded;
    } catch (const Exception& e) {
      const bool lost = IsConnectionLost(ServerError(e));
      if (lost) result = TReloadResult::Lost;
      // A new connection looks (the failure may have been the connection's) and clears up.
      bool connected = !lost && loaded.isEmpty();
      if (!connected) {
        try {
          admin.Reconnect();
          connected = true;
        } catch (const Exception&) {
        }
      }
      // The swap is one statement: with the loaded tables all still apart it did not happen;
      // with them all in the target and none apart it did.
      if (!loaded.isEmpty()) {
        try {
          if (!connected) throw Exception(QStringLiteral("no connection"));
          QStringList apart = Tables(admin, loadedIn);
          const QStringList now = Tables(admin, target);
          apart.sort();
          loaded.sort();
          if (apart.isEmpty() && std::all_of(loaded.begin(), loaded.end(),
                                             [&](const QString& t) { return now.contains(t); }))
            result = TReloadResult::Reloaded;
          else if (apart != loaded)
            result = TReloadResult::Unknown;
        } catch (const Exception&) {
          result = TReloadResult::Unknown;
        }
      }
    }
  } else {
    // The load fails as well when the server is gone.
    try {
      RunStatements(admin, QStringLiteral("select 1"));
    } catch (const EDatabaseError& e) {
      if (IsConnectionLost(e.Code())) result = TReloadResult::Lost;
    }
  }
  account.Drop();
  dropAll();
  return result;
}

void RemoveReloadLeftovers(TUniSQLDatabase& db,
                           const std::function<bool(const QString&)>& isCompanyDatabase) {
  try {
    const QStringList databases = FirstColumn(db, QStringLiteral("show databases"));
    QStringList companies;
    for (const QString& name : databases)
      if (isCompanyDatabase(name)) companies << name;
    // The reload accounts of these companies, by their exact names; where the account list
    // cannot be read (no right on mysql.user), an account is looked for on the hosts a reload
    // from here makes it on.
    QStringList names;
    for (const QString& name : companies) names << db.QuotedString(ReloadAccount(name));
    const QStringList accounts =
        names.isEmpty() ? QStringList()
                        : FirstColumn(db, QStringLiteral("select distinct User from mysql.user "
                                                         "where User in (") +
                                              names.join(',') + ')');
    const QStringList hosts = AccountHosts(db);
    for (const QString& name : companies) {
      const QString account = ReloadAccount(name);
      QStringList made;
      for (const QString& database :
           {StagingDatabase(name), LoadedDatabase(name), RetiredDatabase(name)})
        if (databases.contains(database)) made << database;
      if (made.isEmpty() && !accounts.contains(account)) continue;
      const TReloadLock lock(db, name);
      if (!lock.Held()) continue;
      for (const QString& database : made) DropQuietly(db, database);
      DropAccount(db, account, hosts);
    }
  } catch (const Exception&) {
    // Left for the next start; nothing of the work depends on it.
  }
}

void RemoveWorkLeftovers(const QString& workDir) {
  const QDir dir(workDir);
  for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
    const QString name = file.fileName();
    if (name.startsWith(QLatin1String("work.zip."), Qt::CaseInsensitive) ||
        name.endsWith(QLatin1String(".sql"), Qt::CaseInsensitive))
      QFile::remove(file.filePath());
  }
}
