/*
 * Tests TStartSequence against a real server set up by SystemDbTest. FakeHost logs each callback
 * the sequence makes, in order, as a string, and m_ui queues the message-box answers and records
 * the dialogs. Each test first builds a server state: nothing at all, a declined creation, four
 * companies, an older schema, or an unreachable port. It then calls Activate or SwitchCompany and
 * checks the dialog texts, the host's event log and the database m_db1 is left connected to. The
 * onCompanyList hook stands in for the user's choice in the company list, or throws to make the
 * list fail.
 */
#include <QFile>

#include "app_globals.h"
#include "company_databases.h"
#include "exceptions.h"
#include "start_sequence.h"
#include "start_settings.h"
#include "system_db_fixture.h"

namespace {

// Each callback is stored as text in call order, so a test can compare the whole log at once.
// Status texts get the "status:" prefix, so an empty status still shows up as "status:".
struct FakeHost : StartHost {
  QStringList events;
  // Runs inside ShowCompanyList, after "companies" has been logged. When it is empty, the list
  // shows and nothing is chosen, so m_db1 stays as it was.
  std::function<void()> onCompanyList;
  void SetStatusText(const QString& text) override { events << "status:" + text; }
  void ShowServerUnreachable() override { events << "unreachable"; }
  void ShowCompanyList() override {
    events << "companies";
    if (onCompanyList) onCompanyList();
  }
  // Only logs the call. The upgrade test needs just the fact that the start asked for the
  // recalculation.
  void RecalcAllBalances(TUniSQLDatabase&) override { events << "recalc"; }
};

}  // namespace

class StartSequence : public SystemDbTest {
 protected:
  // The default argument list holds only the program name, so no /ADOSZ option takes part.
  bool Activate(const QStringList& args = {"zarn"}) { return m_start.Activate(args); }
  // Companies 1..4 with their databases; 2 and 3 share a tax number, 4 has a quote in it.
  void FourCompanies() {
    TUniSQLDatabase db;
    // An empty database name is passed before the system and company 1 are created, so the
    // connection does not depend on a database that does not exist yet.
    Configure(db, "");
    CreateSystemAndFirstCompany(db, ProgramDir(), [](const QString&) {});
    // The unfiltered update runs before B, C and Dé are created, so they keep the tax numbers
    // passed to CreateCompany.
    Exec("ZARN", "update CEGEK set ADOSZ='111'");
    db.Disconnect();
    // Connects to ZARN again for the CreateCompany calls that follow.
    ConnectLike(db, db, "ZARN");
    CreateCompany(db, "B", "222", ProgramDir(), [](CompanyStep) {});
    CreateCompany(db, "C", "222", ProgramDir(), [](CompanyStep) {});
    // A quote in the tax number makes any lookup by tax number match it as text. The
    // TaxNumberArgument test finds ZARNDAT004 by it.
    CreateCompany(db, QString::fromUtf8("Dé"), "4'4", ProgramDir(), [](CompanyStep) {});
    // Drops the dialogs left by the setup, so a test sees only those the start raises.
    m_ui.Clear();
  }

  FakeHost m_host;
  // The members are initialised in declaration order, so m_host already exists when m_start takes
  // a reference to it. m_start shares m_db0 and m_db1 with the fixture, which lets the tests
  // inspect the connection the start leaves behind.
  TStartSequence m_start{m_db0, m_db1, m_host};
};

TEST_F(StartSequence, FreshServerAndYesGiveAWorkingEmptyFirstCompany) {
  // One queued answer: Yes to the creation question.
  m_ui.Answer(mbYes);
  EXPECT_TRUE(Activate());
  ASSERT_GE(m_ui.Calls().size(), 2);
  EXPECT_EQ(m_ui.Calls()[0].text(),
            QString::fromUtf8("Nem sikerült az adatbázist megnyitni, Létrehozzam most?"));
  EXPECT_EQ(m_ui.Calls()[0].caption, "FIGYELEM");
  EXPECT_EQ(m_ui.Calls()[0].defaultButton, mbNo);
  EXPECT_EQ(m_ui.Calls()[1].lines, (QStringList{"", QString::fromUtf8("Adatbázis létrehozva")}));
  EXPECT_EQ(m_ui.Calls().size(), 2);  // a current database: no upgrade message
  // The status log traces the creation steps in order, then an empty status, then the line naming
  // the first company and its database.
  EXPECT_EQ(m_host.events,
            (QStringList{"status:create database", "status:CREATE CEGEK",
                         "status:INSERT INTO CEGEK", "status:CREATE DATABASE ZARNDAT001",
                         "status:CREATE TABLES IN ZARNDAT001", "status:create index",
                         "status:", QString::fromUtf8("status:Első adatbázis    (ZARNDAT001)")}));
  EXPECT_TRUE(m_db1.Connected());
  EXPECT_EQ(m_db1.Databasename(), "ZARNDAT001");
  // A second Activate on the same object returns true and raises no dialog, so the activation work
  // runs only once per TStartSequence.
  EXPECT_TRUE(Activate());  // once only
  EXPECT_EQ(m_ui.Calls().size(), 2);
}

// "Nem" creates nothing and adds no server text for the missing database; the company switch
// offers the creation again (after the company list could not be reached without it), and
// taken there it leads to the list.
TEST_F(StartSequence, DeclinedCreationIsOfferedAgainByTheCompanySwitch) {
  const QString question =
      QString::fromUtf8("Nem sikerült az adatbázist megnyitni, Létrehozzam most?");
  m_ui.Answer(mbNo);
  EXPECT_TRUE(Activate());
  // A declined creation sets no status at all, not even an empty one.
  EXPECT_EQ(m_host.events, QStringList{});
  EXPECT_EQ(m_ui.Texts(), QStringList{question});
  EXPECT_FALSE(m_db1.Connected());
  // No schema whose name starts with ZARN exists, so neither the system database nor a company
  // database was made.
  EXPECT_EQ(
      Value("information_schema", "select count(*) from SCHEMATA where SCHEMA_NAME like 'ZARN%'"),
      "0");

  m_ui.Clear();
  m_ui.Answer(mbNo);
  // The switch asks the same question again. When declined, the status names kNoDatabaseOpen.
  m_start.SwitchCompany();
  EXPECT_EQ(m_ui.Texts(), QStringList{question});
  EXPECT_EQ(m_host.events, QStringList{"status:" + kNoDatabaseOpen});

  m_ui.Clear();
  m_host.events.clear();
  m_ui.Answer(mbYes);
  // When the list appears after the creation, choosing company 1 writes ZARN.INI in the user
  // directory, as a user's pick would.
  m_host.onCompanyList = [this] {
    SelectCompanyDatabase(m_db1, "1", m_userDir.filePath("ZARN.INI"));
  };
  m_start.SwitchCompany();
  EXPECT_EQ(m_ui.Texts(),
            (QStringList{question, "\n" + QString::fromUtf8("Adatbázis létrehozva")}));
  ASSERT_GE(m_host.events.size(), 2);
  // Only the last two events are compared, because the creation steps come before them.
  EXPECT_EQ(m_host.events.mid(m_host.events.size() - 2),
            (QStringList{"companies", "status:" + kFirstCompanyLine}));
  EXPECT_EQ(m_db1.Databasename(), "ZARNDAT001");
  EXPECT_TRUE(m_db1.Connected());
}

// With ZARN open a missing company database offers the list; a list that fails to open is
// told and the start goes on.
TEST_F(StartSequence, MissingCompanyDatabaseOffersTheList) {
  FourCompanies();
  // ZARNDAT009 was never created (only 001 to 004 exist), so the stored company cannot be opened
  // while ZARN can.
  Globals().DataAlias = "ZARNDAT009";
  m_host.onCompanyList = [this] {
    SelectCompanyDatabase(m_db1, "3", m_userDir.filePath("ZARN.INI"));
  };
  EXPECT_TRUE(Activate());
  // No creation question is asked. The list comes first, and the status then names company C, the
  // one the hook chose.
  EXPECT_EQ(m_host.events, (QStringList{"companies", "status:C    (ZARNDAT003)"}));

  Globals().DataAlias = "ZARNDAT009";
  m_db1.Disconnect();
  m_ui.Clear();
  // A second host whose list throws EDatabaseError. The error text is shown, Activate still
  // returns true, and m_db1 stays unconnected.
  FakeHost failing;
  failing.onCompanyList = [] {
    throw EDatabaseError("MySQL Error Table 'ZARN.CEGEK' doesn't exist");
  };
  TStartSequence start(m_db0, m_db1, failing);
  EXPECT_TRUE(start.Activate({"zarn"}));
  EXPECT_EQ(failing.events, QStringList{"companies"});
  EXPECT_EQ(m_ui.Texts(), QStringList{"MySQL Error Table 'ZARN.CEGEK' doesn't exist"});
  EXPECT_FALSE(m_db1.Connected());
}

TEST_F(StartSequence, UnreachableServerShowsItsFormAndTouchesNothing) {
  // Port 1 makes the connection fail. Activate returns false, shows only the unreachable form,
  // asks nothing and writes no ZARN.INI.
  m_db1.SetPort("1");
  EXPECT_FALSE(Activate());
  EXPECT_EQ(m_host.events, QStringList{"unreachable"});
  EXPECT_TRUE(m_ui.Calls().isEmpty());
  EXPECT_FALSE(QFile::exists(m_userDir.filePath("ZARN.INI")));
}

TEST_F(StartSequence, OldSchemaIsUpgradedOnTheStartPath) {
  TUniSQLDatabase db;
  Configure(db, "");
  CreateSystemAndFirstCompany(db, ProgramDir(), [](const QString&) {});
  // A column is dropped from CEGEK and columns and an index from KARTFEJ and KARTTET, so Activate
  // meets a schema older than the current one.
  Exec("ZARN", "alter table CEGEK drop ADOSZ");
  Exec("ZARNDAT001",
       "drop index IKARTFEJ1 on KARTFEJ;"
       "alter table KARTFEJ drop MENNYISEG, drop KOLTSHELY, drop ELHASZNA, "
       "drop FKSZAKTEL, drop MEGJ1; alter table KARTTET drop MENNYISEG, drop SORSZAM");
  m_ui.Clear();
  EXPECT_TRUE(Activate());
  EXPECT_EQ(m_ui.Texts().size(), 5);
  // The upgrade is followed by a request to recalculate the balances.
  EXPECT_TRUE(m_host.events.contains("recalc"));
  // The count is read from ZARN's CEGEK, which shows that the upgrade reached the system database
  // and not only ZARNDAT001.
  EXPECT_EQ(Value("information_schema",
                  "select count(*) from COLUMNS where "
                  "TABLE_SCHEMA='ZARN' and TABLE_NAME='CEGEK'"),
            "3");
}

TEST_F(StartSequence, TaxNumberArgument) {
  FourCompanies();
  const struct {
    const char* arg;
    const char* alias;
    const char* message;  // empty: none
  } cases[] = {
      {"/ADOSZ=999", "ZARNDAT001", "Kérem váltson a megfelelő adatbázisra! (Adószám=999)"},
      {"/ADOSZ=222", "ZARNDAT001", "Kérem váltson a megfelelő adatbázisra! (Adószám=222)"},
      {"/ADOSZ=   ", "ZARNDAT001", ""},
      {"/ADOSZ=222' or ''='", "ZARNDAT001",
       "Kérem váltson a megfelelő adatbázisra! (Adószám=222' or ''=')"},
      {"/ADOSZ=111", "ZARNDAT001", ""},
      {"/ADOSZ=4'4", "ZARNDAT004", ""},
  };
  for (const auto& c : cases) {
    // Reset before each case, because a matching case changes the global alias.
    Globals().DataAlias = "ZARNDAT001";
    m_ui.Clear();
    FakeHost host;
    // A new TStartSequence for each case, since Activate does its work only once per object.
    TStartSequence start(m_db0, m_db1, host);
    EXPECT_TRUE(start.Activate({"zarn", QString::fromUtf8(c.arg)}));
    EXPECT_EQ(Globals().DataAlias, c.alias) << c.arg;
    EXPECT_EQ(m_db1.Databasename(), c.alias) << c.arg;
    EXPECT_EQ(m_ui.Texts(), *c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{})
        << c.arg;
  }
  // The last case, 4'4, chose ZARNDAT004, and that choice was written to the user settings.
  EXPECT_EQ(LoadUserSettings(m_userDir.filePath("ZARN.INI")).DataAlias, "ZARNDAT004");
  // These starts report to their own hosts, and m_start is never activated here, so m_host stays
  // empty.
  EXPECT_TRUE(m_host.events.isEmpty());
}

TEST_F(StartSequence, TaxNumberCompanySurvivesALaterSwitch) {
  FourCompanies();
  EXPECT_TRUE(Activate({"zarn", "/ADOSZ=111"}));
  // After a start on tax number 111, the user picks company 3. CompanySwitched tells the sequence
  // about it before the next Activate with the same option.
  SelectCompanyDatabase(m_db1, "3", m_userDir.filePath("ZARN.INI"));
  m_start.CompanySwitched();
  EXPECT_TRUE(Activate({"zarn", "/ADOSZ=111"}));
  EXPECT_EQ(Globals().DataAlias, "ZARNDAT003");
  EXPECT_EQ(m_db1.Databasename(), "ZARNDAT003");
  EXPECT_EQ(m_host.events.last(), "status:C    (ZARNDAT003)");
}
