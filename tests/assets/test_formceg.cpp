/*
 * Drives the TFormceg dialog, which edits the CEG row and the PONTOSOK period grid of database
 * ZARNDAT001. It also copies a changed tax number to the CEGEK row of the company list in ZARN.
 * The fixture builds both databases from the program's create scripts. Tests either set values in
 * code and click buttons, or type key by key into a shown, active window, and then read the stored
 * rows with SQL. Messages the form would show are recorded by m_ui, so tests check its texts and
 * calls instead of dialogs. The last test runs DepreciationRun on the same database to tie the
 * precision codes to the computed lines.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app_globals.h"
#include "balance_recalc.h"
#include "custom_date_edit.h"
#include "db_edit.h"
#include "depreciation_run.h"
#include "edit_grid.h"
#include "exit_edit.h"
#include "field.h"
#include "formceg.h"
#include "gui_test_util.h"
#include "system_db_fixture.h"
#include "test_util.h"
#include "uni_sql_table.h"

namespace {

// Parses the form's dotted date text. A text that is not a real date gives an invalid QDate.
QDate D(const char* text) { return QDate::fromString(QString::fromLatin1(text), "yyyy.MM.dd"); }

// The company list ZARN with company 1 and its database ZARNDAT001.
class Formceg : public SystemDbTest {
 protected:
  void SetUp() override {
    SystemDbTest::SetUp();
    Exec("information_schema", "create database ZARN");
    Exec("ZARN", QString::fromUtf8(ReadFileBytes(ProgramDir() + "create/cre_cegek.sql")));
    // Company 1 starts with the tax text 'regi' in CEGEK, so a test can tell whether the form
    // overwrote it.
    Exec("ZARN", "insert into CEGEK values (1, 'Minta Kft.', 'regi')");
    Exec("information_schema", "create database ZARNDAT001");
    Exec("ZARNDAT001", QString::fromUtf8(ReadFileBytes(ProgramDir() + "create/create.sql")));
    // m_db1 connects only after ZARNDAT001 exists and holds its tables.
    m_db1.Connect();
  }
  // Ordering by the concatenation sorts by start date, because ISO dates sort correctly as text.
  QString Periods() {
    return Column("ZARNDAT001",
                  "select concat(PDATUM1, '/', PDATUM2, '/', PONTOS) from PONTOSOK order by 1")
        .join('|');
  }
  std::unique_ptr<TFormceg> Open() {
    // Shown without running modally, so the test keeps control and reads result() after a button
    // closes the form.
    auto form = std::make_unique<TFormceg>(m_db1, m_db0);
    form->show();
    return form;
  }
  // Shown and active, as the menu leaves it.
  std::unique_ptr<TFormceg> OpenActive() {
    auto form = Open();
    // Key presses reach the focused widget only once the window is active.
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    return form;
  }
  // Clicks into a cell of the periods grid and puts the caret at its start.
  static QWidget* ClickCell(TFormceg& form, int row, int column) {
    QWidget* cell = form.Grid->Cell(row, column);
    QTest::mouseClick(cell, Qt::LeftButton);
    // In a date edit, typing then overwrites the content from its first position.
    PressKey(cell, Qt::Key_Home);
    return cell;
  }
  enum class Confirm { F9, Enter, Click };
  // The three ways of confirming, tried in turn by the date test: F9, Enter on the form, and a
  // click on BtnOk.
  static void ConfirmBy(Confirm how, TFormceg& form) {
    if (how == Confirm::F9)
      PressKey(&form, Qt::Key_F9);
    else if (how == Confirm::Enter)
      PressKey(&form, Qt::Key_Return);
    else
      QTest::mouseClick(form.BtnOk, Qt::LeftButton);
  }
  // Grows the grid until it has one row per given row, then writes every grid row. A valid value
  // is set, while an invalid QVariant, or a grid row beyond the given ones, is cleared. An empty
  // string is a valid QVariant and is set as such, and a grid with no row at all gets none added.
  static void SetRows(TFormceg& form, const std::vector<std::array<QVariant, 3>>& rows) {
    while (form.Grid->LastRow() >= 0 && form.Grid->LastRow() + 1 < int(rows.size()))
      form.Grid->AddRow();
    for (int r = 0; r <= form.Grid->LastRow(); ++r)
      for (int c = 0; c < 3; ++c) {
        if (r < int(rows.size()) && rows[r][c].isValid())
          form.Grid->SetCellValue(r, c, rows[r][c]);
        else
          form.Grid->ClearCell(r, c);
      }
  }
};

TEST_F(Formceg, OpeningFillsTheDefaultsAndCancelKeepsOnlyTheDefaultPeriod) {
  auto form = Open();
  EXPECT_EQ(form->windowTitle(), "Cég fő adatai");
  EXPECT_EQ(form->Table1->State(), dsInsert);  // no CEG row yet
  // Opening has already stored the default period, and cancelling does not remove it.
  EXPECT_EQ(Periods(), "2000-01-01/2100-01-01/N");
  EXPECT_EQ(form->Grid->CellValue(0, 2).toString(), "N");
  EXPECT_EQ(form->Grid->CellValue(0, 0).toDate(), QDate(2000, 1, 1));
  form->BtnMegsem->click();
  EXPECT_EQ(form->result(), QDialog::Rejected);
  EXPECT_EQ(Value("ZARNDAT001", "select count(*) from CEG"), "0");

  // OK appends the company row.
  form = Open();
  form->Table1->FieldByName("CEGNEV")->SetAsString("Minta Kft.");
  form->BtnOk->click();
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(Column("ZARNDAT001", "select CEGNEV from CEG"), QStringList({"Minta Kft."}));
}

TEST_F(Formceg, PeriodsAreCheckedAndSavedWithUpperCaseCodes) {
  Exec("ZARNDAT001", "insert into CEG (CEGNEV, ADOSZAM) values ('Minta Kft.', '12345678-2-42')");
  auto form = Open();
  EXPECT_EQ(form->Table1->State(), dsEdit);
  // Row 2 starts on 2005-07-02 while row 1 ends on 2005-06-30. The day in between is refused with
  // a message naming row 2, the form stays open, and nothing is stored.
  SetRows(*form, {{D("2005.01.01"), D("2005.06.30"), "n"}, {D("2005.07.02"), D("2005.12.31"), ""}});
  form->BtnOk->click();
  EXPECT_EQ(m_ui.Texts(), QStringList({"Hibás dátum sorrend a 2.sorban"}));
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(Periods(), "2000-01-01/2100-01-01/N");

  m_ui.Clear();
  // Periods that follow each other day by day. On save, lowercase codes become upper case and the
  // empty code of row 2 is stored as N.
  SetRows(*form, {{D("2005.01.01"), D("2005.03.31"), "n"},
                  {D("2005.04.01"), D("2005.06.30"), ""},
                  {D("2005.07.01"), D("2005.12.31"), "h"}});
  form->BtnOk->click();
  EXPECT_TRUE(m_ui.Texts().isEmpty()) << m_ui.Texts().join('\n').toStdString();
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(Periods(), "2005-01-01/2005-03-31/N|2005-04-01/2005-06-30/N|2005-07-01/2005-12-31/H");
}

TEST_F(Formceg, AStoredBadCodeBlocksOnlyOk) {
  Exec("ZARNDAT001", "insert into CEG (CEGNEV) values ('Minta Kft.')");
  Exec("ZARNDAT001", "insert into PONTOSOK values ('2000-01-01', '2100-01-01', 'X')");
  auto form = Open();
  // Nothing was edited, yet OK refuses the stored code X. Cancel still closes the form and leaves
  // X stored.
  form->BtnOk->click();
  EXPECT_EQ(m_ui.Texts(), QStringList({"Nem megfelelő pontosság kód!"}));
  EXPECT_TRUE(form->isVisible());
  form->BtnMegsem->click();
  EXPECT_EQ(form->result(), QDialog::Rejected);
  EXPECT_EQ(Periods(), "2000-01-01/2100-01-01/X");
}

TEST_F(Formceg, PontosExitRefusesOtherCodes) {
  auto form = Open();
  auto* cell = static_cast<TExitEdit*>(form->Grid->Cell(0, 2));
  cell->setText("h");
  // Called directly on the code cell: h becomes H, while x is emptied with a message.
  form->PontosExit(cell);
  EXPECT_EQ(cell->text(), "H");
  cell->setText("x");
  form->PontosExit(cell);
  EXPECT_EQ(cell->text(), "");
  EXPECT_EQ(m_ui.Texts(), QStringList({"Hibás adat!"}));
}

TEST_F(Formceg, AChangedTaxNumberReachesTheCompanyList) {
  Exec("ZARNDAT001", "insert into CEG (CEGNEV, ADOSZAM) values ('Minta Kft.', '12345678-2-42')");
  auto form = Open();
  // With blanks instead of dashes, the company list keeps its old 'regi'.
  form->Table1->FieldByName("ADOSZAM")->SetAsString("12345678 2 42");
  form->BtnOk->click();
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(Value("ZARN", "select ADOSZ from CEGEK where SORSZAM = 1"), "regi");

  form = Open();
  // With dashes, the number is copied to CEGEK with the dashes removed, giving 12345679242.
  form->Table1->FieldByName("ADOSZAM")->SetAsString("12345679-2-42");
  form->BtnOk->click();
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(Value("ZARN", "select ADOSZ from CEGEK where SORSZAM = 1"), "12345679242");
}

// Everything typed key by key: the name and tax number as they are typed (no calculator, no
// decimal point), the periods from cell to cell with Tab.
TEST_F(Formceg, TypedCompanyDataAndPeriodsAreStoredAsTyped) {
  auto form = Open();
  const QString name = QString::fromUtf8("Minta Gépgyártó és Csiszoló Kft. 2k");
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  form->DBECEGNEV->setFocus(Qt::MouseFocusReason);
  TypeText(form.get(), name);
  PressKey(form.get(), Qt::Key_Tab);
  TypeText(form.get(), "12345678-2-42");
  // Focus is set on the first period cell by hand. From there Tab moves from cell to cell and on
  // into the next row.
  form->Grid->Cell(0, 0)->setFocus(Qt::MouseFocusReason);
  for (const char* cell : {"2005.01.01", "2005.06.30", "n", "2005.07.01", "2100.01.01", "h"}) {
    TypeText(form.get(), QString::fromLatin1(cell));
    PressKey(form.get(), Qt::Key_Tab);
  }
  // No message may have been raised while typing.
  EXPECT_TRUE(m_ui.Calls().isEmpty()) << m_ui.Texts().join('\n').toStdString();
  // Alt+R closes the form as accepted, like OK.
  PressKey(form.get(), Qt::Key_R, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }));
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(Column("ZARNDAT001", "select concat(CEGNEV, '/', ADOSZAM) from CEG"),
            QStringList({name + "/12345678-2-42"}));
  EXPECT_EQ(Periods(), "2005-01-01/2005-06-30/N|2005-07-01/2100-01-01/H");
  EXPECT_EQ(Value("ZARN", "select ADOSZ from CEGEK where SORSZAM = 1"), "12345678242");
}

// A date cell that shows no date stops every confirming way, the focus staying in the cell;
// whole dates typed into a new row are saved by each way.
TEST_F(Formceg, ADateCellThatIsNoDateStopsEveryConfirm) {
  Exec("ZARNDAT001", "insert into CEG (CEGNEV) values ('Minta Kft.')");
  Globals().CrTabMode = 2;
  QString stored = "2000-01-01/2100-01-01/N";
  int year = 2100;
  for (const Confirm how : {Confirm::F9, Confirm::Enter, Confirm::Click}) {
    SCOPED_TRACE(int(how));
    auto form = OpenActive();
    // The first empty grid row: one row per stored period, counted from the '|' separators.
    const int row = int(stored.count('|')) + 1;
    // 2105.06.31 and 2105.02.30 name no day. The third entry types 2105.06.3 and then 1, so the
    // invalid date is completed by a later keystroke.
    for (const QStringList& keys :
         QList<QStringList>{{"2105.06.31"}, {"2105.02.30"}, {"2105.06.3", "1"}}) {
      QWidget* cell = ClickCell(*form, row, 0);  // typed over from its start
      for (const QString& part : keys) TypeText(form.get(), part);
      ConfirmBy(how, *form);
      // A short wait, so a close triggered by the confirm would already have happened before the
      // checks.
      QTest::qWait(50);
      EXPECT_TRUE(form->isVisible()) << keys.join("").toStdString();
      EXPECT_TRUE(cell->hasFocus()) << keys.join("").toStdString();
      // The cell keeps the text exactly as typed.
      EXPECT_EQ(static_cast<TCustomDateEdit*>(cell)->Text(), keys.join(""));
      EXPECT_EQ(Periods(), stored);
    }
    // The date mended, the row filled in: saved.
    PressKey(form.get(), Qt::Key_Home);
    // Each new period starts the day after the last stored one: 2100.01.02 after the default
    // period's 2100-01-01 end, then 2101.01.01 after 2100.12.31, and so on.
    const QString from = year == 2100 ? "2100.01.02" : QString("%1.01.01").arg(year);
    const QString to = QString("%1.12.31").arg(year);
    for (const QString& text : {from, to, QString("h")}) {
      TypeText(form.get(), text);
      PressKey(form.get(), Qt::Key_Tab);
    }
    ConfirmBy(how, *form);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }))
        << m_ui.Texts().join('\n').toStdString();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // The expected stored row is in ISO form, with the code in upper case.
    stored += "|" + QString(from).replace('.', '-') + "/" + QString(to).replace('.', '-') + "/H";
    EXPECT_EQ(Periods(), stored);
    ++year;
  }
  EXPECT_TRUE(m_ui.Calls().isEmpty()) << m_ui.Texts().join('\n').toStdString();
}

// With Enter moving on, Enter goes from the name to the tax number and F9 saves.
TEST_F(Formceg, EnterMovesToTheNextFieldAndF9Saves) {
  Globals().CrTabMode = 1;
  auto form = OpenActive();
  // The name field has focus as soon as the form opens.
  ASSERT_TRUE(form->DBECEGNEV->hasFocus());
  TypeText(form.get(), "Minta Kft.");
  PressKey(form.get(), Qt::Key_Return);
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(form->DBEADOSZAM->hasFocus());
  TypeText(form.get(), "12345678-2-42");
  PressKey(form.get(), Qt::Key_F9);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }));
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(Column("ZARNDAT001", "select concat(CEGNEV, '/', ADOSZAM) from CEG"),
            QStringList({"Minta Kft./12345678-2-42"}));
  EXPECT_TRUE(m_ui.Calls().isEmpty()) << m_ui.Texts().join('\n').toStdString();
}

// A period row with a code but no dates, typed now or stored so before, is named by its row
// until it is cleared; a wholly empty row is no row.
TEST_F(Formceg, APeriodRowWithOnlyACodeIsNamedUntilCleared) {
  Exec("ZARNDAT001", "insert into CEG (CEGNEV) values ('Minta Kft.')");
  Globals().CrTabMode = 2;
  struct Case {
    const char* stored;  // a row stored before, or none
    int row;             // the grid row of the code
  };
  // The first case types H into the empty row after the default period. The second stores a
  // 1900-01-01 row, which sorts first and so lands in row 0.
  for (const Case& c : {Case{nullptr, 1}, Case{"('1900-01-01', '1900-01-01', 'H')", 0}}) {
    SCOPED_TRACE(c.row);
    m_ui.Clear();
    if (c.stored) Exec("ZARNDAT001", QString("insert into PONTOSOK values ") + c.stored);
    auto form = OpenActive();
    if (c.stored) {
      // 1900-01-01 is shown as the date edit's empty text, so the stored row looks like a code
      // without dates.
      EXPECT_EQ(static_cast<TCustomDateEdit*>(form->Grid->Cell(0, 0))->Text(),
                TCustomDateEdit::EmptyText);
      EXPECT_EQ(static_cast<TCustomDateEdit*>(form->Grid->Cell(0, 1))->Text(),
                TCustomDateEdit::EmptyText);
    } else {
      ClickCell(*form, c.row, 2);
      TypeText(form.get(), "H");
    }
    const QString before = Periods();
    PressKey(form.get(), Qt::Key_F9);
    EXPECT_EQ(
        m_ui.Texts(),
        QStringList(
            {QString::fromUtf8("Hiányzik a dátum az időszakok %1. sorában!").arg(c.row + 1)}));
    EXPECT_TRUE(form->isVisible());
    // Focus goes to that row's start-date cell.
    EXPECT_TRUE(form->Grid->Cell(c.row, 0)->hasFocus());
    EXPECT_EQ(Periods(), before);

    QWidget* code = ClickCell(*form, c.row, 2);
    // Deleting the code empties the row, which is then not saved. Only the default period remains,
    // and the stored 1900 row is gone too.
    PressKey(code, Qt::Key_Delete);
    PressKey(form.get(), Qt::Key_F9);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }));
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(Periods(), "2000-01-01/2100-01-01/N");

    form = OpenActive();
    PressKey(form.get(), Qt::Key_F9);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }));
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // The only recorded call is the message from earlier in this case, after m_ui.Clear at its
    // start. The empty grid rows produce none.
    EXPECT_EQ(m_ui.Calls().size(), 1) << m_ui.Texts().join('\n').toStdString();
  }
}

// The form captions each precision code as the computation counts it; a December period
// typed with the daily code "4" gives the month's write-off counted by days, the quarterly
// code "N" none (the piece moves to whole quarters and nothing is left of it).
TEST_F(Formceg, PrecisionCodesAreCaptionedAsTheyCount) {
  Exec("ZARNDAT001", "insert into CEG (CEGNEV) values ('Minta Kft.')");
  Exec("ZARNDAT001",
       "insert into KARTFEJ (LELTSZAM, MEGNEV, TI) values ('00001', 'Szoftver licenc', 'I')");
  // Acquisition and activation on 2025-11-10 with a gross of 365000, and 20% rates for 2025.
  Exec("ZARNDAT001",
       "insert into KARTTET (LELTSZAM, DATUM, TIPUS, BRUTTONOV) values "
       "('00001', '2025-11-10', '0', 365000), ('00001', '2025-11-10', '2', 0)");
  Exec("ZARNDAT001", "insert into KULCSOK values ('00001', 2025, 20, 20)");
  m_db1.Connect();
  RecalcAllBalances(m_db1);
  QStringList messages;
  const auto sink = [&](const QString& m) { messages << m; };
  // November run: 21 days of 365000 × 20% / 365 = 4200, checked at the end.
  DepreciationRun(m_db1).Run(QDate(2025, 11, 30), {}, false, sink);
  RecalcAllBalances(m_db1);

  const struct {
    const char* code;
    const char* lines;  // of the run for 2025.12.31
  } cases[] = {{"4", "2025-12-01/2025-12-31/31/6200/6200"}, {"N", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    auto form = OpenActive();
    QStringList labels;
    for (const QLabel* label : form->findChildren<QLabel*>()) labels << label->text();
    EXPECT_TRUE(labels.contains(QString::fromUtf8("N - Negyedéves\nH - Havi\n4 - Napi")))
        << labels.join(" | ").toStdString();
    // The grid's only row gets December dates typed over its old ones. End and Backspace remove
    // its old code before the case's code is typed.
    ClickCell(*form, 0, 0);
    for (const char* cell : {"2025.12.01", "2025.12.31"}) {
      TypeText(form.get(), QString::fromLatin1(cell));
      PressKey(form.get(), Qt::Key_Tab);
    }
    PressKey(form->Grid->Cell(0, 2), Qt::Key_End);
    PressKey(form->Grid->Cell(0, 2), Qt::Key_Backspace);
    TypeText(form.get(), QString::fromLatin1(c.code));
    PressKey(form.get(), Qt::Key_F9);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }))
        << m_ui.Texts().join('\n').toStdString();
    EXPECT_EQ(Periods(), QStringLiteral("2025-12-01/2025-12-31/") + c.code);

    // Reruns with deleteLater, so the second case replaces the first case's December lines. Code 4
    // gives 31 days: 365000 × 20% × 31/365 = 6200.
    DepreciationRun(m_db1).Run(QDate(2025, 12, 31), {}, true, sink);
    RecalcAllBalances(m_db1);
    EXPECT_EQ(Column("ZARNDAT001",
                     "select concat_ws('/', DATUMTOL, DATUMIG, NAPOK, ECSSZ, ECSA) from SZAMITAS "
                     "where ECSDATUM = '2025-12-31'")
                  .join(' ')
                  .toStdString(),
              c.lines);
  }
  // The November line survives both December reruns.
  EXPECT_EQ(Column("ZARNDAT001",
                   "select concat_ws('/', DATUMTOL, DATUMIG, NAPOK, ECSSZ, ECSA) from SZAMITAS "
                   "where ECSDATUM = '2025-11-30'"),
            QStringList({"2025-11-10/2025-11-30/21/4200/4200"}));
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
  EXPECT_TRUE(m_ui.Calls().isEmpty()) << m_ui.Texts().join('\n').toStdString();
}

}  // namespace
