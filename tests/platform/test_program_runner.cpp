#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "program_runner.h"
#include "test_util.h"

namespace {

// Counts what RunAndWait does to the windows.
struct HookLog {
  HookLog() {
    // Each hook appends a word to events, so the order of minimise and restore calls can be
    // compared as one string.
    previous = SetRunAndWaitHooks({[this] { events += "min "; }, [this] { events += "restore "; }});
  }
  // Restoring the previous hooks keeps one test's recording from reaching the next.
  ~HookLog() { SetRunAndWaitHooks(previous); }
  QString events;
  RunAndWaitHooks previous;
};

}  // namespace

TEST(RunAndWait, SuccessOnlyOnNormalExitWithCodeZero) {
  QTemporaryDir dir;
  const struct {
    const char* name;
    QByteArray body;
    bool expected;
    const char* events;
  } cases[] = {
      {"ok.sh", "exit 0", true, "min restore "},
      {"fails.sh", "exit 1", false, "min restore "},
      {"killed.sh", "kill -9 $$", false, "min restore "},
      {"missing.sh", "", false, ""},  // not created: cannot be started
  };
  for (const auto& c : cases) {
    const QString path =
        c.body.isEmpty() ? dir.filePath(c.name) : WriteScript(dir.path(), c.name, c.body);
    HookLog log;
    EXPECT_EQ(RunAndWait(path), c.expected) << c.name;
    EXPECT_EQ(log.events, c.events) << c.name;
  }
}

TEST(RunAndWait, ArgumentsReachTheProgramVerbatimWithoutAShell) {
  QTemporaryDir dir;
  const QString out = dir.filePath("args.txt");
  // Each argument is printed followed by "|" into the file named by OUT. The output path comes
  // from the environment so that every argument stays under test.
  const QString echo = WriteScript(dir.path(), "echo.sh",
                                   "for a in \"$@\"; do printf '%s|' \"$a\"; done > \"$OUT\"");
  qputenv("OUT", out.toLocal8Bit());
  const QString marker = dir.filePath("marker");
  // If a shell were involved, the $(touch …) argument would create the marker and "*" would be
  // expanded.
  EXPECT_TRUE(RunAndWait(echo, {"a b", "$(touch " + marker + ")", "*", "árvíztűrő"}));
  qunsetenv("OUT");
  EXPECT_EQ(QString::fromUtf8(ReadFileBytes(out)), "a b|$(touch " + marker + ")|*|árvíztűrő|");
  EXPECT_FALSE(QFile::exists(marker));
}

// A waited-for program's last error lines are kept; a wait told to end stops the program; a
// program whose process group does nothing for the idle limit is stopped with what it started,
// while one at work runs to its end.
TEST(RunAndWait, ErrorLinesKeptAndHungProgramsStopped) {
  QTemporaryDir dir;
  const QString pids = dir.filePath("pids");
  const struct {
    const char* name;
    QByteArray body;
    int idleLimit;
    bool keepWaiting;
    bool succeeded, stopped;
    const char* errors;
    int atMostMs;
  } cases[] = {
      {"errors.sh", "for i in 1 2 3 4 5 6 7; do echo \"line $i\" >&2; done\necho >&2\nexit 3\n", 0,
       true, false, false, "line 3\nline 4\nline 5\nline 6\nline 7", 5000},
      {"told.sh", "echo started >&2\nexec sleep 60\n", 0, false, false, true, "started", 8000},
      {"hung.sh", "sleep 60 &\necho $! > '" + pids.toUtf8() + "'\nwait\n", 2, true, false, true, "",
       10000},
      {"busy.sh", "i=0\nwhile [ $i -lt 40 ]; do i=$((i+1)); echo $i > /dev/null; sleep 0.1; done\n",
       2, true, true, false, "", 15000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(pids);
    RunOptions options;
    options.idleLimit = c.idleLimit;
    options.keepWaiting = [&c] { return c.keepWaiting; };
    QElapsedTimer clock;
    clock.start();
    // atMostMs bounds the wall time, which proves a stopped program was not left to run its full
    // sleep 60.
    const RunResult result = RunAndWaitWith(WriteScript(dir.path(), c.name, c.body), {}, options);
    EXPECT_LT(clock.elapsed(), c.atMostMs);
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.succeeded, c.succeeded);
    EXPECT_EQ(result.stopped, c.stopped);
    EXPECT_EQ(result.errorLines, c.errors);
    if (QFile::exists(pids)) {
      const QString pid = QString::fromUtf8(ReadFileBytes(pids)).trimmed();
      bool gone = false;
      // Polls for up to 50 × 100 ms. A process that no longer exists, or a zombie with state Z in
      // its stat line, counts as gone.
      for (int i = 0; i < 50 && !gone; ++i) {
        const QString stat = "/proc/" + pid + "/stat";
        gone = !QFile::exists(stat) || ReadFileBytes(stat).contains(") Z ");
        if (!gone) QThread::msleep(100);
      }
      EXPECT_TRUE(gone) << "what the hung program started still runs";
    }
  }
}

TEST(RunAndWait, RecordingRunnerStandsInForPrograms) {
  RecordingRunner runner;
  // Two queued outcomes are used, then runs fall back to success. The missing run starts nothing,
  // so WhileRunning and the hooks fire only twice, yet Runs records all three runs.
  runner.Then(RecordingRunner::Outcome::Failure).Then(RecordingRunner::Outcome::Missing);
  int whileRunning = 0;
  runner.WhileRunning = [&](const RecordingRunner::Run& run) {
    EXPECT_EQ(run.program, "renderer");
    ++whileRunning;
  };
  HookLog log;
  EXPECT_FALSE(RunAndWait("renderer", {"-x"}));
  EXPECT_FALSE(RunAndWait("renderer", {}));
  EXPECT_TRUE(RunAndWait("renderer", {"y"}));
  EXPECT_EQ(whileRunning, 2);
  EXPECT_EQ(log.events, "min restore min restore ");
  ASSERT_EQ(runner.Runs().size(), 3);
  EXPECT_EQ(runner.Runs()[0].arguments, QStringList{"-x"});
}

TEST(StartDetached, RunsInTheGivenDirectoryAndReportsAProgramThatCannotStart) {
  QTemporaryDir dir, work;
  // The output is written to a temporary name and then moved, so where.txt appears only once its
  // content is complete.
  const QString script = WriteScript(dir.path(), "where.sh",
                                     "pwd > where.tmp && printf '%s' \"$1\" >> where.tmp && "
                                     "mv where.tmp where.txt");
  ASSERT_TRUE(Runner().StartDetached(script, {"4242"}, work.path()));
  const QString out = work.filePath("where.txt");
  for (int i = 0; i < 600 && !QFile::exists(out); ++i) QThread::msleep(100);
  EXPECT_EQ(QString::fromUtf8(ReadFileBytes(out)), work.path() + "\n4242");
  // A program that cannot start makes StartDetached return false.
  EXPECT_FALSE(Runner().StartDetached(dir.filePath("missing.sh"), {}, work.path()));
}

// A program started, waited for or not, gets no database password of our environment and none
// of the files we hold open (an inheritable one included); the rest of the environment it gets.
TEST(StartedPrograms, InheritNoPasswordAndNoOpenFile) {
  QTemporaryDir dir;
  qputenv("ZARN_DB_PASSWORD", "titok1");
  qputenv("MYSQL_PWD", "titok2");
  qputenv("ZARN_LATHATO", "marad");
  // Opened without O_CLOEXEC, so by default a child process would inherit this descriptor.
  const int file = ::open(dir.filePath("open.txt").toLocal8Bit().constData(), O_CREAT | O_RDWR,
                          0600);  // inheritable
  ASSERT_GE(file, 3);
  const QString script =
      WriteScript(dir.path(), "look.sh",
                  "tr '\\0' '\\n' < /proc/$$/environ > \"$1.env\"\n"
                  "ls -l /proc/$$/fd > \"$1.tmp\" && mv \"$1.tmp\" \"$1.fds\"\n");
  EXPECT_TRUE(RunAndWait(script, {dir.filePath("waited")}));
  ASSERT_TRUE(Runner().StartDetached(script, {dir.filePath("detached")}, dir.path()));
  for (int i = 0; i < 600 && !QFile::exists(dir.filePath("detached.fds")); ++i)
    QThread::msleep(100);
  ::close(file);
  // The variables are unset before reading the results, so the checks see only what the children
  // captured while they ran.
  qunsetenv("ZARN_DB_PASSWORD");
  qunsetenv("MYSQL_PWD");
  qunsetenv("ZARN_LATHATO");
  for (const char* run : {"waited", "detached"}) {
    const QByteArray env = ReadFileBytes(dir.filePath(QString(run) + ".env"));
    EXPECT_FALSE(env.contains("titok")) << run << ": " << env.constData();
    EXPECT_TRUE(env.contains("ZARN_LATHATO=marad\n")) << run;
    const QByteArray fds = ReadFileBytes(dir.filePath(QString(run) + ".fds"));
    EXPECT_FALSE(fds.contains("open.txt")) << run << ": " << fds.constData();
  }
}
