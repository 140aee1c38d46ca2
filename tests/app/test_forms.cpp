#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app_globals.h"
#include "backup_files.h"
#include "company_databases.h"
#include "exceptions.h"
#include "form_cegek.h"
#include "form_my_sql_setup.h"
#include "form_my_sql_setup2.h"
#include "gui_test_util.h"
#include "main_form.h"
#include "memory_ini_file.h"
#include "start_sequence.h"
#include "start_settings.h"
#include "style_settings.h"
#include "system_db_fixture.h"
#include "tcp_proxy.h"
#include "test_util.h"
#include "uni_sql_query.h"
#include "uni_sql_table.h"

namespace {

// A listener on 127.0.0.1 that lets clients connect and never says a word. It closes (which
// resets the waiting clients, so a client without a time-out is freed too) when it ends or
// after giveUpMs.
class SilentServer {
 public:
  explicit SilentServer(int giveUpMs) {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(m_fd, 8) != 0 ||
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      ADD_FAILURE() << "no listener";
    m_port = ntohs(address.sin_port);
    m_closer = std::thread([this, giveUpMs] {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_stopped.wait_for(lock, std::chrono::milliseconds(giveUpMs), [this] { return m_stop; });
      ::close(m_fd);
    });
  }
  ~SilentServer() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stop = true;
    }
    m_stopped.notify_all();
    m_closer.join();
  }
  int Port() const { return m_port; }

 private:
  int m_fd = -1;
  int m_port = 0;
  std::mutex m_mutex;
  std::condition_variable m_stopped;
  bool m_stop = false;
  std::thread m_closer;
};

// Runs action once the company list's edit panel waits for its buttons.
void WhenEditing(std::function<void()> action) { QTimer::singleShot(0, std::move(action)); }

}  // namespace

class Forms : public SystemDbTest {
 protected:
  void FirstCompany() {
    TUniSQLDatabase db;
    Configure(db, "");
    CreateSystemAndFirstCompany(db, ProgramDir(), [](const QString&) {});
    m_db1.Connect();
  }
  // Types over the edit panel's name and tax number, key by key.
  void Type(TFormCegek& form, const QString& name, const QString& tax) {
    for (auto [edit, text] : {std::pair{form.EditAbnev, name}, std::pair{form.EditAdosz, tax}}) {
      edit->setFocus();
      edit->selectAll();
      PressKey(edit, Qt::Key_Delete);
      TypeText(edit, text);
    }
  }
};

namespace {

struct QuietHost : StartHost {
  void SetStatusText(const QString&) override {}
  void ShowServerUnreachable() override {}
  void ShowCompanyList() override {}
  void RecalcAllBalances(TUniSQLDatabase&) override {}
};

}  // namespace

// A company made in the list is the open one from then on; its tax number is kept as the
// company data form keeps it, so "/ADOSZ=" finds it with or without hyphens typed.
TEST_F(Forms, CompanyListInsertsAndChoosesACompany) {
  FirstCompany();
  TFormCegek form(m_db0, m_db1);
  form.show();
  WhenEditing([&] {
    EXPECT_TRUE(form.Editing());
    EXPECT_EQ(form.EditSorszam->text(), "2");
    EXPECT_FALSE(form.EditSorszam->isEnabled());
    Type(form, QString::fromUtf8("Ábel és Csiszár Kft. 2k"), "12345676-2-42");
    EXPECT_EQ(form.EditAdosz->text(), "12345676242");
    form.BtnOK2->click();
  });
  form.BitBtnInsertClick();
  EXPECT_EQ(m_ui.Calls().last().caption, QString::fromUtf8("Üzenet"));
  EXPECT_TRUE(m_ui.Calls().last().text().startsWith(QString::fromUtf8("Új adatbázis létrehozva.")));
  EXPECT_EQ(Value("ZARNDAT002", "select concat(CEGNEV, '|', ADOSZAM) from CEG"),
            QString::fromUtf8("Ábel és Csiszár Kft. 2k|12345676242"));
  EXPECT_EQ(Value("ZARN", "select concat(ABNEV, '|', ADOSZ) from CEGEK where SORSZAM=2"),
            QString::fromUtf8("Ábel és Csiszár Kft. 2k|12345676242"));
  EXPECT_EQ(form.Table1->FieldByName("SORSZAM")->AsInteger(), 2);
  EXPECT_EQ(Globals().DataAlias, "ZARNDAT002");
  EXPECT_EQ(m_db1.Databasename(), "ZARNDAT002");
  EXPECT_TRUE(m_db1.Connected());
  EXPECT_EQ(LoadUserSettings(m_userDir.filePath("ZARN.INI")).DataAlias, "ZARNDAT002");
  EXPECT_EQ(CompanyLine(m_db0, m_db1),
            QString::fromUtf8("Ábel és Csiszár Kft. 2k    (ZARNDAT002)"));

  // Changed with hyphens and blanks typed: the digits alone are kept.
  form.Table1->First();
  WhenEditing([&] {
    Type(form, QString::fromUtf8("Első Kft"), "1111 1111-1-11");
    form.BtnOK2->click();
  });
  form.BitBtnModClick();
  EXPECT_EQ(Value("ZARN", "select concat(ABNEV, '|', ADOSZ) from CEGEK where SORSZAM=1"),
            QString::fromUtf8("Első Kft|11111111111"));

  form.Table1->First();
  form.SearchLetter(QString::fromUtf8("á"));
  EXPECT_EQ(form.Table1->FieldByName("SORSZAM")->AsInteger(), 2);
  form.BitBtnOKClick();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(Globals().DataAlias, "ZARNDAT002");

  // The next start with the number as the company data form shows it opens that company.
  Globals().DataAlias = "ZARNDAT001";
  m_db1.Disconnect();
  QuietHost host;
  TStartSequence start(m_db0, m_db1, host);
  EXPECT_TRUE(start.Activate({"zarn", "/ADOSZ=12345676242"}));
  EXPECT_EQ(Globals().DataAlias, "ZARNDAT002");
  EXPECT_EQ(m_db1.Databasename(), "ZARNDAT002");
}

// Another workstation changed the company's tax number while its row is changed here: the
// change here is refused, the edit shows the other's tax number with the name typed here, and
// the next confirmation stores both.
TEST_F(Forms, CompanyListChangeNeverWritesOverAnotherWorkstations) {
  FirstCompany();
  TFormCegek form(m_db0, m_db1);
  form.show();
  // Acts in each edit as it comes: the first one typed and confirmed, the second looked at.
  int edits = 0;
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, [&] {
    if (!form.Editing() || edits == 2) return;
    if (edits == 0) {
      Type(form, QString::fromUtf8("Első Kft"), form.EditAdosz->text());
      Exec("ZARN", "update CEGEK set ADOSZ = '22222222222' where SORSZAM = 1");
    } else {
      if (m_ui.Calls().isEmpty()) return;  // still the first edit, ending
      EXPECT_EQ(m_ui.Texts(), QStringList({QString::fromUtf8(
                                  "A sort időközben módosították vagy törölték, a változás nem "
                                  "került mentésre.")}));
      EXPECT_EQ(form.EditAbnev->text(), QString::fromUtf8("Első Kft"));
      EXPECT_EQ(form.EditAdosz->text(), "22222222222");
      EXPECT_EQ(Value("ZARN", "select concat(ABNEV, '|', ADOSZ) from CEGEK where SORSZAM=1"),
                QString::fromUtf8("Első adatbázis|22222222222"));
    }
    ++edits;
    form.BtnOK2->click();
  });
  user.start(10);
  form.BitBtnModClick();
  EXPECT_EQ(edits, 2);
  EXPECT_EQ(Value("ZARN", "select concat(ABNEV, '|', ADOSZ) from CEGEK where SORSZAM=1"),
            QString::fromUtf8("Első Kft|22222222222"));
}

// A creation whose program was killed before its third index leaves a database that is in no
// list: "Új cég" then creates the company under the number after it and opens it, and leaves
// that database as it was.
TEST_F(Forms, CompanyListInsertPassesTheDatabaseOfAKilledCreation) {
  FirstCompany();
  TcpProxy proxy;
  ASSERT_TRUE(proxy.Ok());
  proxy.FailAt("CREATE INDEX IF NOT EXISTS IKULCSOK1", TcpProxy::Fault::Freeze);
  const pid_t creation = fork();
  ASSERT_GE(creation, 0);
  if (creation == 0) {  // the program that gets killed
    TUniSQLDatabase db0;
    Configure(db0, "ZARN");
    proxy.Point(db0);
    try {
      db0.Connect();
      CreateCompany(db0, "Elhalt", "", ProgramDir(), [](CompanyStep) {});
    } catch (...) {
    }
    _exit(0);
  }
  const bool stopped = proxy.WaitFired(60000);
  kill(creation, SIGKILL);
  waitpid(creation, nullptr, 0);
  proxy.CutAll();
  ASSERT_TRUE(stopped) << "the creation never reached its third index";
  // The orphan: its tables, indexes and the checksum of every table.
  const auto orphan = [this] {
    QStringList state = Column("information_schema",
                               "select concat(TABLE_NAME, '.', INDEX_NAME, '.', COLUMN_NAME) from "
                               "STATISTICS where TABLE_SCHEMA = 'ZARNDAT002' order by 1");
    TUniSQLDatabase db;
    Configure(db, "ZARNDAT002");
    db.Connect();
    TUniSQLQuery q;
    q.SetDatabase(&db);
    q.SetSQL("checksum table CEG, KARTFEJ, KARTTET, KULCSOK, PONTOSOK, SZAMITAS");
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
      state << q.Fields(0)->AsString() + '=' + q.Fields(1)->AsString();
    return state;
  };
  const QStringList before = orphan();
  EXPECT_EQ(before.filter(".IKARTTET").size(), 5);  // two indexes made, the third not
  EXPECT_EQ(before.filter("IKULCSOK1").size(), 0);
  EXPECT_EQ(Value("ZARN", "select count(*) from CEGEK"), "1");

  TFormCegek form(m_db0, m_db1);
  form.show();
  WhenEditing([&] {
    EXPECT_EQ(form.EditSorszam->text(), "3");
    Type(form, "B", "");
    QTest::mouseClick(form.BtnOK2, Qt::LeftButton);
  });
  PressKey(form.DBGrid1, Qt::Key_Insert);
  ASSERT_FALSE(m_ui.Calls().isEmpty());
  EXPECT_TRUE(m_ui.Calls().last().text().startsWith(QString::fromUtf8("Új adatbázis létrehozva.")))
      << m_ui.Calls().last().text().toStdString();
  EXPECT_EQ(Column("ZARN", "select concat(SORSZAM, '|', ABNEV) from CEGEK order by SORSZAM"),
            (QStringList{QString::fromUtf8("1|Első adatbázis"), "3|B"}));
  EXPECT_EQ(Value("ZARNDAT003", "select CEGNEV from CEG"), "B");
  EXPECT_EQ(Globals().DataAlias, "ZARNDAT003");
  EXPECT_EQ(m_db1.Databasename(), "ZARNDAT003");
  EXPECT_TRUE(m_db1.Connected());
  EXPECT_EQ(orphan(), before);
}

// The creation's own connection killed before its third index: the database it made is
// dropped, the failure told naming the step; "Új cég" again takes that number and opens it.
TEST_F(Forms, CompanyListInsertAfterACreationWhoseConnectionWasKilled) {
  FirstCompany();
  TcpProxy proxy;
  ASSERT_TRUE(proxy.Ok());
  proxy.Point(m_db0);  // the creation's connection takes the list's settings
  TFormCegek form(m_db0, m_db1);
  form.show();
  proxy.FailAt("CREATE INDEX IF NOT EXISTS IKULCSOK1", TcpProxy::Fault::LoseRequest);
  WhenEditing([&] {
    Type(form, "A", "");
    QTest::mouseClick(form.BtnOK2, Qt::LeftButton);
  });
  PressKey(form.DBGrid1, Qt::Key_Insert);
  EXPECT_TRUE(proxy.Fired());
  ASSERT_FALSE(m_ui.Calls().isEmpty());
  EXPECT_EQ(m_ui.Calls().last().lines.value(0),
            QString::fromUtf8("Új adatbázis nem lett létrehozva "));
  EXPECT_TRUE(m_ui.Calls().last().lines.value(1).startsWith("Hiba:CREATE INDEX"))
      << m_ui.Calls().last().text().toStdString();
  EXPECT_EQ(
      Value("information_schema", "select count(*) from SCHEMATA where SCHEMA_NAME='ZARNDAT002'"),
      "0");
  WhenEditing([&] {
    EXPECT_EQ(form.EditSorszam->text(), "2");
    Type(form, "B", "");
    QTest::mouseClick(form.BtnOK2, Qt::LeftButton);
  });
  PressKey(form.DBGrid1, Qt::Key_Insert);
  EXPECT_TRUE(m_ui.Calls().last().text().startsWith(QString::fromUtf8("Új adatbázis létrehozva.")))
      << m_ui.Calls().last().text().toStdString();
  EXPECT_EQ(Column("ZARN", "select concat(SORSZAM, '|', ABNEV) from CEGEK order by SORSZAM"),
            (QStringList{QString::fromUtf8("1|Első adatbázis"), "2|B"}));
  EXPECT_EQ(
      Value("information_schema", "select count(*) from TABLES where TABLE_SCHEMA='ZARNDAT002'"),
      "6");
  EXPECT_EQ(Globals().DataAlias, "ZARNDAT002");
  EXPECT_TRUE(m_db1.Connected());
}

// The connection lost at the company's list row ("insert into CEGEK"): the list read again
// tells whether the company was made, and the user is told so; when it cannot be read (no
// connection to be had) the outcome is told unknown, and the next "Új cég" of the same company
// looks first. Either way one company of the creation is left, and no database without its row.
TEST_F(Forms, CompanyListCreationWhoseListRowIsLostIsMadeOnce) {
  FirstCompany();
  const QString made = QString::fromUtf8("Új adatbázis létrehozva.");
  const QString notMade = QString::fromUtf8("Új adatbázis nem lett létrehozva ");
  const struct {
    TcpProxy::Fault fault;
    bool noConnectionAfter;
    QString firstTold;  // the first line of the first try's message
  } cases[] = {
      {TcpProxy::Fault::LoseReply, false, made},
      {TcpProxy::Fault::LoseRequest, false, notMade},
      {TcpProxy::Fault::LoseReply, true, ECommitUnknown::Text()},
      {TcpProxy::Fault::LoseRequest, true, ECommitUnknown::Text()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.firstTold.toStdString() +
                 (c.fault == TcpProxy::Fault::LoseReply ? ", reply lost" : ", request lost"));
    Exec("ZARN", "delete from CEGEK where SORSZAM > 1");
    Exec("ZARN", "drop database if exists ZARNDAT002");
    TcpProxy proxy;
    ASSERT_TRUE(proxy.Ok());
    TUniSQLDatabase::SetTimeouts(2, 5);  // a frozen connection fails soon
    m_db0.Disconnect();
    proxy.Point(m_db0);
    TFormCegek form(m_db0, m_db1);
    form.show();
    m_ui.Clear();
    proxy.FailAt("insert into CEGEK", c.fault, 1, c.noConnectionAfter);
    const auto create = [&] {
      WhenEditing([&] {
        Type(form, QString::fromUtf8("Ábel Kft"), "12345676-2-42");
        QTest::mouseClick(form.BtnOK2, Qt::LeftButton);
      });
      PressKey(form.DBGrid1, Qt::Key_Insert);
    };
    create();
    EXPECT_TRUE(proxy.Fired());
    proxy.Thaw();
    ASSERT_FALSE(m_ui.Calls().isEmpty());
    EXPECT_TRUE(m_ui.Calls().last().text().startsWith(c.firstTold))
        << m_ui.Calls().last().text().toStdString();
    if (c.firstTold == notMade) {
      EXPECT_EQ(m_ui.Calls().last().lines.value(1),
                QString::fromUtf8("Hiba:CEGEK.POST\nMegszakadt a kapcsolat az adatbázissal; az "
                                  "ellenőrzés szerint az adatok nem változtak."));
    }
    if (c.firstTold != made) {
      create();
      EXPECT_TRUE(m_ui.Calls().last().text().startsWith(made))
          << m_ui.Calls().last().text().toStdString();
    }
    TUniSQLDatabase::SetTimeouts(0, 0);
    EXPECT_EQ(Column("ZARN",
                     "select concat(SORSZAM, '|', ABNEV, '|', ADOSZ) from CEGEK order by "
                     "SORSZAM"),
              (QStringList{QString::fromUtf8("1|Első adatbázis|"),
                           QString::fromUtf8("2|Ábel Kft|12345676242")}));
    EXPECT_EQ(
        Column("information_schema",
               "select SCHEMA_NAME from SCHEMATA where SCHEMA_NAME like 'ZARNDAT%' order by 1"),
        (QStringList{"ZARNDAT001", "ZARNDAT002"}));
    EXPECT_EQ(Value("ZARNDAT002", "select CEGNEV from CEG"), QString::fromUtf8("Ábel Kft"));
    EXPECT_EQ(Globals().DataAlias, "ZARNDAT002");
  }
}

TEST_F(Forms, CompanyListCancelledInsertMakesNothing) {
  FirstCompany();
  TFormCegek form(m_db0, m_db1);
  form.show();
  WhenEditing([&] {
    Type(form, "B", "");
    form.BtnCancel2->click();
  });
  form.BitBtnInsertClick();
  EXPECT_EQ(Value("ZARN", "select count(*) from CEGEK"), "1");
  EXPECT_EQ(
      Value("information_schema", "select count(*) from SCHEMATA where SCHEMA_NAME='ZARNDAT002'"),
      "0");
}

// The list read again after a change fails when its table is gone meanwhile: the error is told
// under "HIBA!" and the list stays open.
TEST_F(Forms, CompanyListToldWhenItCannotBeReadAgain) {
  FirstCompany();
  TFormCegek form(m_db0, m_db1);
  form.show();
  Exec("ZARN", "drop table CEGEK");
  WhenEditing([&] {
    Type(form, "B", "");
    form.BtnOK2->click();
  });
  form.BitBtnMod->click();
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(form.Panel2->isEnabled());
  ASSERT_EQ(m_ui.Calls().size(), 2);
  EXPECT_EQ(m_ui.Calls()[0].text(),
            QString::fromUtf8("A módositás nem lett átvezetve! (Már van ilyen adat?)"));
  EXPECT_EQ(m_ui.Calls()[1].caption, "HIBA!");
  EXPECT_TRUE(m_ui.Calls()[1].text().startsWith("MySQL Error "))
      << m_ui.Calls()[1].text().toStdString();
}

TEST_F(Forms, CompanyListDeletes) {
  FirstCompany();
  TFormCegek form(m_db0, m_db1);
  form.show();
  form.BitBtnDelClick();  // the only company
  EXPECT_EQ(m_ui.Calls().last().lines,
            (QStringList{"", QString::fromUtf8("Legalább egy adatbázisnak kell lennie!")}));
  EXPECT_EQ(
      Value("information_schema", "select count(*) from SCHEMATA where SCHEMA_NAME='ZARNDAT001'"),
      "1");

  CreateCompany(m_db0, "B", "", ProgramDir(), [](CompanyStep) {});
  form.Table1->Reopen();
  form.Table1->First();  // the open company itself
  m_ui.Answer(true);
  form.BitBtnDelClick();
  EXPECT_EQ(Column("ZARN", "select SORSZAM from CEGEK"), QStringList{"2"});
  EXPECT_FALSE(m_db1.Connected());
  EXPECT_FALSE(form.btnCancel->isEnabled());
  form.reject();  // the list can only be left by choosing
  EXPECT_TRUE(form.isVisible());
  form.BitBtnOKClick();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(Globals().DataAlias, "ZARNDAT002");
  EXPECT_TRUE(m_db1.Connected());
}

// A company whose database was dropped by hand goes from the list with its row; one whose
// database is there but may not be dropped stays, and so does its database.
TEST_F(Forms, CompanyListDeletesACompanyWhoseDatabaseIsGone) {
  FirstCompany();
  m_db0.Connect();
  CreateCompany(m_db0, "B", "", ProgramDir(), [](CompanyStep) {});
  CreateCompany(m_db0, "C", "", ProgramDir(), [](CompanyStep) {});
  Exec("information_schema", "drop database ZARNDAT002");
  for (const char* host : {"localhost", "127.0.0.1"}) {
    Exec("information_schema",
         QString("create or replace user 'zarn_lista'@'%1' identified by 'pw'").arg(host));
    for (const char* db : {"ZARN", "ZARNDAT001", "ZARNDAT002"})
      Exec("information_schema", QString("grant all on `%1`.* to 'zarn_lista'@'%2'").arg(db, host));
    Exec("information_schema",
         QString("grant select on ZARNDAT003.* to 'zarn_lista'@'%1'").arg(host));
  }
  m_db0.Disconnect();
  m_db0.SetUser("zarn_lista");
  m_db0.Setpassword("pw");
  m_db0.Connect();
  {
    TFormCegek form(m_db0, m_db1);
    form.show();
    form.DBGrid1->setFocus();
    PressKey(form.DBGrid1, Qt::Key_Down);  // "B", whose database is gone
    m_ui.Answer(true);
    PressKey(form.DBGrid1, Qt::Key_Delete);
    EXPECT_EQ(m_ui.Calls().last().text(), QString::fromUtf8("Adatbázis törölve"));
    EXPECT_EQ(Column("ZARN", "select SORSZAM from CEGEK order by 1"), (QStringList{"1", "3"}));
    EXPECT_TRUE(m_db1.Connected());

    form.Table1->Reopen();
    form.DBGrid1->setFocus();
    PressKey(form.DBGrid1, Qt::Key_End);  // "C": its database may not be dropped
    m_ui.Answer(true);
    PressKey(form.DBGrid1, Qt::Key_Delete);
    EXPECT_EQ(m_ui.Calls().last().lines,
              (QStringList{QString::fromUtf8("Nem sikerült az adatbázist törölni"), "Hiba"}));
    EXPECT_EQ(Column("ZARN", "select SORSZAM from CEGEK order by 1"), (QStringList{"1", "3"}));
    EXPECT_EQ(
        Value("information_schema", "select count(*) from SCHEMATA where SCHEMA_NAME='ZARNDAT003'"),
        "1");
  }
  m_db0.Disconnect();
  for (const char* host : {"localhost", "127.0.0.1"})
    Exec("information_schema", QString("drop user 'zarn_lista'@'%1'").arg(host));
}

// The style's colours of Stilus.ini: the company list's panels and edit fields in the normal
// colours, the connection settings in the window colours.
TEST_F(Forms, StyleColoursPaintTheCompanyListAndTheSettings) {
  FirstCompany();
  const StyleSettings saved = Style();
  QTemporaryDir dir;
  WriteFileBytes(dir.filePath("Stilus.ini"),
                 "[STILUS]\r\nNormalSzin=0x000000FF\r\nNBetuSzin=0x00FF0000\r\n"
                 "AblakSzin=0x0000FF00\r\nABetuSzin=0x00808080\r\n");
  ReadStyleSettings(dir.filePath("Stilus.ini"), dir.path() + "/");
  {
    TFormCegek list(m_db0, m_db1);
    list.show();
    EXPECT_EQ(list.Panel2->palette().color(QPalette::Window), QColor(Qt::red));
    EXPECT_EQ(list.PanelAlso->palette().color(QPalette::Window), QColor(Qt::red));
    EXPECT_EQ(list.EditAbnev->palette().color(QPalette::Text), QColor(Qt::blue));
    EXPECT_EQ(list.PanelAlso->findChild<QLabel*>()->palette().color(QPalette::WindowText),
              QColor(Qt::blue));
    TFormMySQLsetup2 settings(m_db0, m_db1);
    EXPECT_EQ(settings.palette().color(QPalette::Window), QColor(Qt::green));
    EXPECT_EQ(settings.Label1->palette().color(QPalette::WindowText), QColor(128, 128, 128));
  }
  Style() = saved;
}

TEST_F(Forms, ConnectionSettingsUnlockThenSave) {
  m_db0.SetUser("root");
  m_db0.Setpassword("");
  m_db0.SetHost("Localhost");
  m_db0.SetPort("3306");
  TFormMySQLsetup2 form(m_db0, m_db1);
  form.EditUser->setText("root");
  form.show();  // the first activation presses OK: root with the empty password unlocks
  EXPECT_TRUE(form.EditHost->isEnabled());
  EXPECT_EQ(form.Label1->text(), QString::fromUtf8("Módosithatja az adatokat!"));
  form.hide();
  form.show();
  form.EditPort->setText("0");
  form.BtnOK->click();
  EXPECT_EQ(m_ui.Calls().size(), 1);  // refused
  EXPECT_FALSE(QFile::exists(ProgramDir() + "ZARN.INI.test"));
  form.EditHost->setText("db.local");
  form.EditPort->setText("3307");
  const QString ini = m_userDir.filePath("prog/");
  QDir().mkpath(ini);
  Globals().ProgramDir = ini;
  // An earlier file, readable by all: the save leaves it the owner's only (it holds the password).
  const mode_t savedMask = ::umask(022);
  WriteFileBytes(ini + "ZARN.INI", "[INI]\r\nHOST=old\r\n");
  form.BtnOK->click();
  ::umask(savedMask);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(m_db0.Host(), "db.local");
  EXPECT_EQ(m_db1.Port(), "3307");
  EXPECT_EQ(QFile::permissions(ini + "ZARN.INI"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ReadUser |
                                                      QFileDevice::WriteUser);
  EXPECT_EQ(LoadConnectionSettings(ini + "ZARN.INI").Host, "db.local");
}

TEST_F(Forms, ConnectionSettingsStayLockedForAWrongPasswordAndCancelWritesNothing) {
  m_db0.Setpassword("titok");
  const QString dir = m_userDir.filePath("prog/");
  QDir().mkpath(dir);
  Globals().ProgramDir = dir;
  TFormMySQLsetup2 form(m_db0, m_db1);
  form.EditUser->setText(m_db0.User());
  form.show();
  EXPECT_FALSE(form.EditHost->isEnabled());
  form.EditPsw->setText("rossz");
  form.BtnOK->click();
  EXPECT_FALSE(form.EditHost->isEnabled());
  form.BtnCANCEL->click();
  EXPECT_EQ(form.result(), QDialog::Rejected);
  EXPECT_FALSE(QFile::exists(dir + "ZARN.INI"));
}

TEST_F(Forms, UnreachableServerShowsItsFormAndEndsAfterHalfASecond) {
  const QString dir = m_userDir.filePath("prog/");
  QDir().mkpath(dir);
  WriteFileBytes(dir + "ZARN.INI", "[INI]\r\nHOST=127.0.0.1\r\nPORT=1\r\nUSER=x\r\nPASSWORD=\r\n");
  Globals().ProgramDir = dir;
  TMainForm form({"zarn"});
  bool shown = false;
  OnNextModal([&](QWidget* w) {
    auto* setup = qobject_cast<QDialog*>(w);
    shown = setup && setup->windowTitle() == QString::fromUtf8("ADATBÁZIS KEZELŐ");
    if (setup) setup->reject();
  });
  form.show();
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 3000));
  EXPECT_TRUE(shown);
  EXPECT_GE(clock.elapsed(), 450);
  EXPECT_TRUE(m_ui.Calls().isEmpty());
  EXPECT_EQ(
      Value("information_schema", "select count(*) from SCHEMATA where SCHEMA_NAME like 'ZARN%'"),
      "0");
}

// A server that accepts and never answers is unreachable once the connect time-out is over.
TEST_F(Forms, SilentServerShowsTheUnreachableFormWithinTheConnectTimeOut) {
  SilentServer silent(20000);
  const QString dir = m_userDir.filePath("prog/");
  QDir().mkpath(dir);
  WriteFileBytes(dir + "ZARN.INI", QString("[INI]\r\nHOST=127.0.0.1\r\nPORT=%1\r\nUSER=x\r\n"
                                           "PASSWORD=\r\nCONNECT_TIMEOUT=2\r\n")
                                       .arg(silent.Port())
                                       .toUtf8());
  Globals().ProgramDir = dir;
  TMainForm form({"zarn"});
  QElapsedTimer clock;
  qint64 shownAfter = -1;
  OnNextModal(
      [&](QWidget* w) {
        shownAfter = clock.elapsed();
        if (auto* setup = qobject_cast<QDialog*>(w)) setup->reject();
      },
      30000);
  clock.start();
  form.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 30000));
  TUniSQLDatabase::SetTimeouts(0, 0);
  EXPECT_GE(shownAfter, 1500);
  EXPECT_LE(shownAfter, 3000) << "the start waited for the silent server";
}

// A ZARN.INI whose lines end in CR alone (or CR CR LF) is read line by line: the start keeps
// its connection settings instead of writing the defaults over them.
TEST_F(Forms, StartKeepsTheConnectionSettingsOfAnyLineEnd) {
  const QString dir = m_userDir.filePath("prog/");
  QDir().mkpath(dir);
  Globals().ProgramDir = dir;
  for (const QByteArray end : {"\r", "\r\r\n", "\n"}) {
    SCOPED_TRACE(end.toHex().toStdString());
    const QByteArray ini = "[INI]" + end + "HOST=db.example" + end + "PORT=3307" + end +
                           "USER=konyvelo" + end + "PASSWORD=titok" + end;
    WriteFileBytes(dir + "ZARN.INI", ini);
    TMainForm form({"zarn"});
    for (TUniSQLDatabase* db : {form.DB0, form.DB1}) {
      EXPECT_EQ(db->Host(), "db.example");
      EXPECT_EQ(db->Port(), "3307");
      EXPECT_EQ(db->User(), "konyvelo");
      EXPECT_EQ(db->password(), "titok");
    }
    EXPECT_EQ(ReadFileBytes(dir + "ZARN.INI"), ini);
  }
  EXPECT_TRUE(m_ui.Calls().isEmpty());
}

// A ZARN.INI that cannot be written at the start: one message, and the program ends without
// reaching for the server.
TEST_F(Forms, UnwritableSettingsFileEndsTheStartAfterOneMessage) {
  const QString dir = m_userDir.filePath("prog/");
  QDir().mkpath(dir);
  // A link into a missing directory: no file to read, none can be made (whatever the rights).
  ASSERT_TRUE(QFile::link(dir + "nincs/ZARN.INI", dir + "ZARN.INI"));
  Globals().ProgramDir = dir;
  {
    TMainForm form({"zarn"});
    // The message, then the request to end through the message loop.
    EXPECT_EQ(m_ui.Texts(),
              QStringList({QString::fromUtf8("A beállítások nem lettek elmentve: a(z) ") + dir +
                               QString::fromUtf8("ZARN.INI fájl nem írható. A fájl korábbi "
                                                 "tartalma változatlan maradt."),
                           "loop"}));
    EXPECT_TRUE(m_ui.TerminateRequested());
    form.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 3000));
    EXPECT_FALSE(form.DB1->Connected());
  }
  EXPECT_EQ(m_ui.Texts().size(), 2) << "told again";
}

// A ZARN.INI that the start finds empty (whatever the case of its name) is told and never
// written over with the defaults; one that another program holds past the waiting time is told
// as not accessible, the program ends, and the file is not written either.
TEST_F(Forms, StartTellsOfAnEmptyOrUnreadableSettingsFileAndKeepsIt) {
  const QString dir = m_userDir.filePath("prog/");
  QDir().mkpath(dir);
  Globals().ProgramDir = dir;
  const struct {
    const char* name;
    QByteArray content;
    bool held;
  } cases[] = {
      {"zarn.ini", "", false},
      {"ZARN.INI", "\r\n\r\n", false},
      {"ZARN.INI", "[INI]\r\nHOST=db.local\r\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + (" " + c.content.toHex()).toStdString());
    for (const QString& old : QDir(dir).entryList({"zarn.ini"}, QDir::Files))
      QFile::remove(dir + old);
    const QString file = dir + c.name;
    WriteFileBytes(file, c.content);
    pid_t holder = -1;
    if (c.held) {
      int ready[2];
      ASSERT_EQ(pipe(ready), 0);
      holder = fork();
      ASSERT_GE(holder, 0);
      if (holder == 0) {  // the other program: holds the file for writing
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR);
        flock(fd, LOCK_EX);
        (void)!write(ready[1], "x", 1);
        sleep(30);
        _exit(0);
      }
      char x;
      (void)!read(ready[0], &x, 1);
    }
    m_ui.Clear();
    {
      TMainForm form({"zarn"});  // not shown: no server is reached for
      if (c.held)
        EXPECT_EQ(
            m_ui.Texts(),
            QStringList({QString::fromUtf8("Az inifile létezik, de nem hozzáférhető: ") + file,
                         "immediately"}));
      else
        EXPECT_EQ(m_ui.Texts(), QStringList{EmptySettingsFileMessage(file)});
      EXPECT_EQ(form.DB0->Host(), "Localhost");
      EXPECT_EQ(form.DB1->User(), "root");
    }
    if (holder > 0) {
      kill(holder, SIGKILL);
      waitpid(holder, nullptr, 0);
    }
    EXPECT_EQ(ReadFileBytes(file), c.content);
    EXPECT_EQ(QDir(dir).entryList({"zarn.ini"}, QDir::Files), QStringList{c.name});
  }
}

// The program killed at any moment while it saves its settings (about 4 KB, the password last):
// the file is the old or the new one whole every time, and the next start reads the whole
// password and connects.
TEST_F(Forms, SettingsKilledWhileSavedAreOldOrNewWhole) {
  FirstCompany();
  const QString prog = OwnProgramDir();
  const QString ini = prog + "ZARN.INI";
  const QByteArray server = ReadFileBytes(ini);
  const auto whole = [&](char fill) {
    return "[MEGJEGYZES]\r\nSOR=" + QByteArray(4000, fill) + "\r\n\r\n" + server + "\r\n";
  };
  WriteFileBytes(ini, whole('a'));
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    const pid_t saver = fork();
    ASSERT_GE(saver, 0);
    if (saver == 0) {  // the program, saving again and again until it is killed
      for (int i = 1;; ++i) {
        TMemoryIniFile settings(ini);
        settings.WriteString("MEGJEGYZES", "SOR", QString(4000, i % 2 ? 'b' : 'a'));
        settings.UpdateFile();
      }
    }
    usleep(useconds_t(500 + round * 700));
    kill(saver, SIGKILL);
    int status = 0;
    waitpid(saver, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saver ended by itself";
    const QByteArray now = ReadFileBytes(ini);
    EXPECT_TRUE(now == whole('a') || now == whole('b')) << now.size() << " bytes";
  }
  m_ui.Clear();
  TMainForm form({"zarn"});
  form.show();
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return form.PanelStatus->text() == kFirstCompanyLine; }, 10000));
  EXPECT_EQ(form.DB0->password(), TestServerFromEnv().password);
  EXPECT_EQ(m_ui.Texts(), QStringList{});
}

// Without ZARN the start asks to create it; declined, or failing for want of rights or of its
// scripts, the program goes on with its main form for a second start, the connection settings
// or the exit, and the user was told why a creation failed (a declined one needs no word, and
// the server's text for the missing database is not shown). (An error escaping to Qt would end
// the test.)
TEST_F(Forms, DeclinedOrFailedCreationLeavesTheProgramRunning) {
  for (const char* host : {"localhost", "127.0.0.1"})
    Exec("information_schema",
         QString("create or replace user 'zarn_norights'@'%1' identified by 'pw'").arg(host));
  const struct {
    const char* name;
    MsgButton answer;
    bool scripts;
    const char* user;
    const char* told;  // the start of the error told after the question
  } cases[] = {
      {"declined", mbNo, true, nullptr, nullptr},
      {"no right to create", mbYes, true, "zarn_norights", "create database: MySQL Error "},
      {"no scripts", mbYes, false, nullptr, "CREATE CEGEK: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DropSystemDatabases();
    QTemporaryDir prog;
    const QString dir = prog.path() + "/";
    if (c.scripts) CopyCreationScripts(dir);
    WriteServerIni(dir, c.user ? c.user : "", "pw");
    Globals().ProgramDir = dir;
    m_ui.Clear();
    m_ui.Answer(c.answer);
    TMainForm form({"zarn"});
    form.show();
    QTest::qWait(2000);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.TimerStop->isActive());
    EXPECT_FALSE(form.DB1->Connected());
    const QStringList texts = m_ui.Texts();
    ASSERT_EQ(texts.size(), c.told ? 2 : 1) << texts.join(" / ").toStdString();
    EXPECT_EQ(texts[0],
              QString::fromUtf8("Nem sikerült az adatbázist megnyitni, Létrehozzam most?"));
    if (c.told) {
      EXPECT_TRUE(texts[1].startsWith(c.told)) << texts[1].toStdString();
    }
    for (int i = 1; i < m_ui.Calls().size(); ++i) EXPECT_EQ(m_ui.Calls()[i].caption, "HIBA!");
    // Still at work: the connection settings open.
    bool settings = false;
    OnNextModal([&](QWidget* w) {
      settings = w->windowTitle() == QString::fromUtf8("SQL beállítás");
      qobject_cast<QDialog*>(w)->reject();
    });
    form.MenuAction("&Szervíz", "SQL beállítások")->trigger();
    EXPECT_TRUE(settings);
    if (c.told) continue;
    // Declined at the start, the creation is offered again by the company switch, and taken
    // there it leads to the company list.
    m_ui.Clear();
    m_ui.Answer(mbYes);
    OnNextModal([](QWidget* w) {
      auto* list = dynamic_cast<TFormCegek*>(w);
      ASSERT_TRUE(list);
      list->BitBtnOK->click();
    });
    form.MenuAction("&Szervíz", "&Cég váltás")->trigger();
    EXPECT_EQ(
        m_ui.Texts(),
        (QStringList{QString::fromUtf8("Nem sikerült az adatbázist megnyitni, Létrehozzam most?"),
                     QString::fromUtf8("\nAdatbázis létrehozva")}));
    EXPECT_TRUE(form.DB1->Connected());
    EXPECT_EQ(form.PanelStatus->text(), kFirstCompanyLine);
  }
  for (const char* host : {"localhost", "127.0.0.1"})
    Exec("information_schema", QString("drop user 'zarn_norights'@'%1'").arg(host));
}

// What a restore killed in the middle left on the server (its databases and its account) is
// gone after the next start of the program; a database that is no company's keeps its like, and
// accounts of others named like the reload's survive every start.
TEST_F(Forms, TheStartRemovesWhatAKilledRestoreLeftOnTheServer) {
  FirstCompany();
  const QString account = ReloadAccount("ZARNDAT001");
  for (const char* name :
       {"ZARNDAT001_TOLTES", "ZARNDAT001_UJ", "ZARNDAT001_REGI", "IDEGEN_TOLTES", "IDEGEN"})
    Exec("information_schema", QString("create database if not exists %1").arg(name));
  Exec("information_schema", "create user '" + account + "'@'localhost' identified by 'x'");
  const QStringList foreign{"zarn_toltes_foreign", "zarn_toltes_", "zarn_toltesx1"};
  for (const QString& user : foreign)
    Exec("information_schema", "create or replace user '" + user + "'@'%' identified by 'x'");
  // An option file an earlier version wrote for the dump tool and left when it was killed.
  const QString optionFile = QDir::tempPath() + "/zarn-db-" + UniqueName("x") + ".cnf";
  WriteFileBytes(optionFile, "[client]\npassword=\"titok\"\n");
  OwnProgramDir();
  for (int start = 0; start < 2; ++start) {
    TMainForm form({"zarn"});
    form.show();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return form.PanelStatus->text() == kFirstCompanyLine; }, 5000));
  }
  EXPECT_EQ(Column("information_schema",
                   "select SCHEMA_NAME from SCHEMATA where SCHEMA_NAME like 'ZARNDAT001%' or "
                   "SCHEMA_NAME like 'IDEGEN%' order by SCHEMA_NAME"),
            (QStringList{"IDEGEN", "IDEGEN_TOLTES", "ZARNDAT001"}));
  EXPECT_EQ(
      Value("information_schema", "select count(*) from mysql.user where User = '" + account + "'"),
      "0");
  EXPECT_EQ(Column("information_schema",
                   "select User from mysql.user where User like 'zarn_toltes%' and Host = '%' "
                   "order by User"),
            (QStringList{"zarn_toltes_", "zarn_toltes_foreign", "zarn_toltesx1"}));
  for (const QString& user : foreign) Exec("information_schema", "drop user '" + user + "'@'%'");
  for (const char* name : {"IDEGEN_TOLTES", "IDEGEN"})
    Exec("information_schema", QString("drop database %1").arg(name));
}

TEST_F(Forms, FirstStartLeadsToAWorkingEmptyFirstCompany) {
  const QString dir = OwnProgramDir();
  m_ui.Answer(mbYes);
  TMainForm form({"zarn"});
  form.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.PanelStatus->text() == kFirstCompanyLine; }, 5000));
  EXPECT_EQ(m_ui.Texts().value(1), QString::fromUtf8("\nAdatbázis létrehozva"));
  EXPECT_TRUE(form.DB1->Connected());
  EXPECT_EQ(form.LabelLSTDIR->text(), Globals().UserDir);
  EXPECT_TRUE(Globals().UserDir.startsWith(dir));
  EXPECT_FALSE(form.TimerStop->isActive());
  // The picture of the main form, for a look by eye: with a real display (Xvfb and a window
  // manager) the screen around the window, caption included.
  EXPECT_EQ(form.windowTitle(),
            QString::fromUtf8("Velmarond ESZKÖZ   tárgyi eszközök - immateriális javak"));
  QPixmap shot;
  if (QGuiApplication::platformName() == "offscreen") {
    shot = form.grab();
  } else {
    QTest::qWait(500);  // the window manager frames the window
    const QRect frame = form.frameGeometry();
    shot = form.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
  }
  EXPECT_TRUE(shot.save(QDir(BinDir()).absoluteFilePath("../main_form.png")));
  // The menu and the speed buttons are walked in test_main_form.cpp.
}
