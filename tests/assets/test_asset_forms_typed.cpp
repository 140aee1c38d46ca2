#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <future>

#include "app_globals.h"
#include "application_frame.h"
#include "asset_commands.h"
#include "balance_recalc.h"
#include "date_edit.h"
#include "db_browser.h"
#include "db_date_edit.h"
#include "db_ftedit.h"
#include "depreciation_run.h"
#include "edit_grid.h"
#include "exceptions.h"
#include "form_db_browser.h"
#include "form_ecssz_lis.h"
#include "form_ecsszamito.h"
#include "form_fej.h"
#include "form_karttet.h"
#include "form_setup.h"
#include "gui_test_util.h"
#include "help_viewer.h"
#include "other_workstation.h"
#include "program_runner.h"
#include "scripted_ui.h"
#include "tcp_proxy.h"
#include "test_database.h"
#include "test_util.h"
#include "uni_sql_database.h"
#include "uni_sql_query.h"
#include "uni_sql_table.h"

namespace {

// The asset forms over a company database of the test's own, driven by keys and clicks. The
// report renderer is a real program that notes its arguments and ends, started through
// RunAndWait with the program's window hooks.
class AssetFormsTyped : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db.Ok());
    db.CreateCompanyTables();
    db.Exec("INSERT INTO CEG (CEGNEV) VALUES ('Próba Kft.')");
    saved = Globals();
    Globals().UserDir = userDir.path() + "/";
    Globals().ProgramDir = programDir.path() + "/";
    Globals().CrTabMode = 2;
    WriteScript(programDir.path(), "Gravlen", "echo \"$@\" >> \"$0.runs\"\nexit 0");
    InstallFormEventFilter();
    InstallRunAndWaitWindowHooks();
  }
  void TearDown() override {
    SetRunAndWaitHooks({});
    Globals() = saved;
  }
  QString Value(const QString& sql) { return db.Value(sql); }
  QStringList RendererRuns() {
    const QString runs = programDir.filePath("Gravlen.runs");
    return QFile::exists(runs)
               ? QString::fromUtf8(ReadFileBytes(runs)).split('\n', Qt::SkipEmptyParts)
               : QStringList();
  }
  // The asset list of a main-menu operation; act works in it.
  void RunList(const QString& menuCaption, const std::function<void(TFormDBBrowser*)>& act) {
    QList<AssetOperation> ops = WorkMenuOperations();
    ops << SearchOperation();
    for (const AssetOperation& op : ops)
      if (op.menuCaption == menuCaption) {
        bool shown = false;
        OnNextModal([&](QWidget* w) {
          shown = true;
          act(static_cast<TFormDBBrowser*>(w));
          if (w->isVisible()) static_cast<QDialog*>(w)->reject();
        });
        RunAssetList(program ? *program : db.Db(), op, nullptr);
        EXPECT_TRUE(shown);
        return;
      }
    ADD_FAILURE() << menuCaption.toStdString();
  }
  // Clicks into an edit and types over what it shows.
  static void TypeOver(QLineEdit* edit, const QString& text) {
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    TypeText(edit, text);
  }
  static void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  // An asset bought on 2023.02.01 for 500 000, its balances worked out.
  void AssetBoughtIn2023() {
    db.Exec(
        "INSERT INTO KARTFEJ (LELTSZAM, MEGNEV, BESZKELT) VALUES ('00001', 'Eszterga', "
        "'2023-02-01')");
    db.Exec(
        "INSERT INTO KARTTET (LELTSZAM, DATUM, TIPUS, BRUTTONOV, MENNYISEG, SZOVEG) VALUES "
        "('00001', '2023-02-01', '0', 500000, 1, 'beszerzés')");
    RecalcAllBalances(db.Db());
  }
  // The asset above; act works in the item form of a value increase started from its list.
  void OnValueIncreaseItem(const std::function<void(TFormkarttet*)>& act) {
    AssetBoughtIn2023();
    RunList(QString::fromUtf8("&Érték növelés"), [&](TFormDBBrowser* list) {
      OnNextModal([&](QWidget* w) {
        auto* item = dynamic_cast<TFormkarttet*>(w);
        ASSERT_NE(item, nullptr);
        act(item);
      });
      Click(list->BtnExtra1);
    });
  }

  // The value increase item of the asset above typed in over connection (2024.06.10, "Új
  // hűtőkör", 80 000); act then works in the item form.
  void TypedValueIncreaseOver(TUniSQLDatabase& connection,
                              const std::function<void(TFormkarttet*)>& act) {
    program = &connection;
    ui.Clear();
    bool shown = false;
    RunList(QString::fromUtf8("&Érték növelés"), [&](TFormDBBrowser* list) {
      OnNextModal([&](QWidget* w) {
        auto* item = dynamic_cast<TFormkarttet*>(w);
        ASSERT_NE(item, nullptr);
        shown = true;
        TypeOver(item->DBEDATUM, "20240610");
        TypeOver(item->DBESZOVEG, QString::fromUtf8("Új hűtőkör"));
        TypeOver(item->DBEBRUTTONOV, "80000");
        act(item);
        if (item->isVisible()) item->reject();
      });
      Click(list->BtnExtra1);
    });
    program = nullptr;
    EXPECT_TRUE(shown);
  }

  TestDatabase db;
  TUniSQLDatabase* program = nullptr;  // the program's connection, when not db.Db()
  ScriptedUi ui;
  QTemporaryDir userDir, programDir;
  AppGlobals saved;
};

}  // namespace

// The run before a sale prints its list through the renderer, so the program is minimised and
// restored while the run form is open: the date typed there is the one the sale follows.
TEST_F(AssetFormsTyped, SaleFollowsThePreSaleRunThroughTheRenderer) {
  db.Exec("INSERT INTO KARTFEJ (LELTSZAM, MEGNEV, MARERTEK) VALUES ('00001', 'Eszterga', 100000)");
  db.Exec(
      "INSERT INTO KARTTET (LELTSZAM, DATUM, TIPUS, BRUTTONOV, MENNYISEG) VALUES "
      "('00001', '2004-03-10', '0', 1000000, 2), ('00001', '2004-07-01', '2', 0, 0)");
  db.Exec("INSERT INTO KULCSOK VALUES ('00001', 2004, 14.5, 20), ('00001', 2005, 14.5, 20)");
  RecalcAllBalances(db.Db());
  QDate proposed;
  RunList(QString::fromUtf8("&Eladás"), [&](TFormDBBrowser* list) {
    OnNextModal([&](QWidget* w) {
      auto* run = dynamic_cast<TFormECSszamito*>(w);
      ASSERT_NE(run, nullptr);
      TypeOver(run->dateEdit1, "20050629");
      OnNextModal([&](QWidget* w2) {
        auto* item = dynamic_cast<TFormkarttet*>(w2);
        ASSERT_NE(item, nullptr);
        proposed = item->TableTETEL->FieldByName("DATUM")->AsDate();
        EXPECT_EQ(item->DBEDATUM->text(), "2005.06.30");
        Click(item->BtnOk);
      });
      PressKey(run->dateEdit1, Qt::Key_Return);
    });
    Click(list->BtnExtra1);
  });
  EXPECT_EQ(proposed, QDate(2005, 6, 30));
  EXPECT_EQ(Rows(db, "SELECT TIPUS, DATUM FROM KARTTET WHERE TIPUS IN ('4', '6') ORDER BY DATUM"),
            QStringList({"4|2005.06.29", "6|2005.06.30"}));
  ASSERT_EQ(RendererRuns().size(), 1);
  EXPECT_TRUE(RendererRuns()[0].startsWith(Globals().UserDir + "ECSSZAM.xml"));
}

// An impossible date typed into an item and OK clicked: the form stays open with what was
// typed, the focus in the date, nothing is stored; the date mended, the item is stored as typed.
TEST_F(AssetFormsTyped, ImpossibleItemDateKeepsTheFormOpenWithWhatWasTyped) {
  OnValueIncreaseItem([&](TFormkarttet* item) {
    TypeOver(item->DBESZOVEG, QString::fromUtf8("Csőcsatlakozás, kábel ÁTK-12"));
    TypeOver(item->DBEBRUTTONOV, "120000");
    TypeOver(item->DBEDATUM, "20240230");
    // Neither the click (it does not take the focus from a date that is no date), nor F9, nor
    // Enter does anything.
    Click(item->BtnOk);
    PressKey(item, Qt::Key_F9);
    PressKey(item, Qt::Key_Return);
    EXPECT_TRUE(ui.Calls().isEmpty()) << ui.Texts().join('|').toStdString();
    EXPECT_TRUE(item->isVisible());
    EXPECT_TRUE(item->DBEDATUM->hasFocus());
    EXPECT_EQ(item->DBEDATUM->text(), "2024.02.30");
    EXPECT_EQ(item->DBESZOVEG->text(), QString::fromUtf8("Csőcsatlakozás, kábel ÁTK-12"));
    EXPECT_EQ(item->DBEBRUTTONOV->text(), "120 000.00");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM KARTTET"), "1");
    TypeOver(item->DBEDATUM, "20240229");
    Click(item->BtnOk);
  });
  EXPECT_EQ(
      Rows(db, "SELECT TIPUS, DATUM, SZOVEG, BRUTTONOV, BRUTTO FROM KARTTET ORDER BY DATUM"),
      QStringList({"0|2023.02.01|beszerzés|500000|500000",
                   QString::fromUtf8("3|2024.02.29|Csőcsatlakozás, kábel ÁTK-12|120000|620000")}));
}

// A post the database refuses, in the item itself or in the card's recalculation after it,
// keeps the item form open with the item as typed; once the database takes it, OK stores it.
TEST_F(AssetFormsTyped, RefusedItemPostKeepsTheFormOpenWithWhatWasTyped) {
  const char* triggers[] = {
      "CREATE TRIGGER REFUSE BEFORE INSERT ON KARTTET FOR EACH ROW SIGNAL SQLSTATE '45000' SET "
      "MESSAGE_TEXT = 'lezárt időszak'",
      "CREATE TRIGGER REFUSE BEFORE UPDATE ON KARTFEJ FOR EACH ROW SIGNAL SQLSTATE '45000' SET "
      "MESSAGE_TEXT = 'lezárt időszak'",
  };
  for (const char* trigger : triggers) {
    SCOPED_TRACE(trigger);
    db.Exec("DELETE FROM KARTFEJ; DELETE FROM KARTTET");
    db.Exec(
        "INSERT INTO KARTFEJ (LELTSZAM, MEGNEV, BESZKELT) VALUES ('00001', 'Eszterga', "
        "'2023-02-01')");
    db.Exec(
        "INSERT INTO KARTTET (LELTSZAM, DATUM, TIPUS, BRUTTONOV, BRUTTO, MENNYISEG) VALUES "
        "('00001', '2023-02-01', '0', 500000, 500000, 1)");
    db.Exec(trigger);
    ui.Clear();
    RunList(QString::fromUtf8("&Érték növelés"), [&](TFormDBBrowser* list) {
      OnNextModal([&](QWidget* w) {
        auto* item = dynamic_cast<TFormkarttet*>(w);
        ASSERT_NE(item, nullptr);
        TypeOver(item->DBEDATUM, "20240610");
        TypeOver(item->DBESZOVEG, QString::fromUtf8("Új hűtőkör"));
        TypeOver(item->DBEBRUTTONOV, "80000");
        Click(item->BtnOk);
        ASSERT_FALSE(ui.Calls().isEmpty());
        EXPECT_EQ(ui.Calls().last().caption, "HIBA!");
        EXPECT_TRUE(ui.Calls().last().text().contains(QString::fromUtf8("lezárt időszak")));
        EXPECT_TRUE(item->isVisible());
        EXPECT_EQ(item->TableTETEL->State(), dsInsert);
        EXPECT_EQ(item->DBEDATUM->text(), "2024.06.10");
        EXPECT_EQ(item->DBESZOVEG->text(), QString::fromUtf8("Új hűtőkör"));
        EXPECT_EQ(item->DBEBRUTTONOV->text(), "80 000.00");
        EXPECT_EQ(Value("SELECT COUNT(*) FROM KARTTET"), "1");
        db.Exec("DROP TRIGGER REFUSE");
        Click(item->BtnOk);
        EXPECT_FALSE(item->isVisible());
      });
      Click(list->BtnExtra1);
    });
    EXPECT_EQ(Rows(db, "SELECT DATUM, SZOVEG, BRUTTO FROM KARTTET WHERE TIPUS = '3'"),
              QStringList({QString::fromUtf8("2024.06.10|Új hűtőkör|580000")}));
  }
}

// The connection lost while the item post's COMMIT is under way: the form connects again and
// looks at the card. Stored: it says so and closes; not stored: it says so under "HIBA!" and
// keeps the item for a second OK; no connection to look with: the outcome is unknown, and the
// item is not kept, so no second OK stores it twice. The card holds the item once either way.
TEST_F(AssetFormsTyped, ItemPostWhoseCommitLosesItsConnectionIsToldTheTruth) {
  const QString stored = QString::fromUtf8(
      "Megszakadt a kapcsolat az adatbázissal; az ellenőrzés szerint a tétel "
      "rögzítve lett.");
  const QString notStored = QString::fromUtf8(
      "Megszakadt a kapcsolat az adatbázissal; az ellenőrzés szerint az adatok nem változtak.");
  const struct {
    TcpProxy::Fault fault;
    bool reconnects;
    const char* caption;
    QString text;
    bool staysOpen;
  } cases[] = {
      {TcpProxy::Fault::LoseReply, true, "FIGYELEM", stored, false},
      {TcpProxy::Fault::LoseRequest, true, "HIBA!", notStored, true},
      {TcpProxy::Fault::LoseReply, false, "FIGYELEM", ECommitUnknown::Text(), false},
  };
  AssetBoughtIn2023();
  const QStringList before = Rows(db, "CHECKSUM TABLE KARTFEJ, KARTTET");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    db.Exec("DELETE FROM KARTTET WHERE TIPUS = '3'");
    RecalcAllBalances(db.Db());
    ASSERT_EQ(Rows(db, "CHECKSUM TABLE KARTFEJ, KARTTET"), before);
    TcpProxy proxy;
    TUniSQLDatabase::SetTimeouts(2, 5);  // a frozen reconnect ends soon
    TUniSQLDatabase connection;
    ConfigureTestServer(connection, db.Name());
    proxy.Point(connection);
    connection.Connect();
    TypedValueIncreaseOver(connection, [&](TFormkarttet* item) {
      proxy.FailAt("COMMIT", c.fault, 1, !c.reconnects);
      Click(item->BtnOk);
      EXPECT_TRUE(proxy.Fired());
      proxy.Thaw();
      ASSERT_FALSE(ui.Calls().isEmpty());
      EXPECT_EQ(ui.Calls().last().caption, c.caption);
      EXPECT_EQ(ui.Calls().last().text(), c.text);
      EXPECT_EQ(item->isVisible(), c.staysOpen);
      // A second OK, where the form still offers one.
      if (item->isVisible()) Click(item->BtnOk);
      EXPECT_FALSE(item->isVisible());
    });
    TUniSQLDatabase::SetTimeouts(0, 0);
    EXPECT_EQ(Rows(db, "SELECT DATUM, SZOVEG, BRUTTONOV, BRUTTO FROM KARTTET WHERE TIPUS = '3'"),
              QStringList({QString::fromUtf8("2024.06.10|Új hűtőkör|80000|580000")}));
  }
}

// The connection lost while the item form holds a typed item. Ended before OK (the server
// restarted or ended the session, or the network cut it): OK stores the item over a new
// connection. Lost at the item's INSERT (its reply or the statement itself): the post's work
// ends there; the form says that nothing was stored and keeps what was typed, and the second OK
// stores it. The card holds the item once.
TEST_F(AssetFormsTyped, ItemTypedWhileTheConnectionIsLostIsStoredOnce) {
  const struct {
    const char* how;
    std::function<void(TcpProxy&, TUniSQLDatabase&)> lose;
    bool toldNotStored;
  } cases[] = {
      {"session ended", [](TcpProxy&, TUniSQLDatabase& c) { EndSessions({&c}); }, false},
      {"network cut", [](TcpProxy& p, TUniSQLDatabase&) { p.CutAll(); }, false},
      {"INSERT reply lost",
       [](TcpProxy& p, TUniSQLDatabase&) {
         p.FailAt("INSERT INTO KARTTET", TcpProxy::Fault::LoseReply);
       },
       true},
      {"INSERT lost",
       [](TcpProxy& p, TUniSQLDatabase&) {
         p.FailAt("INSERT INTO KARTTET", TcpProxy::Fault::LoseRequest);
       },
       true},
  };
  AssetBoughtIn2023();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    db.Exec("DELETE FROM KARTTET WHERE TIPUS = '3'");
    RecalcAllBalances(db.Db());
    TcpProxy proxy;
    TUniSQLDatabase connection;
    ConfigureTestServer(connection, db.Name());
    proxy.Point(connection);
    connection.Connect();
    TypedValueIncreaseOver(connection, [&](TFormkarttet* item) {
      c.lose(proxy, connection);
      Click(item->BtnOk);
      if (c.toldNotStored) {
        EXPECT_TRUE(proxy.Fired());
        ASSERT_EQ(ui.Calls().size(), 1);
        EXPECT_EQ(ui.Calls()[0].caption, "HIBA!");
        EXPECT_EQ(ui.Calls()[0].text(), EConnectionLost::Text());
        EXPECT_TRUE(item->isVisible());
        EXPECT_EQ(item->DBEDATUM->text(), "2024.06.10");
        EXPECT_EQ(item->DBESZOVEG->text(), QString::fromUtf8("Új hűtőkör"));
        EXPECT_EQ(item->DBEBRUTTONOV->text(), "80 000.00");
        EXPECT_EQ(Value("SELECT COUNT(*) FROM KARTTET WHERE TIPUS = '3'"), "0");
        Click(item->BtnOk);
      }
      EXPECT_FALSE(item->isVisible()) << ui.Texts().join('|').toStdString();
    });
    EXPECT_EQ(ui.Calls().size(), c.toldNotStored ? 1 : 0) << ui.Texts().join('|').toStdString();
    EXPECT_EQ(Rows(db, "SELECT DATUM, SZOVEG, BRUTTONOV, BRUTTO FROM KARTTET WHERE TIPUS = '3'"),
              QStringList({QString::fromUtf8("2024.06.10|Új hűtőkör|80000|580000")}));
  }
}

// Where Enter confirms, it records the item as the OK button does; F9 only works the row out
// and keeps the form open.
TEST_F(AssetFormsTyped, EnterRecordsTheItemWhileF9OnlyWorksItOut) {
  OnValueIncreaseItem([&](TFormkarttet* item) {
    TypeOver(item->DBEDATUM, "20240610");
    TypeOver(item->DBEBRUTTONOV, "80000");
    PressKey(item, Qt::Key_F9);
    EXPECT_TRUE(item->isVisible());
    EXPECT_EQ(item->DBEBRUTTO->text(), "580 000.00");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM KARTTET"), "1");
    PressKey(item, Qt::Key_Return);
    EXPECT_FALSE(item->isVisible());
    if (item->isVisible()) item->reject();
  });
  EXPECT_EQ(Rows(db, "SELECT DATUM, BRUTTONOV, BRUTTO FROM KARTTET WHERE TIPUS = '3'"),
            QStringList({"2024.06.10|80000|580000"}));
  EXPECT_TRUE(ui.Calls().isEmpty()) << ui.Texts().join('|').toStdString();
}

namespace {

// Three assets with lives and rates that pass the asset form's checks; the second has an
// activation item.
void ThreeAssets(TestDatabase& db) {
  db.Exec(
      "INSERT INTO KARTFEJ (LELTSZAM, MEGNEV, BESZKELT, BESZERTEK, ELHASZN, ELHASZNA, TI) VALUES "
      "('00001', 'Eszterga', '2023-02-01', 1000, '2', '2', 'T'), "
      "('00002', 'Marógép', '2023-04-01', 2000, '2', '2', 'T'), "
      "('00003', 'Fúrógép', '2023-05-01', 3000, '2', '2', 'T')");
  db.Exec(
      "INSERT INTO KARTTET (LELTSZAM, DATUM, TIPUS, BRUTTONOV, MENNYISEG, SZOVEG) VALUES "
      "('00001', '2023-02-01', '0', 1000, 1, 'beszerzés'), "
      "('00002', '2023-04-01', '0', 2000, 1, 'beszerzés'), "
      "('00002', '2023-05-01', '2', 0, 0, 'Aktiválás'), "
      "('00003', '2023-05-01', '0', 3000, 1, 'beszerzés')");
  for (const char* n : {"00001", "00002", "00003"})
    db.Exec(
        QString("INSERT INTO KULCSOK VALUES ('%1', 2023, 50, 50), ('%1', 2024, 50, 50)").arg(n));
  RecalcAllBalances(db.Db());
}

}  // namespace

// After a change through F4 is saved, or left with Esc, the list shows every row and stands on
// the changed one; "&Frissít" shows what another workstation added.
TEST_F(AssetFormsTyped, ListShowsItsRowsAfterTheAssetFormOnTheChangedRow) {
  ThreeAssets(db);
  RunList(QString::fromUtf8("Kere&sés"), [&](TFormDBBrowser* list) {
    PressKey(list->DBGrid, Qt::Key_Down);
    ASSERT_EQ(list->DataSet()->RecNo(), 2);
    OnNextModal([&](QWidget* w) {
      auto* asset = static_cast<TFormFej*>(w);
      TypeOver(asset->DBEMEGNEV, QString::fromUtf8("Csiszológép Kft"));
      Click(asset->BtnOk);
    });
    PressKey(list->DBGrid, Qt::Key_F4);
    // Back in the list, which the window system makes active again.
    QApplication::setActiveWindow(list);
    ASSERT_TRUE(QTest::qWaitForWindowActive(list));
    EXPECT_EQ(list->DataSet()->RecordCount(), 3);
    EXPECT_EQ(list->DBGrid->model()->rowCount(), 3);
    EXPECT_EQ(list->DataSet()->RecNo(), 2);
    EXPECT_EQ(list->DBGrid->currentIndex().row(), 1);
    EXPECT_EQ(list->DataSet()->FieldByName("MEGNEV")->AsString(),
              QString::fromUtf8("Csiszológép Kft"));

    OnNextModal([&](QWidget* w) {
      auto* asset = static_cast<TFormFej*>(w);
      TypeOver(asset->DBEMEGNEV, QString::fromUtf8("Elvetett név"));
      PressKey(asset, Qt::Key_Escape);
      if (asset->isVisible()) PressKey(asset, Qt::Key_Escape);
    });
    PressKey(list->DBGrid, Qt::Key_F4);
    QApplication::setActiveWindow(list);
    ASSERT_TRUE(QTest::qWaitForWindowActive(list));
    EXPECT_EQ(list->DBGrid->model()->rowCount(), 3);
    EXPECT_EQ(list->DataSet()->RecNo(), 2);
    EXPECT_EQ(list->DataSet()->FieldByName("MEGNEV")->AsString(),
              QString::fromUtf8("Csiszológép Kft"));

    db.Exec("INSERT INTO KARTFEJ (LELTSZAM, MEGNEV) VALUES ('00004', 'Présgép')");
    Click(list->Btnrefresh);
    EXPECT_EQ(list->DBGrid->model()->rowCount(), 4);
  });
  EXPECT_EQ(Rows(db, "SELECT MEGNEV FROM KARTFEJ ORDER BY LELTSZAM"),
            QStringList({"Eszterga", QString::fromUtf8("Csiszológép Kft"),
                         QString::fromUtf8("Fúrógép"), QString::fromUtf8("Présgép")}));
  EXPECT_TRUE(ui.Calls().isEmpty()) << ui.Texts().join('|').toStdString();
}

// The item list of an asset being changed stores its items, but the asset's own unconfirmed
// edits wait for the asset form's OK: "&Bezárás" leaves the asset as it was, OK stores what was
// typed together with the dates the items give.
TEST_F(AssetFormsTyped, ItemListLeavesTheAssetsPendingEditsToItsOk) {
  ThreeAssets(db);
  for (const bool confirm : {false, true}) {
    SCOPED_TRACE(confirm ? "OK" : "Bezárás");
    RunList(QString::fromUtf8("Kere&sés"), [&](TFormDBBrowser* list) {
      PressKey(list->DBGrid, Qt::Key_Down);
      OnNextModal([&](QWidget* w) {
        auto* asset = static_cast<TFormFej*>(w);
        TypeOver(asset->DBEMEGNEV, QString::fromUtf8("Csiszológép"));
        TypeOver(asset->DBMEGJ1, QString::fromUtf8("Kék műhely"));
        OnNextModal([&](QWidget* items) {
          auto* itemList = static_cast<TFormDBBrowser*>(items);
          PressKey(itemList->DBGrid, Qt::Key_Down);  // the activation
          OnNextModal([&](QWidget* w2) {
            auto* item = static_cast<TFormkarttet*>(w2);
            TypeOver(item->DBEDATUM, confirm ? "20230610" : "20230601");
            Click(item->BtnOk);
          });
          PressKey(itemList->DBGrid, Qt::Key_F4);
          itemList->reject();
        });
        Click(asset->BtnTetelek);
        EXPECT_EQ(Value("SELECT MEGNEV FROM KARTFEJ WHERE LELTSZAM = '00002'"),
                  QString::fromUtf8("Marógép"));
        EXPECT_EQ(asset->DBEMEGNEV->text(), QString::fromUtf8("Csiszológép"));
        EXPECT_EQ(asset->DBEAKTKELT->text(), confirm ? "2023.06.10" : "2023.06.01");
        Click(confirm ? asset->BtnOk : asset->BtnBezar);
        EXPECT_FALSE(asset->isVisible());
      });
      PressKey(list->DBGrid, Qt::Key_F4);
    });
    EXPECT_EQ(Rows(db, "SELECT MEGNEV, MEGJ1, AKTKELT FROM KARTFEJ WHERE LELTSZAM = '00002'"),
              QStringList({confirm ? QString::fromUtf8("Csiszológép|Kék műhely|2023.06.10")
                                   : QString::fromUtf8("Marógép||2023.06.01")}));
  }
  EXPECT_TRUE(ui.Calls().isEmpty()) << ui.Texts().join('|').toStdString();
}

// An asset only looked at shows its items and closes with OK: nothing of it is being edited.
TEST_F(AssetFormsTyped, AssetLookedAtShowsItsItemsAndClosesWithOk) {
  ThreeAssets(db);
  QString title;
  RunList(QString::fromUtf8("Kere&sés"), [&](TFormDBBrowser* list) {
    PressKey(list->DBGrid, Qt::Key_Down);
    OnNextModal([&](QWidget* w) {
      auto* asset = static_cast<TFormFej*>(w);
      OnNextModal([&](QWidget* items) {
        title = items->windowTitle();
        static_cast<QDialog*>(items)->reject();
      });
      Click(asset->BtnTetelek);
      Click(asset->BtnOk);
      EXPECT_FALSE(asset->isVisible());
    });
    Click(list->BtnSay);
  });
  EXPECT_EQ(title, QString::fromUtf8("00002 Marógép Tételek (LEKÉRDEZÉS)"));
  EXPECT_TRUE(ui.Calls().isEmpty()) << ui.Texts().join('|').toStdString();
}

// A rate typed in a row without a year stops the OK with the row's number, the grid keeping
// the focus; nothing is stored.
TEST_F(AssetFormsTyped, RateWithoutYearStopsTheOk) {
  ui.Answer(false).Answer(mbNo);  // not activated now, no further asset
  OnNextModal([&](QWidget* w) {
    auto* asset = dynamic_cast<TFormFej*>(w);
    ASSERT_NE(asset, nullptr);
    TypeOver(asset->DBEMEGNEV, QString::fromUtf8("Kompresszor"));
    TypeOver(asset->DBEBESZKELT, "20240115");
    TypeOver(asset->DBEBESZERTEK, "400000");
    TypeOver(asset->DBEELHASZNA, "2");
    TypeOver(asset->DBEELHASZNSZ, "2");
    QLineEdit* rate = static_cast<QLineEdit*>(asset->Grid()->Cell(3, 1));
    TypeOver(rate, "10");
    Click(asset->BtnOk);
    ASSERT_EQ(ui.Calls().size(), 1);
    EXPECT_EQ(ui.Calls()[0].caption, "HIBA!");
    EXPECT_EQ(ui.Calls()[0].text(),
              QString::fromUtf8("Hiányzik az év a leírási kulcsok 4. sorában!"));
    EXPECT_TRUE(asset->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), asset->Grid()->Cell(3, 0));
    // The row taken away again, the asset is stored with the rates from its lives.
    TypeOver(rate, "0");
    Click(asset->BtnOk);
    EXPECT_FALSE(asset->isVisible());
  });
  NewAssetLoop(db.Db(), nullptr);
  EXPECT_EQ(Rows(db, "SELECT EV, KULCS, KULCSSZ FROM KULCSOK ORDER BY EV"),
            QStringList({"2024|50|50", "2025|50|50", "2026|50|50"}));
}

// "Eddigi ÉCS számítások" as the menu opens it: the list printed through the renderer, the form
// closes with OK, confirmed by a click or by Enter.
TEST_F(AssetFormsTyped, RunListClosesOnceItsListIsPrinted) {
  db.Exec("INSERT INTO KARTFEJ (LELTSZAM, MEGNEV) VALUES ('00001', 'Eszterga')");
  db.Exec(
      "INSERT INTO SZAMITAS (ECSDATUM, DATUMTOL, DATUMIG, LELTSZAM, NAPOK, BRUTTO, KULCSSZ, ECSSZ, "
      "KULCSA, ECSA) VALUES ('2024-12-31', '2024-01-01', '2024-12-31', '00001', 365, 1000, 20, "
      "200, 14.5, 145)");
  for (const bool byEnter : {false, true}) {
    SCOPED_TRACE(byEnter ? "Enter" : "click");
    TFormECSSZLis form(db.Db());
    bool openAfterPrint = true;
    OnNextModal([&](QWidget*) {
      EXPECT_EQ(form.CBdatum->currentText(), "2024.12.31");
      if (byEnter)
        PressKey(&form, Qt::Key_Return);
      else
        Click(form.BtnOk);
      openAfterPrint = form.isVisible();
      if (openAfterPrint) form.reject();
    });
    EXPECT_EQ(form.exec(), QDialog::Accepted);
    EXPECT_FALSE(openAfterPrint);
  }
  const QString user = Globals().UserDir;
  EXPECT_EQ(RendererRuns(), QStringList(2, user + "ECSSZAM.xml " + user));
  EXPECT_TRUE(ui.Calls().isEmpty()) << ui.Texts().join('|').toStdString();
}

// "&Uj felvitel": the quantity box of a new asset starts at 0, the quantity of a card without
// items, and the acquisition item stores what the box holds. A changed asset's box shows its
// card's sum, and its stored quantities stay as they are.
TEST_F(AssetFormsTyped, QuantityBoxShowsTheCardsSumAndANewAssetStoresWhatItHolds) {
  for (const QString& typed : {QString(), QString("3")}) {
    SCOPED_TRACE(typed.toStdString());
    ui.Answer(false).Answer(mbNo);  // not activated now, no further asset
    OnNextModal([&](QWidget* w) {
      auto* asset = dynamic_cast<TFormFej*>(w);
      ASSERT_NE(asset, nullptr);
      EXPECT_EQ(asset->EditMennyiseg->text(), "0");
      EXPECT_TRUE(asset->EditMennyiseg->isEnabled());
      TypeOver(asset->DBEMEGNEV, QString::fromUtf8("Kompresszor"));
      TypeOver(asset->DBEBESZKELT, "20240115");
      TypeOver(asset->DBEBESZERTEK, "400000");
      TypeOver(asset->DBEELHASZNA, "2");
      TypeOver(asset->DBEELHASZNSZ, "2");
      if (!typed.isEmpty()) TypeOver(asset->EditMennyiseg, typed);
      Click(asset->BtnOk);
      EXPECT_FALSE(asset->isVisible());
    });
    NewAssetLoop(db.Db(), nullptr);
  }
  EXPECT_EQ(Rows(db, "SELECT LELTSZAM, MENNYISEG FROM KARTTET WHERE TIPUS = '0' ORDER BY 1"),
            QStringList({"00001|0", "00002|3"}));
  EXPECT_EQ(ui.Calls().size(), 4) << ui.Texts().join('|').toStdString();  // the loop's questions
  ui.Clear();

  db.Exec(
      "INSERT INTO KARTTET (LELTSZAM, DATUM, TIPUS, MENNYISEG, SZOVEG) VALUES "
      "('00002', '2024-06-01', '3', -1, 'rész')");
  RunList(QString::fromUtf8("Kere&sés"), [&](TFormDBBrowser* list) {
    PressKey(list->DBGrid, Qt::Key_Down);
    OnNextModal([&](QWidget* w) {
      auto* asset = static_cast<TFormFej*>(w);
      EXPECT_EQ(asset->EditMennyiseg->text(), "2");
      EXPECT_FALSE(asset->EditMennyiseg->isEnabled());
      TypeOver(asset->DBEMEGNEV, QString::fromUtf8("Kompresszor 2"));
      Click(asset->BtnOk);
      EXPECT_FALSE(asset->isVisible());
    });
    PressKey(list->DBGrid, Qt::Key_F4);
  });
  EXPECT_EQ(Rows(db, "SELECT MEGNEV FROM KARTFEJ WHERE LELTSZAM = '00002'"),
            QStringList{QString::fromUtf8("Kompresszor 2")});
  EXPECT_EQ(Rows(db,
                 "SELECT TIPUS, MENNYISEG FROM KARTTET WHERE LELTSZAM = '00002' ORDER BY "
                 "SORSZAM"),
            QStringList({"0|3", "3|-1"}));
  EXPECT_TRUE(ui.Calls().isEmpty()) << ui.Texts().join('|').toStdString();
}

// The item form's help, by F1 and by "&Súgó", is the page of what it was opened for: the item
// action's, or the list's the asset was changed from.
TEST_F(AssetFormsTyped, ItemFormHelpIsThePageOfItsOperation) {
  RecordingHelp help;
  const auto askHelp = [](TFormkarttet* item) {
    QApplication::setActiveWindow(item);
    ASSERT_TRUE(QTest::qWaitForWindowActive(item));
    PressKey(item, Qt::Key_F1);
    Click(item->BtnSugo);
  };
  OnValueIncreaseItem([&](TFormkarttet* item) {
    askHelp(item);
    item->reject();
  });
  RunList(QString::fromUtf8("Kere&sés"), [&](TFormDBBrowser* list) {
    OnNextModal([&](QWidget* w) {
      auto* asset = static_cast<TFormFej*>(w);
      OnNextModal([&](QWidget* items) {
        auto* itemList = static_cast<TFormDBBrowser*>(items);
        OnNextModal([&](QWidget* w2) {
          askHelp(static_cast<TFormkarttet*>(w2));
          static_cast<QDialog*>(w2)->reject();
        });
        PressKey(itemList->DBGrid, Qt::Key_F4);
        itemList->reject();
      });
      Click(asset->BtnTetelek);
      asset->reject();
    });
    PressKey(list->DBGrid, Qt::Key_F4);
  });
  QList<int> contexts;
  for (const RecordingHelp::Call& call : help.Calls()) contexts << call.context;
  EXPECT_EQ(contexts, QList<int>({1060, 1060, 2010, 2010}));
}

// Another workstation (a connection of its own) changes an asset while its form is open here,
// where the remark and a rate are typed: a rate first, then the maker.
// Each OK here is refused, stores nothing and shows the asset as it now stands with what was
// typed here; the OK after that stores what was typed on top of the other's changes, which are
// never written over.
TEST_F(AssetFormsTyped, AssetChangedElsewhereIsNeverWrittenOverFromAnOlderForm) {
  ThreeAssets(db);
  const auto other = db.Connect();
  const struct {
    const char* change;
    const char* maker;
    double taxRate2024;
  } rounds[] = {
      {"UPDATE KULCSOK SET KULCS = 60 WHERE LELTSZAM = '00002' AND EV = 2024", "", 60},
      {"UPDATE KARTFEJ SET GYARTO = 'Ganz' WHERE LELTSZAM = '00002'", "Ganz", 60},
  };
  RunList(QString::fromUtf8("Kere&sés"), [&](TFormDBBrowser* list) {
    PressKey(list->DBGrid, Qt::Key_Down);
    OnNextModal([&](QWidget* w) {
      auto* asset = static_cast<TFormFej*>(w);
      TypeOver(asset->DBMEGJ1, QString::fromUtf8("Kék műhely"));
      TypeOver(static_cast<QLineEdit*>(asset->Grid()->Cell(0, 2)), "55");
      for (const auto& round : rounds) {
        SCOPED_TRACE(round.maker);
        RunStatements(*other, QString::fromUtf8(round.change));
        const QStringList stored = Rows(db, "CHECKSUM TABLE KARTFEJ, KARTTET, KULCSOK");
        ui.Clear();
        Click(asset->BtnOk);
        ASSERT_EQ(ui.Calls().size(), 1) << ui.Texts().join('|').toStdString();
        EXPECT_EQ(ui.Calls()[0].caption, "HIBA!");
        EXPECT_EQ(ui.Calls()[0].text(), ERowChanged::Text());
        EXPECT_TRUE(asset->isVisible());
        EXPECT_EQ(Rows(db, "CHECKSUM TABLE KARTFEJ, KARTTET, KULCSOK"), stored);
        EXPECT_EQ(asset->DBEGYARTO->text(), QString::fromUtf8(round.maker));
        EXPECT_EQ(asset->DBMEGJ1->text(), QString::fromUtf8("Kék műhely"));
        EXPECT_EQ(asset->Grid()->CellValue(0, 2).toDouble(), 55);
        EXPECT_EQ(asset->Grid()->CellValue(1, 1).toDouble(), round.taxRate2024);
      }
      ui.Clear();
      Click(asset->BtnOk);
      EXPECT_FALSE(asset->isVisible());
    });
    PressKey(list->DBGrid, Qt::Key_F4);
  });
  EXPECT_TRUE(ui.Calls().isEmpty()) << ui.Texts().join('|').toStdString();
  EXPECT_EQ(Rows(db, "SELECT GYARTO, MEGJ1 FROM KARTFEJ WHERE LELTSZAM = '00002'"),
            QStringList({QString::fromUtf8("Ganz|Kék műhely")}));
  EXPECT_EQ(Rows(db, "SELECT EV, KULCS, KULCSSZ FROM KULCSOK WHERE LELTSZAM = '00002' ORDER BY EV"),
            QStringList({"2023|50|55", "2024|60|50"}));
}

// The item's checks are made under the lock of its post, on the card as it then stands. A
// contribution given dated 2024.10.01 is confirmed while the other workstation's run for
// 2024.12.31 holds its tables: the OK waits for the run, finds its write-off, says so and
// stores nothing. A value increase on an asset the other workstation has sold meanwhile is
// refused the same way.
TEST_F(AssetFormsTyped, ItemChecksAreMadeUnderTheLockOfThePost) {
  ThreeAssets(db);
  const QString later = QString::fromUtf8("Késöbbi dátummal is szerepelnek már adatok!");
  RunList(QString::fromUtf8("&Adott apport"), [&](TFormDBBrowser* list) {
    PressKey(list->DBGrid, Qt::Key_Down);
    OnNextModal([&](QWidget* w) {
      auto* item = dynamic_cast<TFormkarttet*>(w);
      ASSERT_NE(item, nullptr);
      TypeOver(item->DBEDATUM, "20241001");
      std::promise<void> held;
      auto run = std::async(std::launch::async, [&] {
        const auto connection = db.Connect();
        bool first = true;
        DepreciationRun(*connection)
            .Run(
                QDate(2024, 12, 31), "00002", false, [](const QString&) {},
                [&](int, int) {
                  if (!first) return;
                  first = false;
                  held.set_value();
                  // The run holds its tables until the item post waits for them.
                  WaitUntilServerShows(
                      *connection,
                      "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = "
                      "DATABASE() AND INFO LIKE 'LOCK TABLES%' AND STATE = 'Waiting for table "
                      "metadata lock'");
                });
      });
      held.get_future().wait();
      Click(item->BtnOk);
      EXPECT_NO_THROW(run.get());
      ASSERT_FALSE(ui.Calls().isEmpty());
      EXPECT_EQ(ui.Calls().last().lines.last(), later);
      EXPECT_TRUE(item->isVisible());
      Click(item->BtnBezar);
    });
    Click(list->BtnExtra1);
  });
  EXPECT_EQ(Rows(db,
                 "SELECT TIPUS, DATUM FROM KARTTET WHERE LELTSZAM = '00002' AND TIPUS IN "
                 "('4', '7')"),
            QStringList({"4|2024.12.31"}));

  ui.Clear();
  RunList(QString::fromUtf8("&Érték növelés"), [&](TFormDBBrowser* list) {
    OnNextModal([&](QWidget* w) {
      auto* item = dynamic_cast<TFormkarttet*>(w);
      ASSERT_NE(item, nullptr);
      TypeOver(item->DBEDATUM, "20240601");
      TypeOver(item->DBEBRUTTONOV, "1000");
      db.Exec(
          "INSERT INTO KARTTET (LELTSZAM, DATUM, TIPUS, BRUTTOCSOK, MENNYISEG, SZOVEG) VALUES "
          "('00001', '2024-05-01', '6', 1000, -1, 'Eladás'); UPDATE KARTFEJ SET ELADAS = "
          "'2024-05-01' WHERE LELTSZAM = '00001'");
      Click(item->BtnOk);
      QStringList shown;
      for (const ScriptedUi::Call& call : ui.Calls()) shown << call.lines.last();
      EXPECT_EQ(shown, QStringList({"El van adva!", QString::fromUtf8("Ekkor már nincs meg ez az "
                                                                      "eszköz/immat.jav!")}));
      EXPECT_TRUE(item->isVisible());
      Click(item->BtnBezar);
    });
    Click(list->BtnExtra1);
  });
  EXPECT_EQ(Value("SELECT COUNT(*) FROM KARTTET WHERE TIPUS = '3'"), "0");
}

// A wait for another workstation's lock shows the wait cursor; a wait that reaches the limit
// says that the item was not saved, keeps the item form open with the item as typed and stores
// nothing. Once the other lets go, the OK stores the item.
TEST_F(AssetFormsTyped, ItemPostBehindAnotherWorkstationsLockSaysWhatWasNotDone) {
  const auto other = db.Connect();
  OnValueIncreaseItem([&](TFormkarttet* item) {
    TypeOver(item->DBEDATUM, "20240610");
    TypeOver(item->DBEBRUTTONOV, "80000");
    RunStatements(*other, "LOCK TABLES KARTTET WRITE");
    TUniSQLDatabase::SetTimeouts(0, 7);  // a wait of at most two seconds
    Click(item->BtnOk);
    TUniSQLDatabase::SetTimeouts(0, 0);
    ASSERT_EQ(ui.Calls().size(), 1);
    EXPECT_EQ(ui.Calls()[0].caption, "HIBA!");
    EXPECT_EQ(ui.Calls()[0].text(), QString::fromUtf8("A tétel nem került mentésre. Egy másik "
                                                      "munkaállomás túl sokáig foglalta az "
                                                      "adatokat."));
    EXPECT_EQ(ui.BusyCursorChanges(), QList<bool>({true, false}));
    EXPECT_TRUE(item->isVisible());
    EXPECT_EQ(item->DBEBRUTTONOV->text(), "80 000.00");
    RunStatements(*other, "UNLOCK TABLES");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM KARTTET"), "1");
    Click(item->BtnOk);
    EXPECT_FALSE(item->isVisible());
  });
  EXPECT_EQ(Rows(db, "SELECT DATUM, BRUTTONOV, BRUTTO FROM KARTTET WHERE TIPUS = '3'"),
            QStringList({"2024.06.10|80000|580000"}));
}

// A rate that is no number stops the save, by F9 or by the OK button: "Hibás szám" is said as
// the cell is left, the form stays open with the focus in that cell, the rates stay as stored.
TEST_F(AssetFormsTyped, RateThatIsNoNumberStopsTheSave) {
  ThreeAssets(db);
  const QStringList stored = Rows(db, "CHECKSUM TABLE KARTFEJ, KARTTET, KULCSOK");
  const struct {
    const char* typed;
    bool byF9;
  } cases[] = {{"1-2", true}, {"-", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ui.Clear();
    RunList(QString::fromUtf8("Kere&sés"), [&](TFormDBBrowser* list) {
      PressKey(list->DBGrid, Qt::Key_Down);
      OnNextModal([&](QWidget* w) {
        auto* asset = static_cast<TFormFej*>(w);
        auto* cell = static_cast<QLineEdit*>(asset->Grid()->Cell(1, 1));
        TypeOver(cell, c.typed);
        if (c.byF9)
          PressKey(asset, Qt::Key_F9);
        else
          Click(asset->BtnOk);
        EXPECT_EQ(ui.Texts(), QStringList({QString::fromUtf8("Hibás szám")}));
        EXPECT_TRUE(asset->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), cell);
        asset->reject();
      });
      PressKey(list->DBGrid, Qt::Key_F4);
    });
    EXPECT_EQ(Rows(db, "CHECKSUM TABLE KARTFEJ, KARTTET, KULCSOK"), stored);
  }
}
