// The query: placeholders, splitting a script into statements, running it, the trace file.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <thread>
#include <utility>

#include "exceptions.h"
#include "scripted_ui.h"
#include "tcp_proxy.h"
#include "test_database.h"
#include "test_util.h"
#include "transaction.h"
#include "uni_sql_query.h"

TEST(UniSQLQuery, PlaceholdersMatchWholeNamesInOnePass) {
  struct Case {
    const char* sql;
    std::vector<std::pair<const char*, const char*>> params;  // in the order they are set
    const char* sent;                                         // without the closing CR LF
  };
  const Case cases[] = {
      {"select * from KARTFEJ where LELTSZAM=':PLELTSZAM'",
       {{"PLELTSZAM", "00012"}},
       "select * from KARTFEJ where LELTSZAM='00012'"},
      // Setting a name again in another case replaces its value.
      {"x=:PLELTSZAM", {{"pleltszam", "00012"}, {"PLELTSZAM", "00013"}}, "x=00013"},
      {"x=:pleltszam", {{"PLELTSZAM", "1"}}, "x=1"},
      // A name is never matched as the start of a longer one, whatever the order they are set.
      {":PDATUM :PDAT :PDAT1 :PDAT_X",
       {{"PDAT", "'2006-03-07'"}, {"PDATUM", "D"}},
       "D '2006-03-07' :PDAT1 :PDAT_X"},
      {":PDAT,:PDAT)", {{"PDAT", "1"}}, "1,1)"},
      // A value is inserted once and never searched again, also when it holds its own name.
      {"a=:PA and b=:PB", {{"PA", ":PA:PB"}, {"PB", "2"}}, "a=:PA:PB and b=2"},
      // Names never set stay; a piece of an identifier is filled in; quotes are no barrier.
      {"select * from WKARTFEJ:PGEP where x=:NINCS and s=':PGEP'",
       {{"PGEP", "07"}},
       "select * from WKARTFEJ07 where x=:NINCS and s='07'"},
      {"where :PSZURO order by 1", {{"PSZURO", "A=1 and B='x'"}}, "where A=1 and B='x' order by 1"},
      {"select '10:20:30', ':' from T", {{"PX", "1"}}, "select '10:20:30', ':' from T"},
  };
  for (const Case& c : cases) {
    TUniSQLQuery q;
    q.SetSQL(QString::fromUtf8(c.sql));
    for (const auto& [name, value] : c.params) q.SetParam(name, value);
    EXPECT_EQ(q.SubstitutedText(), QString::fromUtf8(c.sent) + "\r\n") << c.sql;
  }

  TUniSQLQuery q;
  q.SetSQL(QStringList{"select 1", "from T"});
  EXPECT_EQ(q.SubstitutedText(), "select 1\r\nfrom T\r\n");
}

TEST(UniSQLQuery, EscapedValuesSurviveTheRoundTrip) {
  TestDatabase t;
  ASSERT_TRUE(t.Ok());
  t.Exec("create table T (K int, S varchar(40))");
  const QString texts[] = {"Árvíztűrő tükörfúrógép", "O'Hara\\x", "'; drop table T; --", "\\",
                           "\"kettős\" ''"};
  TUniSQLQuery q;
  q.SetDatabase(&t.Db());
  int k = 0;
  for (const QString& text : texts) {
    q.SetSQL("insert into T values (:PK, ':PS')");
    q.SetParam("PK", QString::number(++k));
    q.SetParamEscaped("PS", text);
    q.ExecSQL();
    q.SetSQL("select S from T where S=':PS'");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1) << text.toStdString();
    EXPECT_EQ(q.FieldByName("S")->AsString(), text);
    q.Close();
  }
  EXPECT_EQ(t.Value("select count(*) from T"), "5");

  // Escaping needs the connection's character set; without one it says so.
  TUniSQLQuery loose;
  loose.SetSQL("':PS'");
  loose.SetParamEscaped("PS", "x");
  try {
    loose.SubstitutedText();
    ADD_FAILURE() << "escaped without a database";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Database not defined!");
  }
}

TEST(UniSQLQuery, ScriptsSplitAtSemicolonsOutsideQuotesAndNames) {
  struct Case {
    const char* script;
    QStringList statements;
  };
  const Case cases[] = {
      {"flush tables;\r\nunlock tables;\r\n", {"flush tables", "unlock tables"}},
      {"DROP TABLE T\r\n;\r\nCREATE TABLE T (A int)\r\n;\r\n",
       {"DROP TABLE T", "CREATE TABLE T (A int)"}},
      {"insert into T values ('a;b', \"c;d\")", {"insert into T values ('a;b', \"c;d\")"}},
      // A quote of the other kind does not end a literal.
      {"select 'a\";b'; select \"c';d\"", {"select 'a\";b'", "select \"c';d\""}},
      // Backslash escapes and doubled quotes stay inside the literal.
      {"select 'x\\';y'; select 'it''s;'", {"select 'x\\';y'", "select 'it''s;'"}},
      {"select 'x\\\\'; select 2", {"select 'x\\\\'", "select 2"}},
      {"select `a;b` from T; select 2", {"select `a;b` from T", "select 2"}},
      // Empty statements are not sent.
      {" ; ;;select 1;; \r\n", {"select 1"}},
      {"", {}},
      // Comments may hold semicolons; a piece of comments only is no statement.
      {"-- a;b\nselect 1; # c;d\n; /* e;f */ select 2", {"-- a;b\nselect 1", "/* e;f */ select 2"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SplitSQLStatements(QString::fromUtf8(c.script)), c.statements) << c.script;
}

TEST(UniSQLQuery, ScriptStopsAtTheFirstFailingStatement) {
  TestDatabase t;
  ASSERT_TRUE(t.Ok());
  TUniSQLQuery q;
  q.SetDatabase(&t.Db());
  q.SetSQL(
      "create table A (X varchar(5));\r\ninsert into NINCS values (1);\r\ncreate table B (X int);");
  try {
    q.ExecSQL();
    ADD_FAILURE() << "the script ran through";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Message().startsWith("MySQL Error Table")) << e.what();
    EXPECT_EQ(e.Statement(), "insert into NINCS values (1)");
    EXPECT_EQ(e.Code(), 1146u);  // no such table
  }
  EXPECT_EQ(t.Value("select count(*) from information_schema.tables where table_schema=database()"),
            "1");
  EXPECT_EQ(
      t.Value("select table_name from information_schema.tables where table_schema=database()"),
      "A");

  // A ";" inside a value runs as one statement; the opened text goes to the server unsplit.
  q.SetSQL("insert into A values (';x;');");
  q.ExecSQL();
  EXPECT_EQ(t.Value("select X from A"), ";x;");
  q.SetSQL("select X from A;");
  q.Open();
  EXPECT_EQ(q.RecordCount(), 1);
}

TEST(UniSQLQuery, TheCreationScriptsRunThroughTheSplitter) {
  TestDatabase t;
  ASSERT_TRUE(t.Ok());
  t.RunScript("create/create.sql");
  t.RunScript("create/creind.sql");
  t.RunScript("create/dropind.sql");
  EXPECT_EQ(t.Value("select count(*) from KARTFEJ"), "0");
}

TEST(UniSQLQuery, TraceFileWhileTesztIniExists) {
  TestDatabase t;
  ASSERT_TRUE(t.Ok());
  QTemporaryDir dir;
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  TUniSQLQuery q;
  q.SetDatabase(&t.Db());
  q.SetSQL("select 'ő' X");
  q.Open();
  q.Close();
  EXPECT_FALSE(QFile::exists("teszt.sql"));

  WriteFileBytes(dir.filePath("teszt.ini"), {});
  q.Open();
  q.Close();
  EXPECT_EQ(ReadFileBytes(dir.filePath("teszt.sql")), "select '\xF5' X\r\n");  // Windows-1250
  q.SetSQL("create table T (A int);\r\ninsert into T values (1);");
  q.ExecSQL();
  EXPECT_EQ(ReadFileBytes(dir.filePath("teszt.sql")), "insert into T values (1)\r\n");

  // The statement that gives an account its password is traced with the password masked; the
  // server gets the password itself.
  const QString account = UniqueName("zt_trace");
  TUniSQLQuery user;
  user.SetDatabase(&t.Db());
  user.SetSQL("create user ':USERNAME'@'%' identified by ':SECRET';");
  user.SetParamEscaped("USERNAME", account);
  user.SetParamSecret("SECRET", "Titok;'42");
  user.ExecSQL();
  EXPECT_EQ(ReadFileBytes(dir.filePath("teszt.sql")),
            "create user '" + account.toUtf8() + "'@'%' identified by '********'\r\n");
  user.SetSQL(
      "select ':SECRET' from dual where password(':SECRET') = (select "
      "authentication_string from mysql.user where User = ':USERNAME')");
  user.Open();
  EXPECT_EQ(user.Fields(0)->AsString(), "Titok;'42");
  user.Close();
  EXPECT_FALSE(ReadFileBytes(dir.filePath("teszt.sql")).contains("Titok"));
  t.Exec("drop user '" + account + "'@'%'");
  QDir::setCurrent(before);
}

TEST(UniSQLQuery, DateToSQL) {
  EXPECT_EQ(DateToSQL(QDate(2006, 3, 7)), "'2006-03-07'");
  EXPECT_EQ(DateToSQL(QDate(905, 3, 1)), "'0905-03-01'");
  EXPECT_EQ(DateToSQL(QDate()), "'1900-01-01'");
}

TEST(Transaction, RollsBackUnlessCommittedAndLocksAreReleased) {
  TestDatabase t;
  ASSERT_TRUE(t.Ok());
  t.Exec("create table T (A int) engine=InnoDB");
  t.Exec("create table U (A int)");
  TUniSQLQuery q;
  q.SetDatabase(&t.Db());
  try {
    TTransaction work(t.Db());
    q.SetSQL("insert into T values (1)");
    q.ExecSQL();
    q.SetSQL("insert into NINCS values (1)");
    q.ExecSQL();
    work.Commit();
  } catch (const EDatabaseError&) {
  }
  EXPECT_EQ(t.Value("select count(*) from T"), "0");
  {
    TTransaction work(t.Db());
    q.SetSQL("insert into T values (2)");
    q.ExecSQL();
    work.Commit();
  }
  EXPECT_EQ(t.Value("select count(*) from T"), "1");

  // A guard inside another joins it: its Commit leaves the decision to the outer one.
  try {
    TTransaction outer(t.Db());
    {
      TTransaction inner(t.Db());
      EXPECT_FALSE(inner.Open());
      q.SetSQL("insert into T values (3)");
      q.ExecSQL();
      inner.Commit();
    }
    q.SetSQL("insert into NINCS values (1)");
    q.ExecSQL();
    outer.Commit();
  } catch (const EDatabaseError&) {
  }
  EXPECT_EQ(t.Value("select count(*) from T"), "1");

  try {
    TTableLock lock(t.Db(), "T WRITE");
    // While locked, a table outside the lock cannot be read.
    q.SetSQL("select * from U");
    q.ExecSQL();
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Message().contains("LOCK TABLES")) << e.what();
  }
  EXPECT_EQ(t.Value("select count(*) from U"), "0");
}

TEST(Transaction, NamedTablesAreHeldFromTheStartWithoutARow) {
  TestDatabase t;
  ASSERT_TRUE(t.Ok());
  t.Exec("create table A (X int) engine=InnoDB; create table B (X int) engine=InnoDB");
  const auto other = t.Connect();
  RunStatements(*other, "set session lock_wait_timeout = 1");
  const auto lockB = [&]() -> unsigned int {
    try {
      TTableLock lock(*other, "B WRITE");
      return 0;
    } catch (const EDatabaseError& e) {
      return e.Code();
    }
  };
  {
    TTransaction work(t.Db(), "A, B");
    EXPECT_EQ(lockB(), 1205u);  // lock wait timeout
    // The rows are free for the others' own statements.
    RunStatements(*other, "insert into B values (1)");
    work.Commit();
  }
  EXPECT_EQ(lockB(), 0u);
  {
    TTransaction work(t.Db());
    EXPECT_EQ(lockB(), 0u);
  }
}

// The connection lost at the end of a piece of work: while COMMIT is under way the outcome is
// unknown (ECommitUnknown, whether the server stored it or never got it); after a COMMIT that
// went through, a lost UNLOCK TABLES or SET autocommit does not fail the stored work. Either
// way the connection is usable again afterwards, with no lock held and autocommit on.
TEST(Transaction, ALostConnectionAtTheEndOfTheWorkIsToldAsWhatItIs) {
  TestDatabase t;
  ASSERT_TRUE(t.Ok());
  t.Exec("create table T (A int) engine=InnoDB");
  const auto other = t.Connect();
  RunStatements(*other, "set session lock_wait_timeout = 5");
  TcpProxy proxy;
  ASSERT_TRUE(proxy.Ok());
  enum class Guard { Transaction, LockedWork };
  enum class End { Stored, Unknown };
  const struct {
    Guard guard;
    const char* statement;
    TcpProxy::Fault fault;
    End end;
    const char* stored;
  } cases[] = {
      {Guard::Transaction, "COMMIT", TcpProxy::Fault::LoseReply, End::Unknown, "1"},
      {Guard::Transaction, "COMMIT", TcpProxy::Fault::LoseRequest, End::Unknown, "0"},
      {Guard::LockedWork, "COMMIT", TcpProxy::Fault::LoseReply, End::Unknown, "1"},
      {Guard::LockedWork, "COMMIT", TcpProxy::Fault::LoseRequest, End::Unknown, "0"},
      {Guard::LockedWork, "UNLOCK", TcpProxy::Fault::LoseReply, End::Stored, "1"},
      {Guard::LockedWork, "UNLOCK", TcpProxy::Fault::LoseRequest, End::Stored, "1"},
      {Guard::LockedWork, "SET autocommit = 1", TcpProxy::Fault::LoseRequest, End::Stored, "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.statement) +
                 (c.guard == Guard::Transaction ? " transaction" : " locked"));
    t.Exec("delete from T");
    TUniSQLDatabase db;
    ConfigureTestServer(db, t.Name());
    proxy.Point(db);
    db.Connect();
    proxy.FailAt(c.statement, c.fault);
    End end = End::Stored;
    try {
      if (c.guard == Guard::Transaction) {
        TTransaction work(db);
        RunStatements(db, "insert into T values (1)");
        work.Commit();
      } else {
        TLockedWork work(db, "T WRITE");
        RunStatements(db, "insert into T values (1)");
        work.Commit();
      }
    } catch (const ECommitUnknown& e) {
      end = End::Unknown;
      EXPECT_EQ(e.Message(),
                QString::fromUtf8("Megszakadt a kapcsolat az adatbázissal; nem tudható, hogy a "
                                  "művelet befejeződött-e. Ellenőrizze az adatokat!"));
    } catch (const Exception& e) {
      ADD_FAILURE() << e.what();
    }
    EXPECT_TRUE(proxy.Fired());
    EXPECT_EQ(end, c.end);
    EXPECT_EQ(t.Value("select count(*) from T"), c.stored);
    // The connection works again, holds no lock and commits each statement.
    EXPECT_NO_THROW(RunStatements(db, "insert into T values (2)"));
    EXPECT_NO_THROW(RunStatements(*other, "lock tables T write; unlock tables"));
    EXPECT_EQ(t.Value("select count(*) from T where A = 2"), "1");
    EXPECT_FALSE(db.TablesLocked());
  }
}

// A workstation gone silent right after its COMMIT went through, before its UNLOCK TABLES
// reached the server: the session is then in no transaction but still holds the table locks.
// The server ends it at the held-work limit (4 s here, for this connection) as it ends one idle
// inside the work, and another connection gets the locks; the work itself was stored.
TEST(Transaction, LocksHeldPastTheCommitByASilentWorkstationGoAtTheLimit) {
  TestDatabase t;
  ASSERT_TRUE(t.Ok());
  t.Exec("create table T (A int) engine=InnoDB");
  const auto other = t.Connect();
  {
    // A work that ends as it should leaves the connection's own wait as it was.
    TLockedWork work(*other, "T WRITE");
    work.Commit();
    TUniSQLQuery q;
    q.SetDatabase(other.get());
    q.SetSQL("select @@wait_timeout = @@GLOBAL.wait_timeout");
    q.Open();
    EXPECT_EQ(q.Fields(0)->Text(), "1");
  }
  TcpProxy proxy;
  ASSERT_TRUE(proxy.Ok());
  TUniSQLDatabase db;
  ConfigureTestServer(db, t.Name());
  proxy.Point(db);
  TUniSQLDatabase::SetHeldWorkLimit(4);
  TUniSQLDatabase::SetTimeouts(10, 20);  // the workstation waits for its UNLOCK that long
  db.Connect();
  TUniSQLDatabase::SetHeldWorkLimit(0);
  TUniSQLDatabase::SetTimeouts(0, 0);
  proxy.FailAt("UNLOCK", TcpProxy::Fault::Freeze);
  bool stored = false;
  std::thread workstation([&] {
    try {
      TLockedWork work(db, "T WRITE");
      RunStatements(db, "insert into T values (1)");
      work.Commit();
      stored = true;
    } catch (const Exception&) {
    }
  });
  ASSERT_TRUE(proxy.WaitFired(20000));
  RunStatements(*other, "set session lock_wait_timeout = 15");
  QElapsedTimer clock;
  clock.start();
  EXPECT_NO_THROW(RunStatements(*other, "lock tables T write; unlock tables"));
  EXPECT_LT(clock.elapsed(), 14000);
  proxy.CutAll();
  workstation.join();
  EXPECT_TRUE(stored);
  EXPECT_EQ(t.Value("select count(*) from T"), "1");
}

// Another workstation holds the tables a guard takes. A wait that lasts over a second shows the
// wait cursor until it ends; one that reaches the limit ends with what was not done, the
// connection as it was before (no lock, autocommit on, its own lock wait).
TEST(Transaction, AWaitForAnotherWorkstationShowsTheWaitCursorAndATimeOutNamesTheWork) {
  TestDatabase t;
  ASSERT_TRUE(t.Ok());
  t.Exec("create table T (A int) engine=InnoDB");
  const auto other = t.Connect();
  const QString own = ValueOn(t.Db(), "select @@SESSION.lock_wait_timeout");
  const QString id = ValueOn(t.Db(), "select CONNECTION_ID()");
  ScriptedUi ui;
  const QString undone = QString::fromUtf8("A tétel nem került mentésre.");
  enum class Guard { LockedWork, TableLock, Transaction };
  const auto work = [&](Guard guard) {
    const QString insert = "insert into T values (1)";
    if (guard == Guard::LockedWork) {
      TLockedWork locked(t.Db(), "T WRITE", undone);
      RunStatements(t.Db(), insert);
      locked.Commit();
    } else if (guard == Guard::TableLock) {
      TTableLock lock(t.Db(), "T WRITE", undone);
      RunStatements(t.Db(), insert);
    } else {
      TTransaction transaction(t.Db(), "T", undone);
      RunStatements(t.Db(), insert);
      transaction.Commit();
    }
  };

  work(Guard::LockedWork);
  EXPECT_TRUE(ui.BusyCursorChanges().isEmpty()) << "no wait";

  RunStatements(*other, "lock tables T write");
  std::thread holder([&] {
    // Let go two seconds after the wait shows on the server.
    const QString waiting = QString(
                                "select count(*) from information_schema.PROCESSLIST where "
                                "ID = %1 and STATE = 'Waiting for table metadata lock'")
                                .arg(id);
    for (int tries = 0; tries < 200 && ValueOn(*other, waiting) == "0"; ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    RunStatements(*other, "unlock tables");
  });
  QElapsedTimer clock;
  clock.start();
  EXPECT_NO_THROW(work(Guard::LockedWork));
  holder.join();
  EXPECT_GE(clock.elapsed(), 2000);
  EXPECT_EQ(ui.BusyCursorChanges(), QList<bool>({true, false}));
  EXPECT_EQ(t.Value("select count(*) from T"), "2");

  TUniSQLDatabase::SetTimeouts(0, 7);  // a wait of at most two seconds
  RunStatements(*other, "lock tables T write");
  for (const Guard guard : {Guard::LockedWork, Guard::TableLock, Guard::Transaction}) {
    SCOPED_TRACE(int(guard));
    ui.Clear();
    clock.restart();
    try {
      work(guard);
      ADD_FAILURE() << "the work was done";
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(
          e.Message(),
          undone + QString::fromUtf8(" Egy másik munkaállomás túl sokáig foglalta az adatokat."));
    }
    EXPECT_LT(clock.elapsed(), 6000);
    EXPECT_EQ(ui.BusyCursorChanges(), QList<bool>({true, false}));
    EXPECT_FALSE(t.Db().TablesLocked());
    EXPECT_EQ(ValueOn(t.Db(),
                      "select concat(@@SESSION.lock_wait_timeout, ' ', @@autocommit + 0, ' ', "
                      "@@in_transaction)"),
              own + " 1 0");
  }
  TUniSQLDatabase::SetTimeouts(0, 0);
  RunStatements(*other, "unlock tables");
  EXPECT_EQ(t.Value("select count(*) from T"), "2");
}

// The session of a guard waiting for another workstation's locks ends after the first short
// wait (the server restarted or ended it). A table lock or a transaction, which then hold
// nothing, wait again on the new session and do their work; a locked work is over and says that
// nothing changed. Either way the new session keeps its own wait.
TEST(Transaction, ASessionEndedWhileWaitingForLocksLeavesNoUnexplainedError) {
  TestDatabase t;
  ASSERT_TRUE(t.Ok());
  t.Exec("create table T (A int) engine=InnoDB");
  const auto other = t.Connect();
  const QString own = ValueOn(t.Db(), "select @@GLOBAL.lock_wait_timeout");
  // Ends the session as the wait cursor shows, between the first wait and the second.
  struct SessionEndingUi : ScriptedUi {
    std::function<void()> atWait;
    void BusyCursor(bool on) override {
      ScriptedUi::BusyCursor(on);
      if (on && atWait) std::exchange(atWait, nullptr)();
    }
  } ui;
  enum class Guard { LockedWork, TableLock, Transaction };
  const struct {
    Guard guard;
    const char* stored;  // nullptr: EConnectionLost
  } cases[] = {
      {Guard::LockedWork, nullptr},
      {Guard::TableLock, "1"},
      {Guard::Transaction, "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.guard));
    t.Exec("delete from T");
    TUniSQLDatabase db;
    ConfigureTestServer(db, t.Name());
    db.Connect();
    RunStatements(*other, "lock tables T write");
    std::thread holder;
    ui.atWait = [&] {
      EndSessions({&db});
      holder = std::thread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        RunStatements(*other, "unlock tables");
      });
    };
    try {
      if (c.guard == Guard::LockedWork) {
        TLockedWork locked(db, "T WRITE");
        RunStatements(db, "insert into T values (1)");
        locked.Commit();
      } else if (c.guard == Guard::TableLock) {
        TTableLock lock(db, "T WRITE");
        RunStatements(db, "insert into T values (1)");
      } else {
        TTransaction transaction(db, "T");
        RunStatements(db, "insert into T values (1)");
        transaction.Commit();
      }
      EXPECT_TRUE(c.stored) << "the lost work went on";
    } catch (const EConnectionLost& e) {
      EXPECT_FALSE(c.stored) << e.what();
    } catch (const Exception& e) {
      ADD_FAILURE() << e.what();
    }
    ASSERT_TRUE(holder.joinable());
    holder.join();
    EXPECT_EQ(t.Value("select count(*) from T"), c.stored ? c.stored : "0");
    EXPECT_EQ(ValueOn(db,
                      "select concat(@@SESSION.lock_wait_timeout, ' ', @@autocommit + 0, ' ', "
                      "@@in_transaction)"),
              own + " 1 0");
    EXPECT_FALSE(db.TablesLocked());
  }
}
