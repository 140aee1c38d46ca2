/*
 * Helpers that act as a second workstation on a test database, each on its own connection and
 * thread. PostItem adds one KARTTET row through ChangeCardUnderLock, and PostItemsElsewhere runs
 * it for several numbers asynchronously, collecting the errors. PostQueuedInTheMiddle holds rows
 * in an open transaction until the caller's work and then a post are seen waiting behind them. The
 * waits poll the server's process list and InnoDB status for about ten seconds.
 */
#include "other_workstation.h"

#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <functional>

#include "asset_store.h"
#include "exceptions.h"
#include "test_database.h"
#include "uni_sql_query.h"
#include "uni_sql_table.h"

// The asset's rows are opened and counted first, so the new row's SORSZAM is one more than the
// existing count (two rows give 3).
void PostItem(TUniSQLDatabase& db, const QString& number, const QDate& date, double amount) {
  TUniSQLTable items;
  items.SetDatabase(&db);
  items.SetTablename(QStringLiteral("KARTTET"));
  items.SetIndexFields(QStringLiteral("DATUM, TIPUS"));
  // The number is escaped because it is put into the filter text.
  items.SetFilter(QStringLiteral("LELTSZAM = '%1'").arg(db.EscapeString(number)));
  items.SetFiltered(true);
  items.Open();
  const int count = items.RecordCount();
  items.Append();
  items.FieldByName(QStringLiteral("LELTSZAM"))->SetAsString(number);
  items.FieldByName(QStringLiteral("DATUM"))->SetAsDate(date);
  items.FieldByName(QStringLiteral("TIPUS"))->SetAsString(QStringLiteral("3"));
  items.FieldByName(QStringLiteral("SZOVEG"))->SetAsString(QStringLiteral("Érték növelés"));
  items.FieldByName(QStringLiteral("BRUTTONOV"))->SetAsFloat(amount);
  items.FieldByName(QStringLiteral("SORSZAM"))->SetAsInteger(count + 1);
  // Only the Post call runs inside ChangeCardUnderLock, so the row is written while the card is
  // locked.
  ChangeCardUnderLock(db, number, [&] { items.Post(); });
}

std::future<QStringList> PostItemsElsewhere(const TestDatabase& db, QStringList numbers, QDate date,
                                            double amount) {
  // db is captured by reference, so the TestDatabase must outlive the returned future. numbers,
  // date and amount are copied into the task. A failing number is recorded as "number: message"
  // and the loop goes on with the next one.
  return std::async(std::launch::async, [&db, numbers, date, amount] {
    QStringList errors;
    const auto connection = db.Connect();
    for (const QString& number : numbers) {
      try {
        PostItem(*connection, number, date, amount);
      } catch (const Exception& e) {
        errors << number + QStringLiteral(": ") + e.Message();
      }
    }
    return errors;
  });
}

namespace {

bool PollForTenSeconds(const std::function<bool()>& seen) {
  // 66 tries 150 ms apart give about 9.9 seconds. The check comes before the sleep, so a condition
  // that already holds returns at once.
  for (int tries = 0; tries < 66; ++tries) {
    if (seen()) return true;
    QThread::msleep(150);
  }
  return false;
}

// The connection threads whose transaction waits for a lock, as the engine reports them now: in
// the report's TRANSACTIONS section (the deadlock section before it tells of the past) a
// transaction's block starts with "---TRANSACTION ", says "LOCK WAIT" while it waits and names
// its "MariaDB thread id N," ("MySQL thread id N," on that server).
QStringList ThreadsWaitingForALock(TUniSQLDatabase& db) {
  // Column 2 of SHOW ENGINE INNODB STATUS is the Status text.
  QString status = ValueOn(db, QStringLiteral("SHOW ENGINE INNODB STATUS"), 2);
  status = status.mid(status.indexOf(QStringLiteral("\nTRANSACTIONS\n")));
  status.truncate(status.indexOf(QStringLiteral("\nFILE I/O\n")));
  static const QRegularExpression thread(QStringLiteral("(?:MariaDB|MySQL) thread id (\\d+),"));
  QStringList threads;
  for (const QString& block : status.split(QStringLiteral("---TRANSACTION "))) {
    // A transaction block without "LOCK WAIT" is running, not waiting, so its thread is skipped.
    if (!block.contains(QStringLiteral("\nLOCK WAIT "))) continue;
    const auto m = thread.match(block);
    if (m.hasMatch()) threads << m.captured(1);
  }
  return threads;
}

}  // namespace

bool WaitUntilServerShows(TUniSQLDatabase& db, const QString& countQuery) {
  return PollForTenSeconds([&] { return ValueOn(db, countQuery).toInt() > 0; });
}

// Given a thread id, only that thread counts. With an empty id, any waiting thread counts if its
// connection uses the same database as db, which keeps other tests on the shared server out.
bool WaitUntilWaitingForARowLock(TUniSQLDatabase& db, const QString& thread) {
  const auto wanted = [&](const QString& waiting) {
    if (!thread.isEmpty()) return waiting == thread;
    return ValueOn(db, QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                      "WHERE ID = %1 AND DB = DATABASE()")
                           .arg(waiting))
               .toInt() > 0;
  };
  return PollForTenSeconds([&] {
    const QStringList waiting = ThreadsWaitingForALock(db);
    return std::any_of(waiting.begin(), waiting.end(), wanted);
  });
}

// The background task starts a transaction on its own connection and runs rows to take the row
// locks, then releases the constructor. It waits until some connection on this database waits for
// a row lock, which is the caller's work. Next it starts a post on another connection and waits
// until that post's LOCK TABLES waits for the metadata lock. Finally it rolls back and returns the
// first failure, or the post's errors; an empty text means success.
PostQueuedInTheMiddle::PostQueuedInTheMiddle(const TestDatabase& db, const QString& rows,
                                             const QString& number) {
  std::future<void> held = m_held.get_future();
  m_done = std::async(std::launch::async, [this, &db, rows, number] {
    const auto blocker = db.Connect();
    try {
      RunStatements(*blocker, QStringLiteral("START TRANSACTION"));
      RunStatements(*blocker, rows);
    } catch (const Exception& e) {
      // m_held is set on this path too, so the constructor's wait returns. The statement error
      // becomes the task's result.
      m_held.set_value();
      return e.Message();
    }
    m_held.set_value();
    // Only this database's connections: other tests share the server.
    QString failure;
    if (!WaitUntilWaitingForARowLock(*blocker))
      failure = QStringLiteral("the work did not reach the held rows");
    std::future<QStringList> post;
    if (failure.isEmpty()) {
      post = PostItemsElsewhere(db, {number}, QDate(2005, 6, 1), 1000);
      if (!WaitUntilServerShows(
              *blocker, QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE "
                                       "DB = DATABASE() AND INFO LIKE 'LOCK TABLES%' AND STATE = "
                                       "'Waiting for table metadata lock'")))
        failure = QStringLiteral("the post did not wait for the work");
    }
    // The rollback runs whether or not the waits succeeded, so neither the caller's work nor the
    // post stays blocked. Releasing the rows lets them go on.
    RunStatements(*blocker, QStringLiteral("ROLLBACK"));
    if (post.valid()) {
      const QStringList errors = post.get();
      // The post's errors count only when no wait had failed before.
      if (failure.isEmpty()) failure = errors.join(u'\n');
    }
    return failure;
  });
  // The constructor returns only once the rows are held or the statements have failed, so work the
  // caller starts next meets the locks.
  held.wait();
}
