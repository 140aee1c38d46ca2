/*
 * Tests of the listing writers: inventory list, cost-location list, account list, asset cards,
 * posting lists and the yearly summary. Each test writes a report from the fixture's database into
 * UserDir() and reads the result back. Values(report, field) gives a field's values in report
 * order, ExpectGoldenFiles compares with stored files, and Pdf gives the page text. Several tests
 * first change the data with db.Exec, and call RecalcAllBalances after changing raw items. Later
 * steps of a test overwrite the same report files, so each check reads the latest run.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "balance_recalc.h"
#include "listing_fixture.h"
#include "listing_reports.h"
#include "test_util.h"

namespace {

// Fixture helpers that build the standard inputs, so each test only changes the parts it is about.
class Listings : public ::testing::Test, public ListingFixture {
 protected:
  // The four fixture assets, 00001 to 00004, and every item date up to the end of 2023. Tests that
  // need a fifth asset copy this range and raise LeltszamIg.
  TAssetRange All() const { return {"00001", "00004", QDate(2000, 1, 1), QDate(2023, 12, 31)}; }
  // Writes the inventory list under the work name "proba" with the two filters and returns the
  // asset numbers listed. The expectations below show the effect of the flags: nulla keeps only
  // assets whose WField7 is 0.00, and amiVan drops assets whose WField4 is 0.
  QStringList Leltlis(bool nulla, bool amiVan) {
    WriteLeltlisReport(db.Db(), All(), nulla, amiVan, "proba", UserDir());
    return Values("leltszamlist", "WField1");
  }
  // Card input over the same assets and dates, with a fixed list date so the golden files stay
  // stable.
  TKartonInput Cards() const {
    TKartonInput input;
    input.Range = All();
    input.TetelTol = QDate(2000, 1, 1);
    input.TetelIg = QDate(2023, 12, 31);
    input.ListaKelte = QDate(2024, 1, 15);
    return input;
  }
  // Posting-list input for calendar 2023, with the same fixed list date.
  TFeladInput Year2023() const {
    TFeladInput input;
    input.DatumTol = QDate(2023, 1, 1);
    input.DatumIg = QDate(2023, 12, 31);
    input.ListaKelte = QDate(2024, 1, 15);
    return input;
  }
  // Runs a query expected to give one value, used for row and table counts.
  QString Count(const QString& sql) { return db.Value(sql); }
};

// WField5 minus WField6 gives WField7 for each asset, for example 1 200 000 - 440 000 = 760 000
// for 00001. The totals add the four rows: 1 200 000 + 450 000 + 0 + 100 000 = 1 750 000.
TEST_F(Listings, InventoryListShowsEachAssetsLastBalancesAndFilters) {
  EXPECT_EQ(Leltlis(false, false), QStringList({"00001", "00002", "00003", "00004"}));
  EXPECT_EQ(Values("leltszamlist", "WField5"),
            QStringList({"1 200 000.00", "450 000.00", "0.00", "100 000.00"}));
  EXPECT_EQ(Values("leltszamlist", "WField6"),
            QStringList({"440 000.00", "135 000.00", "0.00", "100 000.00"}));
  EXPECT_EQ(Values("leltszamlist", "WField7"),
            QStringList({"760 000.00", "315 000.00", "0.00", "0.00"}));
  EXPECT_EQ(Values("leltszamlist", "WField4"), QStringList({"1", "1", "0", "1"}));
  EXPECT_EQ(Values("leltszamlist", "WField8"), QStringList({"1 750 000.00"}));
  EXPECT_EQ(Values("leltszamlist", "WField9"), QStringList({"675 000.00"}));
  EXPECT_EQ(Values("leltszamlist", "WField10"), QStringList({"1 075 000.00"}));
  ExpectGoldenFiles("leltszamlist", "leltlis");
  const QString page = Pdf("leltszamlist");
  for (const char* expected : {"Próba Kft.", "Eszterga", "1 200 000.00 440 000.00 760 000.00",
                               "450 000.00 135 000.00 315 000.00", "100 000.00 100 000.00 0.00",
                               "Összesen: 1 750 000.00 675 000.00 1 075 000.00"})
    EXPECT_TRUE(page.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                            << page.toStdString();

  // With nulla, only 00003 and 00004 remain, the two rows whose WField7 is 0.00. The header names
  // the filter in WField15.
  EXPECT_EQ(Leltlis(true, false), QStringList({"00003", "00004"}));
  EXPECT_EQ(Values("leltszamlist", "WField15"), QStringList({"Csak a nullára írtak"}));
  // With amiVan, only 00003 is dropped, the one row whose WField4 is 0.
  EXPECT_EQ(Leltlis(false, true), QStringList({"00001", "00002", "00004"}));
  // Both filters together keep only the rows that pass each one: 00004.
  EXPECT_EQ(Leltlis(true, true), QStringList({"00004"}));
  // The work table lives for the run only; another logon name has its own.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                  "AND TABLE_NAME LIKE 'WKARTFEJ%'"),
            "0");
}

// An asset that has a head but no items still takes part in both filters.
TEST_F(Listings, InventoryListTakesAnAssetWithoutItemsAsZero) {
  // 00005 has no KARTTET rows at all.
  db.Exec(
      "INSERT INTO KARTFEJ (LELTSZAM, MEGNEV, BESZKELT) VALUES ('00005', 'Üres', '2020-01-01')");
  TAssetRange range = All();
  range.LeltszamIg = "00005";
  // The work name holds a backquote, and the list is still written. With nulla, 00005 counts as
  // net zero and joins 00003 and 00004.
  WriteLeltlisReport(db.Db(), range, true, false, "proba`x", UserDir());
  EXPECT_EQ(Values("leltszamlist", "WField1"), QStringList({"00003", "00004", "00005"}));
  // With amiVan, 00005 is left out like 00003, as an asset with nothing on it.
  WriteLeltlisReport(db.Db(), range, false, true, "proba`x", UserDir());
  EXPECT_EQ(Values("leltszamlist", "WField1"), QStringList({"00001", "00002", "00004"}));
}

// Increases of one date entered against their card order: the inventory list shows the
// balances after the card's last item, and the card print lists the items in card order.
TEST_F(Listings, ItemsOfOneDateAreListedInCardOrder) {
  db.Exec(
      "INSERT INTO KARTFEJ (LELTSZAM, MEGNEV, BESZKELT) VALUES ('00005', 'Prés', '2023-01-01')");
  // Opening item of type 0 (300 000, quantity 1) as SORSZAM 0, then a type 2 item as SORSZAM 1
  // with no amount.
  db.Exec(
      "INSERT INTO KARTTET (LELTSZAM, DATUM, TIPUS, BRUTTONOV, MENNYISEG, SORSZAM) VALUES "
      "('00005', '2023-01-01', '0', 300000, 1, 0), ('00005', '2023-01-01', '2', 0, 0, 1)");
  // Three type 3 items of one date, inserted in the order SORSZAM 4, 3, 2.
  for (const auto& [gross, number] : {std::pair{50000, 4}, {100000, 3}, {25000, 2}})
    db.Exec(QStringLiteral("INSERT INTO KARTTET (LELTSZAM, DATUM, TIPUS, BRUTTONOV, SORSZAM) "
                           "VALUES ('00005', '2023-12-31', '3', %1, %2)")
                .arg(gross)
                .arg(number));
  // Balances are recalculated after the raw inserts and before either report is written.
  RecalcAllBalances(db.Db());
  const TAssetRange range{"00005", "00005", QDate(2000, 1, 1), QDate(2023, 12, 31)};
  WriteLeltlisReport(db.Db(), range, false, false, "proba", UserDir());
  // The closing gross is 300 000 + 25 000 + 100 000 + 50 000 = 475 000, taken from the item last
  // in card order, SORSZAM 4.
  EXPECT_EQ(Values("leltszamlist", "WField5"), QStringList({"475 000.00"}));
  TKartonInput input = Cards();
  input.Range = range;
  ASSERT_TRUE(WriteKartonNyomtReport(db.Db(), input, UserDir()));
  // In card order, SORSZAM 2, 3, 4 add 25 000, then 100 000, then 50 000: 300 000 → 325 000 → 425
  // 000 → 475 000. In insert order the running values would differ.
  EXPECT_EQ(Values("ZARNKARTON", "WField38"),
            QStringList({"300 000.00", "300 000.00", "325 000.00", "425 000.00", "475 000.00"}));
}

// Cost-location list: assets come grouped by location, each group with its own subtotals.
TEST_F(Listings, CostLocationInventoryListSubtotalsEachLocation) {
  WriteLeltliskoltshReport(db.Db(), All(), {}, UserDir());
  // The first group is 00001 and 00004, and the second is 00002 and 00003. The second group is the
  // K02 filter's result below.
  EXPECT_EQ(Values("leltliskltsh", "WField1"), QStringList({"00001", "00004", "00002", "00003"}));
  // 1 200 000 + 100 000 = 1 300 000 for the first group, and 450 000 + 0 for the second.
  EXPECT_EQ(Values("leltliskltsh", "WFKhBrutto"), QStringList({"1 300 000.00", "450 000.00"}));
  // 440 000 + 100 000 = 540 000, and 135 000 + 0 = 135 000.
  EXPECT_EQ(Values("leltliskltsh", "WFKhEcssz"), QStringList({"540 000.00", "135 000.00"}));
  EXPECT_EQ(Values("leltliskltsh", "WFKhNettosz"), QStringList({"760 000.00", "315 000.00"}));
  // The grand total is the same as on the plain inventory list.
  EXPECT_EQ(Values("leltliskltsh", "WField8"), QStringList({"1 750 000.00"}));
  ExpectGoldenFiles("leltliskltsh", "leltliskoltsh");

  // {true, code} selects one location, and only its assets are listed.
  WriteLeltliskoltshReport(db.Db(), All(), {true, "K02"}, UserDir());
  EXPECT_EQ(Values("leltliskltsh", "WField1"), QStringList({"00002", "00003"}));
  // The doubled quote in the SQL literal stores the location K'1. The filter below passes the
  // plain text with a single quote and still finds 00004.
  db.Exec("UPDATE KARTFEJ SET KOLTSHELY = 'K''1' WHERE LELTSZAM = '00004'");
  WriteLeltliskoltshReport(db.Db(), All(), {true, "K'1"}, UserDir());
  EXPECT_EQ(Values("leltliskltsh", "WField1"), QStringList({"00004"}));
  // None of the three runs, the quoted location included, brought up a message.
  EXPECT_TRUE(ui.Calls().isEmpty()) << ui.Texts().join("\n").toStdString();
}

// The assets are grouped by asset account: 00001 and 00003 in one group, 00002 and 00004 in the
// other.
TEST_F(Listings, AccountListGroupsByAssetAccount) {
  WriteFkszLisReport(db.Db(), "00001", "00004", UserDir());
  EXPECT_EQ(Values("leltszamlist", "WField1"), QStringList({"00001", "00003", "00002", "00004"}));
  // Account subtotals: 1 200 000 + 0, and 450 000 + 100 000 = 550 000.
  EXPECT_EQ(Values("leltszamlist", "WField12"), QStringList({"1 200 000.00", "550 000.00"}));
  // 440 000 + 0, and 135 000 + 100 000 = 235 000.
  EXPECT_EQ(Values("leltszamlist", "WField13"), QStringList({"440 000.00", "235 000.00"}));
  EXPECT_EQ(Values("leltszamlist", "WField14"), QStringList({"760 000.00", "315 000.00"}));
  // The grand net total is 760 000 + 315 000 = 1 075 000.
  EXPECT_EQ(Values("leltszamlist", "WField11"), QStringList({"1 075 000.00"}));
  ExpectGoldenFiles("leltszamlist", "fkszlis");
}

TEST_F(Listings, CardsShowHeadRatesLinesAndClosingQuantity) {
  ASSERT_TRUE(WriteKartonNyomtReport(db.Db(), Cards(), UserDir()));
  EXPECT_EQ(Values("ZARNKARTON", "WField1"), QStringList({"00001", "00002", "00003", "00004"}));
  // First year cell of each card: 00002 and 00003 have no rates in the fixture, so their cells are
  // empty.
  EXPECT_EQ(Values("ZARNKARTON", "WField10"), QStringList({"2023", "", "", "2019"}));
  EXPECT_EQ(Values("ZARNKARTON", "WField14").first(), "2022");
  // 00004's rate cell holds the text 1év rather than a number.
  EXPECT_EQ(Values("ZARNKARTON", "WField23"), QStringList({"20.0", "", "", "1év"}));
  EXPECT_EQ(Values("ZARNKARTON", "WField24").first(), "20.0");
  EXPECT_EQ(Values("ZARNKARTON", "WField25").first(), "");
  EXPECT_EQ(Values("ZARNKARTON", "WField42").mid(0, 4),
            QStringList({"0.00", "1 200 000.00", "1 000 000.00", "760 000.00"}));
  EXPECT_EQ(Values("ZARNKARTON", "WField55"), QStringList({"1", "1", "0", "1"}));
  // WField9 carries the currency suffix after the amount.
  EXPECT_EQ(Values("ZARNKARTON", "WField9").first(), "1 200 000.00 Ft");
  ExpectGoldenFiles("ZARNKARTON", "karton");
  const QString page = Pdf("ZARNKARTON");
  for (const char* expected :
       {"Eszterga", "Záró mennyiség:", "1év", "Számviteli törvény sz.", "760 000.00"})
    EXPECT_TRUE(page.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                            << page.toStdString();

  // The second valuation, limited to 00001, gives its own rate (14.5) and last value (892 000.00).
  TKartonInput tax = Cards();
  tax.Valuation = 1;
  tax.Range.LeltszamIg = "00001";
  ASSERT_TRUE(WriteKartonNyomtReport(db.Db(), tax, UserDir()));
  EXPECT_EQ(Values("ZARNKARTON", "WField42").last(), "892 000.00");
  EXPECT_EQ(Values("ZARNKARTON", "WField23"), QStringList({"14.5"}));

  // CsakElo leaves out 00003 and keeps the other three.
  TKartonInput owned = Cards();
  owned.CsakElo = true;
  ASSERT_TRUE(WriteKartonNyomtReport(db.Db(), owned, UserDir()));
  EXPECT_EQ(Values("ZARNKARTON", "WField1"), QStringList({"00001", "00002", "00004"}));

  // A range that matches no asset makes the writer return false.
  TKartonInput none = Cards();
  none.Range.LeltszamTol = none.Range.LeltszamIg = "09999";
  EXPECT_FALSE(WriteKartonNyomtReport(db.Db(), none, UserDir()));
}

// Twelve yearly rates for 00002 (2012 to 2023), with KULCSSZ = year - 2000. Only the ten newest
// reach the card head.
TEST_F(Listings, CardHeadShowsTheLastTenRatesOfEachAssetOnly) {
  QStringList rows;
  for (int year = 2012; year <= 2023; ++year)
    rows << QString("('00002', %1, 10, %2)").arg(year).arg(year - 2000);
  // All twelve rows go in with one multi-row INSERT.
  db.Exec("INSERT INTO KULCSOK (LELTSZAM, EV, KULCS, KULCSSZ) VALUES " + rows.join(','));
  ASSERT_TRUE(WriteKartonNyomtReport(db.Db(), Cards(), UserDir()));
  // Year cells WField10, WField14..WField22, rate cells WField23..WField32; per asset in order.
  EXPECT_EQ(Values("ZARNKARTON", "WField10"), QStringList({"2023", "2023", "", "2019"}));
  // The tenth year cell of 00002 is 2014, so 2012 and 2013 are dropped.
  EXPECT_EQ(Values("ZARNKARTON", "WField22"), QStringList({"", "2014", "", ""}));
  // The rate shown is KULCSSZ: 14.0 for 2014, not the KULCS value of 10 that every row has.
  EXPECT_EQ(Values("ZARNKARTON", "WField32"), QStringList({"", "14.0", "", ""}));
  // The second rate of 00002 is 22.0, the KULCSSZ of 2022.
  EXPECT_EQ(Values("ZARNKARTON", "WField24"), QStringList({"20.0", "22.0", "", ""}));
}

// Amounts of 1 200 000.00 in every column: the renderer fits each text into its box, so no two
// texts of a page overlap (word boxes read back from the PDF).
TEST_F(Listings, LargeAmountsOverlapNoNeighbour) {
  // Every amount column of every item and head is set to 1 200 000, so the widest values fill
  // every box at once.
  db.Exec(
      "UPDATE KARTTET SET BRUTTONOV = 1200000, BRUTTOCSOK = 1200000, BRUTTO = 1200000, "
      "ECSCSOKK = 1200000, ECSNOV = 1200000, ECS = 1200000, NETTO = 1200000, ECSCSSZ = 1200000, "
      "ECSNSZ = 1200000, ECSSZ = 1200000, NETTOSZ = 1200000;"
      "UPDATE KARTFEJ SET BESZERTEK = 1200000, MARERTEK = 1200000");
  ASSERT_TRUE(WriteKartonNyomtReport(db.Db(), Cards(), UserDir()));
  WriteLeltlisReport(db.Db(), All(), false, false, "proba", UserDir());
  // The yearly summary is written from the same data as the third report checked.
  WriteOsszesReport(db.Db(), {"2023", QDate(2024, 1, 15), true}, "proba", UserDir());
  // One entry per report: its name and one word that must appear in its PDF.
  const struct {
    const char* report;
    const char* amount;  // a word the amounts give
  } reports[] = {{"ZARNKARTON", "200"}, {"leltszamlist", "800"}, {"ZARNOSSZES", "7200000"}};
  for (const auto& r : reports) {
    SCOPED_TRACE(r.report);
    const QList<PdfWord> words = ReportPdfWords(UserDir(), r.report);
    // First confirms that the amounts actually reached the page, so the overlap check is not run
    // on an empty report.
    EXPECT_TRUE(std::any_of(words.begin(), words.end(),
                            [&](const PdfWord& w) { return w.text == QLatin1String(r.amount); }));
    // Every pair of words is compared once. Words overlap only on the same page and only when the
    // shared box is over 0.01 wide and high, so boxes that merely touch pass.
    for (qsizetype i = 0; i < words.size(); ++i) {
      for (qsizetype j = i + 1; j < words.size(); ++j) {
        const QRectF common = words[i].box.intersected(words[j].box);
        if (words[i].page == words[j].page && common.width() > 0.01 && common.height() > 0.01)
          ADD_FAILURE() << "page " << words[i].page << ": \"" << words[i].text.toStdString()
                        << "\" overlaps \"" << words[j].text.toStdString() << "\"";
      }
    }
  }
}

// Totals of nine digits in bold: each stands apart from the next by clearly more than the blank
// inside an amount.
TEST_F(Listings, InventoryTotalsStandApart) {
  // The item amounts are multiplied by 60, so each total grows by the same factor.
  db.Exec(
      "UPDATE KARTTET SET BRUTTONOV = BRUTTONOV * 60, BRUTTOCSOK = BRUTTOCSOK * 60, "
      "ECSNSZ = ECSNSZ * 60, ECSCSSZ = ECSCSSZ * 60, ECSNOV = ECSNOV * 60, "
      "ECSCSOKK = ECSCSOKK * 60");
  // Balances are recalculated from the scaled items before the list is written.
  RecalcAllBalances(db.Db());
  WriteLeltlisReport(db.Db(), All(), false, false, "proba", UserDir());
  // 1 750 000 × 60 = 105 000 000, 675 000 × 60 = 40 500 000 and 1 075 000 × 60 = 64 500 000.
  const QStringList totals{"105 000 000.00", "40 500 000.00", "64 500 000.00"};
  EXPECT_EQ(Values("leltszamlist", "WField8") + Values("leltszamlist", "WField9") +
                Values("leltszamlist", "WField10"),
            totals);
  const QList<PdfWord> words = ReportPdfWords(UserDir(), "leltszamlist");
  // The label marks the totals line; without it the layout cannot be checked.
  const auto label = std::find_if(words.begin(), words.end(),
                                  [](const PdfWord& w) { return w.text == "Összesen:"; });
  ASSERT_NE(label, words.end());
  QList<PdfWord> line;
  // Words on the label's page, with centres within 2 units of the label's height and lying right
  // of it, form the totals line.
  for (const PdfWord& w : words)
    if (w.page == label->page && qAbs(w.box.center().y() - label->box.center().y()) < 2 &&
        w.box.left() > label->box.right())
      line << w;
  // Sorting by left edge gives reading order: 105, 000, 000.00, 40, 500, 000.00, 64, 500, 000.00.
  std::sort(line.begin(), line.end(),
            [](const PdfWord& a, const PdfWord& b) { return a.box.left() < b.box.left(); });
  QStringList texts;
  for (const PdfWord& w : line) texts << w.text;
  // Nine words in this order, so indexes 3 and 6 below are the first words of the second and third
  // totals.
  ASSERT_EQ(texts.join(' '), totals.join(' '));
  const double blank = line[1].box.left() - line[0].box.right();  // inside "105 000 000.00"
  for (const int first : {3, 6}) {  // "40" and "64" begin the next amounts
    const double apart = line[first].box.left() - line[first - 1].box.right();
    // The gap between two totals must be over three times the blank between the words of one
    // amount.
    EXPECT_GT(apart, 3 * blank) << texts[first].toStdString();
  }
}

// Cost-location cards come in location order, the same asset order as the cost-location list.
TEST_F(Listings, CostLocationCardsComeByLocation) {
  TKartonInput input = Cards();
  ASSERT_TRUE(WriteKartonKoltshReport(db.Db(), input, UserDir()));
  EXPECT_EQ(Values("ZARNKARTKH", "WField1"), QStringList({"00001", "00004", "00002", "00003"}));
  EXPECT_EQ(Values("ZARNKARTKH", "WField12").first(), "5");
  ExpectGoldenFiles("ZARNKARTKH", "kartonkh");
  // The second valuation and the K02 filter change both the assets listed and WField12.
  input.Valuation = 1;
  input.CostLocation = {true, "K02"};
  ASSERT_TRUE(WriteKartonKoltshReport(db.Db(), input, UserDir()));
  EXPECT_EQ(Values("ZARNKARTKH", "WField1"), QStringList({"00002", "00003"}));
  EXPECT_EQ(Values("ZARNKARTKH", "WField12").first(), "3");
}

TEST_F(Listings, PostingListTotalsEachTypeAndAccountGroup) {
  // Posting list for 2023: one group per item type and account group, with amounts per group.
  ASSERT_TRUE(WriteFeladReport(db.Db(), Year2023(), UserDir()));
  EXPECT_EQ(Values("ZARNKARTON", "WField10"),
            QStringList({"Beszerzés", "Aktíválás", "Értékcsökkenési leírás",
                         "Értékcsökkenési leírás", "Eladás"}));
  // Gross per group: purchase 450 000 and sale -800 000. The other groups move no gross.
  EXPECT_EQ(Values("ZARNKARTON", "WFSBV"),
            QStringList({"450 000.00", "0.00", "0.00", "0.00", "-800 000.00"}));
  // Depreciation is split into two groups, 320 000 and 135 000, and their sum 455 000 is the
  // depreciation total in WFieldS4.
  EXPECT_EQ(Values("ZARNKARTON", "WFSEcsV"),
            QStringList({"0.00", "0.00", "320 000.00", "135 000.00", "-340 000.00"}));
  EXPECT_EQ(Values("ZARNKARTON", "WFSN"),
            QStringList({"0.00", "450 000.00", "1 220 000.00", "315 000.00", "0.00"}));
  // The two depreciation groups belong to 00003 and 00001.
  EXPECT_EQ(Values("ZARNKARTON", "WFLeltszam").mid(2, 2), QStringList({"00003", "00001"}));
  // The even S fields hold the totals per type with the side named: gross for purchase (S0) and
  // activation (S2), and depreciation for the write-off (S4) and sale (S6).
  EXPECT_EQ(Values("ZARNKARTON", "WFieldS0"), QStringList({"450 000.00 Brutto"}));
  EXPECT_EQ(Values("ZARNKARTON", "WFieldS2"), QStringList({"0.00 Brutto"}));
  EXPECT_EQ(Values("ZARNKARTON", "WFieldS4"), QStringList({"455 000.00     ECS"}));
  EXPECT_EQ(Values("ZARNKARTON", "WFieldS6"), QStringList({"-340 000.00     ECS"}));
  // The odd S fields and SR, SD stay empty on this data.
  for (const char* empty : {"WFieldS1", "WFieldS3", "WFieldS5", "WFieldS7", "WFieldSR", "WFieldSD"})
    EXPECT_EQ(Values("ZARNKARTON", empty), QStringList({""})) << empty;
  ExpectGoldenFiles("ZARNKARTON", "felad");
  const QString page = Pdf("ZARNKARTON");
  for (const char* expected : {"KÖNYVELÉSI FELADÁS", "Időszak: 2023.01.01 - 2023.12.31",
                               "ÖSSZESEN:", "455 000.00 ECS", "450 000.00 Brutto"})
    EXPECT_TRUE(page.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                            << page.toStdString();

  // The second valuation prints its depreciation total without digit grouping, and names its basis
  // in WField3.
  TFeladInput tax = Year2023();
  tax.Valuation = 1;
  ASSERT_TRUE(WriteFeladReport(db.Db(), tax, UserDir()));
  EXPECT_EQ(Values("ZARNKARTON", "WFieldS4"), QStringList({"378000     ECS"}));
  EXPECT_EQ(Values("ZARNKARTON", "WField3"), QStringList({"   Adó törvény szerint    "}));

  // A single day without items gives no list, and the writer returns false.
  TFeladInput none = Year2023();
  none.DatumTol = none.DatumIg = QDate(2020, 6, 1);
  EXPECT_FALSE(WriteFeladReport(db.Db(), none, UserDir()));
}

// The per-type totals run a query of their own in the footer's handler; when it fails, the
// error is told and the list is printed without that footer.
TEST_F(Listings, PostingListWithAFailingTypeFooterStillPrints) {
  // Only the per-type totals read an item without a type; reading one fails.
  db.Exec(
      "INSERT INTO KARTTET (LELTSZAM, DATUM, TIPUS, ECSNSZ) VALUES ('00001', '2023-05-05', '', 1);"
      "CREATE FUNCTION HIBAS_ERTEK() RETURNS DOUBLE RETURN (SELECT 1 UNION ALL SELECT 2);"
      "RENAME TABLE KARTTET TO KARTTET_ALAP;"
      "CREATE VIEW KARTTET AS SELECT LELTSZAM, DATUM, TIPUS, BIZSZAM, SZOVEG, BRUTTONOV, "
      "BRUTTOCSOK, BRUTTO, ECSCSOKK, ECSNOV, ECS, NETTO, ECSCSSZ, IF(TIPUS = '', HIBAS_ERTEK(), "
      "ECSNSZ) ECSNSZ, ECSSZ, NETTOSZ, MENNYISEG, SORSZAM FROM KARTTET_ALAP");
  // The writer still reports success although one footer's query failed.
  ASSERT_TRUE(WriteFeladReport(db.Db(), Year2023(), UserDir()));
  // Exactly one message is shown: the error from the group handler, carrying the database's text.
  ASSERT_EQ(ui.Texts().size(), 1);
  EXPECT_TRUE(ui.Texts()[0].startsWith("Hiba Wgroup.stop -ban\nMySQL Error "))
      << ui.Texts()[0].toStdString();
  // All six groups are opened and closed, only the failed type footer WFooter2 is missing, and the
  // file still ends with the closing tags.
  const QString data = Data("ZARNKARTON");
  EXPECT_EQ(data.count("<GROUP "), 6);
  EXPECT_EQ(data.count("</GROUP>"), 6);
  EXPECT_FALSE(data.contains("<FOOTER ID=\"WFooter2\">"));
  EXPECT_TRUE(data.endsWith("</GROUP>\r\n</REPORT>\r\n"));
  const QString page = Pdf("ZARNKARTON");
  for (const char* expected : {"KÖNYVELÉSI FELADÁS", "00001", "ÖSSZESEN:"})
    EXPECT_TRUE(page.contains(QString::fromUtf8(expected))) << expected;
  // The grand total text does not reach the page.
  EXPECT_FALSE(page.contains(QStringLiteral("Végösszesen:")));
}

// Two assets share gross account 131 but differ in their depreciation and cost accounts.
TEST_F(Listings, PostingGroupsKeepAccountsApartAndLeaveItemsAsStored) {
  db.Exec(
      "INSERT INTO KARTFEJ (LELTSZAM, MEGNEV, FKSZSZAM, FKSZSZAMECS, FKSZECSKLTG, FKSZAKTEL) "
      "VALUES "
      "('00011', 'A', '131', '139', '5711', ''), ('00012', 'B', '131', '1395', '711', '')");
  // Both type 4 items fall on one day. The third item has an empty type.
  db.Exec(
      "INSERT INTO KARTTET (LELTSZAM, DATUM, TIPUS, ECSNSZ) VALUES "
      "('00011', '2020-12-31', '4', 10), ('00012', '2020-12-31', '4', 20), "
      "('00012', '2020-12-31', '', 5)");
  TFeladInput input = Year2023();
  input.DatumTol = input.DatumIg = QDate(2020, 12, 31);
  ASSERT_TRUE(WriteFeladReport(db.Db(), input, UserDir()));
  // The groups stay apart, 10.00 and 20.00 rather than one 30.00, because the depreciation
  // accounts differ.
  EXPECT_EQ(Values("ZARNKARTON", "WFSEcsV"), QStringList({"10.00", "20.00"}));
  // The item without a type is still stored after the report ran, and it is the only one.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM KARTTET WHERE TIPUS = ''"), "1");
}

TEST_F(Listings, CostLocationPostingListSubtotalsEachLocation) {
  ASSERT_TRUE(WriteFeladKhReport(db.Db(), Year2023(), UserDir()));
  // Ordered by cost location first: "4" with 139 makes a group in K01 and again in K02, each
  // totalling its own lines.
  EXPECT_EQ(Values("ZARNFELADKH", "WFKoltshely"),
            QStringList({"K01", "K02", "K02", "K02", "K02", "K02"}));
  // 240 000 in K01 plus 80 000 in K02 equals the 320 000 group of the plain posting list.
  const QStringList ecs{"240 000.00", "0.00", "0.00", "80 000.00", "135 000.00", "-340 000.00"};
  EXPECT_EQ(Values("ZARNFELADKH", "WFEcsKH"), ecs);
  // Each location group's subtotal equals its group value, since each group holds the lines of one
  // location.
  EXPECT_EQ(Values("ZARNFELADKH", "WFSEcsV"), ecs);
  EXPECT_EQ(Values("ZARNFELADKH", "WField10").value(0),
            QString::fromUtf8("Értékcsökkenési leírás"));
  // This report has no WFieldS4 field at all.
  EXPECT_EQ(Values("ZARNFELADKH", "WFieldS4"), QStringList());

  // The K01 filter keeps only 00001's lines.
  TFeladInput one = Year2023();
  one.CostLocation = {true, "K01"};
  ASSERT_TRUE(WriteFeladKhReport(db.Db(), one, UserDir()));
  EXPECT_EQ(Values("ZARNFELADKH", "WFLeltszam"), QStringList({"00001"}));
  ExpectGoldenFiles("ZARNFELADKH", "feladkh");
}

TEST_F(Listings, YearlySummaryClosesEachAccountAndClass) {
  // The yearly summary for 2023, with the third setting true.
  WriteOsszesReport(db.Db(), {"2023", QDate(2024, 1, 15), true}, "proba", UserDir());
  QStringList first;
  // For each field, the first and second account group's values are joined as "first/second".
  for (const char* f : {"WFSBRATH", "WFSBRNOV", "WFSBRCSOK", "WFSECSATH", "WFSECSNOV",
                        "WFSECSCSOKK", "WFSNETTOATH", "WFSNETTO"})
    first << Values("ZARNOSSZES", f).value(0) + "/" + Values("ZARNOSSZES", f).value(1);
  EXPECT_EQ(first, QStringList({"2000000/100000", "0/450000", "800000/0", "460000/100000",
                                "320000/135000", "340000/0", "1540000/0", "760000/315000"}));
  // Closing gross per account: 2 000 000 + 0 - 800 000 = 1 200 000, and 100 000 + 450 000 - 0 =
  // 550 000.
  EXPECT_EQ(Values("ZARNOSSZES", "WFFkszBrZaro"), QStringList({"1200000", "550000"}));
  // Closing depreciation: 460 000 + 320 000 - 340 000 = 440 000, and 100 000 + 135 000 - 0 = 235
  // 000.
  EXPECT_EQ(Values("ZARNOSSZES", "WFFkszEcsZaro"), QStringList({"440000", "235000"}));
  // Grand closing values: 1 200 000 + 550 000 = 1 750 000, and 440 000 + 235 000 = 675 000.
  EXPECT_EQ(Values("ZARNOSSZES", "WFVegBrZaro"), QStringList({"1750000"}));
  EXPECT_EQ(Values("ZARNOSSZES", "WFVegEcsZaro"), QStringList({"675000"}));
  EXPECT_EQ(Values("ZARNOSSZES", "WFSum13"), QStringList({"760 000.00"}));
  EXPECT_EQ(Values("ZARNOSSZES", "WFSum14"), QStringList({"315 000.00"}));
  // 760 000 + 315 000 = 1 075 000, the same net as the inventory list.
  EXPECT_EQ(Values("ZARNOSSZES", "WFSumossz"), QStringList({"1 075 000.00"}));
  EXPECT_EQ(Values("ZARNOSSZES", "WFSumosszM"), QStringList({"0.00"}));
  // The work table of the name "proba" remains after the run and holds the four assets.
  EXPECT_EQ(Count("SELECT COUNT(DISTINCT LSZ) FROM `WOSSZproba`"), "4");  // kept
  ExpectGoldenFiles("ZARNOSSZES", "osszes");
  const QString page = Pdf("ZARNOSSZES");
  for (const char* expected : {"Végösszesen", "Összes 13: 760 000.00", "Bruttó záró: 1750000"})
    EXPECT_TRUE(page.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                            << page.toStdString();

  // With the third setting false, the same year gives other closing values.
  WriteOsszesReport(db.Db(), {"2023", QDate(2024, 1, 15), false}, "proba", UserDir());
  EXPECT_EQ(Values("ZARNOSSZES", "WFFkszBrZaro").value(0), "-800000");
  EXPECT_EQ(Values("ZARNOSSZES", "WFFkszEcsZaro").value(0), "-20000");
  EXPECT_EQ(Values("ZARNOSSZES", "WFSumossz"), QStringList({"-465 000.00"}));

  // A year that is no year: an empty summary, nothing run on the items.
  WriteOsszesReport(db.Db(), {"23'x", QDate(2024, 1, 15), true}, "masik", UserDir());
  // No asset rows and a zero grand total.
  EXPECT_EQ(Values("ZARNOSSZES", "WFLSZ"), QStringList());
  EXPECT_EQ(Values("ZARNOSSZES", "WFVegBrZaro"), QStringList({"0"}));
  // No work table is left under the name "masik".
  EXPECT_EQ(Count("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                  "AND TABLE_NAME = 'WOSSZmasik'"),
            "0");
}

}  // namespace
