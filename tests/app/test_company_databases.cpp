/*
 * Exercises the creation and upkeep of the system database ZARN, whose CEGEK table lists the
 * companies, and of the company databases named ZARNDAT with a three-digit number, all on a server
 * reached through the SystemDbTest fixture. The helpers read table and index names from
 * information_schema and build a bare ZARN holding only CEGEK from the program's cre_cegek.sql.
 * The tests cover the order of the creation steps, resuming a stopped creation, finding the
 * scripts in a folder of either case and naming a failed step. They also cover probing the server,
 * upgrading an old list, finding and syncing tax numbers, numbering new companies around orphan
 * databases, switching companies all or nothing, and deleting a company.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app_globals.h"
#include "company_databases.h"
#include "start_settings.h"
#include "system_db_fixture.h"
#include "test_util.h"
#include "uni_sql_query.h"

namespace {

// The tables of a company database, joined in the alphabetical order TablesOf returns, so a joined
// TablesOf result can be compared with it directly.
const char* const kCompanyTables = "CEG,KARTFEJ,KARTTET,KULCSOK,PONTOSOK,SZAMITAS";

}  // namespace

class CompanyDatabases : public SystemDbTest {
 protected:
  // Sorted by name; a database without tables, or one that does not exist, gives an empty list
  // because the query simply matches no rows.
  QStringList TablesOf(const QString& db) {
    return Column("information_schema", "select TABLE_NAME from TABLES where TABLE_SCHEMA='" + db +
                                            "' order by TABLE_NAME");
  }
  // STATISTICS has one row per indexed column, so counting distinct (table, index) pairs counts an
  // index over several columns once; primary keys are left out.
  int IndexCount(const QString& db) {
    return Value("information_schema",
                 "select count(distinct TABLE_NAME, INDEX_NAME) from STATISTICS where "
                 "TABLE_SCHEMA='" +
                     db + "' and INDEX_NAME <> 'PRIMARY'")
        .toInt();
  }
  // The connection is configured with an empty database name; the status texts are collected only
  // when a list is passed.
  void CreateFirst(QStringList* statuses = nullptr) {
    TUniSQLDatabase db;
    Configure(db, "");
    CreateSystemAndFirstCompany(db, ProgramDir(), [&](const QString& s) {
      if (statuses) *statuses << s;
    });
  }
  // ZARN with CEGEK holding these companies (number, name, tax number), no databases.
  void CompanyList(const QList<std::tuple<int, QString, QString>>& rows) {
    // Names and tax numbers go into the SQL text as they stand, so a caller wanting a quote in the
    // data doubles it, as "4''4" does.
    Exec("information_schema", "create database ZARN");
    Exec("ZARN", QString::fromUtf8(ReadFileBytes(ProgramDir() + "create/cre_cegek.sql")));
    for (const auto& [n, name, tax] : rows)
      Exec("ZARN", QString("insert into CEGEK values (%1, '%2', '%3')").arg(n).arg(name, tax));
  }
};

TEST_F(CompanyDatabases, FreshServerGetsSystemAndFirstCompanyWithTheStepsInOrder) {
  QStringList statuses;
  CreateFirst(&statuses);
  // The callback ends with an empty status, after the index step.
  EXPECT_EQ(statuses, (QStringList{"create database", "CREATE CEGEK", "INSERT INTO CEGEK",
                                   "CREATE DATABASE ZARNDAT001", "CREATE TABLES IN ZARNDAT001",
                                   "create index", ""}));
  EXPECT_EQ(Column("ZARN", "select ABNEV from CEGEK where SORSZAM=1"),
            QStringList{"Első adatbázis"});
  EXPECT_EQ(Value("information_schema",
                  "select count(*) from COLUMNS where TABLE_SCHEMA='ZARN' and TABLE_NAME='CEGEK'"),
            "3");
  EXPECT_EQ(TablesOf("ZARNDAT001").join(','), kCompanyTables);
  // Six indexes besides the primary keys, counted by IndexCount.
  EXPECT_EQ(IndexCount("ZARNDAT001"), 6);
  EXPECT_EQ(Value("ZARNDAT001", "select count(*) from CEG"), "0");  // the list writes that row
}

TEST_F(CompanyDatabases, CreationStoppedHalfWayCompletesOnTheNextRun) {
  // An earlier run got as far as the first company's database and its first table.
  CompanyList({});
  // The database and only the first statement of create.sql are in place, with no list row; the
  // run must create what is missing without failing on what exists.
  Exec("information_schema", "create database ZARNDAT001");
  Exec("ZARNDAT001",
       SplitSQLStatements(QString::fromUtf8(ReadFileBytes(ProgramDir() + "create/create.sql")))
           .first());
  CreateFirst();
  EXPECT_EQ(Value("ZARN", "select count(*) from CEGEK"), "1");
  QStringList tables = TablesOf("ZARNDAT001");
  EXPECT_EQ(tables.join(','), kCompanyTables);
  EXPECT_EQ(IndexCount("ZARNDAT001"), 6);
  // A second full run neither adds a second list row nor fails on the existing tables.
  CreateFirst();  // and once more changes nothing
  EXPECT_EQ(Value("ZARN", "select count(*) from CEGEK"), "1");
}

// The texts write "create\\create.sql" as well as "Create\\Create.sql": the scripts are found in a
// folder of either case.
TEST_F(CompanyDatabases, ScriptsAreFoundWithoutRegardToCase) {
  QTemporaryDir capitals;
  const QString dir = capitals.path() + "/";
  QDir().mkpath(dir + "Create");
  // The copies get mixed-case names and exist only under "Create/", so a lookup through the
  // lower-case path alone would find nothing.
  for (const auto& [from, to] :
       {std::pair{"cre_cegek.sql", "Cre_Cegek.sql"}, std::pair{"create.sql", "Create.sql"},
        std::pair{"creind.sql", "CreInd.sql"}})
    ASSERT_TRUE(QFile::copy(ProgramDir() + "create/" + from, dir + "Create/" + to));
  TUniSQLDatabase db;
  Configure(db, "");
  CreateSystemAndFirstCompany(db, dir, [](const QString&) {});
  db.Disconnect();
  ConnectLike(db, db, "ZARN");
  // The second company, created from the same mixed-case folder, gets number 2.
  EXPECT_EQ(CreateCompany(db, "B", "", dir, [](CompanyStep) {}), 2);
  for (const char* company : {"ZARNDAT001", "ZARNDAT002"}) {
    EXPECT_EQ(TablesOf(company).join(','), kCompanyTables) << company;
    EXPECT_EQ(IndexCount(company), 6) << company;
  }
}

TEST_F(CompanyDatabases, AFailingCreationStepIsNamed) {
  QTemporaryDir noScripts;
  TUniSQLDatabase db;
  Configure(db, "");
  try {
    // The folder is empty, so the first step that needs a script fails; its step name and the
    // missing file's name come back in the exception.
    CreateSystemAndFirstCompany(db, noScripts.path() + "/", [](const QString&) {});
    FAIL() << "no error";
  } catch (const EStepFailed& e) {
    EXPECT_EQ(e.Step(), "CREATE CEGEK");
    EXPECT_TRUE(e.Message().contains("cre_cegek.sql")) << e.Message().toStdString();
  }
}

TEST_F(CompanyDatabases, ProbeNeedsNoRightsOnDatabaseMysql) {
  // One account for each host name a local connection may come from, with rights only on databases
  // matching ZARN%.
  for (const char* host : {"localhost", "127.0.0.1"}) {
    Exec("information_schema",
         QString("create or replace user 'zarn_probe'@'%1' identified by 'pw'").arg(host));
    Exec("information_schema", QString("grant all on `ZARN%`.* to 'zarn_probe'@'%1'").arg(host));
  }
  TUniSQLDatabase db;
  Configure(db, "");
  db.SetUser("zarn_probe");
  db.Setpassword("pw");
  // An empty result means the probe succeeded; a wrong password gives the server's error text, and
  // a port with no listener gives a non-empty text as well.
  EXPECT_EQ(ProbeServer(db), "");
  db.Setpassword("wrong");
  EXPECT_TRUE(ProbeServer(db).startsWith("MySQL Error ")) << ProbeServer(db).toStdString();
  db.Setpassword("pw");
  db.SetPort("1");  // nobody listens there
  EXPECT_FALSE(ProbeServer(db).isEmpty());
  for (const char* host : {"localhost", "127.0.0.1"})
    Exec("information_schema", QString("drop user 'zarn_probe'@'%1'").arg(host));
}

TEST_F(CompanyDatabases, OldCompanyListGetsItsTaxNumberColumn) {
  Exec("information_schema", "create database ZARN");
  // An old CEGEK with two columns and no ADOSZ.
  Exec("ZARN",
       "create table CEGEK (SORSZAM int, ABNEV char(40)); insert into CEGEK values (1, 'A')");
  TUniSQLDatabase db;
  Configure(db, "ZARN");
  db.Connect();
  CheckSystemDatabase(db);
  CheckSystemDatabase(db);  // a current list passes
  // concat with a NULL yields NULL, so "[]" shows the existing row got an empty tax number rather
  // than NULL.
  EXPECT_EQ(Column("ZARN", "select concat('[', ADOSZ, ']') from CEGEK"), QStringList{"[]"});
}

TEST_F(CompanyDatabases, CompaniesWithTaxNumber) {
  CompanyList({{1, "A", "111"}, {2, "B", "222"}, {3, "C", "222"}, {4, "D", "4''4"}});
  TUniSQLDatabase db;
  Configure(db, "ZARN");
  db.Connect();
  // A number in no row gives an empty list; a number shared by two companies gives both numbers in
  // order.
  EXPECT_EQ(CompaniesWithTaxNumber(db, "333"), QList<qint64>{});
  EXPECT_EQ(CompaniesWithTaxNumber(db, "111"), QList<qint64>{1});
  EXPECT_EQ(CompaniesWithTaxNumber(db, "222"), (QList<qint64>{2, 3}));
  // The stored value holds one quote, written doubled at insert time; the lookup text holds one
  // quote and finds it.
  EXPECT_EQ(CompaniesWithTaxNumber(db, "4'4"), QList<qint64>{4});
  // A text with quotes and an or-clause matches no company.
  EXPECT_EQ(CompaniesWithTaxNumber(db, "x' or '1'='1"), QList<qint64>{});
}

TEST_F(CompanyDatabases, NextNumberAndItsDatabaseName) {
  const struct {
    QList<int> numbers;
    const char* next;
  } cases[] = {{{}, "ZARNDAT001"},
               {{1, 2, 3}, "ZARNDAT004"},
               {{1, 2, 4}, "ZARNDAT003"},
               {{2, 9}, "ZARNDAT001"},
               {{1, 2, 3, 4, 5, 6, 7, 8, 9}, "ZARNDAT010"}};
  for (const auto& c : cases) {
    // Each case starts with no system databases, so its list is the only one.
    DropSystemDatabases();
    QList<std::tuple<int, QString, QString>> rows;
    for (int n : c.numbers) rows << std::make_tuple(n, QString("C%1").arg(n), QString());
    CompanyList(rows);
    TUniSQLDatabase db;
    Configure(db, "ZARN");
    db.Connect();
    // The next number is the lowest one not in the list: {1,2,4} gives 3, {2,9} gives 1 and one to
    // nine give 10, padded to three digits as "ZARNDAT010".
    EXPECT_EQ(CompanyDatabaseName(NextCompanyNumber(db)), c.next);
  }
}

TEST_F(CompanyDatabases, NewCompanyGetsDatabaseCegRowAndListRow) {
  CompanyList({{1, "A", ""}});
  TUniSQLDatabase db0;
  Configure(db0, "ZARN");
  db0.Connect();
  QList<CompanyStep> steps;
  // The name has spaces around it and quotes inside; the stored name is trimmed of the outer
  // spaces and keeps the quotes.
  const qint64 n = CreateCompany(db0, QString::fromUtf8(" Kovács 'és' Társa "), "12345678",
                                 ProgramDir(), [&](CompanyStep s) { steps << s; });
  EXPECT_EQ(n, 2);
  EXPECT_EQ(steps.size(), 6);
  EXPECT_EQ(Column("ZARNDAT002", "select concat(CEGNEV, '|', ADOSZAM) from CEG"),
            QStringList{QString::fromUtf8("Kovács 'és' Társa|12345678")});
  EXPECT_EQ(Column("ZARN", "select concat(SORSZAM, '|', ADOSZ) from CEGEK where SORSZAM=2"),
            QStringList{"2|12345678"});
  // After the creation the connection given stays on ZARN.
  EXPECT_EQ(db0.Databasename(), "ZARN");
}

// A database of the next number that is in no list (a stopped creation's, or one made by hand)
// is neither taken nor dropped: the company gets the lowest number free in both.
TEST_F(CompanyDatabases, ExistingDatabasesOfTheNextNumbersArePassedAndLeftAlone) {
  CompanyList({{1, "A", ""}});
  for (const char* name : {"ZARNDAT002", "ZARNDAT003"}) {
    Exec("information_schema", QString("create database ") + name);
    Exec(name, "create table SAJAT (X int); insert into SAJAT values (7)");
  }
  Exec("information_schema", "create database ZARNDAT005");  // passed in its turn, left alone
  TUniSQLDatabase db0;
  Configure(db0, "ZARN");
  db0.Connect();
  // 2 and 3 exist as databases outside the list, so 4 is the lowest number free in both.
  EXPECT_EQ(NextCompanyNumber(db0), 4);
  EXPECT_EQ(CreateCompany(db0, "B", "", ProgramDir(), [](CompanyStep) {}), 4);
  EXPECT_EQ(Column("ZARN", "select SORSZAM from CEGEK order by SORSZAM"), (QStringList{"1", "4"}));
  EXPECT_EQ(TablesOf("ZARNDAT004").join(','), kCompanyTables);
  for (const char* name : {"ZARNDAT002", "ZARNDAT003"}) {
    EXPECT_EQ(TablesOf(name), QStringList{"SAJAT"}) << name;
    EXPECT_EQ(Value(name, "select X from SAJAT"), "7") << name;
  }
  // 5 exists as an empty database, so after 4 is taken the next number is 6.
  EXPECT_EQ(NextCompanyNumber(db0), 6);
  EXPECT_EQ(TablesOf("ZARNDAT005"), QStringList{});
}

// A server that folds database names to lower case lists an orphan as "zarndat002": it is
// passed as well (here made in that case by hand on a server that keeps the case).
TEST_F(CompanyDatabases, AnOrphanListedInLowerCaseIsPassedToo) {
  CompanyList({{1, "A", ""}});
  Exec("information_schema", "create database zarndat002");
  TUniSQLDatabase db0;
  Configure(db0, "ZARN");
  db0.Connect();
  // The lower-case orphan counts as taken, so the next number is 3 rather than 2.
  EXPECT_EQ(NextCompanyNumber(db0), 3);
  // Dropped by hand, since it belongs to no list row.
  Exec("information_schema", "drop database zarndat002");
}

TEST_F(CompanyDatabases, CompanyFailingHalfWayLeavesNothingBehind) {
  CompanyList({{1, "A", ""}});
  QTemporaryDir dir;  // scripts without the index script
  QDir().mkpath(dir.filePath("create"));
  // Only create.sql is copied, so the index step is the one that fails.
  QFile::copy(ProgramDir() + "create/create.sql", dir.filePath("create/create.sql"));
  TUniSQLDatabase db0;
  Configure(db0, "ZARN");
  db0.Connect();
  try {
    CreateCompany(db0, "B", "", dir.path() + "/", [](CompanyStep) {});
    FAIL() << "no error";
  } catch (const EStepFailed& e) {
    // The step name ends with a space.
    EXPECT_EQ(e.Step(), "CREATE INDEX ");
  }
  // The list keeps its single row and the half-made ZARNDAT002 is dropped.
  EXPECT_EQ(Value("ZARN", "select count(*) from CEGEK"), "1");
  EXPECT_EQ(
      Value("information_schema", "select count(*) from SCHEMATA where SCHEMA_NAME='ZARNDAT002'"),
      "0");
}

TEST_F(CompanyDatabases, SelectCompanySwitchesAllOrNothing) {
  CreateFirst();
  const QString ini = m_userDir.filePath("ZARN.INI");
  Globals().DataAlias = "ZARNDAT001";
  TUniSQLDatabase db1;
  Configure(db1, "ZARNDAT001");
  db1.Connect();
  // "7" stands for ZARNDAT007, which does not exist yet; the failure leaves the alias, the
  // connection, its database and the settings file as they were.
  EXPECT_THROW(SelectCompanyDatabase(db1, "7", ini), Exception);  // no such database
  EXPECT_EQ(Globals().DataAlias, "ZARNDAT001");
  EXPECT_TRUE(db1.Connected());
  EXPECT_EQ(db1.Databasename(), "ZARNDAT001");
  EXPECT_FALSE(QFile::exists(ini));

  Exec("information_schema", "create database ZARNDAT007");
  // With the database present the switch goes through, and the settings file written by it holds
  // the new alias.
  SelectCompanyDatabase(db1, "7", ini);
  EXPECT_EQ(Globals().DataAlias, "ZARNDAT007");
  EXPECT_TRUE(db1.Connected());
  EXPECT_EQ(db1.Databasename(), "ZARNDAT007");
  EXPECT_EQ(LoadUserSettings(ini).DataAlias, "ZARNDAT007");
}

TEST_F(CompanyDatabases, TaxNumberIsCopiedFromTheCompanyRecord) {
  CreateFirst();
  Exec("ZARN", "update CEGEK set ADOSZ = ''");
  Exec("ZARNDAT001", "insert into CEG values ('A', ' 1234-5678 9', '', '')");
  TUniSQLDatabase db0, db1;
  Configure(db0, "ZARN");
  Configure(db1, "ZARNDAT001");
  // The list's tax number is empty, so the company record's number is copied cleaned of spaces and
  // hyphens: " 1234-5678 9" becomes "123456789".
  SyncCompanyTaxNumber(db0, db1, false);
  EXPECT_EQ(Value("ZARN", "select ADOSZ from CEGEK where SORSZAM=1"), "123456789");

  Exec("ZARNDAT001", "update CEG set ADOSZAM = '99'");
  // With false, a tax number already in the list is kept.
  SyncCompanyTaxNumber(db0, db1, false);  // the list has one already
  EXPECT_EQ(Value("ZARN", "select ADOSZ from CEGEK where SORSZAM=1"), "123456789");
  Exec("ZARNDAT001", "update CEG set ADOSZAM = '9''9'");
  // With true it is overwritten, here with a value holding a quote.
  SyncCompanyTaxNumber(db0, db1, true);
  EXPECT_EQ(Value("ZARN", "select ADOSZ from CEGEK where SORSZAM=1"), "9'9");
  EXPECT_EQ(CleanTaxNumber("12345678-2 42"), "12345678242");
}

TEST_F(CompanyDatabases, DeleteDropsTheDatabaseAndTheRow) {
  CreateFirst();
  Exec("information_schema", "create database ZARNDAT002");
  Exec("ZARN", "insert into CEGEK values (2, 'B', '')");
  TUniSQLDatabase db0;
  Configure(db0, "ZARN");
  db0.Connect();
  // The database and the list row both go.
  DeleteCompany(db0, 2);
  EXPECT_EQ(Column("ZARN", "select SORSZAM from CEGEK"), QStringList{"1"});
  EXPECT_EQ(
      Value("information_schema", "select count(*) from SCHEMATA where SCHEMA_NAME='ZARNDAT002'"),
      "0");
  // A row whose database was dropped by hand goes as well.
  Exec("ZARN", "insert into CEGEK values (2, 'B', '')");
  // A list row whose database is already gone is removed without an error.
  EXPECT_NO_THROW(DeleteCompany(db0, 2));
  EXPECT_EQ(Column("ZARN", "select SORSZAM from CEGEK"), QStringList{"1"});
}
