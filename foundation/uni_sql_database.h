#pragma once

#include <QObject>
#include <QString>

struct st_mysql;

// What a statement on a connection that is not open says, and what the program shows while no
// company database is open.
inline const QString kNoDatabaseOpen = QStringLiteral("Nincs adatbázis megnyitva");

// Whether host names this machine's own server: "localhost" in any case, the loopback addresses,
// or no host at all (the client library's local socket).
bool IsLocalServerHost(const QString& host);

// What is open on a session: a transaction, autocommit off (a locked work's transaction), table
// locks, and whether a statement under those locks stored by itself (autocommit on).
struct TSessionWork {
  bool transaction = false;
  bool autocommitOff = false;
  bool locks = false;
  bool wroteUnderLock = false;
  bool Any() const { return transaction || autocommitOff || locks; }
};

// One connection to the server with one selected database. Every dataset names one as its
// Database and runs its statements over its handle. The connection uses utf8mb4, reports
// matched (not changed) rows for UPDATE, and refuses LOAD DATA LOCAL unless told to before it
// connects (only the short-lived connection of an import does, with a handler of its own). With
// a Port it goes over TCP to Host and that port, also for "localhost" (which the client library
// would otherwise take as its default local socket, perhaps another server's). A server that
// does not answer within the time-outs fails the connect or the statement like an unreachable one.
// A workstation that vanishes (or goes silent) in the middle of a transaction or a locked work
// holds the server's locks at most the held-work limit: the session's idle time inside a
// transaction and its network waits are limited by it, and TCP keepalive runs on the socket.
class TUniSQLDatabase : public QObject {
 public:
  static constexpr int kDefaultConnectTimeout = 10;         // seconds
  static constexpr int kDefaultReadWriteTimeout = 10 * 60;  // the longest statement's wait
  static constexpr int kDefaultHeldWorkLimit = 2 * 60;
  // The time-outs of every connection made from now on; a value below 1 takes the default.
  static void SetTimeouts(int connectSeconds, int readWriteSeconds);
  // The wait for each answer of the server, in seconds.
  static int ReadWriteTimeout();
  // How long the server keeps an idle transaction (locks included) of every connection made
  // from now on; a value below 1 takes the default.
  static void SetHeldWorkLimit(int seconds);

  explicit TUniSQLDatabase(QObject* owner = nullptr);
  ~TUniSQLDatabase() override;  // closes the connection

  const QString& Databasename() const { return m_databasename; }
  void SetDatabasename(const QString& name) { m_databasename = name; }
  const QString& User() const { return m_user; }
  void SetUser(const QString& user) { m_user = user; }
  const QString& password() const { return m_password; }
  void Setpassword(const QString& password) { m_password = password; }
  const QString& Host() const { return m_host; }
  void SetHost(const QString& host) { m_host = host; }
  const QString& Port() const { return m_port; }
  void SetPort(const QString& port) { m_port = port; }

  bool LocalInfile() const { return m_localInfile; }
  void SetLocalInfile(bool allowed) { m_localInfile = allowed; }

  bool Connected() const { return m_handle != nullptr; }
  // Opens or closes; writing the value it already has does nothing.
  void SetConnected(bool connected);
  // Connects and selects Databasename; does nothing while Databasename is empty or when
  // connected. Raises EDatabaseError "MySQL Error ..." (the handle is closed again) or, for a
  // Port that is no number, EConvertError.
  void Connect();
  void Disconnect();
  // After a lost connection: opens a new connection with the same settings (database,
  // character set, time-outs, keepalive, held-work limit) and closes the old handle in its
  // place. Raises as Connect and keeps the old handle when it cannot connect.
  void Reconnect();

  // Sends one statement (every statement of the datasets goes through here); its result, if
  // any, is then read from Handle(). A connection found gone before the statement is sent (the
  // server restarted, or ended the session) is opened again and the statement sent on the new
  // one; so is a statement that could not be sent at all. A statement whose reply is lost is
  // never sent again: it raises ECommitUnknown when it may have stored something, else
  // EConnectionLost, and the next statement opens a new connection. A transaction or a table
  // lock that the lost session held ended with it: until the guards have ended that work
  // (COMMIT raises EConnectionLost; ROLLBACK, UNLOCK TABLES and SET autocommit = 1 are taken as
  // done and return false) every statement raises, so no work goes on half on a new
  // connection. Other failures raise "MySQL Error ..." (RaiseMySqlError).
  bool SendStatement(const QString& statement);
  // Raises the failure of the statement sent last, as SendStatement raises it: for a failure
  // while its result is read.
  [[noreturn]] void RaiseStatementError(const QString& statement);

  // The client-library handle; nullptr while disconnected.
  st_mysql* Handle() const { return m_handle; }
  // The handle; raises EDatabaseError kNoDatabaseOpen while disconnected.
  st_mysql* CheckedHandle() const;

  // Whether a transaction is open on the connection (as the server last reported).
  bool InTransaction() const;
  // Whether autocommit is off on the connection (as the server last reported).
  bool AutocommitOff() const;
  // Whether LOCK TABLES holds on the connection: set by a LOCK TABLES sent through
  // SendStatement, cleared by UNLOCK TABLES, by beginning a transaction and by disconnecting.
  bool TablesLocked() const;

  // text made safe to stand between single quotes of a statement on this connection.
  // Raises when not connected.
  QString EscapeString(const QString& text) const;
  // text as an SQL string literal on this connection: escaped, in single quotes.
  QString QuotedString(const QString& text) const;

 private:
  QString m_databasename;
  QString m_user = QStringLiteral("root");
  QString m_password;
  QString m_host = QStringLiteral("Localhost");
  QString m_port = QStringLiteral("3306");
  bool m_localInfile = false;
  st_mysql* m_handle = nullptr;

  TSessionWork CurrentWork() const;
  void StatementDone(const QString& statement);
  void Reset();

  bool m_tablesLocked = false;
  bool m_wroteUnderLock = false;
  bool m_lost = false;      // the connection is gone: the next statement opens a new one
  TSessionWork m_lostWork;  // of the work the lost session held, what its guards have to end
  TSessionWork m_sentFrom;  // what was open when the last statement was sent
};

// "MySQL Error " + the client library's text of the last call on handle: the message of every
// database error the server or the client library reports.
QString MySqlErrorText(st_mysql* handle);
// Whether a client-library or server error number tells that the connection is gone: the
// server gone away or lost during a statement (also at the read time-out), the session killed,
// the server shutting down.
bool IsConnectionLost(unsigned int code);
// Raises EDatabaseError with MySqlErrorText(handle), the failing statement and the error number.
[[noreturn]] void RaiseMySqlError(st_mysql* handle, const QString& statement = {});
