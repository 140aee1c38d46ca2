#include "sql_dump.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "app_globals.h"
#include "exceptions.h"
#include "format_settings.h"
#include "program_runner.h"
#include "ui_services.h"
#include "uni_sql_database.h"
#include "uni_sql_query.h"

namespace {

void Tell(const TStatusProc& status, const QString& text, bool box) {
  if (status) status(text);
  if (box) Ui().MessageBox(text, QString(), MsgType::Information, mbOK, mbOK);
}

// The tool beside the program first, then on the search path; empty when neither has it.
QString FindTool(const QString& name) {
  const QString local = Globals().ProgramDir + name;
  if (!Globals().ProgramDir.isEmpty() && QFileInfo(local).isExecutable()) return local;
  return QStandardPaths::findExecutable(name);
}

// A value of an option file: quoted with the file format's escapes when it needs them.
QByteArray OptionValue(const QString& value) {
  QByteArray bytes = value.toUtf8();
  if (bytes.isEmpty()) return bytes;
  QByteArray out = "\"";
  for (char c : bytes) {
    if (c == '\\' || c == '"') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + '"';
}

// The connection settings of database for the tool, in a file that lives in memory only,
// readable by the owner: the tool reads it as /dev/fd/N, and nothing of it is ever on a disk,
// so the password stays nowhere when the work ends, nor when the program is killed.
class OptionFile {
 public:
  OptionFile() = default;
  ~OptionFile() {
    if (m_fd >= 0) ::close(m_fd);
  }
  OptionFile(const OptionFile&) = delete;
  OptionFile& operator=(const OptionFile&) = delete;

  // A failure is told.
  bool Write(const TUniSQLDatabase& database, const TStatusProc& status) {
    QByteArray text = "[client]\n";
    text += "host=" + OptionValue(database.Host()) + '\n';
    text += "port=" + OptionValue(database.Port()) + '\n';
    // The tools reach the server the program reaches: with a port over TCP, also for
    // "localhost" (else the client library's default socket, perhaps another server's).
    qint64 port = 0;
    if (TextToInt64(database.Port(), port) && port > 0) text += "protocol=tcp\n";
    text += "user=" + OptionValue(database.User()) + '\n';
    text += "password=" + OptionValue(database.password()) + '\n';
    text += "default-character-set=utf8mb4\n";
    m_fd = ::memfd_create("zarn-db.cnf", MFD_CLOEXEC);
    bool ok = m_fd >= 0 && ::fchmod(m_fd, 0600) == 0;
    for (qsizetype done = 0; ok && done < text.size();) {
      const ssize_t n = ::write(m_fd, text.constData() + done, size_t(text.size() - done));
      ok = n > 0;
      done += n;
    }
    if (ok) return true;
    Tell(status, QStringLiteral("zarn-db.cnf állományt nem lehetett létrehozni!"), true);
    return false;
  }
  int Descriptor() const { return m_fd; }
  // The tool's first argument: this file is the only option file it reads, so no user's or
  // site's option file changes what it does.
  QString Argument() const {
    return QStringLiteral("--defaults-file=/dev/fd/") + QString::number(m_fd);
  }

 private:
  int m_fd = -1;
};

// Whether the server of database still answers, asked every few seconds while a tool runs over
// a connection of the watch's own (made again when it fails): a server that has given no answer
// for the connection's read time-out, counted from the start, has the tool stopped. So has a
// tool whose session has waited that long on a lock: a session of the account on the tool's
// database, newer than the watch's first connection (made before the tool starts), in a
// statement waiting for a lock or a flush.
class ServerWatch {
 public:
  explicit ServerWatch(const TUniSQLDatabase& like) {
    m_db.SetHost(like.Host());
    m_db.SetPort(like.Port());
    m_db.SetUser(like.User());
    m_db.Setpassword(like.password());
    m_db.SetDatabasename(like.Databasename());
    m_answered.start();
    m_asked.start();
    try {
      m_db.Connect();
      m_newerThan = FirstValue(QStringLiteral("select connection_id()")).toLongLong();
    } catch (const Exception&) {
      m_db.Disconnect();
    }
  }
  bool Answering() {
    if (m_asked.elapsed() >= kAskEveryMs) {
      try {
        if (!m_db.Connected()) m_db.Connect();
        m_lockWait = LongestLockWait() >= TUniSQLDatabase::ReadWriteTimeout();
        m_answered.start();
      } catch (const Exception&) {
        m_db.Disconnect();
      }
      m_asked.start();
    }
    return !m_lockWait && m_answered.elapsed() < qint64(TUniSQLDatabase::ReadWriteTimeout()) * 1000;
  }
  // Whether the tool was found waiting on a lock.
  bool LockWait() const { return m_lockWait; }

 private:
  QString FirstValue(const QString& sql) {
    TUniSQLQuery q;
    q.SetDatabase(&m_db);
    q.SetSQL(sql);
    q.Open();
    return q.Eof() ? QString() : q.Fields(0)->Text();
  }
  // Seconds.
  int LongestLockWait() {
    TUniSQLQuery q;
    q.SetDatabase(&m_db);
    q.SetSQL(QStringLiteral(
        "select coalesce(max(TIME), 0) from information_schema.PROCESSLIST where ID > :NEWER "
        "and ID <> connection_id() and USER = substring_index(user(), '@', 1) and "
        "DB = ':DB' and (STATE like 'Waiting for%lock%' or STATE like 'Waiting for%flush%')"));
    q.SetParam(QStringLiteral("NEWER"), QString::number(m_newerThan));
    q.SetParamEscaped(QStringLiteral("DB"), m_db.Databasename());
    q.Open();
    return q.Eof() ? 0 : q.Fields(0)->Text().toInt();
  }

  static constexpr qint64 kAskEveryMs = 2000;
  TUniSQLDatabase m_db;
  QElapsedTimer m_answered;
  QElapsedTimer m_asked;
  qint64 m_newerThan = 0;
  bool m_lockWait = false;
};

// Runs tool under the watch of the server; false when it failed, was stopped or could not
// start, with the reason (the tool's own last error lines among them) in why; silent tells
// whether it was stopped because the server gave no answer.
bool RunTool(const TUniSQLDatabase& database, const QString& tool, const QStringList& arguments,
             const OptionFile& options, const QString& inputFile, QString& why, bool& silent) {
  ServerWatch watch(database);
  RunOptions run;
  run.inputFile = inputFile;
  run.passedDescriptor = options.Descriptor();
  run.keepWaiting = [&watch] { return watch.Answering(); };
  const RunResult result = RunAndWaitWith(tool, QStringList{options.Argument()} + arguments, run);
  QStringList lines;
  if (result.stopped && watch.LockWait())
    lines << QStringLiteral("A(z) %2 %1 másodpercig egy zárolásra várt, leállítva.")
                 .arg(TUniSQLDatabase::ReadWriteTimeout())
                 .arg(QFileInfo(tool).fileName());
  else if (result.stopped)
    lines << QStringLiteral("Az adatbázis-szerver %1 másodpercig nem válaszolt, a(z) %2 leállítva.")
                 .arg(TUniSQLDatabase::ReadWriteTimeout())
                 .arg(QFileInfo(tool).fileName());
  if (!result.errorLines.isEmpty()) lines << result.errorLines;
  why = lines.join('\n');
  silent = result.stopped && !watch.LockWait();
  return result.succeeded;
}

// The Part's text for the failed run of a tool, with the reason under it, in a box.
void TellToolFailure(const TStatusProc& status, const QString& text, const QString& why) {
  if (status) status(text);
  Ui().MessageBox(why.isEmpty() ? text : text + '\n' + why, QStringLiteral("FIGYELEM"),
                  MsgType::Warning, mbOK, mbOK);
}

}  // namespace

void RemoveStaleOptionFiles() {
  const QDir temp(QDir::tempPath());
  for (const QFileInfo& file :
       temp.entryInfoList({QStringLiteral("zarn-db-*.cnf")}, QDir::Files | QDir::Hidden))
    if (file.ownerId() == ::getuid()) QFile::remove(file.filePath());
}

bool DumpCompleted(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const qint64 size = file.size();
  file.seek(qMax<qint64>(0, size - 512));
  QByteArray tail = file.readAll();
  while (tail.endsWith('\n') || tail.endsWith('\r')) tail.chop(1);
  const qsizetype start = tail.lastIndexOf('\n') + 1;
  return tail.mid(start).startsWith("-- Dump completed");
}

bool SqlDump(TUniSQLDatabase& database, const QString& fileName, const TStatusProc& status) {
  try {
    if (QFileInfo::exists(fileName)) QFile::remove(fileName);
    if (QFileInfo::exists(fileName)) {
      Tell(status, fileName + QStringLiteral(" állományt nem lehetett törölni!"), true);
      return false;
    }
    const QString tool = FindTool(QStringLiteral("mariadb-dump"));
    if (tool.isEmpty()) {
      Tell(status, QStringLiteral("Mysqldump.exe nem elérhető."), true);
      return false;
    }
    if (status) status(QStringLiteral("SQLdump készül.."));
    OptionFile options;
    if (!options.Write(database, status)) return false;
    QString why;
    bool silent = false;
    // One consistent read of the tables in a transaction of the tool's own, without table
    // locks: a post of another workstation neither waits for the dump nor is waited for
    // beyond its own end, and the dump holds the tables as they stood before or after it.
    const bool ran =
        RunTool(database, tool,
                {QStringLiteral("--single-transaction"), QStringLiteral("--skip-lock-tables"),
                 QStringLiteral("--add-drop-table"), QStringLiteral("--result-file=") + fileName,
                 database.Databasename()},
                options, QString(), why, silent);
    if (!ran || !DumpCompleted(fileName)) {
      TellToolFailure(status, QStringLiteral("Hiba történt az sqldump.exe futása közben."), why);
      return false;
    }
    if (status) status(QStringLiteral("SQLdump elkészült."));
    return true;
  } catch (...) {
    if (status) status(QStringLiteral("Hiba SQLDump készítése közben!"));
    return false;
  }
}

bool SqlRestore(TUniSQLDatabase& database, const QString& fileName, const TStatusProc& status,
                bool* serverSilent) {
  if (serverSilent) *serverSilent = false;
  try {
    const QString tool = FindTool(QStringLiteral("mariadb"));
    if (tool.isEmpty()) {
      Tell(status, QStringLiteral("Mysql.exe nem elérhető."), true);
      return false;
    }
    if (status) status(QStringLiteral("Sql visszatöltés folyamatban.."));
    if (!QFileInfo::exists(fileName)) {
      Tell(status, fileName + QStringLiteral(" állomány nem elérhető."), true);
      return false;
    }
    OptionFile options;
    if (!options.Write(database, status)) return false;
    // The client touches no file and runs no command of its own whatever the dump holds.
    QString why;
    bool silent = false;
    if (!RunTool(database, tool,
                 {QStringLiteral("--sandbox"), QStringLiteral("--local-infile=0"),
                  database.Databasename()},
                 options, fileName, why, silent)) {
      if (serverSilent) *serverSilent = silent;
      TellToolFailure(status, QStringLiteral("Hiba történt a mariadb futása közben."), why);
      return false;
    }
    if (status) status(QStringLiteral("Sql visszatöltés elkészült."));
    return true;
  } catch (...) {
    if (status) status(QStringLiteral("Hiba Sqlrestore közben!"));
    return false;
  }
}
