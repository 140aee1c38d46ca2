/*
 * Exercises the stored side of assets against a test server: saving a new or changed asset with
 * its acquisition item and rate rows, undoing a failed save, refusing a number taken by another
 * connection, reading previous balances and item dates, and changing a card under table locks. The
 * AssetStore fixture opens the master on KARTFEJ and binds the cards table to the same connection;
 * each test types a master row with NewAsset, builds the save with NewSave and reads results back
 * by SQL. The last tests use a second connection, a queued post and a TCP proxy to check the lock
 * order and that a silent session loses its locks at the server's limit.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <atomic>
#include <optional>
#include <thread>

#include "asset_store.h"
#include "exceptions.h"
#include "other_workstation.h"
#include "tcp_proxy.h"
#include "test_database.h"
#include "transaction.h"
#include "uni_sql_query.h"
#include "uni_sql_table.h"

namespace {

class AssetStore : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db.Ok());
    db.CreateCompanyTables();
    OpenMaster(master, db.Db());
    cards.SetDatabase(&db.Db());
  }

  // Takes the database as a parameter so the same setup serves a second connection in the race
  // test.
  static void OpenMaster(TUniSQLTable& t, TUniSQLDatabase& d) {
    t.SetDatabase(&d);
    t.SetTablename(QStringLiteral("KARTFEJ"));
    t.SetIndexFields(QStringLiteral("LELTSZAM"));
    t.Open();
  }

  // Leaves the row appended but unposted, in insert state, so SaveAsset does the post; lives 7 and
  // 8 match NewSave(2010, 7, 8).
  static void NewAsset(TUniSQLTable& t, const QString& number) {
    t.Append();
    t.FieldByName("LELTSZAM")->SetAsString(number);
    t.FieldByName("MEGNEV")->SetAsString("Eszterga");
    t.FieldByName("BESZKELT")->SetAsDate(QDate(2010, 5, 20));
    t.FieldByName("BESZERTEK")->SetAsFloat(1000000);
    t.FieldByName("ELHASZNA")->SetAsString("7");
    t.FieldByName("ELHASZN")->SetAsInteger(8);
  }

  // Rates go in as text cells, as typed in the grid, built from the same lives through
  // RatesFromLives.
  static AssetSave NewSave(int year, int tax, int acc) {
    AssetSave save;
    save.isNew = true;
    save.quantity = 1;
    for (const RateRow& r : RatesFromLives(year, tax, acc))
      save.rates << RateCells{QString::number(r.year), QString::number(r.tax),
                              QString::number(r.acc)};
    return save;
  }

  TestDatabase db;
  TUniSQLTable master, cards;
};

}  // namespace

TEST_F(AssetStore, NewAssetIsSavedWithItsAcquisitionItemAndRates) {
  db.Exec("INSERT INTO KARTFEJ (LELTSZAM) VALUES ('00009'), ('00010'), ('A12')");
  EXPECT_EQ(NextInventoryNumber(db.Db()), "00011");
  master.Close();
  master.Open();
  NewAsset(master, NextInventoryNumber(db.Db()));
  EXPECT_EQ(SaveAsset(master, cards, NewSave(2010, 7, 8)), AssetSaveResult::Saved);
  EXPECT_EQ(master.State(), dsBrowse);
  EXPECT_EQ(db.Value("SELECT CONCAT(ELHASZNA, '/', ELHASZN) FROM KARTFEJ WHERE LELTSZAM='00011'"),
            "7/8");
  // Nine rate rows, 2010 to 2018, as lives 7 and 8 give, with 2018 carrying only the accounting
  // rate.
  EXPECT_EQ(db.Value("SELECT COUNT(*) FROM KULCSOK WHERE LELTSZAM='00011'"), "9");
  EXPECT_EQ(db.Value("SELECT CONCAT(KULCS, '/', KULCSSZ) FROM KULCSOK WHERE EV=2018"), "0/12");
  // The acquisition item is type 0, dated with BESZKELT, quantity 1 and BRUTTO equal to BESZERTEK.
  EXPECT_EQ(db.Value("SELECT CONCAT(TIPUS, ' ', DATUM, ' ', SZOVEG, ' ', MENNYISEG, ' ', BRUTTO) "
                     "FROM KARTTET WHERE LELTSZAM='00011'"),
            "0 2010-05-20 beszerzés 1.00 1000000");
  // The rate rows carry the asset's number, none an empty one.
  EXPECT_EQ(db.Value("SELECT COUNT(*) FROM KULCSOK WHERE LELTSZAM=''"), "0");
}

TEST_F(AssetStore, LivesMinusOneAndTwoAreStoredAsOneAndTwo) {
  NewAsset(master, "00001");
  master.FieldByName("ELHASZNA")->SetAsString("-2");
  master.FieldByName("ELHASZN")->SetAsInteger(-1);
  AssetSave save = NewSave(2004, -2, -1);
  // Action '1' selects the item text checked below.
  save.action = '1';
  ASSERT_EQ(SaveAsset(master, cards, save), AssetSaveResult::Saved);
  // The master stores the lives without sign while the rate rows keep -2 and -1.
  EXPECT_EQ(db.Value("SELECT CONCAT(ELHASZNA, '/', ELHASZN) FROM KARTFEJ"), "2/1");
  EXPECT_EQ(db.Value("SELECT CAST(GROUP_CONCAT(CONCAT(EV,':',KULCS,'/',KULCSSZ) ORDER BY EV) AS "
                     "CHAR(200)) FROM KULCSOK"),
            "2004:-2/-1,2005:-2/0");
  EXPECT_EQ(db.Value("SELECT SZOVEG FROM KARTTET"), "Kapott apport");
}

TEST_F(AssetStore, SavingAChangedAssetKeepsTheCardQuantities) {
  NewAsset(master, "00001");
  ASSERT_EQ(SaveAsset(master, cards, NewSave(2010, 7, 8)), AssetSaveResult::Saved);
  // Quantities changed on the card outside the save, and a type 5 item of -1, must survive the
  // saves below.
  db.Exec("UPDATE KARTTET SET MENNYISEG = 2");
  db.Exec(
      "INSERT INTO KARTTET (LELTSZAM, DATUM, TIPUS, BRUTTOCSOK, MENNYISEG) VALUES "
      "('00001', '2012-01-01', '5', 500000, -1)");
  // Saved twice so a save over an already saved change also keeps them; ratesRead is reloaded each
  // time as the merge base.
  for (int i = 0; i < 2; ++i) {
    master.Edit();
    master.FieldByName("BESZERTEK")->SetAsFloat(1200000);
    AssetSave save;
    save.documentNumber = "B-7";
    save.rates = NewSave(2010, 7, 8).rates;
    save.ratesRead = LoadRates(db.Db(), "00001");
    ASSERT_EQ(SaveAsset(master, cards, save), AssetSaveResult::Saved);
  }
  EXPECT_EQ(
      db.Value("SELECT CAST(GROUP_CONCAT(MENNYISEG ORDER BY DATUM) AS CHAR(200)) FROM KARTTET"),
      "2.00,-1.00");
  // The card follows the changed acquisition value.
  EXPECT_EQ(db.Value("SELECT BRUTTO FROM KARTTET WHERE TIPUS='5'"), "700000");
  // documentNumber lands on the acquisition item.
  EXPECT_EQ(db.Value("SELECT BIZSZAM FROM KARTTET WHERE TIPUS='0'"), "B-7");
}

// CHAR columns keep no trailing blanks; the save posts the master row twice (the row, then its
// recalculated dates), and the second post must find the stored row.
TEST_F(AssetStore, TextsEndingInABlankAreSavedAndChangedAgain) {
  NewAsset(master, "00001");
  master.FieldByName("MEGJ1")->SetAsString("irodai gep ");
  master.FieldByName("KOLTSHELY")->SetAsString("K1 ");
  master.FieldByName("MEGNEV")->SetAsString("Íróasztal ");
  ASSERT_EQ(SaveAsset(master, cards, NewSave(2010, 7, 8)), AssetSaveResult::Saved);
  // MEGNEV keeps its trailing blank while MEGJ1 and KOLTSHELY lose theirs.
  EXPECT_EQ(Rows(db, "SELECT CONCAT('[', MEGJ1, '|', KOLTSHELY, '|', MEGNEV, ']') FROM KARTFEJ"),
            QStringList({"[irodai gep|K1|Íróasztal ]"}));
  master.Edit();
  master.FieldByName("MEGJ1")->SetAsString("raktári gép  ");
  AssetSave save;
  save.rates = NewSave(2010, 7, 8).rates;
  save.ratesRead = LoadRates(db.Db(), "00001");
  ASSERT_EQ(SaveAsset(master, cards, save), AssetSaveResult::Saved);
  EXPECT_EQ(db.Value("SELECT CONCAT('[', MEGJ1, ']') FROM KARTFEJ"), "[raktári gép]");
  // The second save updates the acquisition item instead of adding one.
  EXPECT_EQ(db.Value("SELECT COUNT(*) FROM KARTTET"), "1");
}

TEST_F(AssetStore, AFailureMidwayLeavesNothingAndNoLock) {
  // Every KULCSOK insert fails, so the save breaks partway through.
  db.Exec(
      "CREATE TRIGGER KULCSOK_FAIL BEFORE INSERT ON KULCSOK FOR EACH ROW "
      "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'no rates'");
  NewAsset(master, "00001");
  EXPECT_THROW(SaveAsset(master, cards, NewSave(2010, 7, 8)), Exception);
  // Master and item rows are gone as well, so the whole save is undone.
  EXPECT_EQ(db.Value("SELECT COUNT(*) FROM KARTFEJ"), "0");
  EXPECT_EQ(db.Value("SELECT COUNT(*) FROM KARTTET"), "0");
  // Still the typed new row, and a second connection can write: no lock is left.
  EXPECT_EQ(master.State(), dsInsert);
  EXPECT_EQ(master.FieldByName("MEGNEV")->AsString(), "Eszterga");
  auto other = db.Connect();
  // A write from another connection succeeds and autocommit is on again, so neither a table lock
  // nor an open transaction remains.
  RunStatements(*other, QStringLiteral("INSERT INTO KARTTET (LELTSZAM, TIPUS) VALUES ('x', '0')"));
  EXPECT_EQ(db.Value("SELECT COUNT(*) FROM KARTTET"), "1");
  EXPECT_EQ(db.Value("SELECT @@autocommit"), "1");
}

TEST_F(AssetStore, ANumberSavedElsewhereSinceTheCheckWritesNothing) {
  auto other = db.Connect();
  TUniSQLTable master2, cards2;
  OpenMaster(master2, *other);
  cards2.SetDatabase(other.get());
  // Both connections compute the same number before either saves.
  NewAsset(master, NextInventoryNumber(db.Db()));
  NewAsset(master2, NextInventoryNumber(*other));
  ASSERT_EQ(SaveAsset(master, cards, NewSave(2010, 7, 8)), AssetSaveResult::Saved);
  master2.FieldByName("MEGNEV")->SetAsString("Másik");
  // The second save finds the number taken, writes nothing of its own and stays in insert state
  // with the typed row.
  EXPECT_EQ(SaveAsset(master2, cards2, NewSave(2010, 3, 6)), AssetSaveResult::AlreadyExists);
  EXPECT_EQ(master2.State(), dsInsert);
  EXPECT_EQ(db.Value("SELECT MEGNEV FROM KARTFEJ"), "Eszterga");
  EXPECT_EQ(db.Value("SELECT COUNT(*) FROM KULCSOK"), "9");
  EXPECT_EQ(db.Value("SELECT COUNT(*) FROM KARTTET"), "1");
}

TEST_F(AssetStore, DependentsAndPreviousBalances) {
  // The quote in the number checks that lookups escape it; the X rows must stay untouched.
  const QString odd = QStringLiteral("O'1");
  db.Exec(
      "INSERT INTO KARTTET (LELTSZAM, DATUM, TIPUS, BRUTTO, ECS, ECSSZ, MENNYISEG) VALUES "
      "('O\\'1', '2004-01-10', '0', 100, 0, 0, 2), ('O\\'1', '2004-02-01', '2', 100, 0, 0, 0), "
      "('O\\'1', '2004-12-31', '4', 100, 10, 20, 0), ('X', '2004-01-01', '0', 5, 0, 0, 1)");
  db.Exec("INSERT INTO KULCSOK (LELTSZAM, EV) VALUES ('O\\'1', 2004), ('X', 2004)");
  // With no date and type '6', the type 4 item's ECSSZ of 20 is seen.
  PreviousBalances p = ReadPreviousBalances(db.Db(), odd, {}, '6', 0, true);
  EXPECT_TRUE(p.activated);
  EXPECT_EQ(p.ECSSZ, 20);
  // A type 2 item dated 2004-02-01 sees only the earlier acquisition, BRUTTO 100.
  p = ReadPreviousBalances(db.Db(), odd, QDate(2004, 2, 1), '2', 0, false);
  EXPECT_FALSE(p.activated);
  EXPECT_EQ(p.BRUTTO, 100);
  EXPECT_EQ(QuantitySum(db.Db(), odd), 2);
  QDate min, max;
  // The type 0 item of 2004-01-10 falls outside the range.
  ASSERT_TRUE(ItemDateRange(db.Db(), odd, '0', &min, &max));
  EXPECT_EQ(min, QDate(2004, 2, 1));
  EXPECT_EQ(max, QDate(2004, 12, 31));
  // Only this number's items and rates go; the X rows remain.
  DeleteAssetDependents(db.Db(), odd);
  EXPECT_EQ(db.Value("SELECT COUNT(*) FROM KARTTET"), "1");
  EXPECT_EQ(db.Value("SELECT COUNT(*) FROM KULCSOK"), "1");
}

// Two increases of one date, entered against their card order: the balances before an item
// are those of the item before it in card order, and a new item follows the last one.
TEST_F(AssetStore, PreviousBalancesFollowTheCardOrderOfItemsOfOneDate) {
  db.Exec(
      "INSERT INTO KARTTET (LELTSZAM, DATUM, TIPUS, BRUTTO, SORSZAM) VALUES "
      "('1', '2004-01-10', '0', 100, 0), ('1', '2004-02-01', '2', 100, 1)");
  // SORSZAM 3 is inserted before SORSZAM 2 on the same date, so insertion order and card order
  // differ.
  db.Exec(
      "INSERT INTO KARTTET (LELTSZAM, DATUM, TIPUS, BRUTTO, SORSZAM) VALUES "
      "('1', '2004-06-01', '3', 150, 3)");
  db.Exec(
      "INSERT INTO KARTTET (LELTSZAM, DATUM, TIPUS, BRUTTO, SORSZAM) VALUES "
      "('1', '2004-06-01', '3', 120, 2)");
  const struct {
    int sorszam;
    bool inserting;
    double brutto;
  } cases[] = {{0, true, 150}, {3, false, 120}, {2, false, 100}};
  for (const auto& c : cases)
    EXPECT_EQ(
        ReadPreviousBalances(db.Db(), "1", QDate(2004, 6, 1), '3', c.sorszam, c.inserting).BRUTTO,
        c.brutto)
        << c.sorszam;
}

TEST_F(AssetStore, ACardChangeIsStoredWithTheCardsBalancesOrNotAtAll) {
  db.Exec(
      "INSERT INTO KARTFEJ (LELTSZAM, MEGNEV, BESZKELT) VALUES ('00001', 'Eszterga', "
      "'2010-05-20')");
  db.Exec(
      "INSERT INTO KARTTET (LELTSZAM, DATUM, TIPUS, BRUTTONOV) VALUES ('00001', '2010-05-20', "
      "'0', 1000)");
  // The card table is opened on this asset only, ordered by date and type.
  cards.SetTablename("KARTTET");
  cards.SetIndexFields("DATUM, TIPUS");
  cards.SetFilter("LELTSZAM = '00001'");
  cards.SetFiltered(true);
  cards.Open();
  const auto append = [&](const QDate& date, double amount) {
    cards.Append();
    cards.FieldByName("LELTSZAM")->SetAsString("00001");
    cards.FieldByName("DATUM")->SetAsDate(date);
    cards.FieldByName("TIPUS")->SetAsString("3");
    cards.FieldByName("BRUTTONOV")->SetAsFloat(amount);
  };
  const char* const card =
      "SELECT CONCAT(DATUM, ' ', BRUTTO, ' ', SORSZAM) FROM KARTTET ORDER BY 1";
  append(QDate(2011, 1, 1), 500);
  ChangeCardUnderLock(db.Db(), "00001", [&] { cards.Post(); });
  // Recalculation adds 500 to the 1000 already on the card, giving BRUTTO 1500, and numbers the
  // new item 1.
  EXPECT_EQ(Rows(db, card).join(" / "), "2010-05-20 1000 0 / 2011-01-01 1500 1");

  // A recalculation that fails takes the posted item back with it, and leaves no lock.
  append(QDate(2009, 1, 1), 7);
  // The second lambda replaces the recalculation and throws.
  EXPECT_THROW(ChangeCardUnderLock(
                   db.Db(), "00001", [&] { cards.Post(); },
                   [](const QString&) { throw Exception("nincs"); }),
               Exception);
  EXPECT_EQ(Rows(db, card).join(" / "), "2010-05-20 1000 0 / 2011-01-01 1500 1");
  EXPECT_EQ(db.Value("SELECT @@autocommit"), "1");
  RunStatements(*db.Connect(), "INSERT INTO KARTFEJ (LELTSZAM) VALUES ('00002')");
}

// The other workstation's post queued between two statements of a piece of work: a work that
// reaches for a table of the item locks only after it holds another is ended by the server;
// one that takes its tables first waits for the post, or the post for it.
TEST_F(AssetStore, WorkTakingItsTablesFirstNeverDeadlocksWithAnItemPost) {
  db.Exec("INSERT INTO KARTFEJ (LELTSZAM, MEGNEV) VALUES ('00001', 'Eszterga'), ('00002', 'Fúró')");
  db.Exec("INSERT INTO KARTTET (LELTSZAM, DATUM, TIPUS) VALUES ('00001', '2005-01-01', '0')");
  // Run once without and once with the tables named up front; the queued post must succeed both
  // times.
  for (const bool first : {false, true}) {
    SCOPED_TRACE(first);
    QString error;
    // The other connection holds FOR UPDATE on the 00001 items and queues a post for 00002.
    PostQueuedInTheMiddle post(db, "SELECT * FROM KARTTET WHERE LELTSZAM = '00001' FOR UPDATE",
                               "00002");
    try {
      std::optional<TTransaction> work;
      if (first)
        work.emplace(db.Db(), "KARTFEJ, KARTTET");
      else
        work.emplace(db.Db());
      RunStatements(db.Db(), "UPDATE KARTTET SET BIZSZAM = 'x' WHERE LELTSZAM = '00001'");
      RunStatements(db.Db(), "UPDATE KARTFEJ SET MEGJ1 = 'x' WHERE LELTSZAM = '00001'");
      work->Commit();
    } catch (const Exception& e) {
      error = e.Message();
    }
    EXPECT_EQ(post.Outcome().toStdString(), "");
    if (first)
      EXPECT_EQ(error.toStdString(), "");
    else
      EXPECT_TRUE(error.contains("Deadlock found")) << error.toStdString();
  }
  // One post for 00002 per pass, two in all.
  EXPECT_EQ(db.Value("SELECT COUNT(*) FROM KARTTET WHERE LELTSZAM = '00002'"), "2");
}

namespace {

// A workstation that goes silent while it holds the item-post locks (the network or the machine
// gone, its connection left open on the server): the server ends its session once the session
// has been idle in the work for the held-work limit, and another workstation gets the locks.
// The limit is 2 minutes; the test sets it to 4 seconds for the connection it makes.
TEST(HeldWork, AWorkstationGoneSilentInTheItemPostLosesItsLocksAtTheLimit) {
  TestDatabase t;
  ASSERT_TRUE(t.Ok());
  t.CreateCompanyTables();
  {
    TUniSQLDatabase plain;
    ConfigureTestServer(plain, t.Name());
    plain.Connect();
    TUniSQLQuery q;
    q.SetDatabase(&plain);
    // Checks what a plain connection sees: a limit of 120 seconds and a network read timeout of at
    // most 120.
    q.SetSQL("select @@idle_transaction_timeout, @@net_read_timeout <= 120");
    q.Open();
    EXPECT_EQ(q.Fields(0)->Text(), "120");
    EXPECT_EQ(q.Fields(1)->Text(), "1");
  }
  TcpProxy proxy;
  ASSERT_TRUE(proxy.Ok());
  TUniSQLDatabase silent;
  ConfigureTestServer(silent, t.Name());
  proxy.Point(silent);
  // Reset right after connecting so the 4-second limit applies only to this connection.
  TUniSQLDatabase::SetHeldWorkLimit(4);
  silent.Connect();
  TUniSQLDatabase::SetHeldWorkLimit(0);
  // The proxy freezes traffic once the UPDATE inside the locked work passes, leaving the session
  // silent while it holds the locks.
  proxy.FailAt("UPDATE KARTTET", TcpProxy::Fault::Freeze);
  std::atomic<bool> failed{false};
  std::thread workstation([&] {
    try {
      ChangeCardUnderLock(
          silent, "00001",
          [&] { RunStatements(silent, "UPDATE KARTTET SET LELTSZAM = LELTSZAM WHERE 1 = 0"); },
          [](const QString&) {});
    } catch (const Exception&) {
      failed = true;
    }
  });
  ASSERT_TRUE(proxy.WaitFired(20000));
  auto other = t.Connect();
  // A wait of 150 seconds outlasts the limit, so the lock is granted only when the server frees
  // it.
  RunStatements(*other, "SET SESSION lock_wait_timeout = 150");
  QElapsedTimer clock;
  clock.start();
  RunStatements(*other, "LOCK TABLES KARTFEJ WRITE, KARTTET WRITE");
  const qint64 waited = clock.elapsed();
  RunStatements(*other, "UNLOCK TABLES");
  // The locks were really held, and went at the limit, not at a client's time-out.
  EXPECT_GE(waited, 2000);
  EXPECT_LT(waited, 30000);
  // Cutting the proxy ends the frozen call, so the thread records its failure and can be joined.
  proxy.CutAll();
  workstation.join();
  EXPECT_TRUE(failed);
}

}  // namespace
