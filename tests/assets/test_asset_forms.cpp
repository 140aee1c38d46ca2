/*
 * GUI tests of the asset forms on a test database. TFormFej holds the asset and its rates,
 * TFormkarttet the items, TFormECSszamito the run before a sale, plus the help window. A modal
 * form is driven by a handler registered with OnNextModal before the call that opens it; a handler
 * registers the next one before pressing the button that opens the next form. Message-box answers
 * are queued in ScriptedUi in the order the code asks for them. What was saved is then read back
 * from KARTFEJ, KARTTET and KULCSOK with SQL.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>

#include "app_globals.h"
#include "asset_commands.h"
#include "balance_recalc.h"
#include "date_edit.h"
#include "db_browser.h"
#include "db_ftedit.h"
#include "edit_grid.h"
#include "form_ecsszamito.h"
#include "form_fej.h"
#include "form_karttet.h"
#include "form_setup.h"
#include "gui_test_util.h"
#include "help_window.h"
#include "report_renderer.h"
#include "scripted_ui.h"
#include "test_database.h"
#include "test_util.h"
#include "uni_sql_query.h"
#include "uni_sql_table.h"

namespace {

class AssetForms : public ::testing::Test {
 protected:
  // Each test gets fresh company tables and one CEG row. The user and program directories are
  // pointed at a temporary directory and the build directory, with a trailing slash. The
  // renderer's external run is replaced by one that reports success. TearDown puts all three back.
  void SetUp() override {
    ASSERT_TRUE(db.Ok());
    db.CreateCompanyTables();
    db.Exec("INSERT INTO CEG (CEGNEV) VALUES ('Próba Kft.')");
    savedUserDir = Globals().UserDir;
    savedProgramDir = Globals().ProgramDir;
    Globals().UserDir = userDir.path() + "/";
    Globals().ProgramDir = BinDir() + "/";
    savedRun = SetRendererRunAndWait([](const QString&, const QStringList&) { return true; });
  }
  void TearDown() override {
    SetRendererRunAndWait(savedRun);
    Globals().UserDir = savedUserDir;
    Globals().ProgramDir = savedProgramDir;
  }
  QString Value(const QString& sql) { return db.Value(sql); }
  // The asset form's list set up for an item action, standing on an asset.
  void OpenOn(TFormFej& form, char action, const char* extra1, const QString& number) {
    form.ActionCode = QLatin1Char(action);
    form.DBBrowser1->Extra1 = QString::fromUtf8(extra1);
    form.OpenTable();
    for (form.Table1->First(); !form.Table1->Eof(); form.Table1->Next())
      if (form.Table1->FieldByName("LELTSZAM")->AsString() == number) return;
    ADD_FAILURE() << "no asset " << number.toStdString();
  }
  // Two pieces bought 2004.03.10 for 1,000,000, activated 2004.07.01, rates 14.5/20.
  void ActivatedPair() {
    // Purchase (type 0) of 2 pieces and activation (type 2), with rates for 2004 and 2005.
    // RecalcAllBalances then fills the derived columns the sale tests read.
    db.Exec(
        "INSERT INTO KARTFEJ (LELTSZAM, MEGNEV, MARERTEK) VALUES ('00001', 'Eszterga', 100000)");
    db.Exec(
        "INSERT INTO KARTTET (LELTSZAM, DATUM, TIPUS, BRUTTONOV, MENNYISEG) VALUES "
        "('00001', '2004-03-10', '0', 1000000, 2), ('00001', '2004-07-01', '2', 0, 0)");
    db.Exec("INSERT INTO KULCSOK VALUES ('00001', 2004, 14.5, 20), ('00001', 2005, 14.5, 20)");
    RecalcAllBalances(db.Db());
  }
  // Set and Get work on the current row of the item form's table.
  static void Set(TFormkarttet* f, const char* field, double value) {
    f->TableTETEL->FieldByName(QString::fromLatin1(field))->SetAsFloat(value);
  }
  static double Get(TFormkarttet* f, const char* field) {
    return f->TableTETEL->FieldByName(QString::fromLatin1(field))->AsFloat();
  }

  TestDatabase db;
  ScriptedUi ui;
  QTemporaryDir userDir;
  QString savedUserDir, savedProgramDir;
  TRunAndWait savedRun;
};

// Clicks the link to href in the help window, as a user does: brought into view, then pressed
// and released on its text through the window system (a window blocked by a modal form takes
// no click). False when the page has no such link.
bool ClickLink(QTextBrowser* browser, const QString& href) {
  // Walks every fragment of every block until one is an anchor to href. The click goes to the
  // middle of that fragment, after the cursor has scrolled it into view. cursorRect is in viewport
  // coordinates, so it is mapped to the browser before the click goes through the window handle.
  for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.charFormat().isAnchor() || fragment.charFormat().anchorHref() != href) continue;
      QTextCursor cursor(browser->document());
      cursor.setPosition(fragment.position() + fragment.length() / 2);
      browser->setTextCursor(cursor);
      browser->ensureCursorVisible();
      const QPoint point =
          browser->viewport()->mapTo(browser, browser->cursorRect(cursor).center());
      QTest::mouseClick(browser->windowHandle(), Qt::LeftButton, {}, point);
      return true;
    }
  return false;
}

}  // namespace

// F1 on the asset form where no program of the desktop shows HTML: the page of the form in the
// program's own help window, over the modal form and taking the mouse; its link to the
// contents leads there, and the contents' links lead on to the pages.
TEST_F(AssetForms, F1ShowsTheFormsPageInTheProgramsOwnHelpWindow) {
  WindowedHelp help(BinDir() + "/help");
  // SetHelp returns the viewer it replaces, so the test can restore it after the loop.
  HelpViewer* previous = SetHelp(&help);
  UrlRecorder desktop;  // stands in for the desktop's opener: nothing may go there
  QStringList pages;
  // Describes the help window as "file title", or says that none is visible.
  const auto page = [&] {
    HelpWindow* window = help.Window();
    return window && window->isVisible()
               ? QFileInfo(window->source().toLocalFile()).fileName() + " " + window->windowTitle()
               : QString("no help window");
  };
  OnNextModal([&](QWidget* w) {
    auto* form = dynamic_cast<TFormFej*>(w);
    ASSERT_TRUE(form);
    PressKey(form, Qt::Key_F1);
    // F1 opens the help window without blocking the form, so the test waits for it to become
    // visible.
    ASSERT_TRUE(QTest::qWaitFor([&] { return help.Window() && help.Window()->isVisible(); }));
    pages << page();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help.Window()));
    // The program minimised and restored with the help open: the help is back as it was.
    MinimizeAll();
    QTest::qWait(20);
    RestoreAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !help.Window()->isMinimized(); }, 2000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help.Window()));
    EXPECT_EQ(page(), pages.last());
    EXPECT_TRUE(ClickLink(help.Window(), "index.html"));
    pages << page();
    EXPECT_TRUE(ClickLink(help.Window(), "3010.html"));
    pages << page();
    help.Window()->close();
    // Rejecting the form ends NewAssetLoop without a further question, as the empty ui.Calls()
    // check at the end confirms.
    form->reject();
  });
  NewAssetLoop(db.Db(), nullptr);
  SetHelp(previous);
  EXPECT_EQ(pages, (QStringList{QString::fromUtf8("1010.html Új eszköz felvitele – Súgó"),
                                QString::fromUtf8("index.html Tartalom – Súgó"),
                                QString::fromUtf8("3010.html ÉCS számítás – Súgó")}));
  EXPECT_TRUE(desktop.opened.isEmpty());
  EXPECT_TRUE(ui.Calls().isEmpty());
}

TEST_F(AssetForms, NewAssetLoopSavesTheAssetItsRatesAndTheActivation) {
  // With 00009, 00010 and A12 already present, the new asset is offered 00011.
  db.Exec("INSERT INTO KARTFEJ (LELTSZAM) VALUES ('00009'), ('00010'), ('A12')");
  // Two answers in order: true to activating now, then No to recording another asset.
  ui.Answer(true).Answer(mbNo);  // activate now; no further asset
  bool itemShown = false;
  OnNextModal([&](QWidget* w) {
    auto* form = dynamic_cast<TFormFej*>(w);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(),
              QString::fromUtf8("Tárgyieszközök/Immateriális javak főadatok (FELVITEL)"));
    EXPECT_EQ(form->EditMennyiseg->text(), "0");
    TUniSQLTable* t = form->Table1;
    EXPECT_EQ(t->FieldByName("LELTSZAM")->AsString(), "00011");
    t->FieldByName("MEGNEV")->SetAsString("Eszterga");
    t->FieldByName("BESZKELT")->SetAsDate(QDate(2010, 5, 20));
    t->FieldByName("BESZERTEK")->SetAsFloat(1000000);
    t->FieldByName("ELHASZNA")->SetAsString("7");
    t->FieldByName("ELHASZN")->SetAsInteger(8);
    // LivesLeft fills the rate grid. Its 9 rows are all saved to KULCSOK, and the total of 9 shows
    // that no extra empty row was written.
    form->LivesLeft();
    EXPECT_EQ(form->RateRows().size(), 9);
    // Registered before BtnOkClick, because OK opens the activation item modally. The item's date
    // is prefilled from the purchase date.
    OnNextModal([&](QWidget* w2) {
      auto* item = dynamic_cast<TFormkarttet*>(w2);
      ASSERT_TRUE(item);
      itemShown = true;
      EXPECT_EQ(item->LabelTipus->text(), QString::fromUtf8("Aktiválás"));
      EXPECT_EQ(item->TableTETEL->FieldByName("DATUM")->AsDate(), QDate(2010, 5, 20));
      item->BtnOkClick();
    });
    form->BtnOkClick();
  });
  NewAssetLoop(db.Db(), nullptr);
  EXPECT_TRUE(itemShown);
  EXPECT_EQ(Value("SELECT CONCAT(ELHASZNA, '/', ELHASZN, '/', AKTKELT) FROM KARTFEJ WHERE "
                  "LELTSZAM='00011'"),
            "7/8/2010-05-20");
  EXPECT_EQ(Value("SELECT COUNT(*) FROM KULCSOK WHERE LELTSZAM='00011'"), "9");
  EXPECT_EQ(Value("SELECT COUNT(*) FROM KULCSOK"), "9");  // no placeholder row
  // The two KARTTET rows in SORSZAM order are the purchase (type 0) and the activation (type 2)
  // carrying the gross amount. The cast keeps GROUP_CONCAT's result as text.
  EXPECT_EQ(
      Value("SELECT CAST(GROUP_CONCAT(CONCAT(TIPUS,' ',DATUM,' ',MENNYISEG,' ',SZOVEG,' ',NETTO) "
            "ORDER BY SORSZAM SEPARATOR '|') AS CHAR(300)) FROM KARTTET"),
      QString::fromUtf8("0 2010-05-20 0.00 beszerzés 0|2 2010-05-20 0.00 Aktiválás 1000000"));
  // Every queued answer was used, so no question was skipped.
  EXPECT_EQ(ui.PendingAnswers(), 0);
}

// OK, activate: Yes, the item: OK, another: Yes; OK, activate: No, another: No.
TEST_F(AssetForms, NewAssetLoopRecordsTwoAssetsAndLeavesNoTableLocked) {
  ui.Answer(true).Answer(mbYes).Answer(false).Answer(mbNo);
  auto fill = [](TFormFej* form, const char* name) {
    TUniSQLTable* t = form->Table1;
    t->FieldByName("MEGNEV")->SetAsString(QString::fromLatin1(name));
    t->FieldByName("BESZKELT")->SetAsDate(QDate(2021, 3, 15));
    t->FieldByName("BESZERTEK")->SetAsFloat(500000);
    t->FieldByName("ELHASZNA")->SetAsString("5");
    t->FieldByName("ELHASZN")->SetAsInteger(5);
    form->LivesLeft();
    form->BtnOkClick();
  };
  // The item handler is registered before the first fill presses OK, because OK opens the item
  // form. The item handler registers the second asset's handler before its own OK. After that the
  // loop asks about another asset and opens a new asset form.
  OnNextModal([&](QWidget* w) {
    OnNextModal([&](QWidget* w2) {
      auto* item = dynamic_cast<TFormkarttet*>(w2);
      ASSERT_TRUE(item);
      item->BtnOkClick();
      OnNextModal([&](QWidget* w3) { fill(dynamic_cast<TFormFej*>(w3), "Second"); });
    });
    fill(dynamic_cast<TFormFej*>(w), "First");
  });
  NewAssetLoop(db.Db(), nullptr);
  EXPECT_EQ(ui.PendingAnswers(), 0);
  EXPECT_EQ(Rows(db, "SELECT LELTSZAM, MEGNEV, AKTKELT FROM KARTFEJ ORDER BY LELTSZAM"),
            QStringList({"00001|First|2021.03.15", "00002|Second|"}));
  EXPECT_EQ(Rows(db, "SELECT LELTSZAM, TIPUS, DATUM FROM KARTTET ORDER BY LELTSZAM, SORSZAM"),
            QStringList({"00001|0|2021.03.15", "00001|2|2021.03.15", "00002|0|2021.03.15"}));
  // Another workstation writes both tables at once: nothing was left locked.
  auto other = db.Connect();
  RunStatements(*other, QStringLiteral("SET SESSION lock_wait_timeout = 5; "
                                       "UPDATE KARTFEJ SET MEGNEV = MEGNEV; "
                                       "UPDATE KARTTET SET SZOVEG = SZOVEG"));
}

// A remark ending in a blank, typed as a user types it, is saved with the new asset.
TEST_F(AssetForms, NewAssetWithARemarkEndingInABlankIsSaved) {
  ui.Answer(false).Answer(mbNo);  // not activated now; no further asset
  OnNextModal([&](QWidget* w) {
    auto* form = dynamic_cast<TFormFej*>(w);
    ASSERT_TRUE(form);
    TUniSQLTable* t = form->Table1;
    t->FieldByName("BESZKELT")->SetAsDate(QDate(2010, 5, 20));
    t->FieldByName("BESZERTEK")->SetAsFloat(1000000);
    t->FieldByName("ELHASZNA")->SetAsString("7");
    t->FieldByName("ELHASZN")->SetAsInteger(8);
    // Focus and typed keys go through the editors as a user's would.
    form->DBEMEGNEV->setFocus();
    TypeText(form->DBEMEGNEV, QString::fromUtf8("Számítógép"));
    form->DBMEGJ1->setFocus();
    TypeText(form->DBMEGJ1, "irodai gep ");
    form->LivesLeft();
    form->BtnOkClick();
    // A still-visible form means OK was refused. Rejecting it lets NewAssetLoop return, and the
    // dialog texts are reported.
    if (form->isVisible()) {
      ADD_FAILURE() << "not saved: " << ui.Texts().join(" / ").toStdString();
      form->reject();
    }
  });
  NewAssetLoop(db.Db(), nullptr);
  EXPECT_EQ(ui.PendingAnswers(), 0);
  // The remark was typed with a trailing blank and is read back between brackets without it.
  EXPECT_EQ(Rows(db, "SELECT LELTSZAM, MEGNEV, CONCAT('[', MEGJ1, ']') FROM KARTFEJ"),
            QStringList({QString::fromUtf8("00001|Számítógép|[irodai gep]")}));
  EXPECT_EQ(Value("SELECT COUNT(*) FROM KARTTET WHERE TIPUS='0'"), "1");
}

TEST_F(AssetForms, OkRefusesBadLivesAndAsksAboutLowRateSums) {
  // No modal loop here: the form is built directly with action 'F', a new row is appended, and
  // FormActivate runs as on opening.
  TFormFej form(db.Db());
  form.ActionCode = 'F';
  form.OpenTable();
  form.Table1->Append();
  form.FormActivate();
  TUniSQLTable* t = form.Table1;
  t->FieldByName("MEGNEV")->SetAsString("Gép");
  t->FieldByName("BESZKELT")->SetAsDate(QDate(2010, 1, 1));
  t->FieldByName("BESZERTEK")->SetAsFloat(100);
  t->FieldByName("ELHASZN")->SetAsInteger(5);
  // "-3" and "x" are each refused with the same message, and result() stays 0, so the form was not
  // accepted.
  for (const char* bad : {"-3", "x"}) {
    t->FieldByName("ELHASZNA")->SetAsString(QString::fromLatin1(bad));
    form.BtnOkClick();
    EXPECT_EQ(form.result(), 0) << bad;
  }
  EXPECT_EQ(ui.Texts().count(QString::fromUtf8(
                "Nem megfelelő a megadott adótörvény szerinti tervezett élettartam.")),
            2);
  t->FieldByName("ELHASZNA")->SetAsString("5");
  // FKSZSZAM "N" together with an FKSZAKTEL value is refused. Setting FKSZAKTEL to "n" clears that
  // contradiction.
  t->FieldByName("FKSZSZAM")->SetAsString("N");
  t->FieldByName("FKSZAKTEL")->SetAsString("1611");
  form.BtnOkClick();
  EXPECT_TRUE(ui.Texts().last().contains("ellentmondanak"));
  t->FieldByName("FKSZAKTEL")->SetAsString("n");
  // Five years of 14.5 under the tax law: the sum question, answered No.
  for (int r = 0; r < 5; ++r) {
    form.Grid()->SetCellValue(r, 0, 2010.0 + r);
    form.Grid()->SetCellValue(r, 1, 14.5);
    form.Grid()->SetCellValue(r, 2, 20.0);
  }
  ui.Answer(mbNo);
  form.BtnOkClick();
  EXPECT_TRUE(ui.Texts().last().contains("hanem 72.5%")) << ui.Texts().last().toStdString();
  EXPECT_EQ(form.result(), 0);
  EXPECT_EQ(Value("SELECT COUNT(*) FROM KARTFEJ"), "0");
}

TEST_F(AssetForms, SaleAfterTheRunIsPrefilledAndClosesTheCard) {
  ActivatedPair();

  // The run cancelled: no item.
  {
    TFormFej form(db.Db());
    OpenOn(form, '6', "&Eladás", "00001");
    // The run form is rejected, so no item is made, only the request to run the calculation first.
    OnNextModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    form.StartItemAction();
    EXPECT_EQ(Value("SELECT COUNT(*) FROM KARTTET"), "2");
    EXPECT_TRUE(ui.Texts().contains(
        QString::fromUtf8("Kérem, hogy az eladást/selejtezést megelöző napig számoljon ECS-t!")));
  }
  TFormFej form(db.Db());
  OpenOn(form, '6', "&Eladás", "00001");
  OnNextModal([&](QWidget* w) {
    auto* run = dynamic_cast<TFormECSszamito*>(w);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->EditLsz->text(), "00001");
    // A run up to 2005-06-30 dates the sale item on the next day, 2005-07-01.
    run->dateEdit1->SetValue(QDate(2005, 6, 30));
    OnNextModal([&](QWidget* w2) {
      auto* item = dynamic_cast<TFormkarttet*>(w2);
      ASSERT_TRUE(item);
      EXPECT_EQ(item->windowTitle(), QString::fromUtf8("Eladás"));
      EXPECT_EQ(item->TableTETEL->FieldByName("DATUM")->AsDate(), QDate(2005, 7, 1));
      EXPECT_EQ(Get(item, "BRUTTOCSOK"), 1000000);
      // The prefilled figures agree with day shares of the yearly rates over 184/366 days of 2004
      // and 181/365 days of 2005. 1,000,000 × 14.5% × those shares gives about 144,800. (1,000,000
      // − 100,000 MARERTEK) × 20% × the same shares gives about 179,752. MENNYISEG −2 takes out
      // both pieces.
      EXPECT_EQ(Get(item, "ECSCSOKK"), 144800);
      EXPECT_EQ(Get(item, "ECSCSSZ"), 179752);
      EXPECT_EQ(Get(item, "MENNYISEG"), -2);
      EXPECT_EQ(Get(item, "BRUTTO"), 0);
      EXPECT_FALSE(item->DBEBRUTTOCSOK->isEnabled() == false);
      item->BtnOkClick();
    });
    run->BtnOKClick();
  });
  form.StartItemAction();
  // After the sale, the sale row's balance columns are all zero and the card's ELADAS holds the
  // sale date.
  EXPECT_EQ(Value("SELECT CONCAT(BRUTTO,'/',ECS,'/',ECSSZ,'/',NETTO) FROM KARTTET WHERE TIPUS='6'"),
            "0/0/0/0");
  EXPECT_EQ(Value("SELECT CAST(ELADAS AS CHAR(10)) FROM KARTFEJ"), "2005-07-01");
  // A sold asset refuses a further sale.
  form.Table1->First();
  form.StartItemAction();
  EXPECT_EQ(ui.Texts().last(), QString::fromUtf8("El van adva!"));
}

TEST_F(AssetForms, PartialSaleAfterTheRun) {
  ActivatedPair();
  TFormFej form(db.Db());
  OpenOn(form, 'R', "&Részleges Eladás", "00001");
  OnNextModal([&](QWidget* w) {
    auto* run = dynamic_cast<TFormECSszamito*>(w);
    ASSERT_TRUE(run);
    run->dateEdit1->SetValue(QDate(2005, 6, 30));
    OnNextModal([&](QWidget* w2) {
      auto* item = dynamic_cast<TFormkarttet*>(w2);
      ASSERT_TRUE(item);
      EXPECT_EQ(item->LabelTipus->text(), QString::fromUtf8("Részleges Eladás"));
      // Half of everything: 500,000 gross and half of each accumulated amount (72,400 and 89,876),
      // with one of the two pieces.
      Set(item, "BRUTTOCSOK", 500000);
      Set(item, "ECSCSOKK", 72400);
      Set(item, "ECSCSSZ", 89876);
      Set(item, "MENNYISEG", -1);
      item->BtnOkClick();
    });
    run->BtnOKClick();
  });
  form.StartItemAction();
  // NETTO is 500,000 − 72,400 = 427,600 and NETTOSZ is 500,000 − 89,876 = 410,124. One piece is
  // left (2 − 1) and ELADAS keeps 1900-01-01, because the card is not closed.
  EXPECT_EQ(
      Value("SELECT CONCAT(BRUTTO,'/',NETTO,'/',NETTOSZ,'/',SZOVEG) FROM KARTTET WHERE TIPUS='R'"),
      QString::fromUtf8("500000/427600/410124/Részleges Eladás"))
      << ui.Texts().join("|").toStdString();
  EXPECT_EQ(Value("SELECT SUM(MENNYISEG) FROM KARTTET"), "1");
  EXPECT_EQ(Value("SELECT CAST(ELADAS AS CHAR(10)) FROM KARTFEJ"), "1900-01-01");
}

TEST_F(AssetForms, TransferRecordsBothHalvesAndRecalculatesTheReceivingCard) {
  db.Exec("INSERT INTO KARTFEJ (LELTSZAM, MEGNEV) VALUES ('00001', 'Adó'), ('00002', 'Kapó')");
  db.Exec(
      "INSERT INTO KARTTET (LELTSZAM, DATUM, TIPUS, BRUTTONOV, MENNYISEG) VALUES "
      "('00001', '2024-01-10', '0', 600000, 3), ('00002', '2024-02-01', '0', 400000, 1), "
      "('00002', '2024-03-01', '2', 0, 0), ('00002', '2024-09-01', '3', 50000, 0)");
  RecalcAllBalances(db.Db());
  TFormFej form(db.Db());
  OpenOn(form, 'C', "&Átvezetés", "00001");
  OnNextModal([&](QWidget* w) {
    auto* item = dynamic_cast<TFormkarttet*>(w);
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->Editleltszam2->isVisible());
    item->TableTETEL->FieldByName("DATUM")->SetAsDate(QDate(2024, 6, 1));
    // 200,000 and one of the three pieces move from 00001. Typing the receiving number shows its
    // name.
    Set(item, "BRUTTOCSOK", 200000);
    Set(item, "MENNYISEG", -1);
    item->Editleltszam2->setText("00002");
    EXPECT_EQ(item->LabelNev2->text(), QString::fromUtf8("Kapó"));
    OnNextModal([&](QWidget* w2) {
      auto* receiving = dynamic_cast<TFormkarttet*>(w2);
      ASSERT_TRUE(receiving);
      EXPECT_EQ(receiving->windowTitle(), QString::fromUtf8("Átvezetés (érték NÖVEKEDÉS)"));
      EXPECT_FALSE(receiving->Editleltszam2->isVisible());
      EXPECT_EQ(Get(receiving, "BRUTTONOV"), 200000);
      EXPECT_EQ(Get(receiving, "MENNYISEG"), 1);
      receiving->BtnOkClick();
    });
    item->BtnOkClick();
  });
  form.StartItemAction();
  // 00001 keeps 600,000 − 200,000 = 400,000 gross and 3 − 1 = 2 pieces.
  EXPECT_EQ(
      Value("SELECT CONCAT(MAX(SORSZAM), '/', SUM(MENNYISEG)) FROM KARTTET WHERE LELTSZAM='00001'"),
      "1/2.00");
  EXPECT_EQ(Value("SELECT BRUTTO FROM KARTTET WHERE LELTSZAM='00001' AND TIPUS='C'"), "400000");
  // The receiving D row dated June sorts before the September type 3 item. It raises 400,000 to
  // 600,000, and the later item's balance is recalculated from 600,000 + 50,000 = 650,000. Its
  // piece count becomes 1 + 1 = 2.
  EXPECT_EQ(
      Value("SELECT CAST(GROUP_CONCAT(CONCAT(TIPUS, ':', BRUTTO) ORDER BY SORSZAM) AS CHAR(200)) "
            "FROM KARTTET WHERE LELTSZAM='00002'"),
      "0:400000,2:400000,D:600000,3:650000");
  EXPECT_EQ(Value("SELECT SUM(MENNYISEG) FROM KARTTET WHERE LELTSZAM='00002'"), "2");
}

TEST_F(AssetForms, ActivationGuardsAndItemDeletion) {
  db.Exec(
      "INSERT INTO KARTFEJ (LELTSZAM, MEGNEV, AKTKELT) VALUES ('00001', 'A', '2004-04-01'), "
      "('00002', 'B', '1900-01-01')");
  TFormFej form(db.Db());
  // 00001 already has an activation date. 00002 has 1900-01-01, the value these tests read back
  // for an unset date, and no purchase item yet, so it is refused for that reason instead.
  OpenOn(form, '2', "&Aktiválás", "00001");
  form.StartItemAction();
  EXPECT_EQ(ui.Texts().last(), QString::fromUtf8("Már aktiválva van!"));
  OpenOn(form, '2', "&Aktiválás", "00002");
  form.StartItemAction();
  EXPECT_EQ(ui.Texts().last(), QString::fromUtf8("Nincs rögzítve a beszerzés, nem aktiválható!"));

  // Deleting an item: "0" refused, another asked and recalculated.
  db.Exec(
      "INSERT INTO KARTTET (LELTSZAM, DATUM, TIPUS, BRUTTONOV, MENNYISEG) VALUES "
      "('00002', '2024-01-10', '0', 100, 1), ('00002', '2024-03-01', '3', 50, 0)");
  RecalcAllBalances(db.Db());
  TFormkarttet items(db.Db());
  items.AssetNumber = "00002";
  items.OpenItems("00002");
  items.TableTETEL->First();
  // The first item is the type 0 purchase and cannot be deleted. The last one, the type 3 item, is
  // deleted once the question is answered true, leaving one row.
  items.DeleteItem();
  EXPECT_EQ(ui.Texts().last(), QString::fromUtf8("Ez a tétel nem törölhető!"));
  items.TableTETEL->Last();
  ui.Answer(true);
  items.DeleteItem();
  EXPECT_EQ(Value("SELECT COUNT(*) FROM KARTTET"), "1");
}

TEST_F(AssetForms, SaleAndScrappingListsEndWithTheClosingRecalculation) {
  // A sale item without amounts, as an older version or an import leaves it.
  db.Exec("INSERT INTO KARTFEJ (LELTSZAM, MEGNEV, MENNYISEG) VALUES ('00001', 'Eszterga', 1)");
  db.Exec(
      "INSERT INTO KARTTET (LELTSZAM, DATUM, TIPUS, BRUTTONOV, ECSNOV, ECSNSZ, MENNYISEG) VALUES "
      "('00001', '2022-03-01', '0', 1200000, 0, 0, 1), ('00001', '2022-03-01', '2', 0, 0, 0, 0), "
      "('00001', '2022-12-31', '4', 0, 140000, 200000, 0), "
      "('00001', '2023-06-30', '6', 0, 0, 0, 0)");
  // Finds the menu entry by caption and opens its list. The list form is rejected at once, and
  // only what happens on closing is checked.
  const auto list = [&](const char* menu) {
    for (const AssetOperation& op : WorkMenuOperations())
      if (op.menuCaption == QString::fromUtf8(menu)) {
        OnNextModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
        RunAssetList(db.Db(), op, nullptr);
        return;
      }
    ADD_FAILURE() << menu;
  };
  const QString item = QStringLiteral(
      "SELECT CONCAT_WS(' ', BRUTTOCSOK, ECSCSOKK, ECSCSSZ, MENNYISEG, BRUTTO) FROM KARTTET "
      "WHERE TIPUS = '6'");
  // The list for partial scrapping leaves the empty sale item as it was.
  list("Részleges selejtezés");
  EXPECT_EQ(Value(item), "0 0 0 0.00 0");
  list("&Eladás");
  // The sale list fills the sale item: gross 1,200,000 and accumulated 140,000 and 200,000 from
  // the type 4 row, with −1 piece. The card drops to 0 pieces and takes the sale date as ELADAS.
  EXPECT_EQ(Value(item), "1200000 140000 200000 -1.00 0");
  EXPECT_EQ(Value("SELECT CONCAT_WS(' ', MENNYISEG, ELADAS, SLEJTEZ) FROM KARTFEJ"),
            "0.00 2023-06-30 1900-01-01");
  EXPECT_TRUE(ui.Calls().isEmpty());

  // The trigger makes every KARTFEJ update fail with the given text. The next list's closing step
  // must then show exactly one dialog, captioned "HIBA!" and carrying the trigger's text.
  db.Exec(
      "CREATE TRIGGER NOCLOSE BEFORE UPDATE ON KARTFEJ FOR EACH ROW SIGNAL SQLSTATE '45000' "
      "SET MESSAGE_TEXT = 'lezárt év'");
  list("&Selejtezés");
  ASSERT_EQ(ui.Calls().size(), 1);
  EXPECT_EQ(ui.Calls()[0].caption, "HIBA!");
  EXPECT_TRUE(ui.Calls()[0].text().contains(QString::fromUtf8("lezárt év")));
}
