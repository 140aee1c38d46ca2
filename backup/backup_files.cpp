#include "backup_files.h"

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
#include "file_lookup.h"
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

QString UserIni() { return ResolvePath(Globals().UserDir, QStringLiteral("ZARN.INI")); }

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

QStringList LockText(const QStringList& tables) {
  QStringList lines{QStringLiteral("Lock tables")};
  for (int i = 0; i < tables.size(); ++i)
    lines << tables[i] +
                 (i + 1 < tables.size() ? QStringLiteral(" read,") : QStringLiteral(" read;"));
  if (tables.isEmpty()) lines << QStringLiteral(" read;");
  return lines;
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

// A database name is at most 64 characters: a long one is cut to make room for the suffix.
QString Suffixed(const QString& databaseName, const QString& suffix) {
  return databaseName.left(64 - suffix.size()) + suffix;
}

}  // namespace

QString StagingDatabase(const QString& databaseName) {
  return Suffixed(databaseName, QStringLiteral("_TOLTES"));
}

QString RetiredDatabase(const QString& databaseName) {
  return Suffixed(databaseName, QStringLiteral("_REGI"));
}

QString ReloadAccount(const QString& databaseName) {
  // Short enough for every server, the same for a database each time (leftovers are found).
  const QByteArray hash = QCryptographicHash::hash(databaseName.toUtf8(), QCryptographicHash::Sha1);
  return QStringLiteral("zarn_toltes_") + QString::fromLatin1(hash.toHex().left(16));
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

// Runs sql with the account's name, host and password in escaped.
void RunForAccount(TUniSQLDatabase& admin, const QString& sql, const QString& user,
                   const QString& host, const QString& password = {}) {
  TUniSQLQuery q;
  q.SetDatabase(&admin);
  q.SetSQL(sql);
  q.SetParamEscaped(QStringLiteral("USERNAME"), user);
  q.SetParamEscaped(QStringLiteral("HOSTNAME"), host);
  q.SetParamEscaped(QStringLiteral("SECRET"), password);
  q.ExecSQL();
}

// Drops user on hosts and on every host the server knows it on; quietly.
void DropAccount(TUniSQLDatabase& admin, const QString& user, QStringList hosts) {
  try {
    TUniSQLQuery q;
    q.SetDatabase(&admin);
    q.SetSQL(QStringLiteral("select Host from mysql.user where User = ':USERNAME'"));
    q.SetParamEscaped(QStringLiteral("USERNAME"), user);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) hosts << q.Fields(0)->Text();
  } catch (const Exception&) {
  }
  hosts.removeDuplicates();
  for (const QString& host : hosts) {
    try {
      RunForAccount(admin, QStringLiteral("drop user if exists ':USERNAME'@':HOSTNAME'"), user,
                    host);
    } catch (const Exception&) {
    }
  }
}

// A reload's named lock, taken without waiting and released at the end of the scope: a reload
// holds it while it runs, and the removal of leftovers holds it while it drops them, so neither
// can take away what the other is working with.
class TReloadLock {
 public:
  TReloadLock(TUniSQLDatabase& db, const QString& name) : m_db(db), m_name(name) {
    m_held = Ask(QStringLiteral("select get_lock(':NAME', 0)"));
  }
  ~TReloadLock() {
    if (m_held) Ask(QStringLiteral("select release_lock(':NAME')"));
  }
  TReloadLock(const TReloadLock&) = delete;
  TReloadLock& operator=(const TReloadLock&) = delete;
  bool Held() const { return m_held; }

 private:
  bool Ask(const QString& sql) {
    try {
      TUniSQLQuery q;
      q.SetDatabase(&m_db);
      q.SetSQL(sql);
      q.SetParamEscaped(QStringLiteral("NAME"), m_name);
      q.Open();
      return q.Fields(0)->Text() == QLatin1String("1");
    } catch (const Exception&) {
      return false;
    }
  }

  TUniSQLDatabase& m_db;
  QString m_name;
  bool m_held = false;
};

// The first column of every row of sql; an empty list when it fails.
QStringList FirstColumn(TUniSQLDatabase& db, const QString& sql) {
  QStringList values;
  try {
    TUniSQLQuery q;
    q.SetDatabase(&db);
    q.SetSQL(sql);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) values << q.Fields(0)->Text();
  } catch (const Exception&) {
  }
  return values;
}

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

  // Removes the account on every host, an earlier reload's too.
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
                Quoted(staging) + QStringLiteral(".* to ':USERNAME'@':HOSTNAME'"),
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

}  // namespace

TReloadResult ReloadDump(const TUniSQLDatabase& connection, const QString& dumpFile,
                         const TStatusProc& status) {
  switch (CheckDump(dumpFile)) {
    case TDumpCheck::Incomplete:
      return TReloadResult::Incomplete;
    case TDumpCheck::Outside:
      return TReloadResult::Outside;
    case TDumpCheck::Confined:
      break;
  }
  const QString target = connection.Databasename();
  const QString staging = StagingDatabase(target);
  const QString retired = RetiredDatabase(target);
  TUniSQLDatabase admin;
  Configure(admin, connection, connection.User(), connection.password(), target);
  try {
    admin.Connect();
  } catch (const Exception&) {
    return TReloadResult::Lost;
  }
  // One reload of a database at a time; the lock also tells a later start that this reload's
  // staging databases and account are in use, not left over.
  const TReloadLock lock(admin, ReloadAccount(target));
  if (!lock.Held()) return TReloadResult::Unchanged;
  TReloadAccount account(admin, target);
  account.Drop();
  try {
    RunStatements(admin,
                  {QStringLiteral("drop database if exists ") + Quoted(staging) + ';',
                   QStringLiteral("drop database if exists ") + Quoted(retired) + ';',
                   QStringLiteral("create database ") + Quoted(staging) +
                       QStringLiteral(" character set utf8mb4 collate utf8mb4_hungarian_ci;")});
  } catch (const Exception& e) {
    DropQuietly(admin, staging);
    const unsigned error = ServerError(e);
    if (IsConnectionLost(error)) return TReloadResult::Lost;
    return NoRight(error) ? TReloadResult::NoRights : TReloadResult::Unchanged;
  }
  unsigned error = 0;
  if (!account.Create(staging, error)) {
    DropQuietly(admin, staging);
    if (IsConnectionLost(error)) return TReloadResult::Lost;
    return NoRight(error) ? TReloadResult::NoRights : TReloadResult::Unchanged;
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
    return TReloadResult::Unchanged;
  }
  if (ran) {
    account.Drop();  // the load is over: nothing more runs under it
    QStringList loaded;
    try {
      loaded = Tables(admin, staging);
      const QStringList current = Tables(admin, target);
      if (loaded.isEmpty()) throw Exception(QStringLiteral("empty dump"));
      RunStatements(admin,
                    QStringLiteral("create database ") + Quoted(retired) +
                        QStringLiteral(" character set utf8mb4 collate utf8mb4_hungarian_ci"));
      QStringList pairs;
      for (const QString& table : loaded) {
        if (current.contains(table))
          pairs << Quoted(target) + '.' + Quoted(table) + QStringLiteral(" to ") + Quoted(retired) +
                       '.' + Quoted(table);
        pairs << Quoted(staging) + '.' + Quoted(table) + QStringLiteral(" to ") + Quoted(target) +
                     '.' + Quoted(table);
      }
      RunStatements(admin, QStringLiteral("rename table ") + pairs.join(QStringLiteral(", ")));
      result = TReloadResult::Reloaded;
    } catch (const Exception& e) {
      const auto* failure = dynamic_cast<const EDatabaseError*>(&e);
      if (failure && IsConnectionLost(failure->Code())) result = TReloadResult::Lost;
      // The swap is one statement: with the loaded tables all still staged it did not happen;
      // with them all in the target and none staged it did. A new connection looks, since the
      // failure may have been the connection's.
      if (!loaded.isEmpty()) {
        try {
          admin.Reconnect();
          const QStringList staged = Tables(admin, staging);
          const QStringList now = Tables(admin, target);
          if (staged.isEmpty() && std::all_of(loaded.begin(), loaded.end(),
                                              [&](const QString& t) { return now.contains(t); }))
            result = TReloadResult::Reloaded;
          else if (staged != loaded)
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
  DropQuietly(admin, staging);
  DropQuietly(admin, retired);
  return result;
}

void RemoveReloadLeftovers(TUniSQLDatabase& db,
                           const std::function<bool(const QString&)>& isCompanyDatabase) {
  try {
    const QStringList databases = FirstColumn(db, QStringLiteral("show databases"));
    QStringList accounts =
        FirstColumn(db, QStringLiteral("select distinct User from mysql.user where User like "
                                       "'zarn\\_toltes\\_%'"));
    // Where the account list cannot be read (no right on mysql.user), an account is looked for
    // on the hosts a reload from here makes it on.
    const QStringList hosts = AccountHosts(db);
    for (const QString& name : databases) {
      if (!isCompanyDatabase(name)) continue;
      const QString account = ReloadAccount(name);
      const bool left = databases.contains(StagingDatabase(name)) ||
                        databases.contains(RetiredDatabase(name)) || accounts.contains(account);
      accounts.removeAll(account);
      if (!left) continue;
      const TReloadLock lock(db, account);
      if (!lock.Held()) continue;
      DropQuietly(db, StagingDatabase(name));
      DropQuietly(db, RetiredDatabase(name));
      DropAccount(db, account, hosts);
    }
    // Accounts of databases no longer there.
    for (const QString& account : accounts) {
      const TReloadLock lock(db, account);
      if (lock.Held()) DropAccount(db, account, hosts);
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
