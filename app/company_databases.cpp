/*
 * Keeps the system database ZARN, its company list CEGEK and one database per company (ZARNDAT001,
 * ZARNDAT002 and so on). Each piece of work runs as a named Step, so any Exception from it turns
 * into an EStepFailed that carries the step's name. BuildCompanyDatabase is shared by the
 * first-run setup and by CreateCompany. CreateCompany builds the database, its tables and its CEG
 * row before it adds the CEGEK row. A single process-wide UnsettledCreation remembers a CEGEK
 * insert whose outcome is unknown, and the next creation settles it first. SelectCompanyDatabase
 * and SyncCompanyTaxNumber move the working connection db1 and copy the tax number between the two
 * databases.
 */
#include "company_databases.h"

#include <QRegularExpression>
#include <QSet>
#include <optional>

#include "app_globals.h"
#include "file_lookup.h"
#include "start_settings.h"
#include "uni_sql_database.h"
#include "uni_sql_query.h"

namespace {

void Exec(TUniSQLDatabase& db, const QString& sql) { RunStatements(db, sql); }

// Runs one step, turning its failure into EStepFailed naming it.
template <typename F>
void Step(const QString& name, F&& body) {
  // An EStepFailed from a nested Step is rethrown as it is, so the innermost step's name is kept.
  // Any other Exception gets the name given here. Anything not derived from Exception passes
  // through unchanged.
  try {
    body();
  } catch (const EStepFailed&) {
    throw;
  } catch (const Exception& e) {
    throw EStepFailed(name, e.Message());
  }
}

// The scripts are found without regard to case, as every file of the program.
QString ScriptPath(const QString& programDir, const QString& file) {
  return ResolvePath(programDir, QStringLiteral("create/") + file);
}

}  // namespace

QString PadCompanyNumber(const QString& number) {
  // Pads only up to three digits: "7" gives "007" and "42" gives "042". "1234" and an empty text
  // come back unchanged.
  if (number.size() == 1) return QStringLiteral("00") + number;
  if (number.size() == 2) return QStringLiteral("0") + number;
  return number;
}

QString CompanyDatabaseName(qint64 number) {
  return QLatin1String(kCompanyPrefix) + PadCompanyNumber(QString::number(number));
}

bool IsCompanyDatabaseName(const QString& name) {
  // The anchors make the whole name match, and the match is case-sensitive. So "zarndat001",
  // "ZARNDAT01" and "ZARNDAT001x" are all refused.
  static const QRegularExpression re(QStringLiteral("^ZARNDAT[0-9]{3,}$"));
  return re.match(name).hasMatch();
}

void ConnectLike(TUniSQLDatabase& target, const TUniSQLDatabase& settings, const QString& name) {
  // Disconnecting first lets target and settings be one object, as CreateSystemAndFirstCompany and
  // SelectCompanyDatabase call it. The settings are then taken from that same connection, and only
  // its database name is replaced.
  target.Disconnect();
  ApplyConnectionSettings(ConnectionSettingsOf(settings), target);
  target.SetDatabasename(name);
  target.Connect();
}

QString ProbeServer(const TUniSQLDatabase& settings) {
  try {
    // The probe is a local connection, so the caller's connection is never moved. It is destroyed
    // on both the return path and the throw path.
    TUniSQLDatabase probe;
    ConnectLike(probe, settings, QStringLiteral("information_schema"));
    probe.Disconnect();
    return {};
  } catch (const Exception& e) {
    return e.Message();
  }
}

void BuildCompanyDatabase(TUniSQLDatabase& server, TUniSQLDatabase& db, const QString& name,
                          const QString& programDir, bool mustBeNew,
                          const CompanyStepEvent& onStep) {
  // onStep fires before each step begins, so a listener sees the step being tried even when that
  // step then fails.
  onStep(CompanyStep::CreateDatabase);
  Step(QStringLiteral("CREATE DATABASE ") + name, [&] {
    // With mustBeNew, the plain create fails on an existing database, and Step turns that into an
    // EStepFailed. Without it, a rerun passes over the existing database and goes on to fill in
    // what is missing.
    Exec(server, QStringLiteral("create database ") + (mustBeNew ? "" : "if not exists ") + name +
                     kDatabaseOptions);
  });
  // Reaching this event means the create statement went through. CreateCompany relies on that to
  // know a database of its own now exists and may be dropped on failure.
  onStep(CompanyStep::Connect);
  Step(QStringLiteral("CONNECT DATABASE ") + name, [&] { ConnectLike(db, server, name); });
  onStep(CompanyStep::CreateTables);
  Step(QStringLiteral("CREATE TABLE "),
       [&] { RunScriptFiles(db, {ScriptPath(programDir, "create.sql")}); });
  onStep(CompanyStep::CreateIndexes);
  Step(QStringLiteral("CREATE INDEX "),
       [&] { RunScriptFiles(db, {ScriptPath(programDir, "creind.sql")}); });
}

void CreateSystemAndFirstCompany(TUniSQLDatabase& db, const QString& programDir,
                                 const std::function<void(const QString&)>& status) {
  status(QStringLiteral("create database"));
  // The connection is moved to information_schema so that the create works before ZARN exists. It
  // is disconnected afterwards, so the step can be repeated.
  Step(QStringLiteral("create database"), [&] {
    ConnectLike(db, db, QStringLiteral("information_schema"));
    Exec(db, QStringLiteral("create database if not exists ZARN") + kDatabaseOptions);
    db.Disconnect();
  });
  status(QStringLiteral("CREATE CEGEK"));
  Step(QStringLiteral("CREATE CEGEK"), [&] {
    ConnectLike(db, db, QLatin1String(kSystemDatabase));
    RunScriptFiles(db, {ScriptPath(programDir, "cre_cegek.sql")});
  });
  status(QStringLiteral("INSERT INTO CEGEK"));
  Step(QStringLiteral("INSERT INTO CEGEK"), [&] {
    TUniSQLQuery q;
    q.SetDatabase(&db);
    q.SetSQL(QStringLiteral("select SORSZAM from CEGEK where SORSZAM=1"));
    q.Open();
    // Row 1 is inserted only when it is absent, so running the setup again does not add company 1
    // twice.
    if (q.IsEmpty())
      Exec(db, QStringLiteral("INSERT INTO CEGEK SET SORSZAM=1, ABNEV='Első adatbázis'"));
  });
  const QString name = CompanyDatabaseName(1);
  // db acts as both server and target, so db ends on ZARNDAT001. mustBeNew is false, so a
  // half-made ZARNDAT001 is completed. The Connect step shows no status text of its own.
  BuildCompanyDatabase(db, db, name, programDir, false, [&](CompanyStep step) {
    switch (step) {
      case CompanyStep::CreateDatabase:
        status(QStringLiteral("CREATE DATABASE ") + name);
        break;
      case CompanyStep::CreateTables:
        status(QStringLiteral("CREATE TABLES IN ") + name);
        break;
      case CompanyStep::CreateIndexes:
        status(QStringLiteral("create index"));
        break;
      default:
        break;
    }
  });
  // The end of the work is signalled by an empty text.
  status(QString());
}

void CheckSystemDatabase(TUniSQLDatabase& db) {
  TUniSQLQuery q;
  q.SetDatabase(&db);
  // SHOW COLUMNS with LIKE returns a row only when ADOSZ exists, so the column is added once. The
  // update below runs on every call and turns each NULL into an empty text, because in SQL a NULL
  // never equals ''.
  q.SetSQL(QStringLiteral("show columns from CEGEK like 'ADOSZ'"));
  q.Open();
  if (q.IsEmpty()) Exec(db, QStringLiteral("alter table CEGEK\nadd ADOSZ char(20);"));
  Exec(db, QStringLiteral("update CEGEK\nset ADOSZ = ''\nwhere ADOSZ is NULL"));
}

QList<qint64> CompaniesWithTaxNumber(TUniSQLDatabase& db, const QString& taxNumber) {
  TUniSQLQuery q;
  q.SetDatabase(&db);
  q.SetSQL(QStringList{QStringLiteral("select * from CEGEK"),
                       QStringLiteral("where ADOSZ = ':PADOSZ'")});
  q.SetParamEscaped("PADOSZ", taxNumber);
  q.Open();
  QList<qint64> numbers;
  // Rows are collected in result order; a tax number that no row has gives an empty list.
  for (q.First(); !q.Eof(); q.Next()) numbers << q.FieldByName("SORSZAM")->AsInteger();
  return numbers;
}

qint64 NextCompanyNumber(TUniSQLDatabase& db) {
  TUniSQLQuery q;
  q.SetDatabase(&db);
  q.SetSQL(QStringLiteral("select SORSZAM from CEGEK order by SORSZAM"));
  q.Open();
  QSet<QString> listed;
  // Listed numbers are kept as trimmed texts such as "2", so they compare with the QString::number
  // texts below.
  for (q.First(); !q.Eof(); q.Next()) listed.insert(q.Fields(0)->AsString().trimmed());
  // A database of a number not in the list (left by a creation that was stopped, or made by
  // hand) is not ours to take or drop: the lowest number free in both is used.
  TUniSQLQuery existing;
  existing.SetDatabase(&db);
  existing.SetSQL(
      QStringLiteral("select SCHEMA_NAME from information_schema.SCHEMATA where "
                     "SCHEMA_NAME like 'ZARNDAT%'"));
  existing.Open();
  // A server that folds names (lower_case_table_names, the default on Windows) lists
  // ZARNDAT002 as "zarndat002", and CREATE DATABASE ZARNDAT002 would meet it.
  QSet<QString> taken;
  for (existing.First(); !existing.Eof(); existing.Next())
    taken.insert(existing.Fields(0)->AsString().toUpper());
  // Example: CEGEK lists 1 and 3, and the server has ZARNDAT001 and ZARNDAT002. Then 1 and 3 are
  // listed, 2 is taken by a database, and 4 is returned.
  qint64 next = 1;
  while (taken.contains(CompanyDatabaseName(next)) || listed.contains(QString::number(next)))
    ++next;
  return next;
}

namespace {

// A creation whose list row may or may not have gone in: the connection was lost while it was
// sent, and no new one could be made to look. The next creation looks first.
struct UnsettledCreation {
  qint64 number = 0;
  QString name, taxNumber;
};
// One slot for the whole process, shared by every call of CreateCompany and created on first use.
std::optional<UnsettledCreation>& Unsettled() {
  static std::optional<UnsettledCreation> creation;
  return creation;
}

// The number goes into the statement as the plain digits QString::number gives.
bool Listed(TUniSQLDatabase& db0, qint64 number) {
  TUniSQLQuery q;
  q.SetDatabase(&db0);
  q.SetSQL(QStringLiteral("select SORSZAM from CEGEK where SORSZAM = ") + QString::number(number));
  q.Open();
  return !q.IsEmpty();
}

// Errors are swallowed so that this cleanup never replaces the exception the caller is about to
// raise.
void DropQuietly(TUniSQLDatabase& db0, const QString& dbName) {
  try {
    Exec(db0, QStringLiteral("drop database if exists ") + dbName);
  } catch (const Exception&) {
  }
}

}  // namespace

qint64 CreateCompany(TUniSQLDatabase& db0, const QString& name, const QString& taxNumber,
                     const QString& programDir, const CompanyStepEvent& onStep) {
  // When the look itself fails, Step raises before the reset below, so the slot is kept for a
  // later call.
  if (const std::optional<UnsettledCreation> earlier = Unsettled()) {
    bool made = false;
    Step(QStringLiteral("CEGEK"), [&] { made = Listed(db0, earlier->number); });
    Unsettled().reset();
    // The same creation tried again is the company made then; one not made leaves no database.
    if (made && earlier->name == name && earlier->taxNumber == taxNumber) return earlier->number;
    // A different creation after one that was made keeps that company and goes on to make a new
    // one. Only the database of a creation that was not made is dropped.
    if (!made) DropQuietly(db0, CompanyDatabaseName(earlier->number));
  }
  qint64 number = 0;
  Step(QStringLiteral("CEGEK"), [&] { number = NextCompanyNumber(db0); });
  const QString dbName = CompanyDatabaseName(number);
  TUniSQLDatabase company;
  // created turns true only once CREATE DATABASE has gone through. So a failing create, for
  // example one meeting a database of the same name made meanwhile, never drops a database this
  // call did not make.
  bool created = false;
  try {
    BuildCompanyDatabase(db0, company, dbName, programDir, true, [&](CompanyStep step) {
      if (step == CompanyStep::Connect) created = true;
      onStep(step);
    });
    onStep(CompanyStep::CompanyRow);
    Step(QStringLiteral("CEG"), [&] {
      TUniSQLQuery q;
      q.SetDatabase(&company);
      q.SetSQL(QStringList{QStringLiteral("insert into CEG"),
                           QStringLiteral("(CEGNEV, ADOSZAM,  KONYVELES, TARTALEK) values"),
                           QStringLiteral("(':PCEGNEV', ':PADOSZAM', '', '')")});
      q.SetParamEscaped("PCEGNEV", name.trimmed());
      q.SetParamEscaped("PADOSZAM", taxNumber.trimmed());
      q.ExecSQL();
    });
  } catch (const Exception&) {
    // The company connection is released first; the database is dropped only when it was made
    // here, and the original exception is rethrown unchanged.
    company.Disconnect();
    if (created) DropQuietly(db0, dbName);
    throw;
  }
  company.Disconnect();
  // The list row makes the company.
  onStep(CompanyStep::ListRow);
  try {
    TUniSQLQuery q;
    q.SetDatabase(&db0);
    q.SetSQL(QStringLiteral(
        "insert into CEGEK (SORSZAM, ABNEV, ADOSZ) values (:PSORSZAM, ':PABNEV', ':PADOSZ')"));
    // PSORSZAM stands bare in the statement and is set with SetParam. The text values sit in
    // quotes and are set with SetParamEscaped.
    q.SetParam("PSORSZAM", QString::number(number));
    q.SetParamEscaped("PABNEV", name);
    q.SetParamEscaped("PADOSZ", taxNumber);
    q.ExecSQL();
  } catch (const ECommitUnknown& unknown) {
    // Its reply was lost: the list, read on a new connection, tells whether it went in.
    bool made = false;
    try {
      made = Listed(db0, number);
    } catch (const Exception&) {
      // The outcome stays unknown: the slot records the number, name and tax number, and the same
      // ECommitUnknown is rethrown so the caller can tell this case from a plain failure.
      Unsettled() = UnsettledCreation{number, name, taxNumber};
      throw unknown;
    }
    // The row is there, so the creation succeeded even though its reply was lost.
    if (made) return number;
    DropQuietly(db0, dbName);
    throw EStepFailed(QStringLiteral("CEGEK.POST"), EConnectionLost::CheckedText());
  } catch (const Exception& e) {
    // Any other failure of the list insert drops the new database, so no database without a list
    // row is left behind.
    DropQuietly(db0, dbName);
    throw EStepFailed(QStringLiteral("CEGEK.POST"), e.Message());
  }
  return number;
}

void DeleteCompany(TUniSQLDatabase& db0, qint64 number) {
  // A database dropped already (by hand) lets its row go; one that cannot be dropped keeps it.
  Exec(db0, QStringLiteral("DROP DATABASE IF EXISTS ") + CompanyDatabaseName(number) + "; COMMIT;");
  Exec(db0, QStringLiteral("delete from CEGEK where SORSZAM=") + QString::number(number));
}

void SelectCompanyDatabase(TUniSQLDatabase& db1, const QString& number, const QString& userIni) {
  // Example: " 7 " is trimmed and padded to ZARNDAT007. A text such as "abc" gives ZARNDATabc,
  // which is refused before any connection is made.
  const QString alias = QLatin1String(kCompanyPrefix) + PadCompanyNumber(number.trimmed());
  if (!IsCompanyDatabaseName(alias))
    throw Exception(QStringLiteral("Érvénytelen cég sorszám: ") + number);
  {
    TUniSQLDatabase check;  // opens before anything is switched
    ConnectLike(check, db1, alias);
  }
  // Nothing is changed until the check has opened; then the ini file, db1 and the global alias
  // follow, in that order.
  SaveDataAlias(userIni, alias);
  ConnectLike(db1, db1, alias);
  Globals().DataAlias = alias;
}

// Example: "12345678-1-42" gives "12345678142". Every other character stays.
QString CleanTaxNumber(QString taxNumber) { return taxNumber.remove(u'-').remove(u' '); }

void SyncCompanyTaxNumber(TUniSQLDatabase& db0, TUniSQLDatabase& db1, bool force) {
  const QString dbName = db1.Databasename();
  if (!IsCompanyDatabaseName(dbName)) return;
  // The number is the text after the prefix, for example "007" from ZARNDAT007. It is passed as is
  // to the bare SORSZAM parameter.
  const QString number = dbName.mid(int(qstrlen(kCompanyPrefix)));
  QString tax;
  if (!force) {
    db0.Connect();
    TUniSQLQuery q;
    q.SetDatabase(&db0);
    q.SetSQL(QStringList{QStringLiteral("select * from CEGEK"),
                         QStringLiteral("where SORSZAM = :PSORSZ")});
    q.SetParam("PSORSZ", number);
    q.Open();
    if (!q.IsEmpty()) tax = q.FieldByName("ADOSZ")->AsString();
  }
  // With force, tax stays empty, so the CEG value is always copied. Without force, only a
  // non-blank CEGEK value, for a row that exists, ends the call here.
  if (!tax.trimmed().isEmpty()) return;
  db1.Connect();
  TUniSQLQuery q;
  q.SetDatabase(&db1);
  q.SetSQL(QStringLiteral("select ADOSZAM from CEG"));
  q.Open();
  if (q.IsEmpty()) return;
  // When CEG has several rows, the last one read gives the tax number.
  q.Last();
  const QString cleaned = CleanTaxNumber(q.FieldByName("ADOSZAM")->AsString());
  db0.Connect();
  TUniSQLQuery u;
  u.SetDatabase(&db0);
  u.SetSQL(QStringLiteral("update CEGEK set ADOSZ = ':PADOSZ' where SORSZAM=:PSORSZ"));
  u.SetParamEscaped("PADOSZ", cleaned);
  u.SetParam("PSORSZ", number);
  u.ExecSQL();
}
