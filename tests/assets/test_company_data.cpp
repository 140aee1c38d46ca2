/*
 * Exercises the company-data helpers in two layers. The first layer runs the precision-period row
 * checks on plain vectors: date errors, a code without dates, and code normalisation. The second
 * layer runs against a test database: the default period, the saving of the CEG row together with
 * the PONTOSOK periods, and the merging of periods changed by another connection. The database
 * tests put CEG in edit with EditCompanyRow and take the periods the form would show with
 * LoadPeriods. That snapshot goes to SaveCompanyData as the baseline. When another connection has
 * changed the stored data, it throws ERowChanged and fills in the current periods, which
 * MergePeriods combines with what was typed.
 */
#include <gtest/gtest.h>

#include "company_data.h"
#include "exceptions.h"
#include "test_database.h"
#include "test_util.h"
#include "uni_sql_query.h"
#include "uni_sql_table.h"

namespace {

// Parses the dotted form used by the cases; text in any other shape gives an invalid QDate, which
// the checks treat as a missing date.
QDate D(const char* text) { return QDate::fromString(QString::fromLatin1(text), "yyyy.MM.dd"); }

// Row numbers in the messages are 1-based and count empty rows too. The third-from-last case
// reports its gap on row 3, not row 2, because the empty row in between keeps its place.
TEST(CompanyData, PeriodRowChecksReportEveryFailingRowInOrder) {
  struct Case {
    std::vector<TPrecisionPeriod> rows;
    QStringList errors;
  };
  // The second case differs from the first only by one day (06.30 then 07.02), so consecutive
  // periods must follow each other without a gap.
  const Case cases[] = {
      {{{D("2005.01.01"), D("2005.06.30"), "N"}, {D("2005.07.01"), D("2005.12.31"), "H"}}, {}},
      {{{D("2005.01.01"), D("2005.06.30"), "N"}, {D("2005.07.02"), D("2005.12.31"), "N"}},
       {"Hibás dátum sorrend a 2.sorban"}},
      {{{D("2005.12.31"), D("2005.01.01"), "N"}}, {"Hibás dátum viszonyok a 1.sorban"}},
      {{{D("2005.01.01"), QDate(), "N"}}, {"Hibás dátum viszonyok a 1.sorban"}},
      // An empty row is no period, before the first one as between two.
      {{{D("2005.01.01"), D("2005.06.30"), "N"}, {}, {D("2005.07.01"), D("2005.12.31"), "N"}}, {}},
      {{{}, {D("2005.01.01"), D("2005.06.30"), "N"}}, {}},
      {{{D("2005.01.01"), D("2005.06.30"), "N"}, {}, {D("2005.07.02"), D("2005.12.31"), "N"}},
       {"Hibás dátum sorrend a 3.sorban"}},
      {{{QDate(), D("2005.06.30"), "N"}}, {"Az első dátum nem megfelelő a 1.sorban"}},
      // Every failing row is reported, each check in its turn.
      {{{D("2005.12.31"), D("2005.01.01"), "N"},
        {QDate(), D("2006.01.01"), "N"},
        {D("2007.01.01"), D("2007.12.31"), "N"}},
       {"Hibás dátum viszonyok a 1.sorban", "Az első dátum nem megfelelő a 2.sorban",
        "Hibás dátum sorrend a 3.sorban"}},
  };
  // Whole lists are compared, so both the number of messages and their order matter.
  for (const Case& c : cases) EXPECT_EQ(PeriodDateErrors(c.rows), c.errors);
}

// PeriodMissingDate gives the 0-based index of the first row that has a code but lacks a date,
// skipping empty rows; the message turns index 2 into the 3rd row.
TEST(CompanyData, ACodeWithoutItsDatesIsNamedByItsRow) {
  const std::vector<TPrecisionPeriod> rows{{D("2005.01.01"), D("2005.12.31"), "N"},
                                           {},
                                           {QDate(), QDate(), "H"},
                                           {D("2006.01.01"), QDate(), "N"}};
  EXPECT_EQ(PeriodMissingDate(rows), 2);
  EXPECT_EQ(MissingDateMessage(2), "Hiányzik a dátum az időszakok 3. sorában!");
  // A start date alone is not enough: the row also needs its end date to pass.
  EXPECT_EQ(PeriodMissingDate({rows[3]}), 0);
  // -1 means no such row; a code of only a blank counts as no code.
  EXPECT_EQ(PeriodMissingDate({rows[0], rows[1], {QDate(), QDate(), " "}}), -1);
}

// NormalizePeriodCodes edits the rows in place and returns false when a code is not accepted.
TEST(CompanyData, CodesAreUpperCasedAndAnEmptyOneTakesTheCodeAbove) {
  std::vector<TPrecisionPeriod> rows{{D("2005.01.01"), D("2005.03.31"), "n"},
                                     {D("2005.04.01"), D("2005.06.30"), ""},
                                     {D("2005.07.01"), D("2005.12.31"), "h"},
                                     {}};
  EXPECT_TRUE(NormalizePeriodCodes(rows));
  EXPECT_EQ(rows[0].Code, "N");
  EXPECT_EQ(rows[1].Code, "N");
  EXPECT_EQ(rows[2].Code, "H");
  EXPECT_TRUE(rows[3].Empty());  // an empty row stays empty

  // On the first row there is no code above to copy, and the blank code becomes "N".
  std::vector<TPrecisionPeriod> first{{D("2005.01.01"), D("2005.12.31"), " "}};
  EXPECT_TRUE(NormalizePeriodCodes(first));
  EXPECT_EQ(first[0].Code, "N");
  std::vector<TPrecisionPeriod> bad{{D("2005.01.01"), D("2005.12.31"), "x"}};
  EXPECT_FALSE(NormalizePeriodCodes(bad));
}

// Each test gets its own database with fresh company tables; SetUp stops the test if the database
// could not be reached.
class CompanyDataDb : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db.Ok());
    db.CreateCompanyTables();
  }
  QString Periods() { return Rows("SELECT PDATUM1, PDATUM2, PONTOS FROM PONTOSOK ORDER BY 1"); }
  // Flattens a result set for comparison: fields joined by '/', rows by '|'.
  QString Rows(const QString& sql) {
    TUniSQLQuery q;
    q.SetDatabase(&db.Db());
    q.SetSQL(sql);
    q.Open();
    QStringList rows;
    for (q.First(); !q.Eof(); q.Next()) {
      QStringList values;
      for (int i = 0; i < q.FieldCount(); ++i)
        values << (q.Fields(i)->DataType() == ftDate ? q.Fields(i)->AsDate().toString("yyyy-MM-dd")
                                                     : q.Fields(i)->AsString());
      rows << values.join('/');
    }
    return rows.join('|');
  }
  TestDatabase db;
};

// Calling it twice leaves one row, so it inserts only into an empty table.
TEST_F(CompanyDataDb, DefaultPeriodOnlyIntoAnEmptyTable) {
  EnsureDefaultPeriod(db.Db());
  EnsureDefaultPeriod(db.Db());
  EXPECT_EQ(Periods(), "2000-01-01/2100-01-01/N");
}

// The first save must fail as a whole: neither the company row nor the periods may change, and the
// table stays in edit with what was typed so the user can save again.
TEST_F(CompanyDataDb, CompanyRowAndPeriodsAreSavedAsOnePieceOfWork) {
  db.Exec("INSERT INTO CEG (CEGNEV, ADOSZAM) VALUES ('Régi Kft.', '1')");
  db.Exec("INSERT INTO PONTOSOK VALUES ('2000-01-01', '2100-01-01', 'N')");
  TUniSQLTable ceg;
  ceg.SetDatabase(&db.Db());
  ceg.SetTablename("CEG");
  ceg.Open();
  EditCompanyRow(ceg);
  ceg.FieldByName("CEGNEV")->SetAsString("Új Kft.");
  const std::vector<TPrecisionPeriod> periods{
      {D("2005.01.01"), D("2005.06.30"), "H"}, {}, {D("2005.07.01"), D("2005.12.31"), "4"}};

  // The server refuses the periods: the company row and the periods stay as they were.
  db.Exec(
      "CREATE TRIGGER PONTOSOK_TILT BEFORE INSERT ON PONTOSOK FOR EACH ROW "
      "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'tiltva'");
  // The snapshot is taken before either save and serves as the baseline for both. The failed save
  // changed nothing stored, so the same baseline is still valid for the second one.
  const std::vector<TPrecisionPeriod> read = LoadPeriods(db.Db());
  EXPECT_THROW(SaveCompanyData(ceg, read, periods), Exception);
  EXPECT_EQ(Rows("SELECT CEGNEV FROM CEG"), "Régi Kft.");
  EXPECT_EQ(Periods(), "2000-01-01/2100-01-01/N");
  EXPECT_EQ(ceg.State(), dsEdit);
  EXPECT_EQ(ceg.FieldByName("CEGNEV")->AsString(), "Új Kft.");

  db.Exec("DROP TRIGGER PONTOSOK_TILT");
  SaveCompanyData(ceg, read, periods);
  EXPECT_EQ(Rows("SELECT CEGNEV FROM CEG"), "Új Kft.");
  // The empty middle row is not stored, and the old 2000–2100 period is replaced rather than kept.
  EXPECT_EQ(Periods(), "2005-01-01/2005-06-30/H|2005-07-01/2005-12-31/4");
}

// Another workstation changed the company row and the periods while the form was open: nothing
// is written; the row shows the other's change with what was typed, the periods as they now stand
// with the user's own changes; the next save stores both.
TEST_F(CompanyDataDb, CompanyDataChangedElsewhereIsNotWrittenOver) {
  db.Exec("INSERT INTO CEG (CEGNEV, ADOSZAM) VALUES ('Régi Kft.', '1')");
  db.Exec(
      "INSERT INTO PONTOSOK VALUES ('2000-01-01', '2004-12-31', 'N'), "
      "('2005-01-01', '2100-01-01', 'N')");
  TUniSQLTable ceg;
  ceg.SetDatabase(&db.Db());
  ceg.SetTablename("CEG");
  ceg.Open();
  EditCompanyRow(ceg);
  const std::vector<TPrecisionPeriod> read = LoadPeriods(db.Db());
  ceg.FieldByName("CEGNEV")->SetAsString("Új Kft.");
  std::vector<TPrecisionPeriod> typed = read;
  typed[0].Code = "H";
  // A second connection stands for the other workstation; its changes are committed before this
  // side saves.
  const auto other = db.Connect();
  RunStatements(*other,
                "UPDATE CEG SET ADOSZAM = '12345678'; UPDATE PONTOSOK SET PONTOS = '4' WHERE "
                "PDATUM1 = '2005-01-01'");
  // A checksum of both tables proves afterwards that the failed save wrote nothing at all.
  const QString stored = Rows("CHECKSUM TABLE CEG, PONTOSOK");

  std::vector<TPrecisionPeriod> now;
  // On conflict the periods as they now stand are returned through the last argument.
  EXPECT_THROW(SaveCompanyData(ceg, read, typed, &now), ERowChanged);
  EXPECT_EQ(Rows("CHECKSUM TABLE CEG, PONTOSOK"), stored);
  EXPECT_EQ(ceg.State(), dsEdit);
  EXPECT_EQ(ceg.FieldByName("CEGNEV")->AsString(), "Új Kft.");
  // The edited row was refreshed: the other connection's tax number is shown beside the name typed
  // here.
  EXPECT_EQ(ceg.FieldByName("ADOSZAM")->AsString(), "12345678");
  // Row 0 was changed here and keeps "H"; row 1 was changed only there and takes "4".
  const std::vector<TPrecisionPeriod> shown = MergePeriods(read, typed, now);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].Code, "H");
  EXPECT_EQ(shown[1].Code, "4");

  // The current periods become the new baseline, so this save no longer sees a conflict.
  SaveCompanyData(ceg, now, shown);
  EXPECT_EQ(Rows("SELECT CEGNEV, ADOSZAM FROM CEG"), "Új Kft./12345678");
  EXPECT_EQ(Periods(), "2000-01-01/2004-12-31/H|2005-01-01/2100-01-01/4");
}

// The merge keeps each change made here; elsewhere it takes the stored state.
TEST(CompanyData, PeriodsChangedElsewhereKeepTheUsersOwnChanges) {
  const std::vector<TPrecisionPeriod> read{{D("2000.01.01"), D("2004.12.31"), "N"},
                                           {D("2005.01.01"), D("2100.01.01"), "N"}};
  // Renders each period as years plus code so a case can be compared as one string.
  const auto text = [](const std::vector<TPrecisionPeriod>& rows) {
    QStringList out;
    for (const TPrecisionPeriod& p : rows)
      out << p.From.toString("yyyy") + "-" + p.To.toString("yyyy") + "/" + p.Code;
    return out.join(' ');
  };
  // In the second case the rows were joined into one here, so the other side's change to the
  // removed row is lost. In the third case both the row added here and the code changed there
  // survive.
  const struct {
    const char* what;
    std::vector<TPrecisionPeriod> typed, now;
    const char* merged;
  } cases[] = {
      {"untouched: as now",
       read,
       {{D("2000.01.01"), D("2009.12.31"), "N"}, {D("2010.01.01"), D("2100.01.01"), "H"}},
       "2000-2009/N 2010-2100/H"},
      {"a row removed here, another changed there",
       {{D("2000.01.01"), D("2100.01.01"), "N"}, {}},
       {{D("2000.01.01"), D("2004.12.31"), "N"}, {D("2005.01.01"), D("2100.01.01"), "4"}},
       "2000-2100/N"},
      {"a row added here",
       {read[0], read[1], {D("2101.01.01"), D("2200.01.01"), "H"}},
       {{D("2000.01.01"), D("2004.12.31"), "4"}, read[1]},
       "2000-2004/4 2005-2100/N 2101-2200/H"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(text(MergePeriods(read, c.typed, c.now)), QString::fromLatin1(c.merged)) << c.what;
}

}  // namespace
