#include "uni_sql_database.h"

#include <errmsg.h>
#include <fcntl.h>
#include <mysql.h>
#include <mysqld_error.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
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
  // The lost session's table locks ended with it.
  m_tablesLocked = false;
  if (old) mysql_close(old);
}

void TUniSQLDatabase::Disconnect() {
  m_tablesLocked = false;
  if (!m_handle) return;
  mysql_close(m_handle);
  m_handle = nullptr;
}

bool TUniSQLDatabase::InTransaction() const {
  return m_handle && (m_handle->server_status & SERVER_STATUS_IN_TRANS);
}

void TUniSQLDatabase::StatementDone(const QString& statement) {
  // Only the first words matter; a long INSERT is not scanned.
  const QString start = statement.left(40).simplified().toUpper();
  if (start.startsWith(QLatin1String("LOCK TABLE")))
    m_tablesLocked = true;
  else if (start.startsWith(QLatin1String("UNLOCK TABLE")) ||
           start.startsWith(QLatin1String("START TRANSACTION")) ||
           start.startsWith(QLatin1String("BEGIN")))
    m_tablesLocked = false;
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
