#include <gtest/gtest.h>

#include "exceptions.h"
#include "tcp_proxy.h"
#include "test_database.h"
#include "uni_sql_database.h"
#include "uni_sql_query.h"

namespace {

// A connection to t's database through proxy.
std::unique_ptr<TUniSQLDatabase> Through(const TestDatabase& t, const TcpProxy& proxy) {
  auto db = std::make_unique<TUniSQLDatabase>();
  ConfigureTestServer(*db, t.Name());
  proxy.Point(*db);
  db->Connect();
  return db;
}

// The error number of the statements on db, 0 when they ran.
unsigned int Failure(TUniSQLDatabase& db, const QString& sql) {
  try {
    RunStatements(db, sql);
  } catch (const EDatabaseError& e) {
    return e.Code();
  }
  return 0;
}

}  // namespace

// The proxy forwards, and at the chosen statement loses its reply (it ran) or loses the
// statement itself (it did not); the client reads a lost connection either way and the next
// connection through the proxy works again.
TEST(TcpProxy, LosesTheReplyOrTheStatementAtTheChosenOne) {
  TestDatabase t;
  ASSERT_TRUE(t.Ok());
  t.Exec("CREATE TABLE T (N INT) ENGINE=InnoDB");
  TcpProxy proxy;
  ASSERT_TRUE(proxy.Ok());
  struct Case {
    TcpProxy::Fault fault;
    const char* stored;
  } cases[] = {{TcpProxy::Fault::LoseReply, "1"}, {TcpProxy::Fault::LoseRequest, "0"}};
  for (const Case& c : cases) {
    t.Exec("DELETE FROM T");
    auto db = Through(t, proxy);
    proxy.FailAt("commit", c.fault, 2);
    EXPECT_EQ(Failure(*db, "START TRANSACTION"), 0u);
    EXPECT_EQ(Failure(*db, "INSERT INTO T VALUES (1)"), 0u);
    EXPECT_EQ(Failure(*db, "COMMIT"), 0u);  // the first COMMIT passes
    EXPECT_FALSE(proxy.Fired());
    EXPECT_EQ(Failure(*db, "START TRANSACTION"), 0u);
    EXPECT_EQ(Failure(*db, "INSERT INTO T VALUES (2)"), 0u);
    EXPECT_EQ(Failure(*db, "  Commit"), 2013u);  // CR_SERVER_LOST
    EXPECT_TRUE(proxy.Fired());
    EXPECT_EQ(t.Value("SELECT COUNT(*) FROM T WHERE N = 2"), c.stored);
    auto again = Through(t, proxy);
    EXPECT_EQ(Failure(*again, "INSERT INTO T VALUES (3)"), 0u);
  }
}

// A frozen connection keeps its session on the server (its table locks stay held) and its
// client waits to its read time-out; the proxy's end cuts it and frees the locks.
TEST(TcpProxy, AFrozenConnectionKeepsItsSessionUntilCut) {
  TestDatabase t;
  ASSERT_TRUE(t.Ok());
  t.Exec("CREATE TABLE T (N INT) ENGINE=InnoDB");
  auto other = t.Connect();
  RunStatements(*other, QStringLiteral("SET SESSION lock_wait_timeout = 1"));
  {
    TcpProxy proxy;
    TUniSQLDatabase::SetTimeouts(5, 2);
    auto db = Through(t, proxy);
    TUniSQLDatabase::SetTimeouts(0, 0);
    RunStatements(*db, QStringLiteral("LOCK TABLES T WRITE"));
    proxy.FailAt("unlock", TcpProxy::Fault::Freeze);
    EXPECT_EQ(Failure(*db, "UNLOCK TABLES"), 2013u);
    EXPECT_TRUE(proxy.Fired());
    EXPECT_EQ(Failure(*other, "LOCK TABLES T WRITE"), 1205u);  // lock wait time-out
  }
  EXPECT_EQ(Failure(*other, "LOCK TABLES T WRITE"), 0u);
}
