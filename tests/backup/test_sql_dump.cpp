/*
 * Exercises SqlDump and SqlRestore, which run the dump and client tools found in
 * Globals().ProgramDir. Fake shell-script tools record their arguments and the option file's mode,
 * text and link target, while a RecordingRunner captures restore runs without starting a process.
 * The fixture points ProgramDir at its temporary directory in SetUp and writes the saved value
 * back in TearDown, so each test's tools are found there. The later tests use a private test
 * server to check a real dump and reload, and what environment and open descriptors the child
 * inherits. The last test checks that a dump blocked by a table lock is stopped after the read
 * time-out.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mysql.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "app_globals.h"
#include "program_runner.h"
#include "scripted_ui.h"
#include "sql_dump.h"
#include "test_database.h"
#include "test_util.h"
#include "transaction.h"

namespace {

// A program directory of the test's own; the tools beside the program are looked up there.
class SqlDumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved first so TearDown can put the shared global back; otherwise the override would outlive
    // this test.
    saved = Globals().ProgramDir;
    // Scripts written by FakeTool and WriteScript land in tmp, so pointing ProgramDir here makes
    // the code under test run them instead of real tools.
    Globals().ProgramDir = tmp.path() + "/";
  }
  void TearDown() override { Globals().ProgramDir = saved; }
  QString Path(const QString& name) const { return tmp.path() + "/" + name; }

  // A fake tool that records its arguments, the option file's mode, text and what it is, then
  // acts.
  void FakeTool(const QString& name, const QByteArray& action) {
    // The script strips the --defaults-file= prefix from its first argument to get the option
    // file's path. It writes every argument on its own line to args, and the file's permission
    // bits to mode. Because stat follows links, a /dev/fd/N path reports the memory file's own
    // mode. The file's text goes to options and its link target to optname. The action runs last,
    // so even a failing exit leaves these records behind.
    WriteScript(tmp.path(), name,
                "opt=${1#--defaults-file=}\n"
                "printf '%s\\n' \"$@\" > '" +
                    Path("args").toUtf8() +
                    "'\n"
                    "stat -L -c %a \"$opt\" > '" +
                    Path("mode").toUtf8() +
                    "'\n"
                    "cat \"$opt\" > '" +
                    Path("options").toUtf8() +
                    "'\n"
                    "readlink \"$opt\" > '" +
                    Path("optname").toUtf8() + "'\n" + action);
  }
  // Where the option file was: a file in memory, or the path of a file on a disk.
  QString OptionFileOnDisk() {
    // readlink on a /dev/fd entry names an anonymous memory file as /memfd:..., which gives an
    // empty result here; any other target is a path on a disk and is returned.
    const QString name = QString::fromUtf8(ReadFileBytes(Path("optname"))).trimmed();
    return name.startsWith("/memfd:") ? QString() : name;
  }

  QTemporaryDir tmp;
  QString saved;
  TUniSQLDatabase db;
  // Read through Calls and Texts to see which message boxes the code under test showed, and with
  // which caption.
  ScriptedUi ui;
  // Every text passed to the status callback, in order.
  QStringList statuses;
  TStatusProc status = [this](const QString& s) { statuses << s; };
};

TEST_F(SqlDumpTest, CredentialsGoInAnOwnerOnlyOptionFileInMemoryAndToolErrorsAreShown) {
  db.SetHost("db.example");
  db.SetPort("3307");
  db.SetUser("anna");
  // In C++ this is t"it\k; the option file must hold it as password="t\"it\\k", with the quote and
  // the backslash each escaped by a backslash.
  db.Setpassword("t\"it\\k");
  db.SetDatabasename("ZARNDAT001");
  // Accented letters and a space in the path show that it reaches the tool as one argument,
  // unsplit.
  const QString dump = Path("árvíz tűrő/dbment.sql");
  QDir().mkpath(QFileInfo(dump).path());
  // ${5#--result-file=} takes the fifth argument, which the checks below show is
  // --result-file=<dump>. The script writes a dump ending in the completion line; the loop below
  // shows that a dump without it counts as failure.
  FakeTool("mariadb-dump",
           "out=${5#--result-file=}\nprintf 'x\\n-- Dump completed on 2026-12-09\\n' > \"$out\"\n");
  ASSERT_TRUE(SqlDump(db, dump, status));
  const QString args = QString::fromUtf8(ReadFileBytes(Path("args")));
  // The credentials travel through a descriptor path, not a named file.
  EXPECT_TRUE(args.startsWith("--defaults-file=/dev/fd/")) << args.toStdString();
  EXPECT_TRUE(
      args.endsWith("--single-transaction\n--skip-lock-tables\n--add-drop-table\n"
                    "--result-file=" +
                    dump + "\nZARNDAT001\n"))
      << args.toStdString();
  // The password must not appear among the arguments, where other processes could list it.
  EXPECT_FALSE(args.contains("t\"it")) << args.toStdString();
  // Mode 600: only the owner may read or write the option file.
  EXPECT_EQ(ReadFileBytes(Path("mode")), "600\n");
  EXPECT_EQ(ReadFileBytes(Path("options")),
            "[client]\nhost=\"db.example\"\nport=\"3307\"\nprotocol=tcp\nuser=\"anna\"\n"
            "password=\"t\\\"it\\\\k\"\ndefault-character-set=utf8mb4\n");
  // Empty means the link named a memory file, so the credentials never sat on disk.
  EXPECT_EQ(OptionFileOnDisk(), QString());
  EXPECT_EQ(statuses, (QStringList{"SQLdump készül..", "SQLdump elkészült."}));
  // A successful dump shows no message box.
  EXPECT_TRUE(ui.Calls().isEmpty());

  // A failing run, and a run whose dump lacks the completion line, are failures.
  db.Setpassword("");
  // The first action exits non-zero. The second exits zero but writes a dump without the
  // completion line. Both must fail, and both show the same text. The empty password above is
  // written as a bare password= with no quotes.
  for (const QByteArray& action :
       {QByteArray("exit 2\n"), QByteArray("out=${5#--result-file=}\necho cut > \"$out\"\n")}) {
    statuses.clear();
    ui.Clear();
    FakeTool("mariadb-dump", action);
    EXPECT_FALSE(SqlDump(db, dump, status));
    EXPECT_TRUE(ReadFileBytes(Path("options")).contains("\npassword=\n"));
    // Even on failure the option file was in memory, not on disk.
    EXPECT_EQ(OptionFileOnDisk(), QString());
    EXPECT_EQ(statuses.last(), "Hiba történt az sqldump.exe futása közben.");
    EXPECT_EQ(ui.Texts(), QStringList{"Hiba történt az sqldump.exe futása közben."});
  }

  // The tool's own last error lines stand under the text, in the same box.
  statuses.clear();
  ui.Clear();
  // Text the tool wrote to standard error is appended under the error text in the single box, not
  // shown in a second one.
  FakeTool("mariadb-dump",
           "echo 'mariadb-dump: Got error: 1044: \"Access denied to database ZARNDAT001\"' >&2\n"
           "exit 2\n");
  EXPECT_FALSE(SqlDump(db, dump, status));
  EXPECT_EQ(statuses.last(), "Hiba történt az sqldump.exe futása közben.");
  ASSERT_EQ(ui.Calls().size(), 1);
  EXPECT_EQ(ui.Calls()[0].caption, "FIGYELEM");
  EXPECT_EQ(ui.Calls()[0].text(),
            "Hiba történt az sqldump.exe futása közben.\n"
            "mariadb-dump: Got error: 1044: \"Access denied to database ZARNDAT001\"");

  // Without a port the tools take the local socket, as the program does.
  db.SetHost("localhost");
  // With no port the option file gets a bare port= and no protocol=tcp line, unlike the first run,
  // so the client falls back to the local socket.
  db.SetPort("");
  FakeTool("mariadb-dump", "exit 2\n");
  SqlDump(db, dump, status);
  EXPECT_EQ(ReadFileBytes(Path("options")),
            "[client]\nhost=\"localhost\"\nport=\nuser=\"anna\"\npassword=\n"
            "default-character-set=utf8mb4\n");
}

TEST_F(SqlDumpTest, RestoreReadsTheDumpOnStandardInputAndAMissingDumpRunsNothing) {
  db.SetDatabasename("ZARNDAT001");
  // The restores below go through runner, which records each run and answers with the queued
  // outcomes in turn.
  RecordingRunner runner;
  const QString missing = Path("nincs.sql");
  // A missing dump is reported by name, and no process is started.
  EXPECT_FALSE(SqlRestore(db, missing, status));
  EXPECT_TRUE(runner.Runs().isEmpty());
  EXPECT_EQ(ui.Texts(), QStringList{missing + " állomány nem elérhető."});

  WriteFileBytes(Path("dbment.sql"), "select 1;\n");
  runner.Then(RecordingRunner::Outcome::Success).Then(RecordingRunner::Outcome::Failure);
  QString optionFile;
  // Called during the run while the option file's descriptor is still open, so the file can be
  // read through /dev/fd. The first argument must name exactly the descriptor handed to the child.
  runner.WhileRunning = [&](const RecordingRunner::Run& run) {
    optionFile = run.arguments.value(0).mid(QStringLiteral("--defaults-file=").size());
    EXPECT_EQ(optionFile, "/dev/fd/" + QString::number(run.passedDescriptor));
    EXPECT_TRUE(ReadFileBytes(optionFile).startsWith("[client]\n"));
  };
  EXPECT_TRUE(SqlRestore(db, Path("dbment.sql"), status));
  ASSERT_EQ(runner.Runs().size(), 1);
  // mid(1) skips --defaults-file. The dump is not named among the arguments; it is fed on standard
  // input, as inputFile shows.
  EXPECT_EQ(runner.Runs()[0].arguments.mid(1),
            (QStringList{"--sandbox", "--local-infile=0", "ZARNDAT001"}));
  EXPECT_EQ(runner.Runs()[0].inputFile, Path("dbment.sql"));
  EXPECT_EQ(statuses.last(), "Sql visszatöltés elkészült.");
  // The second queued outcome is Failure, and it must produce the error status.
  EXPECT_FALSE(SqlRestore(db, Path("dbment.sql"), status));
  EXPECT_EQ(statuses.last(), "Hiba történt a mariadb futása közben.");
}

TEST_F(SqlDumpTest, RealToolsDumpAndReloadAUnicodeTable) {
  TestDatabase t;
  ASSERT_TRUE(t.Ok());
  t.Exec("CREATE TABLE KARTFEJ (LELTSZAM VARCHAR(10), MEGNEV VARCHAR(40)) ENGINE=InnoDB");
  t.Exec("INSERT INTO KARTFEJ VALUES ('00001', 'árvíztűrő tükörfúrógép')");
  ConfigureTestServer(db, t.Name());
  const QString dump = Path("árvíztűrő.dir/dbment.sql");
  QDir().mkpath(QFileInfo(dump).path());
  // On failure the joined statuses show how far the dump got.
  ASSERT_TRUE(SqlDump(db, dump, status)) << statuses.join("|").toStdString();
  EXPECT_TRUE(DumpCompleted(dump));
  // The reload must undo this change, so the final read proves that the dump carried the accented
  // text intact.
  t.Exec("UPDATE KARTFEJ SET MEGNEV = 'más'");
  ASSERT_TRUE(SqlRestore(db, dump, status)) << statuses.join("|").toStdString();
  EXPECT_EQ(t.Value("SELECT MEGNEV FROM KARTFEJ"), "árvíztűrő tükörfúrógép");
}

// The reload's client starts without a database password of the program's environment (the
// test's holds the private server's) and without the program's connection or other files it
// holds open; it gets its option file, and the rest of the environment.
TEST_F(SqlDumpTest, AToolGetsNoPasswordOfTheEnvironmentAndNoneOfTheProgramsConnections) {
  TestDatabase t;
  ASSERT_TRUE(t.Ok());
  // The test server's password lives in this variable, so the child's environment can be searched
  // for both the name and its value.
  ASSERT_FALSE(qEnvironmentVariable("ZARN_DB_PASSWORD").isEmpty());
  // Set so the test can show that the launcher strips it from the child's environment.
  qputenv("MYSQL_PWD", "titok");
  // Reads a descriptor's /proc link. A socket reads as socket:[inode] and a file as its path. A
  // failed read gives an empty result.
  const auto target = [](int fd) {
    char link[256] = {};
    const ssize_t n = ::readlink(QString("/proc/self/fd/%1").arg(fd).toLatin1().constData(), link,
                                 sizeof link - 1);
    return n > 0 ? QByteArray(link, int(n)) : QByteArray();
  };
  // Identifies the program's own server connection by its socket inode, so the child's descriptor
  // listing can be searched for it.
  const QByteArray connection = target(int(mysql_get_socket(t.Db().Handle())));
  ASSERT_TRUE(connection.startsWith("socket:[")) << connection.constData();
  WriteFileBytes(Path("open.txt"), "x");
  const int file = ::open(Path("open.txt").toLocal8Bit().constData(), O_RDONLY);  // inheritable
  // The fake client writes its environment, one variable per line with the NUL separators turned
  // into newlines, and a listing of its own open descriptors with their targets.
  WriteScript(tmp.path(), "mariadb",
              "tr '\\0' '\\n' < /proc/$$/environ > '" + Path("env").toUtf8() +
                  "'\nls -l /proc/$$/fd > '" + Path("fds").toUtf8() + "'\n");
  ConfigureTestServer(db, t.Name());
  WriteFileBytes(Path("dbment.sql"), "select 1;\n");
  // No RecordingRunner exists here, so the fake client really runs.
  EXPECT_TRUE(SqlRestore(db, Path("dbment.sql"), status));
  ::close(file);
  qunsetenv("MYSQL_PWD");
  const QByteArray env = ReadFileBytes(Path("env"));
  EXPECT_FALSE(env.contains("ZARN_DB_PASSWORD=")) << env.constData();
  EXPECT_FALSE(env.contains("MYSQL_PWD=")) << env.constData();
  EXPECT_FALSE(env.contains(qgetenv("ZARN_DB_PASSWORD"))) << env.constData();
  // The rest of the environment is kept. PATH may be the first variable or a later one.
  EXPECT_TRUE(env.contains("\nPATH=") || env.startsWith("PATH=")) << env.constData();
  const QByteArray fds = ReadFileBytes(Path("fds"));
  EXPECT_FALSE(fds.contains(connection)) << fds.constData();
  EXPECT_FALSE(fds.contains("open.txt")) << fds.constData();
  // Stricter than the connection check above: the child holds no socket of any kind.
  EXPECT_FALSE(fds.contains("socket:")) << fds.constData();
  // The only thing passed on is the option file, as a memory file under this name.
  EXPECT_TRUE(fds.contains("memfd:zarn-db.cnf")) << fds.constData();
}

// A dump that waits on a lock of another workstation (one that holds its tables and says
// nothing) longer than the read time-out is stopped, and the box says why.
TEST_F(SqlDumpTest, ADumpWaitingOnALockPastTheReadTimeOutIsStopped) {
  TestDatabase t;
  ASSERT_TRUE(t.Ok());
  t.Exec("CREATE TABLE KARTFEJ (LELTSZAM VARCHAR(10)) ENGINE=InnoDB");
  t.Exec("INSERT INTO KARTFEJ VALUES ('00001')");
  // A second connection holds a write lock on KARTFEJ for as long as work lives, so the dump's
  // read of the table blocks.
  const auto other = t.Connect();
  TLockedWork work(*other, "KARTFEJ WRITE");
  ConfigureTestServer(db, t.Name());
  // The second value is the read time-out in seconds, as the 4000 ms bound and the 4 in the
  // message show. It is reset to 0 right after timing, before any ASSERT could end the test.
  TUniSQLDatabase::SetTimeouts(0, 4);
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(SqlDump(db, Path("dbment.sql"), status));
  const qint64 took = clock.elapsed();
  TUniSQLDatabase::SetTimeouts(0, 0);
  EXPECT_GE(took, 4000);
  // The upper bound shows the dump was stopped, not left to wait on the lock.
  EXPECT_LT(took, 20000);
  ASSERT_EQ(ui.Calls().size(), 1);
  EXPECT_EQ(ui.Calls()[0].caption, "FIGYELEM");
  EXPECT_TRUE(ui.Calls()[0].text().startsWith(
      "Hiba történt az sqldump.exe futása közben.\n"
      "A(z) mariadb-dump 4 másodpercig egy zárolásra várt, leállítva."))
      << ui.Calls()[0].text().toStdString();
}

}  // namespace
