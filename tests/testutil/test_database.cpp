/*
 * Gives each test a database of its own on the test server, plus small helpers to query it. The
 * constructor connects an admin session to the "mysql" database, drops and recreates the uniquely
 * named test database, and then connects m_db to it. The destructor disconnects m_db and drops the
 * database through the admin session. The other helpers build a TUniSQLQuery on a connection and
 * turn database exceptions into recorded test failures, except ValueOn, which lets them pass.
 */
#include "test_database.h"

#include <gtest/gtest.h>
#include <mysql.h>
#include <poll.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "exceptions.h"
#include "test_util.h"
#include "uni_sql_query.h"

void ConfigureTestServer(TUniSQLDatabase& db, const QString& databaseName) {
  const TestServer& server = TestServerFromEnv();
  db.SetHost(server.host);
  db.SetPort(QString::number(server.port));
  db.SetUser(server.user);
  db.Setpassword(server.password);
  db.SetDatabasename(databaseName);
}

TestDatabase::TestDatabase(const QString& prefix)
    : m_name(UniqueName(prefix)),
      m_admin(std::make_unique<TUniSQLDatabase>()),
      m_db(std::make_unique<TUniSQLDatabase>()) {
  // Without a configured server, TestServerFromEnv has already failed the test; m_ok stays false
  // and neither connection is opened, which lets the destructor skip the drop.
  if (!TestServerFromEnv().ok) return;
  try {
    // The admin session uses the "mysql" database because the test database does not exist yet and
    // has to be created from outside it.
    ConfigureTestServer(*m_admin, QStringLiteral("mysql"));
    m_admin->Connect();
    TUniSQLQuery q;
    q.SetDatabase(m_admin.get());
    // Dropping first clears a leftover database of the same name; both statements go in one text,
    // which ExecSQL splits.
    q.SetSQL(QStringLiteral("DROP DATABASE IF EXISTS `%1`;\nCREATE DATABASE `%1` CHARACTER SET "
                            "utf8mb4 COLLATE utf8mb4_hungarian_ci")
                 .arg(m_name));
    q.ExecSQL();
    ConfigureTestServer(*m_db, m_name);
    m_db->Connect();
    m_ok = true;
  } catch (const Exception& e) {
    ADD_FAILURE() << "cannot create test database " << m_name.toStdString() << ": " << e.what();
  }
}

TestDatabase::~TestDatabase() {
  // The test's own session is closed first so that it holds no transaction or lock on the database
  // while the database is dropped.
  m_db->Disconnect();
  // Without an admin session, nothing was created here; IF EXISTS covers an admin that connected
  // while the create failed.
  if (!m_admin->Connected()) return;
  try {
    TUniSQLQuery q;
    q.SetDatabase(m_admin.get());
    q.SetSQL(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_name));
    q.ExecSQL();
  } catch (const Exception& e) {
    ADD_FAILURE() << "cannot drop test database " << m_name.toStdString() << ": " << e.what();
  }
}

// The object is returned even when Connect throws; the failure is recorded and the caller gets an
// unconnected connection.
std::unique_ptr<TUniSQLDatabase> TestDatabase::Connect() const {
  auto db = std::make_unique<TUniSQLDatabase>();
  ConfigureTestServer(*db, m_name);
  try {
    db->Connect();
  } catch (const Exception& e) {
    ADD_FAILURE() << "cannot connect to " << m_name.toStdString() << ": " << e.what();
  }
  return db;
}

void TestDatabase::Exec(const QString& sql) {
  TUniSQLQuery q;
  q.SetDatabase(m_db.get());
  q.SetSQL(sql);
  try {
    q.ExecSQL();
  } catch (const EDatabaseError& e) {
    ADD_FAILURE() << e.what() << "\nstatement: " << e.Statement().toStdString();
  }
}

void TestDatabase::RunScript(const QString& relativePath) {
  TUniSQLQuery q;
  q.SetDatabase(m_db.get());
  try {
    // A database error reports its failing statement; any other Exception, which carries no
    // statement, falls to the second handler.
    q.LoadSQLFromFile(SourceDir() + u'/' + relativePath);
    q.ExecSQL();
  } catch (const EDatabaseError& e) {
    ADD_FAILURE() << relativePath.toStdString() << ": " << e.what()
                  << "\nstatement: " << e.Statement().toStdString();
  } catch (const Exception& e) {
    ADD_FAILURE() << relativePath.toStdString() << ": " << e.what();
  }
}

void TestDatabase::CreateCompanyTables() {
  RunScript(QStringLiteral("create/create.sql"));
  RunScript(QStringLiteral("create/creind.sql"));
}

QString TestDatabase::Value(const QString& sql) {
  TUniSQLQuery q;
  q.SetDatabase(m_db.get());
  q.SetSQL(sql);
  try {
    q.Open();
    if (q.FieldCount() > 0 && !q.IsEmpty()) return q.Fields(0)->AsString();
    ADD_FAILURE() << "no value from " << sql.toStdString();
  } catch (const EDatabaseError& e) {
    ADD_FAILURE() << e.what() << "\nstatement: " << e.Statement().toStdString();
  }
  return {};
}

QString ValueOn(TUniSQLDatabase& db, const QString& sql, int column) {
  TUniSQLQuery q;
  q.SetDatabase(&db);
  q.SetSQL(sql);
  q.Open();
  // Eof right after Open means the result has no row, which gives an empty string rather than an
  // error.
  return q.Eof() ? QString() : q.Fields(column)->AsString();
}

QStringList Rows(TestDatabase& db, const QString& sql) {
  QStringList rows;
  TUniSQLQuery q;
  q.SetDatabase(&db.Db());
  q.SetSQL(sql);
  try {
    q.Open();
    // A row holding 7 and "abc" becomes "7|abc"; a "|" inside a field is written as it is.
    for (q.First(); !q.Eof(); q.Next()) {
      QStringList fields;
      for (int i = 0; i < q.FieldCount(); ++i) fields << q.Fields(i)->AsString();
      rows << fields.join('|');
    }
  } catch (const Exception& e) {
    ADD_FAILURE() << e.what() << " in " << sql.toStdString();
  }
  return rows;
}

void EndSessions(std::initializer_list<TUniSQLDatabase*> connections) {
  TUniSQLDatabase admin;
  ConfigureTestServer(admin, QStringLiteral("mysql"));
  try {
    admin.Connect();
    for (TUniSQLDatabase* db : connections) {
      const QString id = QString::number(mysql_thread_id(db->CheckedHandle()));
      RunStatements(admin, QStringLiteral("KILL CONNECTION ") + id);
      // The session may still be listed after KILL returns, so the process list is polled every 10
      // ms; after 500 sleeps, about five seconds, the test fails and goes on to the next
      // connection.
      for (int i = 0;; ++i) {
        TUniSQLQuery q;
        q.SetDatabase(&admin);
        q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = ") +
                 id);
        q.Open();
        if (q.Fields(0)->AsInteger() == 0) break;
        if (i == 500) {
          ADD_FAILURE() << "session " << id.toStdString() << " did not end";
          break;
        }
        QThread::msleep(10);
      }
      // The end of the stream reaches the client's side too.
      pollfd p{static_cast<int>(mysql_get_socket(db->Handle())), POLLIN, 0};
      // POLLIN is reported once the peer's end of stream arrives, so a ready socket within 5
      // seconds shows that the client's side has seen the close; a connection without a socket (fd
      // below 0) is skipped.
      if (p.fd >= 0 && ::poll(&p, 1, 5000) != 1)
        ADD_FAILURE() << "session " << id.toStdString() << " still open on the client's side";
    }
  } catch (const Exception& e) {
    ADD_FAILURE() << "cannot end the sessions: " << e.what();
  }
}

bool RunDumpTool(const QStringList& arguments, const QString& file) {
  const TestServer& server = TestServerFromEnv();
  QTemporaryDir dir;
  // The credentials go into an options file instead of onto the command line; the temporary
  // directory is removed on return, after the tool has ended.
  const QString options = dir.filePath(QStringLiteral("dump.cnf"));
  WriteFileBytes(options, "[client]\nhost=" + server.host.toUtf8() +
                              "\nport=" + QByteArray::number(server.port) +
                              "\nprotocol=tcp\nuser=" + server.user.toUtf8() +
                              "\npassword=" + server.password.toUtf8() + "\n");
  QProcess tool;
  // --defaults-extra-file comes first because the tool accepts it only as its first argument.
  tool.start(QStringLiteral("mariadb-dump"),
             QStringList{QStringLiteral("--defaults-extra-file=") + options} + arguments +
                 QStringList{QStringLiteral("--result-file=") + file});
  // False when the tool does not end within two minutes, crashes, or exits with a non-zero code.
  return tool.waitForFinished(120000) && tool.exitStatus() == QProcess::NormalExit &&
         tool.exitCode() == 0;
}
