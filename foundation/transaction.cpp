#include "transaction.h"

#include <mysql.h>
#include <mysqld_error.h>

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <exception>
#include <functional>

#include "exceptions.h"
#include "ui_services.h"
#include "uni_sql_query.h"

namespace {

void Run(TUniSQLDatabase& database, const QString& sql) { RunStatements(database, sql); }

// The wait cursor while the program's own thread waits; another thread's wait shows none.
class TWaitShown {
 public:
  TWaitShown() {
    const QCoreApplication* app = QCoreApplication::instance();
    m_shown = app && QThread::currentThread() == app->thread();
    if (m_shown) Ui().BusyCursor(true);
  }
  ~TWaitShown() {
    if (m_shown) Ui().BusyCursor(false);
  }
  TWaitShown(const TWaitShown&) = delete;
  TWaitShown& operator=(const TWaitShown&) = delete;

 private:
  bool m_shown = false;
};

// Runs statement, which takes table locks. It first waits a second; when another workstation
// holds them longer, the wait cursor shows while it waits again (after again, which readies the
// statement for a second run) up to the limit, which ends the work with what was not done. The
// session's own wait, when shorter, stays the limit, and is the session's again afterwards.
void TakeLocks(TUniSQLDatabase& database, const QString& statement, const QString& undone,
               const std::function<void()>& again = {}) {
  Run(database, QStringLiteral("SET @zarn_lock_wait = @@SESSION.lock_wait_timeout, "
                               "SESSION lock_wait_timeout = 1"));
  // A session opened again meanwhile (the old one ended) has no such variable: its own wait is
  // the server's default.
  const QString own =
      QStringLiteral("CAST(IFNULL(@zarn_lock_wait, @@GLOBAL.lock_wait_timeout) AS UNSIGNED)");
  struct Restore {
    TUniSQLDatabase& database;
    const QString& own;
    ~Restore() {
      try {
        Run(database, QStringLiteral("SET SESSION lock_wait_timeout = ") + own);
      } catch (const Exception&) {
        // A lost connection takes its session's setting with it.
      }
    }
  } restore{database, own};
  try {
    Run(database, statement);
    return;
  } catch (const EDatabaseError& e) {
    if (e.Code() != ER_LOCK_WAIT_TIMEOUT) throw;
  }
  TWaitShown wait;
  if (again) again();
  // The server ends the wait before the client's read time-out would take it for a lost server.
  const int limit = std::max(1, TUniSQLDatabase::ReadWriteTimeout() - 5);
  Run(database,
      QStringLiteral("SET SESSION lock_wait_timeout = LEAST(%1, %2)").arg(own).arg(limit));
  try {
    Run(database, statement);
  } catch (const EDatabaseError& e) {
    if (e.Code() != ER_LOCK_WAIT_TIMEOUT) throw;
    throw EDatabaseError(undone.isEmpty() ? kLockWaitTooLong : undone + u' ' + kLockWaitTooLong,
                         e.Statement(), e.Code());
  }
}

}  // namespace

bool InOpenWork(TUniSQLDatabase& database) {
  database.CheckedHandle();
  return database.InTransaction() || database.AutocommitOff();
}

TTransaction::TTransaction(TUniSQLDatabase& database) : m_database(database) {
  // Inside a transaction already: join it, since a second START TRANSACTION would commit the
  // outer work half way. The outer guard commits or rolls back.
  // Autocommit off (TLockedWork): the locked work decides, START TRANSACTION would unlock.
  if (InOpenWork(database)) return;
  Run(m_database, QStringLiteral("START TRANSACTION"));
  m_open = true;
}

TTransaction::TTransaction(TUniSQLDatabase& database, const QString& tables, const QString& undone)
    : TTransaction(database) {
  // The server takes a table's metadata lock at its first use and holds it to the end. A wait
  // begins again in a new transaction, holding none of the tables the first try got.
  if (m_open)
    TakeLocks(m_database, QStringLiteral("SELECT 1 FROM %1 WHERE 1 = 0 FOR UPDATE").arg(tables),
              undone, [this] {
                Run(m_database, QStringLiteral("ROLLBACK"));
                Run(m_database, QStringLiteral("START TRANSACTION"));
              });
}

TTransaction::~TTransaction() {
  try {
    Rollback();
  } catch (const Exception&) {
    // A lost connection rolls back by itself; the error that ended the work matters more.
  }
}

void TTransaction::Commit() {
  if (!m_open) return;
  try {
    Run(m_database, QStringLiteral("COMMIT"));
  } catch (const EDatabaseError& e) {
    // The lost session ended the transaction: ECommitUnknown or EConnectionLost tells how.
    if (IsConnectionLost(e.Code())) m_open = false;
    throw;
  }
  m_open = false;
}

void TTransaction::Rollback() {
  if (!m_open) return;
  m_open = false;
  Run(m_database, QStringLiteral("ROLLBACK"));
}

TTableLock::TTableLock(TUniSQLDatabase& database, const QString& tables, const QString& undone)
    : m_database(database) {
  TakeLocks(m_database, QStringLiteral("LOCK TABLES ") + tables, undone);
  m_locked = true;
}

TTableLock::~TTableLock() {
  try {
    Release();
  } catch (const Exception&) {
    // The lock ends with the connection anyway.
  }
}

void TTableLock::Release() {
  if (!m_locked) return;
  m_locked = false;
  Run(m_database, QStringLiteral("UNLOCK TABLES"));
}

TLockedWork::TLockedWork(TUniSQLDatabase& database, const QString& tables, const QString& undone)
    : m_database(database) {
  Run(m_database, QStringLiteral("SET autocommit = 0"));
  m_open = true;
  // Between the COMMIT and the UNLOCK the session holds the locks outside any transaction, where
  // the server's idle limit for transactions does not reach: a workstation gone silent there
  // would keep them for the server's whole wait. Within the work that wait is the same limit.
  // A server without the transactions' limit (MySQL) keeps its own wait.
  try {
    Run(m_database, QStringLiteral("SET SESSION wait_timeout = IF(@@idle_transaction_timeout > 0, "
                                   "LEAST(@@wait_timeout, @@idle_transaction_timeout), "
                                   "@@wait_timeout)"));
  } catch (const Exception&) {
    // A lost connection fails the LOCK TABLES below.
  }
  try {
    TakeLocks(m_database, QStringLiteral("LOCK TABLES ") + tables, undone);
  } catch (const Exception&) {
    End(QStringLiteral("ROLLBACK"));
    throw;
  }
}

TLockedWork::~TLockedWork() {
  try {
    End(QStringLiteral("ROLLBACK"));
  } catch (const Exception&) {
    // A lost connection rolls back and unlocks by itself.
  }
}

void TLockedWork::Commit() { End(QStringLiteral("COMMIT")); }

void TLockedWork::End(const QString& how) {
  if (!m_open) return;
  m_open = false;
  std::exception_ptr failed;
  try {
    Run(m_database, how);
  } catch (const Exception&) {
    failed = std::current_exception();
  }
  // Each step runs even when one before it failed, so no lock and no autocommit-off is left.
  // Stored once the COMMIT went through: what fails after it (a lost connection, whose locks
  // and autocommit-off end with the session) does not undo the work.
  for (const QString& sql :
       {QStringLiteral("UNLOCK TABLES"),
        QStringLiteral("SET autocommit = 1, wait_timeout = @@GLOBAL.wait_timeout")}) {
    try {
      Run(m_database, sql);
    } catch (const Exception&) {
    }
  }
  if (failed) std::rethrow_exception(failed);
}

TTemporaryTables::TTemporaryTables(TUniSQLDatabase& database, QString names)
    : m_database(database), m_names(std::move(names)) {
  Drop();
}

TTemporaryTables::~TTemporaryTables() {
  try {
    Drop();
  } catch (const Exception&) {
    // The error that ended the work matters more; the tables go with the connection.
  }
}

void TTemporaryTables::Drop() {
  Run(m_database, QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") + m_names);
}
