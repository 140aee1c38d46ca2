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

}  // namespace

TEST(CommitOutcome, WorkWhoseCommitReplyIsLostIsNeverToldAsUnchanged) {
  TestDatabase db;
  ASSERT_TRUE(db.Ok());
  db.CreateCompanyTables();
  db.Exec("INSERT INTO CEG (CEGNEV) VALUES ('Próba Kft.')");
  db.Exec("INSERT INTO KARTFEJ (LELTSZAM, MEGNEV, MARERTEK) VALUES ('00001', 'Eszterga', 100000)");
  db.Exec(
      "INSERT INTO KARTTET (LELTSZAM, DATUM, TIPUS, BRUTTONOV, MENNYISEG) VALUES "
      "('00001', '2004-03-10', '0', 1000000, 1), ('00001', '2004-07-01', '2', 0, 0)");
  db.Exec("INSERT INTO KULCSOK VALUES ('00001', 2004, 14.5, 20), ('00001', 2005, 14.5, 20)");
  RecalcAllBalances(db.Db());

  QTemporaryDir dir;
  const AppGlobals saved = Globals();
  Globals().ProgramDir = dir.filePath("prog/");
  Globals().UserDir = dir.filePath("user/");
  QDir().mkpath(Globals().ProgramDir);
  QDir().mkpath(Globals().UserDir);
  WriteFileBytes(Globals().ProgramDir + "ZARN.INI", "[INI]\r\nHOST=127.0.0.1\r\nPORT=1\r\n");
  const TRunAndWait savedRun =
      SetRendererRunAndWait([](const QString&, const QStringList&) { return true; });
  // The files of the imports.
  const QString csvDir = dir.filePath("csv");
  QDir().mkpath(csvDir);
  WriteFileBytes(csvDir + "/KULCSOK.CSV", "00001;2006;10;10\r\n");
  const QString xml = dir.filePath("eszkozok.xml");
  WriteFileBytes(xml, "<ESZKOZ LELTSZAM=\"7\" BESZERZES=\"05.01.10\"><NETTO/></ESZKOZ>\r\n");

  ScriptedUi ui;
  TcpProxy proxy;
  ASSERT_TRUE(proxy.Ok());
  TMainForm form({QStringLiteral("zarn")});
  ConfigureTestServer(*form.DB1, db.Name());
  proxy.Point(*form.DB1);
  form.DB1->Connect();

  const struct {
    const char* title;
    const char* item;
    std::function<void()> before;       // the data the work needs
    std::function<void(QWidget*)> act;  // in the form the menu item opens; none: no form
  } cases[] = {
      {"&ÉCS",
       "&Számítás",
       {},
       [](QWidget* w) {
         auto* run = dynamic_cast<TFormECSszamito*>(w);
         ASSERT_NE(run, nullptr);
         TypeOver(run->dateEdit1, "20051231");
         Click(run->BtnOK);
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
    QAction* action = form.MenuAction(QString::fromUtf8(c.title), QString::fromUtf8(c.item));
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
  }
  SetRendererRunAndWait(savedRun);
  Globals() = saved;
}
