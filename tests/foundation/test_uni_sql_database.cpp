// The connection: opening and closing, its errors and the session it sets up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mysql.h>
#include <sys/socket.h>

#include <QElapsedTimer>
#include <functional>

#include "exceptions.h"
#include "tcp_proxy.h"
#include "test_database.h"
#include "transaction.h"
#include "uni_sql_query.h"
#include "uni_sql_table.h"

TEST(UniSQLDatabase, ConnectsOnlyWithADatabaseNameAndOnlyOnce) {
  TestDatabase t;
  ASSERT_TRUE(t.Ok());
  TUniSQLDatabase db;
  EXPECT_EQ(db.User(), "root");
  EXPECT_EQ(db.Host(), "Localhost");
  EXPECT_EQ(db.Port(), "3306");
  ConfigureTestServer(db, QString());
  db.SetConnected(true);
  EXPECT_FALSE(db.Connected());

  db.SetDatabasename(t.Name());
  db.SetConnected(true);
  ASSERT_TRUE(db.Connected());
  const QString id = ValueOn(db, "select connection_id()");
  db.SetConnected(true);
  EXPECT_EQ(ValueOn(db, "select connection_id()"), id);
  EXPECT_EQ(ValueOn(db, "select database()"), t.Name());

  db.SetConnected(false);
  EXPECT_FALSE(db.Connected());
  db.SetConnected(false);
  db.Connect();
  EXPECT_NE(ValueOn(db, "select connection_id()"), id);
}

TEST(UniSQLDatabase, FailuresRaiseAndLeaveItDisconnected) {
  TestDatabase t;
  ASSERT_TRUE(t.Ok());
  struct Case {
    const char* what;
    std::function<void(TUniSQLDatabase&)> spoil;
  };
  const Case cases[] = {
      {"wrong password", [](TUniSQLDatabase& db) { db.Setpassword("nem-jó"); }},
      {"unknown database", [](TUniSQLDatabase& db) { db.SetDatabasename("nincs_ilyen_db"); }},
      {"nobody listens", [](TUniSQLDatabase& db) { db.SetPort("1"); }},
  };
  for (const Case& c : cases) {
    TUniSQLDatabase db;
    ConfigureTestServer(db, t.Name());
    c.spoil(db);
    try {
      db.SetConnected(true);
      ADD_FAILURE() << c.what << ": connected";
    } catch (const EDatabaseError& e) {
      EXPECT_TRUE(e.Message().startsWith("MySQL Error ")) << c.what << ": " << e.what();
      EXPECT_GT(e.Message().size(), 12) << c.what;
    }
    EXPECT_FALSE(db.Connected()) << c.what;
    EXPECT_EQ(db.Handle(), nullptr) << c.what;
  }

  TUniSQLDatabase db;
  ConfigureTestServer(db, t.Name());
  db.SetPort("33o6");
  EXPECT_THROW(db.Connect(), EConvertError);
}

TEST(UniSQLDatabase, SessionIsUtf8mb4CountsMatchedRowsAndRefusesLocalFiles) {
  TestDatabase t;
  ASSERT_TRUE(t.Ok());
  EXPECT_EQ(ValueOn(t.Db(), "select @@character_set_client"), "utf8mb4");
  EXPECT_EQ(ValueOn(t.Db(), "select @@character_set_results"), "utf8mb4");
  EXPECT_EQ(ValueOn(t.Db(), "select _utf8mb4'Árvíztűrő 😀'"), "Árvíztűrő 😀");

  t.Exec("create table T (A int)");
  t.Exec("insert into T values (1)");
  TUniSQLQuery q;
  q.SetDatabase(&t.Db());
  q.SetSQL("update T set A=1");
  q.ExecSQL();
  EXPECT_EQ(ValueOn(t.Db(), "select row_count()"), "1");  // matched, although nothing changed

  q.SetSQL("load data local infile '/etc/hostname' into table T");
  EXPECT_THROW(q.ExecSQL(), EDatabaseError);
  EXPECT_EQ(ValueOn(t.Db(), "select count(*) from T"), "1");

  EXPECT_EQ(t.Db().EscapeString("O'Hara\\x"), "O\\'Hara\\\\x");
  // A program started meanwhile does not inherit the session's socket.
  EXPECT_TRUE(::fcntl(int(mysql_get_socket(t.Db().Handle())), F_GETFD) & FD_CLOEXEC);
  t.Db().Disconnect();
  EXPECT_THROW(t.Db().EscapeString("x"), EDatabaseError);
}

// "localhost" with a port reaches the server on that port, not the client library's default
// local socket (where another server may listen, or none).
TEST(UniSQLDatabase, LocalhostWithAPortReachesThatPort) {
  TestDatabase t;
  ASSERT_TRUE(t.Ok());
  for (const char* host : {"localhost", "Localhost"}) {
    TUniSQLDatabase db;
    ConfigureTestServer(db, t.Name());
    db.SetHost(host);
    ASSERT_NO_THROW(db.Connect()) << host;
    EXPECT_EQ(ValueOn(db, "select @@port"), db.Port()) << host;
  }
}

// A statement the server does not answer within the read time-out fails as a lost connection.
TEST(UniSQLDatabase, AStatementWithoutAnswerEndsAtTheTimeOut) {
  TestDatabase t;
  ASSERT_TRUE(t.Ok());
  TUniSQLDatabase::SetTimeouts(2, 1);
  TUniSQLDatabase db;
  ConfigureTestServer(db, t.Name());
  db.Connect();
  TUniSQLDatabase::SetTimeouts(0, 0);
  QElapsedTimer clock;
  clock.start();
  try {
    ValueOn(db, "select sleep(10)");
    ADD_FAILURE() << "the statement waited for its answer";
  } catch (const EConnectionLost& e) {
    EXPECT_EQ(e.Message(), EConnectionLost::Text());
  }
  EXPECT_LT(clock.elapsed(), 8000);
}

// A connection whose session ended while it sat idle (the server restarted, killed it or timed it
// out, or the network cut it) works again at the next statement: a new session with the same
// settings, and the datasets opened on the old one go on.
TEST(UniSQLDatabase, AConnectionEndedBetweenStatementsIsOpenedAgainWithItsSettings) {
  TestDatabase t;
  ASSERT_TRUE(t.Ok());
  t.Exec("create table T (A int, B varchar(10)) engine=InnoDB");
  t.Exec("insert into T values (1, 'egy'), (2, 'kettő')");
  TcpProxy proxy;
  ASSERT_TRUE(proxy.Ok());
  TUniSQLDatabase::SetHeldWorkLimit(7);
  TUniSQLDatabase db;
  ConfigureTestServer(db, t.Name());
  proxy.Point(db);
  db.Connect();
  TUniSQLQuery rows;
  rows.SetDatabase(&db);
  rows.SetSQL("select A, B from T order by A");
  rows.Open();
  TUniSQLTable table;
  table.SetDatabase(&db);
  table.SetTablename("T");
  table.SetIndexFields("A");
  table.Open();
  const struct {
    const char* how;
    std::function<void()> end;
  } cases[] = {
      {"the server ended the session", [&] { EndSessions({&db}); }},
      {"the network cut it", [&] { proxy.CutAll(); }},
  };
  int added = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const QString before = ValueOn(db, "select connection_id()");
    c.end();
    EXPECT_EQ(ValueOn(db, "select database()"), t.Name());
    EXPECT_NE(ValueOn(db, "select connection_id()"), before);
    EXPECT_EQ(ValueOn(db, "select @@character_set_client"), "utf8mb4");
    EXPECT_EQ(ValueOn(db, "select @@idle_transaction_timeout"), "7");
    int keepAlive = 0;
    socklen_t size = sizeof keepAlive;
    ::getsockopt(static_cast<int>(mysql_get_socket(db.Handle())), SOL_SOCKET, SO_KEEPALIVE,
                 &keepAlive, &size);
    EXPECT_EQ(keepAlive, 1);
    rows.Last();
    EXPECT_EQ(rows.FieldByName("B")->AsString(), QString::fromUtf8("kettő"));
    c.end();
    table.Append();
    table.FieldByName("A")->SetAsInteger(10 + ++added);
    table.FieldByName("B")->SetAsString(QString::fromUtf8("új"));
    ASSERT_NO_THROW(table.Post());
  }
  TUniSQLDatabase::SetHeldWorkLimit(0);
  EXPECT_EQ(t.Value(QString::fromUtf8("select count(*) from T where B = 'új'")),
            QString::number(added));
}

// A statement whose reply is lost may have run: it is never sent again. The user learns that
// the outcome is unknown where it may have stored something, else that nothing changed; the
// connection works again at the next statement.
TEST(UniSQLDatabase, AStatementWhoseReplyIsLostIsNeverSentAgain) {
  TestDatabase t;
  ASSERT_TRUE(t.Ok());
  t.Exec("create table T (A int) engine=InnoDB");
  TcpProxy proxy;
  ASSERT_TRUE(proxy.Ok());
  TUniSQLDatabase db;
  ConfigureTestServer(db, t.Name());
  proxy.Point(db);
  db.Connect();
  enum class Told { Unknown, Unchanged };
  const struct {
    const char* statement;
    TcpProxy::Fault fault;
    Told told;
    const char* stored;
  } cases[] = {
      {"insert into T values (1)", TcpProxy::Fault::LoseReply, Told::Unknown, "1"},
      {"insert into T values (1)", TcpProxy::Fault::LoseRequest, Told::Unknown, "0"},
      {"select count(*) from T", TcpProxy::Fault::LoseReply, Told::Unchanged, "0"},
      {"set @x = 1", TcpProxy::Fault::LoseRequest, Told::Unchanged, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.statement) +
                 (c.fault == TcpProxy::Fault::LoseReply ? " reply lost" : " request lost"));
    t.Exec("delete from T");
    proxy.FailAt(c.statement, c.fault);
    try {
      RunStatements(db, c.statement);
      ADD_FAILURE() << "no loss told";
    } catch (const ECommitUnknown& e) {
      EXPECT_EQ(c.told, Told::Unknown);
      EXPECT_EQ(e.Message(), ECommitUnknown::Text());
    } catch (const EConnectionLost& e) {
      EXPECT_EQ(c.told, Told::Unchanged);
      EXPECT_EQ(e.Message(), EConnectionLost::Text());
    }
    EXPECT_TRUE(proxy.Fired());
    EXPECT_EQ(t.Value("select count(*) from T"), c.stored);
    EXPECT_NO_THROW(RunStatements(db, "insert into T values (2)"));
    EXPECT_EQ(t.Value("select count(*) from T where A <> 2"), c.stored);
  }
}

// A transaction or a locked work whose connection is lost ends there: no further statement of
// it runs, on a new connection either, and its COMMIT says that nothing was stored. Once the
// guard has ended, the connection works again with nothing open.
TEST(UniSQLDatabase, AWorkCutByALostConnectionNeverGoesOnOnANewOne) {
  TestDatabase t;
  ASSERT_TRUE(t.Ok());
  t.Exec("create table T (A int) engine=InnoDB");
  const auto other = t.Connect();
  RunStatements(*other, "set session lock_wait_timeout = 10");
  TcpProxy proxy;
  ASSERT_TRUE(proxy.Ok());
  enum class Guard { Transaction, LockedWork };
  enum class Cut { SessionEnded, ReplyLost };
  for (const Guard guard : {Guard::Transaction, Guard::LockedWork}) {
    for (const Cut cut : {Cut::SessionEnded, Cut::ReplyLost}) {
      SCOPED_TRACE(std::string(guard == Guard::Transaction ? "transaction" : "locked work") +
                   (cut == Cut::SessionEnded ? ", session ended" : ", reply lost"));
      t.Exec("delete from T");
      TUniSQLDatabase db;
      ConfigureTestServer(db, t.Name());
      proxy.Point(db);
      db.Connect();
      const auto steps = [&](const std::function<void()>& commit) {
        RunStatements(db, "insert into T values (1)");
        if (cut == Cut::SessionEnded)
          EndSessions({&db});
        else
          proxy.FailAt("insert into T values (2)", TcpProxy::Fault::LoseReply);
        EXPECT_THROW(RunStatements(db, "insert into T values (2)"), EConnectionLost);
        EXPECT_THROW(RunStatements(db, "insert into T values (3)"), EConnectionLost);
        EXPECT_THROW(commit(), EConnectionLost);
      };
      if (guard == Guard::Transaction) {
        TTransaction work(db);
        steps([&] { work.Commit(); });
      } else {
        TLockedWork work(db, "T WRITE");
        steps([&] { work.Commit(); });
      }
      EXPECT_EQ(t.Value("select count(*) from T"), "0");
      EXPECT_NO_THROW(RunStatements(db, "insert into T values (4)"));
      EXPECT_FALSE(db.InTransaction() || db.AutocommitOff() || db.TablesLocked());
      EXPECT_NO_THROW(RunStatements(*other, "lock tables T write; unlock tables"));
      EXPECT_EQ(t.Value("select count(*) from T"), "1");
    }
  }
}
