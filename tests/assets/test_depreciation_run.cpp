/*
 * Tests DepreciationRun against a TestDatabase. Each fixture test builds asset master rows
 * (KARTFEJ), card items (KARTTET) and yearly rates (KULCSOK), runs the depreciation for a date,
 * and compares the computed lines in SZAMITAS and the type '4' write-off items with expected
 * strings. RunFor is the entry most tests use, and it recalculates every balance first, so the run
 * reads balances that match the items just inserted. Lines and WriteOffs flatten rows into slash-
 * and space-separated text, so a whole result is checked with one string comparison. The later
 * tests open a second connection, through DeadlockingWorkstation or PostItemsElsewhere, to check a
 * run while another workstation locks or writes the same tables.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <numeric>

#include "balance_recalc.h"
#include "depreciation_run.h"
#include "exceptions.h"
#include "other_workstation.h"
#include "test_database.h"
#include "test_util.h"
#include "transaction.h"
#include "uni_sql_query.h"

namespace {

// Each test gets fresh company tables. The messages list collects whatever a run reports through
// its message callback, and tests expect it to stay empty unless a message is the point of the
// test.
class Run : public ::testing::Test {
 protected:
  void SetUp() override {
    // ASSERT stops the test before any table is created when the test database is unreachable.
    ASSERT_TRUE(db.Ok());
    db.CreateCompanyTables();
  }
  // An activated asset with its acquisition and activation items and both rates per year.
  void Asset(const QString& number, double gross, double residual, const QString& bought,
             const QString& activated, std::initializer_list<int> years, double tax, double acc) {
    // The number is escaped once and reused in every statement, so a key with a quote such as B'7
    // still gives valid SQL. The quotes around %1 belong to the statements, not to the key.
    const QString key = db.Db().EscapeString(number);
    db.Exec(
        QStringLiteral("INSERT INTO KARTFEJ (LELTSZAM, MEGNEV, MARERTEK) VALUES ('%1', 'Gép', %2)")
            .arg(key)
            .arg(residual));
    // Two items in one statement: TIPUS '0' on the purchase date carries the gross, and TIPUS '2'
    // on the activation date has zero gross. arg(key, bought) fills %1 and %2 at once, and the
    // following arg calls fill %3 and then %4.
    db.Exec(QStringLiteral("INSERT INTO KARTTET (LELTSZAM, DATUM, TIPUS, BRUTTONOV) VALUES "
                           "('%1', '%2', '0', %3), ('%1', '%4', '2', 0)")
                .arg(key, bought)
                .arg(gross)
                .arg(activated));
    // One KULCSOK row per listed year, each with the same two rates. An empty list leaves the
    // asset without any rate, which the deadlock test uses to provoke a missing-rate message. In
    // the expected figures the third column drives ECSA on the gross, and the fourth drives ECSSZ
    // on the gross minus MARERTEK.
    for (int year : years)
      db.Exec(QStringLiteral("INSERT INTO KULCSOK VALUES ('%1', %2, %3, %4)")
                  .arg(key)
                  .arg(year)
                  .arg(tax)
                  .arg(acc));
  }
  // An empty key means every asset. deleteLater answers the question about existing later
  // write-offs, and messages go to the fixture's list.
  DepreciationRun::Result RunFor(const QString& date, const QString& key = {},
                                 bool deleteLater = false) {
    RecalcAllBalances(db.Db());
    DepreciationRun run(db.Db());
    return run.Run(QDate::fromString(date, Qt::ISODate), key, deleteLater,
                   [&](const QString& m) { messages << m; });
  }
  // Gives one run date's SZAMITAS rows as key/from/to/days/ECSSZ/ECSA, in key and start order.
  // When the date has no lines it gives an empty string rather than NULL, so tests can compare
  // against an empty text.
  QString Lines(const QString& date) {
    return db.Value(
        QStringLiteral(
            "SELECT IFNULL(CAST(GROUP_CONCAT(CONCAT_WS('/', LELTSZAM, DATUMTOL, DATUMIG, NAPOK, "
            "ECSSZ, ECSA) ORDER BY LELTSZAM, DATUMTOL SEPARATOR ' ') AS CHAR(2000)), '') FROM "
            "SZAMITAS WHERE ECSDATUM = '%1'")
            .arg(date));
  }
  // Gives the asset's type '4' items in date order as
  // date/text/gross/ECSNOV/ECSNSZ/ECS/NETTO/ECSSZ/NETTOSZ, or an empty string when there is none.
  QString WriteOffs(const QString& key) {
    return db.Value(
        QStringLiteral(
            "SELECT IFNULL(CAST(GROUP_CONCAT(CONCAT_WS('/', DATUM, SZOVEG, BRUTTO, ECSNOV, ECSNSZ, "
            "ECS, NETTO, ECSSZ, NETTOSZ) ORDER BY DATUM SEPARATOR ' ') AS CHAR(2000)), '') FROM "
            "KARTTET WHERE TIPUS = '4' AND LELTSZAM = '%1'")
            .arg(key));
  }
  TestDatabase db;
  QStringList messages;
};

TEST_F(Run, TwoRunsInARowContinueWhereTheFirstEnded) {
  Asset("00001", 1000000, 100000, "2004-03-10", "2004-07-01", {2004, 2005}, 14.5, 20);
  // The 2004 piece has 184 of 366 days, so ECSSZ = 900000 × 20% × 184/366 ≈ 90492 and ECSA =
  // 1000000 × 14.5% × 184/366 ≈ 72896. The 2005 half uses 181/365 and gives 89260 and 71904. The
  // write-off sums them to 179752 and 144800 and subtracts these from the gross, leaving 820248
  // and 855200.
  const auto first = RunFor("2005-06-30");
  EXPECT_EQ(first.lines, 2);
  EXPECT_EQ(first.items, 1);
  EXPECT_EQ(
      Lines("2005-06-30"),
      "00001/2004-07-01/2004-12-31/184/90492/72896 00001/2005-01-01/2005-06-30/181/89260/71904");
  EXPECT_EQ(WriteOffs("00001"),
            "2005-06-30/ÉCS LEIRÁS/1000000/144800/179752/144800/855200/179752/820248");

  // The second run starts on 2005-07-01, the day after the first write-off, and covers 184 of 365
  // days: 180000 × 184/365 ≈ 90740 and 145000 × 184/365 ≈ 73096. No earlier piece is repeated.
  RunFor("2005-12-31");
  EXPECT_EQ(Lines("2005-12-31"), "00001/2005-07-01/2005-12-31/184/90740/73096");
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(Run, ValueIncreaseCutsThePiece) {
  Asset("00001", 1200000, 0, "2004-12-20", "2005-01-01", {2005}, 20, 10);
  // A TIPUS '3' increase of 365000 on 2005-07-01 splits the year into two pieces. The first is 181
  // days on 1200000 (10% gives 59507, 20% gives 119014), and the second is 184 days on 1565000
  // (78893 and 157786). The single write-off item carries their sums, 138400 and 276800.
  db.Exec(
      QStringLiteral("INSERT INTO KARTTET (LELTSZAM, DATUM, TIPUS, BRUTTONOV) VALUES "
                     "('00001', '2005-07-01', '3', 365000)"));
  RunFor("2005-12-31");
  EXPECT_EQ(
      Lines("2005-12-31"),
      "00001/2005-01-01/2005-06-30/181/59507/119014 00001/2005-07-01/2005-12-31/184/78893/157786");
  EXPECT_EQ(db.Value("SELECT CONCAT(ECSNSZ, '/', ECSNOV) FROM KARTTET WHERE TIPUS = '4'"),
            "138400/276800");
}

TEST_F(Run, OnlyActiveAssetsOfTheSelectionAreRun) {
  Asset("00001", 100000, 0, "2005-01-01", "2005-01-01", {2005}, 10, 10);
  Asset("00002", 100000, 0, "2005-01-01", "2005-01-01", {2005}, 10, 10);
  Asset("00003", 100000, 0, "2005-01-01", "2006-01-01", {2005}, 10, 10);  // activated later
  Asset("00004", 100000, 0, "2005-01-01", "2005-01-01", {2005}, 10, 10);
  db.Exec("UPDATE KARTFEJ SET ELADAS = '2006-02-01' WHERE LELTSZAM = '00004'");  // sold later
  Asset("00005", 100000, 0, "2005-01-01", "2005-01-01", {2005}, 10, 10);
  db.Exec(
      "INSERT INTO KARTTET (LELTSZAM, DATUM, TIPUS, BRUTTOCSOK) VALUES "
      "('00005', '2005-05-01', '5', 100000)");  // scrapped

  // Five assets are read but only three are processed. 00003 is activated after the run date and
  // 00005 was scrapped before it, while 00004, sold only after the run date, is still written off.
  const auto all = RunFor("2005-12-31");
  EXPECT_EQ(all.assetsRead, 5);
  EXPECT_EQ(all.assetsProcessed, 3);
  EXPECT_EQ(db.Value("SELECT CAST(GROUP_CONCAT(DISTINCT LELTSZAM ORDER BY LELTSZAM) AS CHAR(200)) "
                     "FROM KARTTET WHERE TIPUS = '4'"),
            "00001,00002,00004");

  // One asset again for the same date, keeping what is there: it starts after its own write-off,
  // its lines stay with that write-off, and the other assets' lines bring them no second one.
  const auto one = RunFor("2005-12-31", "00002");
  EXPECT_EQ(one.assetsRead, 1);
  EXPECT_EQ(one.items, 0);
  // This query has no DISTINCT, so a second write-off for any of the three assets would show up
  // here as a repeated key.
  EXPECT_EQ(db.Value("SELECT CAST(GROUP_CONCAT(LELTSZAM ORDER BY LELTSZAM) AS CHAR(200)) FROM "
                     "KARTTET WHERE TIPUS = '4'"),
            "00001,00002,00004");
  // Each asset may own several lines, so this query keeps DISTINCT. It shows that only the three
  // written-off assets have lines.
  EXPECT_EQ(db.Value("SELECT CAST(GROUP_CONCAT(DISTINCT LELTSZAM ORDER BY LELTSZAM) AS CHAR(200)) "
                     "FROM SZAMITAS"),
            "00001,00002,00004");
}

TEST_F(Run, YesRemovesLaterWriteOffsAndTheirLines) {
  Asset("00001", 1000000, 100000, "2004-03-10", "2004-07-01", {2004, 2005}, 14.5, 20);
  RunFor("2004-12-31");
  RunFor("2005-06-30");
  DepreciationRun run(db.Db());
  // Write-offs exist on 2004-12-31 and 2005-06-30. Asking from 2005-01-01 finds the later one, and
  // asking from 2005-07-01 finds none.
  EXPECT_TRUE(run.HasLaterWriteOffs(QDate(2005, 1, 1), {}));
  EXPECT_FALSE(run.HasLaterWriteOffs(QDate(2005, 7, 1), {}));

  // Rerunning 2004-12-31 with deleteLater removes the 2005-06-30 run's lines and item, leaving a
  // single type '4' item.
  RunFor("2004-12-31", {}, true);
  EXPECT_EQ(db.Value("SELECT CAST(GROUP_CONCAT(DISTINCT ECSDATUM) AS CHAR(200)) FROM SZAMITAS"),
            "2004-12-31");
  EXPECT_EQ(db.Value("SELECT COUNT(*) FROM KARTTET WHERE TIPUS = '4'"), "1");

  // DeleteRun removes the date's lines and write-off. After a recalculation the activation item's
  // NETTO is the full 1000000 again, so no depreciation remains on the card.
  run.DeleteRun(QDate(2004, 12, 31));
  EXPECT_EQ(db.Value("SELECT COUNT(*) FROM SZAMITAS"), "0");
  EXPECT_EQ(db.Value("SELECT COUNT(*) FROM KARTTET WHERE TIPUS = '4'"), "0");
  RecalcAllBalances(db.Db());
  EXPECT_EQ(db.Value("SELECT NETTO FROM KARTTET WHERE TIPUS = '2'"), "1000000");
}

// Another workstation ran a later date after the run form found no later write-offs: the run
// asks again (ELaterWriteOffs) and changes nothing; asked and kept, or asked and deleted, it runs.
TEST_F(Run, LaterWriteOffsComingAfterTheQuestionWasNotAskedStopTheRun) {
  Asset("00001", 1000000, 100000, "2004-03-10", "2004-07-01", {2004, 2005}, 14.5, 20);
  RunFor("2005-06-30");
  // CHECKSUM TABLE compares the full content of both tables before and after the refused run,
  // without listing their columns.
  const QStringList before = Rows(db, "CHECKSUM TABLE KARTTET, SZAMITAS");
  DepreciationRun run(db.Db());
  // Calls Run for a date before the existing 2005-06-30 write-off. The sixth argument tells the
  // run that the question about later write-offs was already asked, and the fifth is left default.
  const auto runAt = [&](bool deleteLater, bool laterSeen) {
    return run.Run(
        QDate(2004, 12, 31), {}, deleteLater, [&](const QString& m) { messages << m; }, {},
        laterSeen);
  };
  EXPECT_THROW(runAt(false, false), ELaterWriteOffs);
  EXPECT_EQ(Rows(db, "CHECKSUM TABLE KARTTET, SZAMITAS"), before);
  // Asked and kept: the run writes its 2004-12-31 item and the 2005-06-30 item stays, two in all.
  EXPECT_EQ(runAt(false, true).items, 1);
  EXPECT_EQ(db.Value("SELECT COUNT(*) FROM KARTTET WHERE TIPUS = '4'"), "2");
  // Asked and deleted: one item is written and only one remains. So both the later item and the
  // 2004-12-31 item from the previous call were replaced.
  EXPECT_EQ(runAt(true, false).items, 1);
  EXPECT_EQ(db.Value("SELECT COUNT(*) FROM KARTTET WHERE TIPUS = '4'"), "1");
}

TEST_F(Run, AFailedRunChangesNothing) {
  Asset("00001", 1000000, 100000, "2004-03-10", "2004-07-01", {2004, 2005}, 14.5, 20);
  RunFor("2004-12-31");
  RunFor("2005-06-30");
  const QString before = Lines("2005-06-30") + WriteOffs("00001");
  // The later run is deleted and the new lines are written before the item fails.
  db.Exec(
      "ALTER TABLE KARTTET ADD CONSTRAINT NINCS_LEIRAS CHECK (TIPUS <> '4' OR DATUM <> "
      "'2005-03-31')");
  // The failure comes at the last step, so the checks below need the earlier deletion of the
  // 2005-06-30 run and the new 2005-03-31 lines both undone.
  EXPECT_THROW(RunFor("2005-03-31", {}, true), EDatabaseError);
  EXPECT_EQ(Lines("2005-06-30") + WriteOffs("00001"), before);
  EXPECT_EQ(Lines("2005-03-31"), "");
}

TEST_F(Run, KeptWriteOffsKeepTheirLines) {
  Asset("00001", 1000000, 100000, "2004-03-10", "2004-07-01", {2004, 2005}, 14.5, 20);
  Asset("00002", 365000, 0, "2005-01-01", "2005-01-01", {2005}, 10, 10);
  // Recalculates before reading, so the compared NETTO columns follow the items present at that
  // moment.
  const auto state = [&] {
    RecalcAllBalances(db.Db());
    return Lines("2005-12-31") + " | " + WriteOffs("00001") + " | " + WriteOffs("00002");
  };
  RunFor("2005-12-31");
  const QString first = state();
  // 00001 was never run, so this first run also writes its 2004 piece. 00002 gets 365000 × 10% =
  // 36500 for the full year.
  EXPECT_EQ(Lines("2005-12-31"),
            "00001/2004-07-01/2004-12-31/184/90492/72896 00001/2005-01-01/2005-12-31/365/180000/"
            "145000 00002/2005-01-01/2005-12-31/365/36500/36500");

  // No, for every asset and for one: the write-offs stay, and so do the lines they came from.
  for (const QString& key : {QString(), QStringLiteral("00002")}) {
    // Kept (deleteLater false), whether run for all assets or for 00002 alone: no line and no item
    // is written.
    const auto again = RunFor("2005-12-31", key);
    EXPECT_EQ(again.lines, 0) << key.toStdString();
    EXPECT_EQ(again.items, 0) << key.toStdString();
    EXPECT_EQ(state(), first) << key.toStdString();
  }
  // Yes: items and lines go together and come back as the first run made them.
  RunFor("2005-12-31", {}, true);
  EXPECT_EQ(state(), first);
}

TEST_F(Run, NoPeriodIsWrittenOffTwiceAndEveryCardIsReadAsTheServerCompares) {
  // Each case starts from empty tables and one master row without MARERTEK. items supply that
  // case's item types and amounts, and rates supply its KULCSOK rows.
  const struct {
    const char* what;
    // (LELTSZAM, DATUM, TIPUS, BRUTTONOV, BRUTTOCSOK, ECSCSOKK, ECSCSSZ) of asset 00001
    const char* items;
    const char* rates;  // (LELTSZAM, EV, KULCS, KULCSSZ)
    // Date of a preceding run, or nullptr for none.
    const char* firstRun;
    const char* runDate;
    const char* lines;     // of runDate
    const char* writeOff;  // the item of runDate as the run writes it
  } cases[] = {
      {"a write-off on the day of a suspension follows it",
       "('00001','2005-01-01','0',100000,0,0,0),('00001','2005-01-01','2',0,0,0,0),"
       "('00001','2005-06-30','A',0,0,0,0)",
       "('00001',2005,10,10)", "2005-06-30", "2005-12-31", "", ""},
      {"a value increase during a suspension without restart",
       "('00001','2005-01-01','0',100000,0,0,0),('00001','2005-01-01','2',0,0,0,0),"
       "('00001','2005-04-01','A',0,0,0,0),('00001','2005-07-01','3',50000,0,0,0)",
       "('00001',2005,10,10)", nullptr, "2005-12-31", "00001/2005-01-01/2005-03-31/90/2466/2466",
       "2005-12-31/100000/2466/2466"},
      {"the item's gross is the largest gross of the lines, also below zero",
       "('00001','2005-01-01','0',1000,0,0,0),('00001','2005-01-01','2',0,0,0,0),"
       "('00001','2005-01-01','R',0,3000,5000,5000)",
       "('00001',2005,10,10)", nullptr, "2005-12-31", "00001/2005-01-01/2005-12-31/365/-200/-200",
       "2005-12-31/-2000/-200/-200"},
      {"of two rate rows of one year the first counts",
       "('00001','2005-01-01','0',100000,0,0,0),('00001','2005-01-01','2',0,0,0,0)",
       "('00001',2005,10,10),('00001',2005,20,30)", nullptr, "2005-12-31",
       "00001/2005-01-01/2005-12-31/365/10000/10000", "2005-12-31/100000/10000/10000"},
      {"items and rates keyed with a trailing blank belong to the asset",
       "('00001','2005-01-01','0',100000,0,0,0),('00001','2005-01-01','2',0,0,0,0),"
       "('00001 ','2005-07-01','3',50000,0,0,0)",
       "('00001 ',2005,10,10)", nullptr, "2005-12-31",
       "00001/2005-01-01/2005-06-30/181/4959/4959 00001/2005-07-01/2005-12-31/184/7562/7562",
       "2005-12-31/150000/12521/12521"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case clears all four tables, so no row from a previous case reaches the next one.
    db.Exec("DELETE FROM KARTFEJ; DELETE FROM KARTTET; DELETE FROM KULCSOK; DELETE FROM SZAMITAS");
    db.Exec("INSERT INTO KARTFEJ (LELTSZAM, MEGNEV) VALUES ('00001', 'Gép')");
    db.Exec(QStringLiteral("INSERT INTO KARTTET (LELTSZAM, DATUM, TIPUS, BRUTTONOV, BRUTTOCSOK, "
                           "ECSCSOKK, ECSCSSZ) VALUES %1")
                .arg(QString::fromUtf8(c.items)));
    db.Exec(QStringLiteral("INSERT INTO KULCSOK VALUES %1").arg(QString::fromUtf8(c.rates)));
    // Cleared per case, so the final check reports only this case's messages.
    messages.clear();
    if (c.firstRun) RunFor(c.firstRun);
    const QString before = WriteOffs("00001");
    // Worked figures, case by case. The second case's 90 days of 10% on 100000 give 2466, and its
    // item keeps the gross from before the increase. The third case's 10% of 1000 − 3000 gives
    // −200 on a gross of −2000. The fourth case uses the first 2005 rate row (10% of 100000 =
    // 10000). The fifth case adds the 50000 from 2005-07-01, giving 4959 and 7562, or 12521 in
    // all.
    RunFor(c.runDate);
    EXPECT_EQ(Lines(c.runDate), c.lines);
    EXPECT_EQ(db.Value(QStringLiteral("SELECT IFNULL(CAST(GROUP_CONCAT(CONCAT_WS('/', DATUM, "
                                      "BRUTTO, ECSNOV, ECSNSZ)) AS CHAR(200)), '') FROM KARTTET "
                                      "WHERE TIPUS = '4' AND DATUM = '%1'")
                           .arg(c.runDate)),
              c.writeOff);
    // A preceding run's write-off must be left exactly as it was.
    if (c.firstRun) {
      EXPECT_EQ(WriteOffs("00001"), before);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
  }
}

// Value increases of one date are one step of the card, whatever order they were entered in,
// whatever order their stored numbers give and however often the same data is run: the piece
// from that date starts from the balances after all of them.
TEST_F(Run, ItemsOfOneDateCountAsAWholeInEveryOrderOfEntry) {
  // For increases on 2024-06-01 totalling 500000: 92 days on 1000000 at 20% over 366 give 50273,
  // 214 days on 1500000 give 175410, and 2025 gives 300000. That is 525683 in all, leaving 974317
  // of 1500000.
  const std::string later =
      "00001/2024-03-01/2024-05-31/92/50273/50273 00001/2024-06-01/2024-12-31/214/175410/175410 "
      "00001/2025-01-01/2025-12-31/365/300000/300000";
  const std::string laterWriteOff =
      "2025-12-31/ÉCS LEIRÁS/1500000/525683/525683/525683/974317/525683/974317";
  // When the increases fall on the activation date, there is one 2024 piece of 306 days on
  // 1500000: 300000 × 306/366 ≈ 250820.
  const struct {
    const char* what;
    const char* date;  // of the increases
    std::vector<int> increases;
    std::string lines;
    std::string writeOff;
  } cases[] = {
      {"two on the activation date",
       "2024-03-01",
       {200000, 300000},
       "00001/2024-03-01/2024-12-31/306/250820/250820 "
       "00001/2025-01-01/2025-12-31/365/300000/300000",
       "2025-12-31/ÉCS LEIRÁS/1500000/550820/550820/550820/949180/550820/949180"},
      {"two on a later date", "2024-06-01", {200000, 300000}, later, laterWriteOff},
      {"three on a later date", "2024-06-01", {100000, 150000, 250000}, later, laterWriteOff},
  };
  for (const auto& c : cases) {
    std::vector<int> entry(c.increases.size());
    // entry starts ascending as 0..n−1, which next_permutation needs in order to visit all n!
    // entry orders before it returns false.
    std::iota(entry.begin(), entry.end(), 0);
    do {
      // SORSZAM either rises with entry order (2, 3, ...) or falls (9, 8, ...), so the stored
      // numbers agree or disagree with the order in which the rows were inserted.
      for (const bool numbersReversed : {false, true}) {
        QStringList order;
        for (int i : entry) order << QString::number(c.increases[i]);
        SCOPED_TRACE(QStringLiteral("%1, entered %2%3")
                         .arg(c.what, order.join(' '), numbersReversed ? " numbered backwards" : "")
                         .toStdString());
        db.Exec(
            "DELETE FROM KARTFEJ; DELETE FROM KARTTET; DELETE FROM KULCSOK; DELETE FROM "
            "SZAMITAS");
        Asset("00001", 1000000, 0, "2024-03-01", "2024-03-01", {2024, 2025}, 20, 20);
        // One statement each, so each lands on its own in the order of entry.
        for (size_t k = 0; k < entry.size(); ++k)
          db.Exec(QStringLiteral("INSERT INTO KARTTET (LELTSZAM, DATUM, TIPUS, BRUTTONOV, "
                                 "SORSZAM) VALUES ('00001', '%1', '3', %2, %3)")
                      .arg(c.date)
                      .arg(c.increases[entry[k]])
                      .arg(numbersReversed ? 9 - int(k) : 2 + int(k)));
        // Five reruns with deleteLater must all give the same result, which holds only if each
        // rerun replaces the previous one instead of adding to it.
        for (int run = 1; run <= 5; ++run) {
          SCOPED_TRACE(run);
          RunFor("2025-12-31", {}, true);
          EXPECT_EQ(Lines("2025-12-31").toStdString(), c.lines);
          EXPECT_EQ(WriteOffs("00001").toStdString(), c.writeOff);
        }
      }
    } while (std::next_permutation(entry.begin(), entry.end()));
  }
  // Checked once after all cases, since messages is never cleared inside the loops.
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST(RunInput, OnlyASetDateIsNeeded) {
  const struct {
    QDate date;
    bool ok;
  } cases[] = {
      {QDate(2005, 12, 31), true},
      {QDate(), false},
      {QDate(1900, 1, 1), false},
      {QDate(1899, 12, 30), false},
  };
  // CheckInput returns an empty text for an accepted date. An invalid QDate, 1900-01-01 and
  // 1899-12-30 are all refused.
  for (const auto& c : cases)
    EXPECT_EQ(DepreciationRun::CheckInput(c.date).isEmpty(), c.ok)
        << c.date.toString().toStdString();
}

TEST_F(Run, AnyInventoryNumberRunsItsOwnAssetOnly) {
  // Keys with a quote and with a non-ASCII letter, plus 00001, which is never run by itself and
  // must end up with no item.
  for (const char* key : {"00001", "A12", "B'7", "Gép-3"})
    Asset(QString::fromUtf8(key), 365000, 0, "2005-01-01", "2005-01-01", {2005}, 10, 10);
  for (const char* key : {"A12", "B'7", "Gép-3"}) {
    const auto one = RunFor("2005-12-31", QString::fromUtf8(key));
    EXPECT_EQ(one.assetsProcessed, 1) << key;
    EXPECT_EQ(one.items, 1) << key;
  }
  // A text that no asset has, however it is quoted, touches nothing.
  const auto none = RunFor("2005-12-31", "' or '1'='1", true);
  EXPECT_EQ(none.assetsRead, 0);
  EXPECT_EQ(Lines("2005-12-31"),
            QString::fromUtf8("A12/2005-01-01/2005-12-31/365/36500/36500 B'7/2005-01-01/2005-12-31/"
                              "365/36500/36500 Gép-3/2005-01-01/2005-12-31/365/36500/36500"));
  EXPECT_EQ(db.Value("SELECT COUNT(*) FROM KARTTET WHERE TIPUS = '4' AND LELTSZAM = '00001'"), "0");
}

// A count that one thread raises and another waits on.
class Signal {
 public:
  // The count is raised under the lock, and waiters are notified after the lock is released.
  // Waiters test the count under the same mutex, so no raise is missed.
  void Raise() {
    {
      std::lock_guard lock(m_mutex);
      ++m_count;
    }
    m_changed.notify_all();
  }
  // Waits until the count reaches n; false after the timeout.
  bool WaitFor(int n) {
    std::unique_lock lock(m_mutex);
    // The predicate form rechecks after spurious wakeups, and it returns true at once when the
    // count was reached before the call.
    return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_count >= n; });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  // Only grows, so WaitFor(n) compares against the total number of raises so far.
  int m_count = 0;
};

// The other side of a deadlock, on a connection of its own: once per attempt of the run it
// takes the gap where the run's write-off items go, waits until the run waits for it, and then
// reaches for the run's new lines. It has written more than the run, so the server rolls the
// run back.
class DeadlockingWorkstation {
 public:
  // Starts the other side's thread at once, and the thread blocks until the run reports attempt 1.
  // db is captured by reference and runConnection is copied.
  DeadlockingWorkstation(TestDatabase& db, const QString& runConnection, int deadlocks)
      : m_done(std::async(std::launch::async, [this, &db, runConnection, deadlocks] {
          // A separate connection, so its locks conflict with the run's locks.
          const auto other = db.Connect();
          const auto exec = [&](const QString& sql) { RunStatements(*other, sql); };
          try {
            // Lock waits on this connection give up after 10 seconds, so a wait that never becomes
            // a deadlock ends in an error.
            exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 10"));
            for (int i = 1; i <= deadlocks; ++i) {
              if (!m_attempt.WaitFor(i)) return QStringLiteral("attempt %1 did not come").arg(i);
              exec(QStringLiteral("START TRANSACTION"));
              // The SULY rows only add weight to this transaction, and the ROLLBACK discards them.
              exec(QStringLiteral("INSERT INTO SULY SELECT seq FROM seq_1_to_2000"));
              // Locking through IKARTTET2 at the run date holds the index range where the run's
              // 2005-12-31 type '4' items would be inserted.
              exec(
                  QStringLiteral("SELECT * FROM KARTTET FORCE INDEX (IKARTTET2) WHERE DATUM = "
                                 "'2005-12-31' FOR UPDATE"));
              // Lets the run's thread out of AttemptStarts, so the run continues its attempt into
              // the held range.
              m_ready.Raise();
              // Closes the cycle only after the run's connection is seen waiting for a row lock,
              // so the deadlock happens every time instead of depending on timing.
              if (!WaitUntilWaitingForARowLock(*other, runConnection))
                return QStringLiteral("the run did not wait");
              exec(QStringLiteral(
                  "SELECT * FROM SZAMITAS WHERE ECSDATUM = '2005-12-31' FOR UPDATE"));
              // Releases every lock, so the run's next attempt can proceed.
              exec(QStringLiteral("ROLLBACK"));
            }
          } catch (const Exception& e) {
            // Also raised on failure, so the run's thread in AttemptStarts does not sit out the
            // 30-second timeout.
            m_ready.Raise();
            return e.Message();
          }
          // An empty text reports through Failure that every deadlock was made.
          return QString();
        })) {}
  // From the run's progress at the start of its attempt n: the other side is ready for it.
  void AttemptStarts(int n) {
    // Lets the thread begin attempt n, then holds the run's progress callback until the other side
    // holds its lock.
    m_attempt.Raise();
    EXPECT_TRUE(m_ready.WaitFor(n));
  }
  // Empty when every deadlock was made.
  QString Failure() { return m_done.get(); }

 private:
  Signal m_attempt, m_ready;
  // Declared after the signals, so they are constructed before the task starts using them. A
  // future from std::async waits for its task when destroyed, so the thread ends before the
  // signals are destroyed.
  std::future<QString> m_done;
};

TEST_F(Run, ADeadlockStartsTheWholeRunAgain) {
  Asset("00001", 365000, 0, "2005-01-01", "2005-01-01", {2005}, 10, 10);
  Asset("00002", 365000, 0, "2005-01-01", "2005-01-01", {}, 10, 10);  // no rate: a message
  RecalcAllBalances(db.Db());
  // The table the other side fills to weigh its transaction.
  db.Exec("CREATE TABLE SULY (N INT) ENGINE=InnoDB");
  // The run's own session also stops waiting for locks after 10 seconds.
  db.Exec("SET SESSION innodb_lock_wait_timeout = 10");
  // The id of the run's connection, which the other side watches for a row-lock wait.
  const QString connection = db.Value("SELECT CONNECTION_ID()");
  const QString missingRate = QString::fromUtf8(
      "Nincs megadva a leirási kulcs! Leltári szám:00002 Dátum: 2005.01.01 - 2005.12.31");

  const struct {
    int deadlocks;
    bool completes;
  } cases[] = {{1, true}, {DepreciationRun::kDeadlockRetries + 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.deadlocks);
    int attempts = 0;
    QStringList shown;
    bool shownInsideTheRun = false;
    QString error;
    DeadlockingWorkstation other(db, connection, c.deadlocks);
    try {
      DepreciationRun(db.Db()).Run(
          QDate(2005, 12, 31), {}, false,
          [&](const QString& m) {
            shown << m;
            // Records whether any message was shown while the run's work was still open.
            shownInsideTheRun |= InOpenWork(db.Db());
          },
          [&](int position, int) {
            // Position 0 marks the start of an attempt. Only the first c.deadlocks attempts get a
            // deadlock, and the attempt after them runs undisturbed.
            if (position > 0) return;
            if (++attempts <= c.deadlocks) other.AttemptStarts(attempts);
          });
    } catch (const EDatabaseError& e) {
      error = e.Message();
    }
    EXPECT_EQ(other.Failure().toStdString(), "");
    // One attempt per deadlock plus the successful one: 2 in the first case, and kDeadlockRetries
    // + 1 in the second, none of which completes.
    EXPECT_EQ(attempts, c.deadlocks + (c.completes ? 1 : 0));
    EXPECT_FALSE(shownInsideTheRun);
    if (c.completes) {
      EXPECT_EQ(error.toStdString(), "");
      // 00002's missing-rate message appears once although two attempts ran, so the rolled-back
      // attempt's messages are not shown.
      EXPECT_EQ(shown, QStringList{missingRate});
      EXPECT_EQ(Lines("2005-12-31"),
                "00001/2005-01-01/2005-12-31/365/36500/36500 00002/2005-01-01/2005-12-31/365/0/0");
      EXPECT_EQ(db.Value("SELECT COUNT(*) FROM KARTTET WHERE TIPUS = '4'"), "2");
    } else {
      EXPECT_TRUE(error.startsWith("MySQL Error Deadlock found when trying to get lock"))
          << error.toStdString();
      // When every attempt was rolled back, nothing is shown and nothing is stored.
      EXPECT_EQ(shown, QStringList{});
      EXPECT_EQ(Lines("2005-12-31"), "");
      EXPECT_EQ(db.Value("SELECT COUNT(*) FROM KARTTET WHERE TIPUS = '4'"), "0");
    }
    // Clears lines and write-offs, so the next case starts from the same cards.
    db.Exec("DELETE FROM KARTTET WHERE TIPUS = '4'; DELETE FROM SZAMITAS");
  }
}

// Two workstations: the run for 2005.12.31 over every asset, followed by the balance
// recalculation as the depreciation command does, while the other workstation posts items.
TEST_F(Run, RunsAndItemPostsOfAnotherWorkstationNeverDeadlock) {
  constexpr int kAssets = 1000, kRounds = 10, kPosts = 100;
  // Five-digit, zero-padded inventory numbers: 7 gives 00007.
  const auto number = [](int a) { return QStringLiteral("%1").arg(a, 5, 10, QChar('0')); };
  {
    QStringList masters, items, rates;
    for (int a = 1; a <= kAssets; ++a) {
      // MARERTEK cycles from 0 to 6000 in steps of 1000.
      masters << QStringLiteral("('%1', 'Eszköz', %2)").arg(number(a)).arg(a % 7 * 1000);
      // Written off to the end of 2004, so each run covers 2005.
      items << QStringLiteral(
                   "('%1', '2004-03-10', '0', %2, 0, 0), ('%1', '2004-07-01', '2', 0, "
                   "0, 0), ('%1', '2004-12-31', '4', 0, 50000, 60000)")
                   .arg(number(a))
                   .arg(1000000 + a);
      // One 2005 rate row per asset.
      rates << QStringLiteral("('%1', 2005, 14.5, 20)").arg(number(a));
    }
    db.Exec("INSERT INTO KARTFEJ (LELTSZAM, MEGNEV, MARERTEK) VALUES " + masters.join(','));
    db.Exec("INSERT INTO KARTTET (LELTSZAM, DATUM, TIPUS, BRUTTONOV, ECSNOV, ECSNSZ) VALUES " +
            items.join(','));
    db.Exec("INSERT INTO KULCSOK VALUES " + rates.join(','));
    RecalcAllBalances(db.Db());
  }

  int attempts = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    QStringList numbers;
    // Round r posts to assets r×100+1 through r×100+100, so over the ten rounds each asset
    // receives exactly one post.
    for (int i = 1; i <= kPosts; ++i) numbers << number(round * kPosts + i);
    // Stale acquisition dates, which the recalculation writes back to every master row.
    db.Exec("UPDATE KARTFEJ SET BESZKELT = '1999-01-01'");
    // Posting runs on another connection at the same time as the run. The returned future holds
    // its errors and is read only after the run and the recalculation.
    auto posts = PostItemsElsewhere(db, numbers, QDate(2005, 6, 1), 1000);
    DepreciationRun run(db.Db());
    const QDate date(2005, 12, 31);
    try {
      // From the second round on, the date already has write-offs. Every round must write kAssets
      // items and a kept run writes none, so the answer passed here must let each round replace
      // the previous one.
      const auto result = run.Run(
          date, {}, run.HasLaterWriteOffs(date, {}), [&](const QString& m) { messages << m; },
          [&](int position, int) { attempts += position == 0; });
      EXPECT_EQ(result.items, kAssets);
      RecalcAllBalances(db.Db());
    } catch (const Exception& e) {
      ADD_FAILURE() << e.what();
    }
    const QStringList errors = posts.get();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  }
  EXPECT_EQ(attempts, kRounds) << "a run was started again after a deadlock";
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
  // Every post landed: ten rounds of 100 type '3' items.
  EXPECT_EQ(db.Value("SELECT COUNT(*) FROM KARTTET WHERE TIPUS = '3'"),
            QString::number(kRounds * kPosts));
  // After ten replacing runs, each asset holds exactly one 2005-12-31 write-off.
  EXPECT_EQ(db.Value("SELECT COUNT(*) FROM KARTTET WHERE TIPUS = '4' AND DATUM = '2005-12-31'"),
            QString::number(kAssets));

  const auto stored = [&] {
    return Rows(db,
                "SELECT LELTSZAM, DATUM, TIPUS, BRUTTO, ECS, ECSSZ, NETTO, NETTOSZ, SORSZAM "
                "FROM KARTTET ORDER BY LELTSZAM, DATUM, TIPUS, SORSZAM") +
           Rows(db,
                "SELECT LELTSZAM, BESZKELT, AKTKELT, ELADAS, SLEJTEZ FROM KARTFEJ ORDER BY "
                "LELTSZAM");
  };
  const QStringList before = stored();
  RecalcAllBalances(db.Db());
  // A further recalculation changing nothing shows that the runs and the concurrent posts left
  // items and master rows consistent.
  EXPECT_EQ(stored(), before);
}

}  // namespace
