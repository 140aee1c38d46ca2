// The pieces of work started from the main menu when the reply to their COMMIT is lost: the
// work is stored, so no form may say that nothing changed; each says that the outcome is
// unknown.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <functional>

#include "app_globals.h"
#include "balance_recalc.h"
#include "codepage.h"
#include "date_edit.h"
#include "exceptions.h"
#include "form_csv_inport.h"
#include "form_ecs_torol.h"
#include "form_ecsszamito.h"
#include "form_xml_input.h"
#include "gui_test_util.h"
#include "main_form.h"
#include "report_renderer.h"
#include "scripted_ui.h"
#include "tcp_proxy.h"
#include "test_database.h"
#include "test_util.h"

namespace {

void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

// Clicks into an edit and types over what it shows.
void TypeOver(QLineEdit* edit, const QString& text) {
  QTest::mouseClick(edit, Qt::LeftButton);
  edit->selectAll();
  TypeText(edit, text);
}

// The depreciation run for 2005.12.31 from the main menu, its date typed.
void RunFromTheMenu(TMainForm& form) {
  EXPECT_TRUE(
      TriggerAndAct(form.MenuAction(QString::fromUtf8("&ÉCS"), "&Számítás"), [](QWidget* w) {
        auto* run = dynamic_cast<TFormECSszamito*>(w);
        ASSERT_NE(run, nullptr);
        TypeOver(run->dateEdit1, "20051231");
        Click(run->BtnOK);
        EXPECT_FALSE(run->isVisible());
        if (run->isVisible()) run->reject();
      }));
}

}  // namespace

// The main form over a company with one asset, bought and activated in 2004, its rates and
// balances in place; its company connection goes through a proxy. The program's files are in
// a folder of the test's own, with a renderer that is there and ends at once.
class CommitOutcome : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db.Ok());
    db.CreateCompanyTables();
    db.Exec("INSERT INTO CEG (CEGNEV) VALUES ('Próba Kft.')");
    db.Exec(
        "INSERT INTO KARTFEJ (LELTSZAM, MEGNEV, MARERTEK) VALUES ('00001', 'Eszterga', 100000)");
    db.Exec(
        "INSERT INTO KARTTET (LELTSZAM, DATUM, TIPUS, BRUTTONOV, MENNYISEG) VALUES "
        "('00001', '2004-03-10', '0', 1000000, 1), ('00001', '2004-07-01', '2', 0, 0)");
    db.Exec("INSERT INTO KULCSOK VALUES ('00001', 2004, 14.5, 20), ('00001', 2005, 14.5, 20)");
    RecalcAllBalances(db.Db());
    saved = Globals();
    Globals().ProgramDir = dir.filePath("prog/");
    Globals().UserDir = dir.filePath("user/");
    QDir().mkpath(Globals().ProgramDir);
    QDir().mkpath(Globals().UserDir);
    WriteFileBytes(Globals().ProgramDir + "ZARN.INI", "[INI]\r\nHOST=127.0.0.1\r\nPORT=1\r\n");
    WriteScript(Globals().ProgramDir, "Gravlen", "exit 0");
    savedRun = SetRendererRunAndWait([](const QString&, const QStringList&) { return true; });
    ASSERT_TRUE(proxy.Ok());
    form = std::make_unique<TMainForm>(QStringList{QStringLiteral("zarn")});
    ConfigureTestServer(*form->DB1, db.Name());
    proxy.Point(*form->DB1);
    form->DB1->Connect();
  }
  void TearDown() override {
    form.reset();
    SetRendererRunAndWait(savedRun);
    Globals() = saved;
  }

  TestDatabase db;
  QTemporaryDir dir;
  AppGlobals saved;
  TRunAndWait savedRun;
  ScriptedUi ui;
  TcpProxy proxy;
  std::unique_ptr<TMainForm> form;
};

TEST_F(CommitOutcome, WorkWhoseCommitReplyIsLostIsNeverToldAsUnchanged) {
  // The files of the imports.
  const QString csvDir = dir.filePath("csv");
  QDir().mkpath(csvDir);
  WriteFileBytes(csvDir + "/KULCSOK.CSV", "00001;2006;10;10\r\n");
  const QString xml = dir.filePath("eszkozok.xml");
  WriteFileBytes(xml, "<ESZKOZ LELTSZAM=\"7\" BESZERZES=\"05.01.10\"><NETTO/></ESZKOZ>\r\n");

  const struct {
    const char* title;
    const char* item;
    std::function<void()> before;       // the data the work needs
    std::function<void(QWidget*)> act;  // in the form the menu item opens; none: no form
    std::function<void()> after = {};   // what else the menu does after the work
  } cases[] = {
      {"&ÉCS",
       "&Számítás",
       {},
       [](QWidget* w) {
         auto* run = dynamic_cast<TFormECSszamito*>(w);
         ASSERT_NE(run, nullptr);
         TypeOver(run->dateEdit1, "20051231");
         Click(run->BtnOK);
       },
       // The balances are worked out again: the write-off items get their place on the card.
       [&] {
         EXPECT_EQ(db.Value("SELECT COUNT(*) FROM KARTTET WHERE TIPUS = '4' AND SORSZAM = 0"), "0");
       }},
      {"&ÉCS", "ÉCS-k &törlése", [&] { ui.Answer(mbYes); },
       [](QWidget* w) {
         auto* deletion = dynamic_cast<TFormECSTorol*>(w);
         ASSERT_NE(deletion, nullptr);
         Click(deletion->BtnTorol);
       }},
      {"&Szervíz",
       "Egyenlegek újraszámolása",
       [&] { db.Exec("UPDATE KARTTET SET BRUTTO = 1, NETTO = 1"); },
       {}},
      {"&Szervíz", "CSV import", [&] { ui.Answer(true); },
       [&](QWidget* w) {
         auto* csv = dynamic_cast<TFormCSVinport*>(w);
         ASSERT_NE(csv, nullptr);
         TypeOver(csv->EditCSVDir, csvDir);
         QTest::mouseClick(csv->CheckBox7, Qt::LeftButton);  // KULCSOK: load
         Click(csv->BtnOK);
         if (csv->isVisible()) csv->reject();
       }},
      {"&Szervíz",
       "XML input (Átvétel TIRNA -ből)",
       {},
       [&](QWidget* w) {
         auto* input = dynamic_cast<TFormXMLinput*>(w);
         ASSERT_NE(input, nullptr);
         TypeOver(input->EditXMLnev, xml);
         Click(input->BtnOK);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    ui.Clear();
    if (c.before) c.before();
    const QStringList before =
        Rows(db, "CHECKSUM TABLE CEG, KARTFEJ, KARTTET, KULCSOK, PONTOSOK, SZAMITAS");
    proxy.FailAt("COMMIT", TcpProxy::Fault::LoseReply);
    QAction* action = form->MenuAction(QString::fromUtf8(c.title), QString::fromUtf8(c.item));
    ASSERT_NE(action, nullptr);
    if (c.act)
      EXPECT_TRUE(TriggerAndAct(action, c.act));
    else
      action->trigger();
    EXPECT_TRUE(proxy.Fired());
    const QStringList texts = ui.Texts();
    EXPECT_TRUE(texts.contains(ECommitUnknown::Text())) << texts.join('\n').toStdString();
    for (const QString& text : texts)
      EXPECT_FALSE(text.contains(QString::fromUtf8("nem változ")) ||
                   text.contains(QString::fromUtf8("Hibás CSV")))
          << text.toStdString();
    // The work was stored.
    EXPECT_NE(Rows(db, "CHECKSUM TABLE CEG, KARTFEJ, KARTTET, KULCSOK, PONTOSOK, SZAMITAS"),
              before);
    if (c.after) c.after();
  }
}

// The server ended the program's sessions (a restart, its idle time-out) or the network cut
// them while the main form waited: the run from the menu works at the first try, its balances
// worked out after it, and says nothing but what a run says.
TEST_F(CommitOutcome, RunFromTheMenuWorksAfterTheSessionsEnded) {
  const struct {
    const char* how;
    std::function<void()> end;
  } cases[] = {
      {"sessions ended", [&] { EndSessions({form->DB1}); }},
      {"network cut", [&] { proxy.CutAll(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    db.Exec("DELETE FROM KARTTET WHERE TIPUS = '4'; DELETE FROM SZAMITAS");
    RecalcAllBalances(db.Db());
    ui.Clear();
    c.end();
    RunFromTheMenu(*form);
    EXPECT_TRUE(ui.Texts().isEmpty()) << ui.Texts().join('|').toStdString();
    EXPECT_EQ(Rows(db, "SELECT DATUM FROM KARTTET WHERE TIPUS = '4' ORDER BY DATUM"),
              QStringList({"2005.12.31"}));
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM KARTTET WHERE TIPUS = '4' AND SORSZAM = 0"), "0");
  }
}
