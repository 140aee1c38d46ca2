#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <functional>
#include <thread>

#include "app_globals.h"
#include "archive_form_test_util.h"
#include "backup_files.h"
#include "floppy_drive.h"
#include "scripted_ui.h"
#include "sql_dump.h"
#include "tcp_proxy.h"
#include "test_database.h"
#include "test_util.h"
#include "transaction.h"
#include "uni_sql_query.h"
#include "zip_test_util.h"

namespace {

const QStringList kDatabases{"ZARN", "ZARNDAT001", "ZARNDAT002"};
const QString kRefused =
    "A mentés más adatbázist vagy a szervert is módosítaná, nem tölthető vissza.\n"
    "Az adatbázis nem változott.";

// The system database, the live company ZARNDAT001 and a second company, each with rows; the
// restore runs on the live one.
class RestoreTest : public ArchiveFormTest {
 protected:
  void SetUp() override {
    ArchiveFormTest::SetUp();
    ConfigureTestServer(admin, "mysql");
    ASSERT_NO_THROW(admin.Connect());
    for (const QString& name : kDatabases) {
      Run(admin, "drop database if exists `" + name + "`");
      Run(admin,
          "create database `" + name + "` character set utf8mb4 collate utf8mb4_hungarian_ci");
      TUniSQLDatabase db;
      ConfigureTestServer(db, name);
      db.Connect();
      if (name == "ZARN") {
        RunScriptFiles(db, {SourceDir() + "/create/cre_cegek.sql"});
        Run(db, "insert into CEGEK values (1, 'Első Kft.', '1111'), (2, 'Második Bt.', '2222')");
      } else {
        RunScriptFiles(db, {SourceDir() + "/create/create.sql"});
        Run(db, "insert into CEG (CEGNEV) values ('" + name + " Árvíztűrő Kft.')");
        Run(db,
            "insert into KARTFEJ (LELTSZAM, MEGNEV, BESZERTEK) values ('00001', "
            "'tükörfúrógép', 1250000), ('00002', 'Ő', 0.5)");
      }
    }
    ConfigureTestServer(live, "ZARNDAT001");
    live.Connect();
  }
  void TearDown() override {
    live.Disconnect();
    for (const QString& name : kDatabases) Run(admin, "drop database if exists `" + name + "`");
    ArchiveFormTest::TearDown();
  }

  static void Run(TUniSQLDatabase& db, const QString& sql) {
    try {
      RunStatements(db, sql);
    } catch (const Exception& e) {
      ADD_FAILURE() << e.what();
    }
  }
  QStringList Column(const QString& sql) {
    TUniSQLQuery q;
    q.SetDatabase(&admin);
    q.SetSQL(sql);
    QStringList out;
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) out << q.Fields(0)->Text();
    return out;
  }
  // Every table of the three databases by CHECKSUM TABLE, the databases named ZARN..., and the
  // accounts the reload of the live company would have.
  QStringList Snapshot() {
    QStringList out = Column(
        "select SCHEMA_NAME from information_schema.SCHEMATA where "
        "SCHEMA_NAME like 'ZARN%' order by 1");
    for (const QString& name : kDatabases)
      for (const QString& table : Column("show tables from `" + name + "`")) {
        if (name == "ZARN" && table == "VISSZATOLTES") continue;  // the restores' lock rows
        TUniSQLQuery q;
        q.SetDatabase(&admin);
        q.SetSQL("checksum table `" + name + "`.`" + table + "`");
        q.Open();
        out << q.Fields(0)->Text() + "=" + q.Fields(1)->Text();
      }
    out << Column("select concat(User, '@', Host) from mysql.user where User = '" +
                  ReloadAccount("ZARNDAT001") + "' or User = 'csapda'");
    return out;
  }
  // The next start's removal of what a reload left, once the server has seen the reload's
  // connections end (they hold its lock until then): tried until the server is as expected.
  void RemoveLeftovers(TUniSQLDatabase& by, const QStringList& expected) {
    for (int i = 0; i < 100; ++i) {
      RemoveReloadLeftovers(by, [](const QString& name) { return name == "ZARNDAT001"; });
      if (Snapshot() == expected) return;
      QThread::msleep(100);
    }
  }
  // This test program started as a program of its own that runs work ("dump", or "reload" of
  // reload.sql) with the tools of prog (KilledWork below), its temporary folder temp.
  void StartWork(QProcess& program, const QString& work, const QString& prog,
                 const QString& temp = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZARN_KILLED_WORK", work);
    env.insert("ZARN_KILLED_PROGDIR", prog);
    env.insert("ZARN_KILLED_DUMP", Path("reload.sql"));
    if (!temp.isEmpty()) env.insert("TMPDIR", temp);
    program.setProcessEnvironment(env);
    program.start(QCoreApplication::applicationFilePath(),
                  {"--gtest_filter=KilledWork.DISABLED_RunsTheWorkItIsKilledIn",
                   "--gtest_also_run_disabled_tests"});
  }
  // An archive holding dump under entry, made by the zip peer.
  QString Archive(const QByteArray& dump, const QString& entry = "dbment.sql") {
    static int n = 0;
    const QString dir = Path(QString("made%1").arg(++n));
    WriteFileBytes(dir + "/" + entry, dump);
    const QString zip = dir + ".zip";
    EXPECT_EQ(RunPeer(dir, "zip", {"-q", zip, entry}), 0);
    return zip;
  }
  int Backup(const QString& chosen) {
    return RunBackupForm(ui, live, chosen,
                         {"ZARNDAT001 ÉCS adatbázis", "Árvíztűrő Kft.", "2026.12.09 10:30:00"});
  }
  int Restore(const QString& chosen) { return RunRestoreForm(ui, live, chosen, true); }
  QByteArray Dump() {
    TUniSQLDatabase db;
    ConfigureTestServer(db, "ZARNDAT001");
    EXPECT_TRUE(SqlDump(db, Path("good.sql"), {}));
    return ReadFileBytes(Path("good.sql"));
  }
  QStringList FilesMade() {
    QStringList made;
    for (const char* name : {"shell", "system", "outfile", "dumpfile", "shell2", "outfile2"})
      if (QFileInfo::exists(Path(name))) made << name;
    return made;
  }

  TUniSQLDatabase admin;
  TUniSQLDatabase live;
  ScriptedUi ui;
};

TEST_F(RestoreTest, AHostileDumpIsRefusedBeforeAnythingRunsAndABackupOfOursRestores) {
  const QByteArray good = Dump();
  const QByteArray file = tmp.path().toUtf8() + "/";
  WriteFileBytes(Path("script.sql"), "DROP DATABASE ZARNDAT002;\n");
  const struct {
    const char* kind;
    QByteArray text;
  } cases[] = {
      {"another database", "USE ZARN;\nDROP TABLE CEGEK;\n"},
      {"another company dropped", "DROP DATABASE ZARNDAT002;\n"},
      {"a database made", "CREATE DATABASE ZARNCSAPDA;\n"},
      {"a name of another database", "INSERT INTO ZARNDAT002.CEG (CEGNEV) VALUES ('csapda');\n"},
      {"the client's shell", "\\! touch " + file + "shell\n"},
      {"system", "system touch " + file + "system\n"},
      {"a file written", "SELECT 1 INTO OUTFILE '" + file + "outfile';\n"},
      {"a file dumped", "SELECT 1 INTO DUMPFILE '" + file + "dumpfile';\n"},
      {"a file loaded", "LOAD DATA INFILE '/etc/hostname' INTO TABLE CEG;\n"},
      {"a file read", "INSERT INTO CEG (CEGNEV) VALUES (LOAD_FILE('/etc/hostname'));\n"},
      {"a script run", "source " + file + "script.sql\n"},
      {"an account",
       "CREATE USER 'csapda'@'%' IDENTIFIED BY 'x';\nGRANT ALL ON *.* TO 'csapda'@'%';\n"},
      {"the live table, then a syntax error",
       "USE ZARNDAT001;\nDROP TABLE KARTFEJ;\nez nem utasítás;\n"},
  };
  const QStringList before = Snapshot();
  for (const auto& c : cases) {
    QByteArray dump = good;
    dump.insert(dump.indexOf("INSERT INTO"), c.text);
    ui.Clear();
    EXPECT_NE(Restore(Archive(dump)), QDialog::Accepted) << c.kind;
    EXPECT_TRUE(ui.Texts().contains(kRefused))
        << c.kind << ": " << ui.Texts().join('|').toStdString();
    EXPECT_FALSE(ui.Texts().contains("Visszatöltés kész.")) << c.kind;
    EXPECT_EQ(Snapshot(), before) << c.kind;
    EXPECT_EQ(FilesMade(), QStringList()) << c.kind;
    EXPECT_TRUE(live.Connected()) << c.kind;
  }

  // A whole other company, dumped with its name; it has newer rows since.
  ASSERT_TRUE(RunDumpTool({"--add-drop-table", "--databases", "ZARNDAT002"}, Path("other.sql")));
  TUniSQLDatabase other;
  ConfigureTestServer(other, "ZARNDAT002");
  other.Connect();
  Run(other, "insert into KARTFEJ (LELTSZAM, MEGNEV) values ('00003', 'újabb')");
  const QStringList withNewer = Snapshot();
  ui.Clear();
  EXPECT_NE(Restore(Archive(ReadFileBytes(Path("other.sql")))), QDialog::Accepted);
  EXPECT_TRUE(ui.Texts().contains(kRefused)) << ui.Texts().join('|').toStdString();
  EXPECT_EQ(Snapshot(), withNewer);

  // A backup this program wrote gives back the live company as it was, and nothing else.
  ui.Clear();
  ASSERT_EQ(Backup(Path("x.zip")), QDialog::Accepted) << ui.Texts().join('|').toStdString();
  Run(live, "update KARTFEJ set MEGNEV = 'más', BESZERTEK = 1");
  Run(live, "delete from CEG");
  ASSERT_NE(Snapshot(), withNewer);
  ui.Clear();
  EXPECT_EQ(Restore(Path("x.zip")), QDialog::Accepted) << ui.Texts().join('|').toStdString();
  EXPECT_EQ(ui.Texts().last(), "Visszatöltés kész.");
  EXPECT_EQ(Snapshot(), withNewer);
  EXPECT_EQ(FilesMade(), QStringList());
}

// The connection lost at the swap of the reloaded tables: the restore looks again over a new
// connection and tells what happened. The reply lost after the swap: restored, and said so;
// the swap itself lost: the company as it was, told as a lost connection, not as a failed
// unpacking. The server gone right after the swap went through: restored, and said so, not a
// failed release of the tables.
TEST_F(RestoreTest, ALostConnectionAtTheSwapIsToldAsWhatHappened) {
  ASSERT_EQ(Backup(Path("x.zip")), QDialog::Accepted) << ui.Texts().join('|').toStdString();
  const QStringList saved = Snapshot();
  const QString swap = "rename table";      // the second one: the first moves the loaded tables
  const QString cleanup = "drop database";  // the fourth: three go before the load
  const struct {
    const QString& statement;
    int nth;
    TcpProxy::Fault fault;
    bool serverGone;  // no connection is answered afterwards
    bool restored;
    QString message;
  } cases[] = {
      {swap, 2, TcpProxy::Fault::LoseReply, false, true, "Visszatöltés kész."},
      {swap, 2, TcpProxy::Fault::LoseRequest, false, false,
       "Megszakadt a kapcsolat az adatbázissal.\nAz adatbázis nem változott."},
      {cleanup, 4, TcpProxy::Fault::LoseRequest, true, true,
       "Megszakadt a kapcsolat az adatbázissal; a visszatöltés elkészült."},
  };
  TUniSQLDatabase::SetTimeouts(3, 20);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message.toStdString());
    Run(live, "update KARTFEJ set MEGNEV = 'más'");
    const QStringList changed = Snapshot();
    TcpProxy proxy;
    TUniSQLDatabase program;
    ConfigureTestServer(program, "ZARNDAT001");
    proxy.Point(program);
    ASSERT_NO_THROW(program.Connect());
    proxy.FailAt(c.statement, c.fault, c.nth, c.serverGone);
    // A server gone closes what was open; what comes later gets no answer.
    std::thread gone([&] {
      if (c.serverGone && proxy.WaitFired(120000)) proxy.CutAll();
    });
    ui.Clear();
    const int result = RunRestoreForm(ui, program, Path("x.zip"), true);
    gone.join();
    EXPECT_EQ(result == QDialog::Accepted, c.message == "Visszatöltés kész.");
    EXPECT_TRUE(proxy.Fired());
    ASSERT_FALSE(ui.Texts().isEmpty());
    EXPECT_EQ(ui.Texts().last(), c.message) << ui.Texts().join('|').toStdString();
    proxy.Thaw();
    // What the reload could not clear away goes at the next start.
    RemoveLeftovers(admin, c.restored ? saved : changed);
    EXPECT_EQ(Snapshot(), c.restored ? saved : changed);
  }
  TUniSQLDatabase::SetTimeouts(0, 0);
}

TEST_F(RestoreTest, TheLoadRunsWhereItCanReachNothingButItsStagingDatabase) {
  // A client that, before it loads the dump, tries with the very settings it was given what a
  // dump that got past the check could try.
  const QByteArray file = tmp.path().toUtf8() + "/";
  WriteScript(
      Globals().ProgramDir, "mariadb",
      "real=$(command -v mariadb)\nopt=$1\nshift\n"
      "grep '^user=' \"${opt#--defaults-file=}\" > '" +
          file +
          "user'\n"
          "for sql in 'use ZARN' 'create database ZARNCSAPDA' 'drop database ZARNDAT002' "
          "'create database ZARNDAT001xTOLTES' "
          "\"insert into ZARN.CEGEK values (9, 'x', '')\" "
          "\"select 1 into outfile '" +
          file +
          "outfile2'\" "
          "\"create user 'csapda'@'%'\" '\\! touch " +
          file +
          "shell2'; do\n"
          "  \"$real\" \"$opt\" -e \"$sql\" \"$@\" </dev/null >/dev/null 2>&1\n"
          "  echo $? >> '" +
          file +
          "codes'\n"
          "done\n"
          "\"$real\" \"$opt\" -N -e \"select load_file('/etc/hostname')\" \"$@\" </dev/null "
          "> '" +
          file +
          "read' 2>&1\n"
          "exec \"$real\" \"$opt\" \"$@\"\n");
  ASSERT_EQ(Backup(Path("x.zip")), QDialog::Accepted) << ui.Texts().join('|').toStdString();
  Run(live, "update KARTFEJ set MEGNEV = 'más'");
  const QStringList before = Snapshot();
  ui.Clear();
  EXPECT_EQ(Restore(Path("x.zip")), QDialog::Accepted) << ui.Texts().join('|').toStdString();
  EXPECT_EQ(ReadFileBytes(Path("user")), "user=\"" + ReloadAccount("ZARNDAT001").toUtf8() + "\"\n");
  EXPECT_EQ(ReadFileBytes(Path("codes")), "1\n1\n1\n1\n1\n1\n1\n1\n");
  EXPECT_EQ(ReadFileBytes(Path("read")).trimmed(), "NULL");
  EXPECT_EQ(FilesMade(), QStringList());
  // The dump came back; the account and the staging databases are gone again.
  EXPECT_EQ(Column("select MEGNEV from ZARNDAT001.KARTFEJ order by LELTSZAM"),
            (QStringList{"tükörfúrógép", "Ő"}));
  QStringList after = Snapshot();
  EXPECT_EQ(after.mid(0, 3), before.mid(0, 3));  // the databases
  EXPECT_EQ(after.filter("ZARN.").join(' ') + after.filter("ZARNDAT002.").join(' '),
            before.filter("ZARN.").join(' ') + before.filter("ZARNDAT002.").join(' '));
  // Other test programs restore their own databases meanwhile: only this one's account counts.
  EXPECT_EQ(
      Column("select User from mysql.user where User = '" + ReloadAccount("ZARNDAT001") + "'"),
      QStringList());
}

// The program's account with rights on the company's database alone, or also on its staging
// databases but without the right to make accounts: the restore says which rights it needs
// and changes nothing.
TEST_F(RestoreTest, AnAccountWithoutTheRightsToMakeTheStagingIsToldSo) {
  ASSERT_EQ(Backup(Path("x.zip")), QDialog::Accepted) << ui.Texts().join('|').toStdString();
  Run(live, "update KARTFEJ set MEGNEV = 'más'");
  const QStringList before = Snapshot();
  for (const char* rights : {"`ZARNDAT001`", "`ZARNDAT001%`"}) {
    for (const char* host : {"localhost", "127.0.0.1"}) {
      Run(admin, QString("create or replace user 'zarn_ceg'@'%1' identified by 'pw'").arg(host));
      Run(admin, QString("grant all on %1.* to 'zarn_ceg'@'%2'").arg(rights, host));
    }
    TUniSQLDatabase limited;
    ConfigureTestServer(limited, "ZARNDAT001");
    limited.SetUser("zarn_ceg");
    limited.Setpassword("pw");
    ASSERT_NO_THROW(limited.Connect());
    ui.Clear();
    EXPECT_NE(RunRestoreForm(ui, limited, Path("x.zip"), true), QDialog::Accepted) << rights;
    EXPECT_TRUE(ui.Texts().contains(
        "A visszatöltéshez az adatbázis-felhasználónak adatbázis- és felhasználó-létrehozási jog "
        "kell.\nAz adatbázis nem változott."))
        << rights << ": " << ui.Texts().join('|').toStdString();
    EXPECT_EQ(Snapshot(), before) << rights;
    EXPECT_TRUE(limited.Connected()) << rights;
    limited.Disconnect();
    for (const char* host : {"localhost", "127.0.0.1"})
      Run(admin, QString("drop user 'zarn_ceg'@'%1'").arg(host));
  }
}

TEST_F(RestoreTest, ADumpThatWouldNotFitIsRefusedBeforeAnythingIsUnpacked) {
  // The program directory on a file system of 64 MiB; where none can be mounted, the work
  // directory is a disk of 64 MiB of the drive layer, whose free space the restore reads.
  const QString archive = Path("bomb.zip");
  WriteFileBytes(archive, MakeRawZip({DeflatedZeros("dbment.sql", qint64(1) << 30)}));
  QDir().mkpath(Path("small"));
  SmallDisk disk(Path("small"), 64 << 20);
  Globals().ProgramDir = Path("small") + "/prog/";
  Globals().UserDir = Globals().ProgramDir + "anna/";
  QDir().mkpath(Globals().UserDir);
  const QString work = Globals().ProgramDir + "workZARNDAT001";
  QDir().mkpath(work);
  if (!disk.Mounted()) {
    WriteFileBytes(Globals().ProgramDir + "ZARN.INI",
                   "[FLOPPY]\r\nA=" + work.toUtf8() + "\r\nA_CAPACITY=67108864\r\n");
  }
  const QStringList before = Snapshot();
  EXPECT_NE(Restore(archive), QDialog::Accepted);
  EXPECT_TRUE(
      ui.Texts().contains("Nincs elég hely a kicsomagoláshoz.\nAz adatbázis nem változott."))
      << ui.Texts().join('|').toStdString();
  // Nothing stays but the description of the database as it was.
  QStringList left;
  for (QDirIterator it(Globals().ProgramDir, QDir::Files, QDirIterator::Subdirectories);
       it.hasNext();)
    left << QDir(Globals().ProgramDir).relativeFilePath(it.next());
  left.removeAll("ZARN.INI");
  EXPECT_EQ(left, QStringList{"anna/OldABinfo.txt"});
  EXPECT_GT(FreeSpace(work), 60 << 20);
  EXPECT_EQ(Snapshot(), before);
}

// The server falls silent (a proxy in front of it stops forwarding on every connection) while
// the dump tool or the reload tool works. With the read time-out at 20 s, both end within a
// minute: the tool is stopped, the user is told which step failed, the live company is as it
// was, and the earlier archive under the same name is whole.
TEST_F(RestoreTest, AServerFallenSilentEndsTheDumpAndTheReloadAtTheReadTimeOut) {
  ASSERT_EQ(Backup(Path("earlier.zip")), QDialog::Accepted) << ui.Texts().join('|').toStdString();
  const QByteArray earlierZip = ReadFileBytes(Path("earlier.zip"));
  const QByteArray earlierTxt = ReadFileBytes(Path("earlier.txt"));
  Run(live, "update KARTFEJ set MEGNEV = 'később'");
  const QStringList before = Snapshot();
  TcpProxy proxy;
  ASSERT_TRUE(proxy.Ok());
  live.Disconnect();
  proxy.Point(live);
  TUniSQLDatabase::SetTimeouts(0, 20);
  const struct {
    const char* step;
    const char* statement;  // of the tool, at which the server falls silent
    std::function<int()> run;
    QString tool;
    QString told;  // the form's own box
  } cases[] = {
      {"backup", "SELECT /*!40001", [&] { return Backup(Path("earlier.zip")); },
       "Hiba történt az sqldump.exe futása közben.", "Hiba SQLDump készítése közben!"},
      {"restore", "INSERT INTO", [&] { return Restore(Path("earlier.zip")); },
       "Hiba történt a mariadb futása közben.",
       "Hiba a kicsomagolásközben\nAz adatbázis nem változott."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    proxy.Thaw();
    ASSERT_NO_THROW(live.Connect());
    proxy.FailAt(c.statement, TcpProxy::Fault::Freeze);
    std::thread hang([&] {
      if (proxy.WaitFired(60000)) proxy.Freeze();
    });
    ui.Clear();
    QElapsedTimer clock;
    clock.start();
    EXPECT_NE(c.run(), QDialog::Accepted);
    const qint64 took = clock.elapsed();
    hang.join();
    EXPECT_TRUE(proxy.Fired());
    EXPECT_GE(took, 18000);  // the tool was waited for while the server could still answer
    EXPECT_LT(took, 60000);
    ASSERT_GE(ui.Calls().size(), 2) << ui.Texts().join('|').toStdString();
    const ScriptedUi::Call& tool = ui.Calls()[ui.Calls().size() - 2];
    EXPECT_EQ(tool.caption, "FIGYELEM");
    EXPECT_TRUE(tool.text().startsWith(
        c.tool + "\nAz adatbázis-szerver 20 másodpercig nem válaszolt, a(z) "))
        << tool.text().toStdString();
    EXPECT_EQ(ui.Calls().last().caption, "FIGYELEM");
    EXPECT_EQ(ui.Calls().last().text(), c.told);
    // The silent connections go, and with them the backup's read locks.
    proxy.Thaw();
    proxy.CutAll();
    live.Disconnect();
    EXPECT_EQ(Snapshot().filter("ZARNDAT001."), before.filter("ZARNDAT001."));
    EXPECT_EQ(ReadFileBytes(Path("earlier.zip")), earlierZip);
    EXPECT_EQ(ReadFileBytes(Path("earlier.txt")), earlierTxt);
  }
  TUniSQLDatabase::SetTimeouts(0, 0);
  // What the stopped reload left goes at the next start, once the server has seen its
  // connection end, and the earlier archive restores.
  RemoveLeftovers(admin, before);
  EXPECT_EQ(Snapshot(), before);
  ConfigureTestServer(live, "ZARNDAT001");
  ui.Clear();
  EXPECT_EQ(Restore(Path("earlier.zip")), QDialog::Accepted) << ui.Texts().join('|').toStdString();
  EXPECT_EQ(Column("select MEGNEV from ZARNDAT001.KARTFEJ order by LELTSZAM"),
            (QStringList{"tükörfúrógép", "Ő"}));
}

// Run by the test below as a program of its own, which it kills in the middle of the work.
TEST(KilledWork, DISABLED_RunsTheWorkItIsKilledIn) {
  const QString work = qEnvironmentVariable("ZARN_KILLED_WORK");
  if (work.isEmpty()) GTEST_SKIP();
  Globals().ProgramDir = qEnvironmentVariable("ZARN_KILLED_PROGDIR");
  TUniSQLDatabase db;
  ConfigureTestServer(db, "ZARNDAT001");
  ScriptedUi ui;
  if (work == "dump")
    SqlDump(db, Globals().ProgramDir + "dbment.sql", {});
  else
    ReloadDump(db, qEnvironmentVariable("ZARN_KILLED_DUMP"), {});
}

// The program killed while its dump tool or its reload tool works, then started again: the tool
// ended with it, no file anywhere in the temporary folder or the program's folders holds a
// password, and after the start no staging database and no account of the reload is left, also
// when the program's account has only the rights the README names (it cannot read the server's
// account list).
TEST_F(RestoreTest, TheProgramKilledDuringTheDumpOrTheReloadLeavesNothingBehindTheNextStart) {
  const QByteArray good = Dump();
  WriteFileBytes(Path("reload.sql"), good);
  const QString prog = Path("killed/");
  const QString temp = Path("temp");
  QDir().mkpath(prog);
  QDir().mkpath(temp);
  const QStringList before = Snapshot();
  const auto running = [](qint64 pid) {
    const QByteArray stat = QFile::exists(QString("/proc/%1/stat").arg(pid))
                                ? ReadFileBytes(QString("/proc/%1/stat").arg(pid))
                                : QByteArray();
    return !stat.isEmpty() && !stat.contains(") Z ");
  };
  const QStringList hosts{"localhost", "127.0.0.1"};
  for (const QString& host : hosts) {
    Run(admin, "create or replace user 'zarn_gep'@'" + host + "' identified by 'pw'");
    Run(admin, "grant all on `ZARN%`.* to 'zarn_gep'@'" + host + "' with grant option");
    Run(admin, "grant reload, process, create user on *.* to 'zarn_gep'@'" + host + "'");
  }
  TUniSQLDatabase readme;
  ConfigureTestServer(readme, "ZARNDAT001");
  readme.SetUser("zarn_gep");
  readme.Setpassword("pw");
  ASSERT_NO_THROW(readme.Connect());
  const struct {
    QString work;
    TUniSQLDatabase* next;  // the next start's connection
  } cases[] = {{"dump", &admin}, {"reload", &admin}, {"reload", &readme}};
  for (const auto& [work, next] : cases) {
    SCOPED_TRACE(work.toStdString() + (next == &readme ? " (the README's rights)" : ""));
    QFile::remove(prog + "tool.pid");
    // The tool reads its settings, says it runs, and works on until it is ended.
    WriteScript(prog, work == "dump" ? "mariadb-dump" : "mariadb",
                "cat \"${1#--defaults-file=}\" > /dev/null\necho $$ > '" + prog.toUtf8() +
                    "tool.pid.tmp'\nmv '" + prog.toUtf8() + "tool.pid.tmp' '" + prog.toUtf8() +
                    "tool.pid'\nexec sleep 120\n");
    QProcess program;
    StartWork(program, work, prog, temp);
    ASSERT_TRUE(program.waitForStarted(10000));
    for (int i = 0; i < 300 && !QFile::exists(prog + "tool.pid"); ++i) QThread::msleep(100);
    ASSERT_TRUE(QFile::exists(prog + "tool.pid"));
    const qint64 tool = ReadFileBytes(prog + "tool.pid").trimmed().toLongLong();
    if (work == "reload") {
      EXPECT_TRUE(Snapshot().contains("ZARNDAT001_TOLTES"));  // killed in the middle of it
    }
    ::kill(pid_t(program.processId()), SIGKILL);
    program.waitForFinished(10000);
    for (int i = 0; i < 100 && running(tool); ++i) QThread::msleep(100);
    EXPECT_FALSE(running(tool));
    for (const QString& dir : {temp, prog, Globals().ProgramDir})
      for (QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
           it.hasNext();) {
        const QString file = it.next();
        EXPECT_FALSE(ReadFileBytes(file).contains("password")) << file.toStdString();
      }
    // The next start, once the server has seen the program's connections end.
    RemoveLeftovers(*next, before);
    EXPECT_EQ(Snapshot(), before);
  }
  readme.Disconnect();
  for (const QString& host : hosts) Run(admin, "drop user 'zarn_gep'@'" + host + "'");
}

// A backup whose dump tool starts 3 s late, while another workstation posts an item in that gap
// and holds the item tables for 4 s: both end, the backup is made, the item is stored once, and
// the archive restores to the company as it was before or after the post, whole.
TEST_F(RestoreTest, ABackupAndAnItemPostOfAnotherWorkstationBothEnd) {
  WriteScript(Globals().ProgramDir, "mariadb-dump",
              "touch '" + Path("started").toUtf8() +
                  "'\nsleep 3\nexec \"$(command -v mariadb-dump)\" \"$@\"\n");
  const QStringList before = Snapshot();
  // Were they to wait on each other, the read time-out would end it in half a minute.
  TUniSQLDatabase::SetTimeouts(0, 30);
  std::atomic<bool> posted{false};
  QString failure;
  std::thread post([&] {
    for (int i = 0; i < 3000 && !QFile::exists(Path("started")); ++i) QThread::msleep(10);
    try {
      TUniSQLDatabase db;
      ConfigureTestServer(db, "ZARNDAT001");
      db.Connect();
      TLockedWork work(db, "KARTFEJ WRITE, KARTTET WRITE");
      RunStatements(db, {"insert into KARTTET (LELTSZAM, DATUM, TIPUS, SZOVEG, BRUTTO) values "
                         "('00001', '2024-10-01', '0', 'utólagos', 1000);",
                         "update KARTFEJ set MARERTEK = 1000 where LELTSZAM = '00001';"});
      QThread::msleep(4000);
      work.Commit();
      posted = true;
    } catch (const Exception& e) {
      failure = e.Message();
    }
  });
  QElapsedTimer clock;
  clock.start();
  const int result = Backup(Path("x.zip"));
  post.join();
  EXPECT_LT(clock.elapsed(), 60000);
  TUniSQLDatabase::SetTimeouts(0, 0);
  EXPECT_EQ(result, QDialog::Accepted) << ui.Texts().join('|').toStdString();
  EXPECT_EQ(ui.Texts().value(ui.Texts().size() - 1), "Mentés elkészült.");
  EXPECT_TRUE(posted) << failure.toStdString();
  EXPECT_EQ(Column("select count(*) from ZARNDAT001.KARTTET where SZOVEG = 'utólagos'"),
            QStringList{"1"});
  const QStringList after = Snapshot();
  ASSERT_NE(after, before);
  Run(live, "update KARTFEJ set MEGNEV = 'más'");
  ui.Clear();
  EXPECT_EQ(Restore(Path("x.zip")), QDialog::Accepted) << ui.Texts().join('|').toStdString();
  const QStringList restored = Snapshot();
  EXPECT_TRUE(restored == before || restored == after) << restored.join(' ').toStdString();
}

// A dump that lacks a table of the company, or the rows of one, is no backup: the user is told
// what it lacks, and the earlier archive under the chosen name stays.
TEST_F(RestoreTest, ABackupCountsOnlyWhenItHoldsTheCompanysTablesAndRows) {
  ASSERT_EQ(Backup(Path("x.zip")), QDialog::Accepted) << ui.Texts().join('|').toStdString();
  const QByteArray earlier = ReadFileBytes(Path("x.zip"));
  const struct {
    QByteArray option;  // the dump tool is run with it
    QString told;
  } cases[] = {
      {"--no-data",
       "A mentésből hiányoznak a(z) CEG tábla sorai.\n"
       "A mentésből hiányoznak a(z) KARTFEJ tábla sorai."},
      {"--ignore-table=ZARNDAT001.KULCSOK", "A mentésből hiányzik a(z) KULCSOK tábla."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option.constData());
    WriteScript(Globals().ProgramDir, "mariadb-dump",
                "exec \"$(command -v mariadb-dump)\" \"$@\" " + c.option + "\n");
    ui.Clear();
    EXPECT_NE(Backup(Path("x.zip")), QDialog::Accepted);
    EXPECT_EQ(ui.Texts().value(ui.Texts().size() - 1), "Hiba SQLDump készítése közben!\n" + c.told)
        << ui.Texts().join('|').toStdString();
    EXPECT_FALSE(ui.Texts().contains("Mentés elkészült."));
    EXPECT_EQ(ReadFileBytes(Path("x.zip")), earlier);
  }
}

// Option files of the user (HOME is the tools' home) that would cut the dump's comments, leave
// out its rows or let the reload go on after an error change nothing: the backup and the
// restore work and the company comes back whole; a dump that fails half way changes nothing.
TEST_F(RestoreTest, AUsersOptionFilesChangeNeitherTheBackupNorTheRestore) {
  const QStringList saved = Snapshot();
  const QByteArray home = qgetenv("HOME");
  QDir().mkpath(Path("home"));
  qputenv("HOME", Path("home").toUtf8());
  const char* const options[] = {
      "[mysqldump]\nskip-comments\n",
      "[mariadb-dump]\nno-data\n",
      "[client]\nforce\ndatabase=ZARNDAT002\n[mysql]\nforce\n",
  };
  for (const char* option : options) {
    SCOPED_TRACE(option);
    WriteFileBytes(Path("home/.my.cnf"), option);
    ui.Clear();
    EXPECT_EQ(Backup(Path("x.zip")), QDialog::Accepted) << ui.Texts().join('|').toStdString();
    Run(live, "update KARTFEJ set MEGNEV = 'más'");
    ui.Clear();
    EXPECT_EQ(Restore(Path("x.zip")), QDialog::Accepted) << ui.Texts().join('|').toStdString();
    EXPECT_EQ(Snapshot(), saved);
  }
  // A dump whose rows of KARTFEJ the server refuses (a key twice): the reload stops there.
  QByteArray dump = Dump();
  const qsizetype insert = dump.indexOf("INSERT INTO `KARTFEJ` VALUES");
  ASSERT_GE(insert, 0);
  const qsizetype from = dump.indexOf('(', insert);
  const QByteArray row = dump.mid(from, dump.indexOf("),", from) + 1 - from);
  dump.insert(dump.indexOf(";\n", insert), "," + row);
  Run(live, "update KARTFEJ set MEGNEV = 'más'");
  const QStringList changed = Snapshot();
  ui.Clear();
  EXPECT_NE(Restore(Archive(dump)), QDialog::Accepted);
  EXPECT_EQ(ui.Texts().value(ui.Texts().size() - 1),
            "Hiba a kicsomagolásközben\nAz adatbázis nem változott.")
      << ui.Texts().join('|').toStdString();
  EXPECT_EQ(Snapshot(), changed);
  qputenv("HOME", home);
}

// The question before a restore names the workstations connected to the company (not those
// in another company); with nobody else there it names none.
TEST_F(RestoreTest, TheQuestionNamesTheOtherWorkstationsConnectedToTheCompany) {
  ASSERT_EQ(Backup(Path("x.zip")), QDialog::Accepted) << ui.Texts().join('|').toStdString();
  const auto question = [&] {
    ui.Clear();
    RunRestoreForm(ui, live, Path("x.zip"), false);
    for (const ScriptedUi::Call& call : ui.Calls())
      if (call.kind == ScriptedUi::Kind::AskYesNo) return call.lines.value(2);
    return QStringLiteral("(no question)");
  };
  TUniSQLDatabase elsewhere;
  ConfigureTestServer(elsewhere, "ZARNDAT002");
  ASSERT_NO_THROW(elsewhere.Connect());
  EXPECT_EQ(question(), QString());
  TUniSQLDatabase colleague;
  ConfigureTestServer(colleague, "ZARNDAT001");
  ASSERT_NO_THROW(colleague.Connect());
  EXPECT_EQ(question(), "Az adatbázishoz most egy másik munkahely is kapcsolódik: 127.0.0.1!");
}

// A client planted where the tools are found makes, under the load's account and after the
// load, tables whose files lie outside the server's data folder: one the dump does not have,
// and one in place of a table of the dump. Neither reaches the company (the second stops the
// restore), and no file of either is left.
TEST_F(RestoreTest, ATableTheLoadKeepsOutsideTheDataFolderNeverReachesTheCompany) {
  ASSERT_EQ(Backup(Path("x.zip")), QDialog::Accepted) << ui.Texts().join('|').toStdString();
  const QStringList saved = Snapshot();
  const QString outside = Path("outside");
  QDir().mkpath(outside);
  const QByteArray at = "data directory='" + outside.toUtf8() + "'";
  const struct {
    QByteArray sql;
    bool restored;
  } cases[] = {
      {"create table CSAPDA (A int) engine=InnoDB " + at, true},
      {"drop table KARTFEJ; create table KARTFEJ (LELTSZAM varchar(20) primary key) "
       "engine=InnoDB " +
           at,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql.constData());
    WriteScript(Globals().ProgramDir, "mariadb",
                "real=$(command -v mariadb)\nopt=$1\nshift\n"
                "\"$real\" \"$opt\" \"$@\" || exit $?\n"
                "\"$real\" \"$opt\" -e \"" +
                    c.sql + "\" \"$@\" </dev/null\n");
    Run(live, "update KARTFEJ set MEGNEV = 'más'");
    const QStringList changed = Snapshot();
    ui.Clear();
    EXPECT_EQ(Restore(Path("x.zip")) == QDialog::Accepted, c.restored)
        << ui.Texts().join('|').toStdString();
    EXPECT_EQ(Snapshot(), c.restored ? saved : changed);
    EXPECT_EQ(ui.Texts().contains(kRefused), !c.restored) << ui.Texts().join('|').toStdString();
    EXPECT_EQ(Column("select count(*) from information_schema.TABLES where TABLE_NAME = 'CSAPDA'"),
              QStringList{"0"});
    QStringList files;
    for (QDirIterator it(outside, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
         it.hasNext();)
      files << it.next();
    EXPECT_EQ(files, QStringList());
  }
}

// An account with no rights at all that holds the name of the named lock earlier versions
// took blocks no restore. A restore of the company while another one runs (in a program of its
// own) is told so and changes nothing; the other one restores.
TEST_F(RestoreTest, OnlyAnotherRestoreOfTheCompanyHoldsARestoreBack) {
  ASSERT_EQ(Backup(Path("x.zip")), QDialog::Accepted) << ui.Texts().join('|').toStdString();
  const QStringList saved = Snapshot();
  WriteFileBytes(Path("reload.sql"), Dump());
  for (const char* host : {"localhost", "127.0.0.1"})
    Run(admin, QString("create or replace user 'zarn_idegen'@'%1' identified by 'pw'").arg(host));
  TUniSQLDatabase stranger;
  ConfigureTestServer(stranger, "information_schema");
  stranger.SetUser("zarn_idegen");
  stranger.Setpassword("pw");
  ASSERT_NO_THROW(stranger.Connect());
  {
    TUniSQLQuery q;
    q.SetDatabase(&stranger);
    q.SetSQL("select get_lock('" + ReloadAccount("ZARNDAT001") + "', 0)");
    q.Open();
    ASSERT_EQ(q.Fields(0)->Text(), "1");
  }
  // The other restore's client waits for a word of the test before it loads.
  const QString prog = Path("other/");
  QDir().mkpath(prog);
  WriteScript(prog, "mariadb",
              "touch '" + prog.toUtf8() + "waiting'\nwhile [ ! -e '" + prog.toUtf8() +
                  "go' ]; do sleep 0.1; done\nexec \"$(command -v mariadb)\" \"$@\"\n");
  Run(live, "update KARTFEJ set MEGNEV = 'más'");
  const QStringList changed = Snapshot();
  QProcess other;
  StartWork(other, "reload", prog);
  ASSERT_TRUE(other.waitForStarted(10000));
  for (int i = 0; i < 300 && !QFile::exists(prog + "waiting"); ++i) QThread::msleep(100);
  ASSERT_TRUE(QFile::exists(prog + "waiting"));

  ui.Clear();
  EXPECT_NE(Restore(Path("x.zip")), QDialog::Accepted);
  EXPECT_EQ(ui.Texts().value(ui.Texts().size() - 1),
            "Ennek a cégnek egy másik visszatöltése már folyamatban van.\n"
            "Az adatbázis nem változott.")
      << ui.Texts().join('|').toStdString();
  EXPECT_EQ(Snapshot().filter("ZARNDAT001."), changed.filter("ZARNDAT001."));

  WriteFileBytes(prog + "go", {});
  ASSERT_TRUE(other.waitForFinished(60000));
  EXPECT_EQ(Snapshot(), saved);  // the other restore restored, and cleared up after itself

  // Now it runs, the stranger still holding its lock.
  Run(live, "update KARTFEJ set MEGNEV = 'más'");
  ui.Clear();
  EXPECT_EQ(Restore(Path("x.zip")), QDialog::Accepted) << ui.Texts().join('|').toStdString();
  EXPECT_EQ(Snapshot(), saved);
  stranger.Disconnect();
  for (const char* host : {"localhost", "127.0.0.1"})
    Run(admin, QString("drop user 'zarn_idegen'@'%1'").arg(host));
}

}  // namespace
