#include "uni_sql_database.h"

#include <errmsg.h>
#include <fcntl.h>
#include <mysql.h>
#include <mysqld_error.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include "exceptions.h"
#include "format_settings.h"

namespace {

// Frees the client library's global state when the program ends.
struct ClientLibrary {
  ClientLibrary() { mysql_library_init(0, nullptr, nullptr); }
  ~ClientLibrary() { mysql_library_end(); }
};

void EnsureClientLibrary() { static ClientLibrary library; }

unsigned int g_connectTimeout = TUniSQLDatabase::kDefaultConnectTimeout;
unsigned int g_readWriteTimeout = TUniSQLDatabase::kDefaultReadWriteTimeout;
int g_heldWorkLimit = TUniSQLDatabase::kDefaultHeldWorkLimit;

// The server ends a session of ours that sits idle inside a transaction (LOCK TABLES with
// autocommit off is one) longer than the limit, and one whose peer stops reading or writing in
// the middle of a packet: a workstation gone silent does not keep its locks for hours. The
// program itself never waits for the user inside such work. A server without the first
// variable (MySQL) gets the network limits only.
void LimitHeldWork(MYSQL* handle) {
  const QString net = QStringLiteral(
                          "SESSION net_read_timeout = LEAST(@@net_read_timeout, %1), "
                          "SESSION net_write_timeout = LEAST(@@net_write_timeout, %1)")
                          .arg(g_heldWorkLimit);
  const QByteArray all =
      (QStringLiteral("SET SESSION idle_transaction_timeout = %1, ").arg(g_heldWorkLimit) + net)
          .toLatin1();
  if (mysql_query(handle, all.constData()) != 0)
    mysql_query(handle, (QStringLiteral("SET ") + net).toLatin1().constData());
}

// Keepalive probes on a TCP connection: a server or a path that vanished without closing is
// noticed within about a minute and a half of silence, not after the system's two hours.
void KeepAlive(MYSQL* handle) {
  const int fd = static_cast<int>(mysql_get_socket(handle));
  if (fd < 0) return;
  const int on = 1, idle = 30, interval = 10, count = 6;
  if (::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0) return;
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
}

// The connection's socket is not handed to the programs the program starts: a tool must not
// hold (or talk over) the program's own session.
void CloseOnExec(MYSQL* handle) {
  const int fd = static_cast<int>(mysql_get_socket(handle));
  if (fd < 0) return;
  const int flags = ::fcntl(fd, F_GETFD);
  if (flags >= 0 && !(flags & FD_CLOEXEC)) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
}

// Whether the server has closed the connection or ended the session: an idle connection has
// nothing to read, so anything there (the end of the stream, a last error packet) means it is
// gone, and a statement sent now would never run.
bool PeerGone(MYSQL* handle) {
  const int fd = static_cast<int>(mysql_get_socket(handle));
  if (fd < 0) return true;  // the client library closed it after a failure
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0;
}

// The first words of a statement, upper-cased with blanks collapsed, its leading comments
// skipped: what tells its kind.
QString Opening(const QString& statement) {
  const qsizetype n = statement.size();
  qsizetype i = 0;
  for (;;) {
    while (i < n && statement[i].unicode() <= ' ') ++i;
    if (QStringView(statement).mid(i, 2) == QLatin1String("/*")) {
      const qsizetype end = statement.indexOf(QLatin1String("*/"), i + 2);
      if (end < 0) return {};
      i = end + 2;
    } else if (i < n &&
               (statement[i] == u'#' || QStringView(statement).mid(i, 3) == QLatin1String("-- "))) {
      const qsizetype end = statement.indexOf(u'\n', i);
      if (end < 0) return {};
      i = end + 1;
    } else {
      break;
    }
  }
  return statement.mid(i, 48).simplified().toUpper();
}

enum class Kind { Commit, Rollback, Unlock, AutocommitOn, Lock, Begin, Read, Definition, Write };

Kind KindOf(const QString& statement) {
  const QString s = Opening(statement);
  const auto starts = [&s](const char* word) { return s.startsWith(QLatin1String(word)); };
  if (starts("COMMIT")) return Kind::Commit;
  if (starts("ROLLBACK")) return Kind::Rollback;
  if (starts("UNLOCK TABLE")) return Kind::Unlock;
  if (starts("LOCK TABLE")) return Kind::Lock;
  if (starts("SET")) {
    QString packed = s;
    packed.remove(u' ');
    return packed.startsWith(QLatin1String("SETAUTOCOMMIT=1")) ? Kind::AutocommitOn : Kind::Read;
  }
  // A temporary table goes with the session.
  if (starts("CREATE TEMPORARY") || starts("DROP TEMPORARY")) return Kind::Read;
  for (const char* word : {"CREATE", "DROP", "ALTER", "RENAME", "TRUNCATE", "GRANT", "REVOKE"})
    if (starts(word)) return Kind::Definition;
  if (starts("START TRANSACTION") || starts("BEGIN")) return Kind::Begin;
  for (const char* word :
       {"SELECT", "SHOW", "DESC", "EXPLAIN", "CHECKSUM", "FLUSH", "USE ", "KILL"})
    if (starts(word)) return Kind::Read;
  return Kind::Write;
}

// Ends in work the part that a statement of kind ends; whether it ends one.
bool EndPart(TSessionWork& work, Kind kind) {
  switch (kind) {
    case Kind::Commit:
    case Kind::Rollback:
      work.transaction = false;
      return true;
    case Kind::Unlock:
      work.locks = work.wroteUnderLock = false;
      return true;
    case Kind::AutocommitOn:
      work.transaction = work.autocommitOff = false;
      return true;
    default:
      return false;
  }
}

// Whether a statement lost on the way may have stored something, from what was open on the
// session before it.
bool MayHaveStored(Kind kind, bool sent, const TSessionWork& before) {
  const bool inTransaction = before.transaction || before.autocommitOff;
  // Under a lock without a transaction, what was written before stays.
  if (before.locks && !inTransaction && before.wroteUnderLock) return true;
  if (!sent) return false;
  switch (kind) {
    case Kind::Commit:
      return inTransaction;
    case Kind::Definition:
      return true;
    case Kind::Write:
      return !inTransaction;  // else rolled back with the session
    case Kind::Lock:
    case Kind::Unlock:
    case Kind::AutocommitOn:
      return before.transaction;  // each commits an open transaction
    default:
      return false;
  }
}

[[noreturn]] void RaiseLost(bool stored, MYSQL* handle, const QString& statement,
                            unsigned int code) {
  if (stored) throw ECommitUnknown(EDatabaseError(MySqlErrorText(handle), statement, code));
  throw EConnectionLost(statement, code);
}

}  // namespace

QString MySqlErrorText(MYSQL* handle) {
  return QStringLiteral("MySQL Error ") +
         (handle ? QString::fromUtf8(mysql_error(handle)) : QString());
}

void RaiseMySqlError(MYSQL* handle, const QString& statement) {
  throw EDatabaseError(MySqlErrorText(handle), statement, handle ? mysql_errno(handle) : 0);
}

bool IsConnectionLost(unsigned int code) {
  switch (code) {
    case CR_SERVER_GONE_ERROR:
    case CR_SERVER_LOST:
    case CR_SERVER_LOST_EXTENDED:
    case ER_CONNECTION_KILLED:
    case ER_SERVER_SHUTDOWN:
      return true;
    default:
      return false;
  }
}

void TUniSQLDatabase::SetTimeouts(int connectSeconds, int readWriteSeconds) {
  g_connectTimeout =
      static_cast<unsigned int>(connectSeconds > 0 ? connectSeconds : kDefaultConnectTimeout);
  g_readWriteTimeout =
      static_cast<unsigned int>(readWriteSeconds > 0 ? readWriteSeconds : kDefaultReadWriteTimeout);
}

bool IsLocalServerHost(const QString& host) {
  const QString h = host.trimmed();
  return h.isEmpty() || h.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
         h == QLatin1String("127.0.0.1") || h == QLatin1String("::1");
}

int TUniSQLDatabase::ReadWriteTimeout() { return static_cast<int>(g_readWriteTimeout); }

void TUniSQLDatabase::SetHeldWorkLimit(int seconds) {
  g_heldWorkLimit = seconds > 0 ? seconds : kDefaultHeldWorkLimit;
}

TUniSQLDatabase::TUniSQLDatabase(QObject* owner) : QObject(owner) {}

TUniSQLDatabase::~TUniSQLDatabase() { Disconnect(); }

void TUniSQLDatabase::SetConnected(bool connected) {
  if (connected)
    Connect();
  else
    Disconnect();
}

void TUniSQLDatabase::Connect() {
  if (m_handle || m_databasename.isEmpty()) return;
  qint64 port = 0;
  if (!TextToInt64(m_port, port) || port < 0 || port > 65535)
    RaiseConvertError(m_port, ConvertTarget::Integer);
  EnsureClientLibrary();
  MYSQL* handle = mysql_init(nullptr);
  if (!handle) throw EDatabaseError(QStringLiteral("MySQL Error out of memory"));
  mysql_options(handle, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  const unsigned int localInfile = m_localInfile ? 1 : 0;
  mysql_options(handle, MYSQL_OPT_LOCAL_INFILE, &localInfile);
  // Without limits a server that accepts and never answers holds the program for ever.
  mysql_options(handle, MYSQL_OPT_CONNECT_TIMEOUT, &g_connectTimeout);
  mysql_options(handle, MYSQL_OPT_READ_TIMEOUT, &g_readWriteTimeout);
  mysql_options(handle, MYSQL_OPT_WRITE_TIMEOUT, &g_readWriteTimeout);
  if (port > 0) {
    const unsigned int tcp = MYSQL_PROTOCOL_TCP;
    mysql_options(handle, MYSQL_OPT_PROTOCOL, &tcp);
  }
  const QByteArray host = m_host.toUtf8(), user = m_user.toUtf8(), pw = m_password.toUtf8(),
                   db = m_databasename.toUtf8();
  if (!mysql_real_connect(handle, host.constData(), user.constData(), pw.constData(), nullptr,
                          static_cast<unsigned int>(port), nullptr, CLIENT_FOUND_ROWS) ||
      mysql_select_db(handle, db.constData()) != 0) {
    const QString message = MySqlErrorText(handle);
    const unsigned int code = mysql_errno(handle);
    mysql_close(handle);
    throw EDatabaseError(message, QString(), code);
  }
  CloseOnExec(handle);
  KeepAlive(handle);
  LimitHeldWork(handle);
  m_handle = handle;
}

void TUniSQLDatabase::Reconnect() {
  MYSQL* old = m_handle;
  m_handle = nullptr;
  try {
    Connect();
  } catch (...) {
    m_handle = old;
    throw;
  }
  // The lost session's transaction and table locks ended with it.
  Reset();
  if (old) mysql_close(old);
}

void TUniSQLDatabase::Disconnect() {
  Reset();
  if (!m_handle) return;
  mysql_close(m_handle);
  m_handle = nullptr;
}

void TUniSQLDatabase::Reset() {
  m_tablesLocked = false;
  m_wroteUnderLock = false;
  m_lost = false;
  m_lostWork = {};
}

TSessionWork TUniSQLDatabase::CurrentWork() const {
  const unsigned int status = m_handle ? m_handle->server_status : SERVER_STATUS_AUTOCOMMIT;
  return {(status & SERVER_STATUS_IN_TRANS) != 0, (status & SERVER_STATUS_AUTOCOMMIT) == 0,
          m_tablesLocked, m_wroteUnderLock};
}

// A lost session ended its work with it: no new connection takes it up.
bool TUniSQLDatabase::InTransaction() const {
  return m_lost ? m_lostWork.transaction : CurrentWork().transaction;
}

bool TUniSQLDatabase::AutocommitOff() const {
  return m_lost ? m_lostWork.autocommitOff : CurrentWork().autocommitOff;
}

bool TUniSQLDatabase::TablesLocked() const { return m_lost ? m_lostWork.locks : m_tablesLocked; }

void TUniSQLDatabase::StatementDone(const QString& statement) {
  switch (KindOf(statement)) {
    case Kind::Lock:
      m_tablesLocked = true;
      m_wroteUnderLock = false;
      break;
    case Kind::Unlock:
    case Kind::Begin:
      m_tablesLocked = false;
      break;
    case Kind::Write:
    case Kind::Definition:
      // Stored by itself: a lock without a transaction makes no all-or-nothing work.
      if (m_tablesLocked && !CurrentWork().transaction && !CurrentWork().autocommitOff)
        m_wroteUnderLock = true;
      break;
    default:
      break;
  }
}

bool TUniSQLDatabase::SendStatement(const QString& statement) {
  CheckedHandle();
  const Kind kind = KindOf(statement);
  for (int attempt = 0;; ++attempt) {
    if (!m_lost && PeerGone(m_handle)) {
      m_lost = true;
      m_lostWork = CurrentWork();
    }
    if (m_lost && m_lostWork.Any()) {
      // Of a work the loss ended: its guards end it; anything else would go on half of it.
      const bool stored = MayHaveStored(kind, false, m_lostWork);
      const bool commit =
          kind == Kind::Commit && (m_lostWork.transaction || m_lostWork.autocommitOff);
      if (EndPart(m_lostWork, kind) && !commit) return false;
      RaiseLost(stored, m_handle, statement, CR_SERVER_GONE_ERROR);
    }
    if (m_lost) {
      try {
        Reconnect();
      } catch (const Exception& e) {
        throw EConnectionLost(statement, CR_SERVER_GONE_ERROR, e.Message());
      }
    }
    m_sentFrom = CurrentWork();
    const QByteArray sql = statement.toUtf8();
    if (mysql_real_query(m_handle, sql.constData(), static_cast<unsigned long>(sql.size())) == 0) {
      StatementDone(statement);
      return true;
    }
    // It never reached the server: once more on a new connection, unless a work was open.
    if (mysql_errno(m_handle) == CR_SERVER_GONE_ERROR && attempt == 0 && !m_sentFrom.Any()) {
      m_lost = true;
      continue;
    }
    RaiseStatementError(statement);
  }
}

void TUniSQLDatabase::RaiseStatementError(const QString& statement) {
  const unsigned int code = mysql_errno(m_handle);
  if (!IsConnectionLost(code)) RaiseMySqlError(m_handle, statement);
  const Kind kind = KindOf(statement);
  m_lost = true;
  m_lostWork = m_sentFrom;
  // The statement that failed ends its own part of the work as well.
  EndPart(m_lostWork, kind);
  RaiseLost(MayHaveStored(kind, code != CR_SERVER_GONE_ERROR, m_sentFrom), m_handle, statement,
            code);
}

MYSQL* TUniSQLDatabase::CheckedHandle() const {
  if (!m_handle) throw EDatabaseError(kNoDatabaseOpen);
  return m_handle;
}

QString TUniSQLDatabase::EscapeString(const QString& text) const {
  MYSQL* handle = CheckedHandle();
  const QByteArray in = text.toUtf8();
  QByteArray out(in.size() * 2 + 1, Qt::Uninitialized);
  const unsigned long n = mysql_real_escape_string(handle, out.data(), in.constData(), in.size());
  return QString::fromUtf8(out.constData(), static_cast<qsizetype>(n));
}

QString TUniSQLDatabase::QuotedString(const QString& text) const {
  return u'\'' + EscapeString(text) + u'\'';
}
