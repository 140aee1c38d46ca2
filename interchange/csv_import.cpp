/*
 * Imports the CSV files of a chosen folder into tables with LOAD DATA LOCAL INFILE over a separate
 * connection. Run first checks that each file found is a regular file directly in that folder,
 * then asks every question and builds a plan. Only then does it clear and load the planned tables,
 * all in one transaction. During a load, a LocalFile is handed to the client library, and its
 * callbacks serve only the file the statement named, passed through CsvStreamFilter, which adds
 * CRs to line ends and stops at NUL bytes, overlong lines or open quotes. At every other time the
 * connection refuses file requests.
 */
#include "csv_import.h"

#include <errmsg.h>
#include <mysql.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <cstring>
#include <filesystem>

#include "company_databases.h"
#include "exceptions.h"
#include "file_lookup.h"
#include "transaction.h"
#include "ui_services.h"
#include "uni_sql_database.h"
#include "uni_sql_query.h"

QStringList CsvImportTables() {
  return {QStringLiteral("CEG"), QStringLiteral("KARTFEJ"), QStringLiteral("KARTTET"),
          QStringLiteral("KULCSOK"), QStringLiteral("PONTOSOK")};
}

// Gives the terminator as it is written into the statement, so tab is the two-character escape the
// server reads as a tab; TerminatorByte below gives the byte itself for the filter.
QString CsvTerminatorText(CsvTerminator terminator) {
  switch (terminator) {
    case CsvTerminator::Semicolon:
      return QStringLiteral(";");
    case CsvTerminator::Comma:
      return QStringLiteral(",");
    case CsvTerminator::Tab:
      return QStringLiteral("\\t");
  }
  return QStringLiteral(";");
}

namespace {

char TerminatorByte(CsvTerminator terminator) {
  switch (terminator) {
    case CsvTerminator::Semicolon:
      return ';';
    case CsvTerminator::Comma:
      return ',';
    case CsvTerminator::Tab:
      return '\t';
  }
  return ';';
}

// Uses a backslash only for a folder written purely with backslashes, so CsvFileText joins names
// the way the user gave the folder.
QString DirSeparator(const QString& dir) {
  return dir.contains('\\') && !dir.contains('/') ? QStringLiteral("\\") : QStringLiteral("/");
}

}  // namespace

// Separators become slashes and trailing slashes are dropped, keeping a lone "/". An empty folder
// means the current one, and FindExistingPath is then asked for TABLE.CSV in it.
QString FindCsvFile(const QString& dir, const QString& table) {
  QString base = dir;
  base.replace('\\', '/');
  while (base.endsWith('/') && base.size() > 1) base.chop(1);
  if (base.isEmpty()) base = QStringLiteral(".");
  const QString found = FindExistingPath(base + '/' + table + QStringLiteral(".CSV"));
  // A directory of that name is no file; anything else found is judged by CsvFileReadPath.
  return !found.isEmpty() && !QFileInfo(found).isDir() ? found : QString();
}

// Both sides are made canonical, which resolves links and "..": a link in the folder that points
// elsewhere resolves outside it and is refused. A missing file or folder gives an empty path and
// is refused too, as is a file in a subfolder, which fails the equal-folder test.
QString CsvFileReadPath(const QString& dir, const QString& path) {
  QString base = dir;
  base.replace('\\', '/');
  if (base.isEmpty()) base = QStringLiteral(".");
  const QString folder = QDir(base).canonicalPath();
  const QString real = QFileInfo(path).canonicalFilePath();
  if (folder.isEmpty() || real.isEmpty()) return {};
  std::error_code error;
  if (!std::filesystem::is_regular_file(real.toStdString(), error)) return {};
  return QFileInfo(real).absolutePath() == folder ? real : QString();
}

// Only the text shown for a missing file; nothing is looked up.
QString CsvFileText(const QString& dir, const QString& table) {
  return dir + DirSeparator(dir) + table + QStringLiteral(".CSV");
}

// ---------------------------------------------------------------------------------------------

CsvStreamFilter::CsvStreamFilter(char terminator, bool skipBom)
    : m_terminator(terminator), m_bomLeft(skipBom ? 3 : 0) {}

void CsvStreamFilter::Fail(int line, const QString& text) {
  // Only the first failure is kept; later ones leave its line and text as they were.
  if (m_errorLine > 0) return;
  m_errorLine = line;
  m_errorText = text;
}

// Takes one chunk of a stream, keeping state between chunks, so a quote or CR at the end of one
// chunk is judged along with the next. Bytes pass unchanged, except that a CR is put before each
// LF that lacks one, so the statement's CRLF line end matches both LF and CRLF files.
bool CsvStreamFilter::Feed(const char* bytes, qsizetype size, QByteArray& out) {
  if (Failed()) return false;
  qsizetype i = 0;
  // The mark may be split across chunks, so m_bomLeft counts the bytes still to skip.
  while (m_bomLeft > 0 && i < size) {
    ++i;
    --m_bomLeft;
  }
  // The extra room is for the CRs that may be added.
  out.reserve(out.size() + size - i + size / 32 + 16);
  qsizetype copied = i;  // bytes before copied are in out already
  for (; i < size; ++i) {
    const char c = bytes[i];
    if (c == '\0') {
      // The server would store it inside the text or the key.
      Fail(m_line, QStringLiteral("NUL bájt a sorban"));
      return false;
    }
    if (c == '\n') {
      // A line end inside a quoted field whose closing quote has not been seen is refused,
      // reported at the line where the quote opened, so no field may span lines.
      if (m_inQuote && !m_quoteSeen) {
        Fail(m_quoteLine, QStringLiteral("lezáratlan idézőjel"));
        return false;
      }
      // Example: "a\nb" goes out as "a\r\nb", while for "a\r\nb" m_lastCr is already set and
      // nothing is added.
      if (!m_lastCr) {
        out.append(bytes + copied, i - copied);
        out.append('\r');
        copied = i;
      }
      ++m_line;
      m_lineLength = 0;
      m_fieldStart = true;
      m_inQuote = m_quoteSeen = m_lastCr = false;
      continue;
    }
    // The LF itself does not count toward the line's length, but a CR does.
    if (++m_lineLength > kMaxCsvLine) {
      Fail(m_line, QStringLiteral("a sor hosszabb %1 bájtnál").arg(kMaxCsvLine));
      return false;
    }
    m_lastCr = c == '\r';
    if (m_lastCr) continue;  // a quote before the line end still closes its field
    if (c == m_terminator) {
      // A terminator inside an open quote is text; after a closing quote it ends the field.
      if (!m_inQuote || m_quoteSeen) {
        m_fieldStart = true;
        m_inQuote = m_quoteSeen = false;
      }
    } else if (c == '"') {
      if (m_fieldStart) {
        m_inQuote = true;
        m_quoteLine = m_line;
        m_fieldStart = false;
      } else if (m_inQuote) {
        // Example: in "a""b" the first inner quote sets m_quoteSeen and the second clears it. The
        // field stays open until the final quote sets it again.
        m_quoteSeen = !m_quoteSeen;  // a doubled quote stands for one
      }
    } else {
      m_fieldStart = false;
      m_quoteSeen = false;  // a quote followed by text is text
    }
  }
  // Copies the rest of this chunk that is not yet in out.
  out.append(bytes + copied, size - copied);
  return true;
}

// Meant to be called once, after the last chunk. A file that ends inside an open quote is refused
// here, since no line end checked it.
bool CsvStreamFilter::Finish() {
  if (!Failed() && m_inQuote && !m_quoteSeen)
    Fail(m_quoteLine, QStringLiteral("lezáratlan idézőjel"));
  return !Failed();
}

// ---------------------------------------------------------------------------------------------

namespace {

// The file the import connection may hand to the server: only the one named in the statement.
struct LocalFile {
  QByteArray requestedName;  // as the statement names it
  QString path;              // where it is read from
  CsvStreamFilter filter;
  QFile file;
  // Filtered bytes not yet handed to the server, from pendingPos on.
  QByteArray pending;
  qsizetype pendingPos = 0;
  // Set once the file is read to its end and Finish has run.
  bool atEnd = false;
  QString error;  // a refusal of the handler itself

  LocalFile(QByteArray name, QString p, char terminator, bool bom)
      : requestedName(std::move(name)), path(std::move(p)), filter(terminator, bom) {}
};

// The client library calls this with the file name the server asks for. Any name other than the
// one the statement named is refused, so no other local file is read. ptr is set before the checks
// so that LocalError can report the reason.
int LocalInit(void** ptr, const char* fileName, void* userdata) {
  auto* f = static_cast<LocalFile*>(userdata);
  *ptr = f;
  if (!f) return 1;
  if (f->requestedName != QByteArray(fileName)) {
    f->error = QStringLiteral("A szerver más fájlt kért: ") + QString::fromUtf8(fileName);
    return 1;
  }
  f->file.setFileName(f->path);
  if (!f->file.open(QIODevice::ReadOnly)) {
    f->error = QStringLiteral("A fájl nem olvasható: ") + f->path;
    return 1;
  }
  return 0;
}

// Fills the server's buffer from pending, reading 256 KiB chunks through the filter until len
// bytes wait or the file ends; -1 makes the library ask LocalError. Example: with len 8192 and 100
// bytes pending, chunks are read until at least 8192 are pending, 8192 are handed over, and the
// rest waits for the next call.
int LocalRead(void* ptr, char* buf, unsigned int len) {
  auto* f = static_cast<LocalFile*>(ptr);
  if (!f || !f->file.isOpen()) return -1;
  while (f->pending.size() - f->pendingPos < qsizetype(len) && !f->atEnd) {
    // The consumed front is dropped before pending grows, so it holds only unsent bytes.
    if (f->pendingPos > 0) {
      f->pending.remove(0, f->pendingPos);
      f->pendingPos = 0;
    }
    char chunk[256 * 1024];
    const qint64 n = f->file.read(chunk, sizeof chunk);
    if (n < 0) {
      f->error = QStringLiteral("A fájl nem olvasható: ") + f->path;
      return -1;
    }
    if (n == 0) {
      f->atEnd = true;
      // At end of file Finish runs once; a quote still open fails the load here.
      if (!f->filter.Finish()) return -1;
      break;
    }
    if (!f->filter.Feed(chunk, n, f->pending)) return -1;
  }
  // Returns 0 once everything has been handed over, which ends the file for the library.
  const qsizetype n = qMin(qsizetype(len), f->pending.size() - f->pendingPos);
  std::memcpy(buf, f->pending.constData() + f->pendingPos, size_t(n));
  f->pendingPos += n;
  return int(n);
}

void LocalEnd(void* ptr) {
  if (auto* f = static_cast<LocalFile*>(ptr)) f->file.close();
}

int LocalError(void* ptr, char* buf, unsigned int len) {
  auto* f = static_cast<LocalFile*>(ptr);
  // The filter's reason comes first, then the handler's own, then a fixed text. It is cut to len -
  // 1 bytes and NUL-terminated.
  QByteArray text = f ? (f->filter.Failed() ? f->filter.ErrorText() : f->error).toUtf8()
                      : QByteArray("LOAD DATA LOCAL refused");
  if (text.isEmpty()) text = "LOAD DATA LOCAL refused";
  if (len > 0) {
    const size_t n = qMin(size_t(len - 1), size_t(text.size()));
    std::memcpy(buf, text.constData(), n);
    buf[n] = 0;
  }
  return CR_UNKNOWN_ERROR;
}

// Handed to the connection while no file is expected: every request is refused.
int RefuseInit(void** ptr, const char*, void*) {
  *ptr = nullptr;
  // A nonzero result with a null ptr makes any LOAD DATA LOCAL request fail; LocalError then gives
  // its fixed text.
  return 1;
}

bool StartsWithBom(const QString& path) {
  QFile file(path);
  // These first three bytes decide both the character set of the load and whether the filter skips
  // them.
  return file.open(QIODevice::ReadOnly) && file.read(3) == QByteArray("\xEF\xBB\xBF");
}

// A refusal that names the file and the line; everything is rolled back by then.
struct CsvRefusal {
  QString path;
  int line = 0;  // 0: no line
  QString text;
};

int RowOfWarning(const QString& message) {
  // Takes the first number after "row" or "Row" in a server warning; for example, "... at row 12"
  // gives 12. A message without one gives 0.
  static const QRegularExpression row(QStringLiteral("\\b[Rr]ow (\\d+)"));
  const QRegularExpressionMatch m = row.match(message);
  return m.hasMatch() ? m.captured(1).toInt() : 0;
}

class ImportConnection {
 public:
  explicit ImportConnection(const TUniSQLDatabase& settings) {
    // Local files are enabled on the connection, but Refuse at once installs the refusing handler,
    // so only Load opens a window, for its one file.
    m_db.SetLocalInfile(true);
    ConnectLike(m_db, settings, settings.Databasename());
    Refuse();
  }
  TUniSQLDatabase& Db() { return m_db; }

  // Reads at most one row of the table; Run uses it only to decide whether to warn before
  // appending.
  bool IsEmpty(const QString& table) {
    TUniSQLQuery q;
    q.SetDatabase(&m_db);
    q.SetSQL(QStringLiteral("select 1 from :PTABLE limit 1"));
    q.SetParam(QStringLiteral("PTABLE"), table);
    q.Open();
    return q.IsEmpty();
  }

  // Loads one file into table: path as the statement names it, read from readPath (the real
  // file it was checked to be); throws CsvRefusal or the database error.
  void Load(const QString& table, const QString& path, const QString& readPath,
            const CsvImportOptions& options) {
    const bool bom = StartsWithBom(readPath);
    QString serverName = path;
    // The statement names the file with forward slashes, and LocalInit compares the server's
    // request with exactly these bytes.
    serverName.replace('\\', '/');
    LocalFile file(serverName.toUtf8(), readPath, TerminatorByte(options.terminator), bom);

    TUniSQLQuery QCSVIMP;
    QCSVIMP.SetDatabase(&m_db);
    QCSVIMP.SetSQL(QStringList{
        QStringLiteral("LOAD DATA"), QStringLiteral("LOCAL INFILE ':PCSVFILE'"),
        QStringLiteral("INTO TABLE :PTABLE"), QStringLiteral("CHARACTER SET :PCHARSET"),
        QStringLiteral("FIELDS TERMINATED BY ':PTERMINATOR' OPTIONALLY ENCLOSED BY '\"' "
                       "ESCAPED BY ''"),
        QStringLiteral("LINES TERMINATED BY '\\r\\n'"), QStringLiteral(":PIGNORE"), QString()});
    QCSVIMP.SetParamEscaped(QStringLiteral("PCSVFILE"), serverName);
    QCSVIMP.SetParam(QStringLiteral("PTABLE"), table);
    // utf8mb4 for a file starting with the byte order mark, cp1250 otherwise.
    QCSVIMP.SetParam(QStringLiteral("PCHARSET"),
                     bom ? QStringLiteral("utf8mb4") : QStringLiteral("cp1250"));
    QCSVIMP.SetParam(QStringLiteral("PTERMINATOR"), CsvTerminatorText(options.terminator));
    QCSVIMP.SetParam(QStringLiteral("PIGNORE"),
                     options.skipFirstLine ? QStringLiteral("IGNORE 1 LINES") : QString());

    // The handler points at the LocalFile on this stack frame, so Refuse must replace it on every
    // way out before file is destroyed; both the catch and the normal path do so.
    mysql_set_local_infile_handler(m_db.CheckedHandle(), LocalInit, LocalRead, LocalEnd, LocalError,
                                   &file);
    try {
      QCSVIMP.ExecSQL();
    } catch (const EDatabaseError& e) {
      Refuse();
      // A lost connection is no fault of the file.
      if (IsConnectionLost(e.Code())) throw;
      // The filter's reason, with its file line, is preferred to the server's message, which only
      // says the load was stopped.
      if (file.filter.Failed())
        throw CsvRefusal{path, file.filter.ErrorLine(), file.filter.ErrorText()};
      if (!file.error.isEmpty()) throw CsvRefusal{path, 0, file.error};
      throw CsvRefusal{path, 0, e.Message()};
    }
    Refuse();
    // A load that ended with any warning is refused too, naming the first warning, so the
    // transaction never reaches its commit.
    if (mysql_warning_count(m_db.CheckedHandle()) == 0) return;
    TUniSQLQuery warnings;
    warnings.SetDatabase(&m_db);
    warnings.SetSQL(QStringLiteral("show warnings limit 1"));
    warnings.Open();
    const QString message = warnings.IsEmpty()
                                ? QStringLiteral("figyelmeztetés")
                                : warnings.FieldByName(QStringLiteral("Message"))->AsString();
    const int row = RowOfWarning(message);
    throw CsvRefusal{path, row > 0 ? row + (options.skipFirstLine ? 1 : 0) : 0, message};
  }

 private:
  // Does nothing when the connection has no handle.
  void Refuse() {
    if (m_db.Handle())
      mysql_set_local_infile_handler(m_db.Handle(), RefuseInit, LocalRead, LocalEnd, LocalError,
                                     nullptr);
  }

  TUniSQLDatabase m_db;
};

struct PlannedTable {
  QString table;
  QString path;      // empty: nothing to load
  QString readPath;  // the real file behind path
  bool clear = false;
};

void ShowRefusal(const QStringList& lines) {
  Ui().MessageBox(lines.join('\n'), QStringLiteral("HIBA!"), MsgType::Error);
}

}  // namespace

CsvImport::CsvImport(const TUniSQLDatabase& settings) : m_settings(settings) {}

// Returns Refused after showing why, NothingToDo when nothing was planned, and Done after the
// commit. onTable is called before (false) and after (true) each table's work.
CsvImportResult CsvImport::Run(const QList<CsvTableChoice>& tables, const CsvImportOptions& options,
                               const std::function<void(const QString&, bool)>& onTable) {
  const QString unchanged = QStringLiteral("Az adatok nem változtak.");
  std::unique_ptr<ImportConnection> connection;
  try {
    // The separate connection comes first; if it cannot be made, the import is refused with the
    // data unchanged.
    connection = std::make_unique<ImportConnection>(m_settings);
  } catch (const Exception& e) {
    ShowRefusal({e.Message(), unchanged});
    return CsvImportResult::Refused;
  }

  // A table file is read only when it is a regular file of the chosen folder itself, not a
  // link to a file elsewhere; one that is not refuses the import before any question.
  QHash<QString, std::pair<QString, QString>> files;  // table: its path and the real file
  for (const CsvTableChoice& choice : tables) {
    // Tables neither loaded nor cleared are not looked up. A table without a file is left out of
    // files, so it has no path later.
    if (!choice.load && !choice.clear) continue;
    const QString path = FindCsvFile(options.dir, choice.table);
    if (path.isEmpty()) continue;
    const QString real = CsvFileReadPath(options.dir, path);
    if (real.isEmpty()) {
      ShowRefusal({QStringLiteral("Hibás CSV fájl: ") + path +
                       QStringLiteral(" (nem a választott könyvtárban van)"),
                   unchanged});
      return CsvImportResult::Refused;
    }
    files.insert(choice.table, {path, real});
  }

  // The questions, all before anything changes.
  QList<PlannedTable> plan;
  try {
    for (const CsvTableChoice& choice : tables) {
      // A table missing from files gets an empty path and real file.
      const auto [path, real] = files.value(choice.table);
      PlannedTable planned{choice.table, QString(), real, false};
      // A clear is planned only when the table's file exists; declining the question skips the
      // table entirely, its load included.
      if (choice.clear && !path.isEmpty()) {
        if (options.stepMessages &&
            !Ui().AskYesNo(QStringLiteral("A ") + choice.table + QStringLiteral(" tábla"),
                           QStringLiteral("Minden eddigi adata törlődik!"),
                           QStringLiteral("Rendben?"), QStringLiteral("FIGYELEM!")))
          continue;
        planned.clear = true;
      }
      if (choice.load) {
        // A missing file is only reported. With no path, the table was not cleared either, so it
        // drops out of the plan.
        if (path.isEmpty()) {
          Ui().ShowMessage2(CsvFileText(options.dir, choice.table),
                            QStringLiteral("Fájl nem létezik!"));
        } else if (options.stepMessages && !planned.clear && !connection->IsEmpty(choice.table) &&
                   !Ui().AskYesNo(
                       QStringLiteral("A ") + choice.table + QStringLiteral(" tábla nem üres"),
                       QStringLiteral("Az új sorok a meglévők mellé kerülnek!"),
                       QStringLiteral("Rendben?"), QStringLiteral("FIGYELEM!"))) {
          continue;
        } else {
          planned.path = path;
        }
      }
      if (planned.clear || !planned.path.isEmpty()) plan.append(planned);
    }
  } catch (const Exception& e) {
    ShowRefusal({e.Message(), unchanged});
    return CsvImportResult::Refused;
  }
  if (plan.isEmpty()) return CsvImportResult::NothingToDo;

  // The work, in one transaction.
  try {
    // Every table's clear and load share one transaction, committed only after the last one; any
    // refusal leaves the loop before Commit.
    TTransaction transaction(connection->Db());
    for (const PlannedTable& planned : plan) {
      if (onTable) onTable(planned.table, false);
      if (planned.clear)
        RunStatements(connection->Db(), QStringLiteral("DELETE FROM ") + planned.table);
      if (!planned.path.isEmpty())
        connection->Load(planned.table, planned.path, planned.readPath, options);
      if (onTable) onTable(planned.table, true);
    }
    transaction.Commit();
  } catch (const ECommitUnknown& e) {
    Ui().MessageBox(e.Message(), QStringLiteral("FIGYELEM"), MsgType::Warning);
    return CsvImportResult::Refused;
  } catch (const CsvRefusal& r) {
    QStringList lines{QStringLiteral("Hibás CSV fájl: ") + r.path};
    lines << (r.line > 0 ? QString::number(r.line) + QStringLiteral(". sor: ") + r.text : r.text);
    lines << unchanged;
    ShowRefusal(lines);
    return CsvImportResult::Refused;
  } catch (const Exception& e) {
    ShowRefusal({e.Message(), unchanged});
    return CsvImportResult::Refused;
  }

  // Runs only after the commit. Cleared-only tables have no path and are skipped, and the result
  // of removing a file is not checked.
  for (const PlannedTable& planned : plan) {
    if (planned.path.isEmpty()) continue;
    if (options.stepMessages)
      Ui().ShowMessage2(QString(), planned.table + QStringLiteral(" CSV -ből betöltve."));
    if (options.deleteFiles) QFile::remove(planned.path);
  }
  return CsvImportResult::Done;
}
