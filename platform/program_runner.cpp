/*
 * Starts external programs as child processes and waits for them, behind a runner that tests can
 * replace. RunAndWaitWith asks Runner() to Start a program, calls the minimise hook, waits through
 * RunningProgram::WaitForEnd and reads the outcome, calling the restore hook on every way out
 * after a start. ProcessRunner starts a QProcess with standard output discarded, the password
 * variables removed from its environment and our descriptors marked close-on-exec; with an idle
 * limit the child gets its own process group, whose activity in /proc decides when it is stopped.
 * RecordingRunner installs itself while it lives, records each start and answers with queued
 * outcomes.
 */
#include "program_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <cstdio>

namespace {

// One wait slice: after each one that times out, errors are drained, activity sampled and
// keepWaiting asked.
constexpr int kPollMs = 1000;
// Time given after SIGTERM before killing, and after killing before the wait is given up.
constexpr int kStopGraceMs = 3000;
constexpr qsizetype kErrorKeep = 4096;  // bytes of standard error kept
constexpr int kErrorLines = 5;

// The last few non-empty lines of text.
QString LastLines(const QByteArray& bytes) {
  QStringList lines = QString::fromLocal8Bit(bytes).split('\n');
  for (QString& line : lines) line = line.trimmed();
  lines.removeAll(QString());
  return lines.mid(qMax<qsizetype>(0, lines.size() - kErrorLines)).join('\n');
}

// What the processes of group have done so far: processor ticks and bytes read and written.
qint64 GroupActivity(pid_t group) {
  qint64 total = 0;
  // Every numeric /proc entry is a process; one that ended between listing and reading fails to
  // open and is skipped.
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool number = false;
    entry.toInt(&number);
    if (!number) continue;
    QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray line = stat.readAll();
    // After the name in parentheses: state ppid pgrp ... utime (14th field) stime (15th).
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // At least 13 fields are needed for index 12 to exist.
    if (fields.size() < 13 || fields[2].toLongLong() != group) continue;
    // Ticks and byte counts are mixed units; the sum only has to change while the group works, and
    // WaitForEnd only compares it.
    total += fields[11].toLongLong() + fields[12].toLongLong();
    QFile io(QStringLiteral("/proc/") + entry + QStringLiteral("/io"));
    // Without a readable io file the process still adds its ticks.
    if (!io.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& row : io.readAll().split('\n'))
      if (row.startsWith("rchar:") || row.startsWith("wchar:"))
        total += row.mid(6).trimmed().toLongLong();
  }
  return total;
}

// Every descriptor of ours above the standard ones is closed when a program starts: a started
// program holds none of our files and connections, whichever library opened them and however.
void CloseOwnFilesOnExec() {
  const QStringList open = QDir(QStringLiteral("/proc/self/fd"))
                               .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
  for (const QString& entry : open) {
    bool number = false;
    const int fd = entry.toInt(&number);
    // Standard input, output and error are left alone; QProcess sets the child's own.
    if (!number || fd <= 2) continue;
    const int flags = ::fcntl(fd, F_GETFD);
    // Marking FD_CLOEXEC instead of closing keeps the descriptors working here; a descriptor
    // closed since the listing returns -1 and is skipped.
    if (flags >= 0 && !(flags & FD_CLOEXEC)) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  }
}

// What a started program gets of our environment.
QProcessEnvironment ChildEnvironment() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Only the child's copy loses the variables; our own are dropped by DropPasswordVariables.
  for (const QString& name : PasswordVariables()) environment.remove(name);
  return environment;
}

class ProcessProgram : public RunningProgram {
 public:
  ProcessProgram(std::unique_ptr<QProcess> process, int idleLimit)
      : m_process(std::move(process)), m_idleLimit(idleLimit) {}
  void WaitForEnd(const std::function<bool()>& keepWaiting) override {
    // With an idle limit the child called setpgid(0, 0), so its pid is also its group id.
    const pid_t group = pid_t(m_process->processId());
    qint64 activity = m_idleLimit > 0 ? GroupActivity(group) : 0;
    QElapsedTimer idle;
    idle.start();
    // The loop ends once the process finishes within a slice; each slice that times out goes
    // through the checks below.
    while (m_process->state() != QProcess::NotRunning && !m_process->waitForFinished(kPollMs)) {
      collectErrors();
      if (m_process->state() == QProcess::NotRunning) break;
      if (m_idleLimit > 0) {
        const qint64 now = GroupActivity(group);
        // Any change in the sum restarts the idle clock.
        if (now != activity) idle.start();
        activity = now;
      }
      if ((keepWaiting && !keepWaiting()) ||
          (m_idleLimit > 0 && idle.elapsed() >= qint64(m_idleLimit) * 1000)) {
        stop(group);
        break;
      }
    }
    // Error output written just before the end is drained after the loop.
    collectErrors();
  }
  bool Succeeded() const override {
    // A stopped program never counts as succeeded, even when it then exited with code 0.
    return !m_stopped && m_process->state() == QProcess::NotRunning &&
           m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0;
  }
  bool Stopped() const override { return m_stopped; }
  QString ErrorLines() const override { return LastLines(m_errors); }

 private:
  // Terminates it (with its process group when it has one of its own), then kills.
  void stop(pid_t group) {
    m_stopped = true;
    // The negative pid signals the whole group, which exists only when an idle limit was given;
    // otherwise only the child is signalled.
    if (m_idleLimit > 0) ::kill(-group, SIGTERM);
    m_process->terminate();
    if (!m_process->waitForFinished(kStopGraceMs)) {
      if (m_idleLimit > 0) ::kill(-group, SIGKILL);
      m_process->kill();
      m_process->waitForFinished(kStopGraceMs);
    }
    if (m_idleLimit > 0) ::kill(-group, SIGKILL);  // what it started and left behind
  }

  // Keeps the tail of what the child writes to its standard error and passes it on.
  void collectErrors() {
    const QByteArray chunk = m_process->readAllStandardError();
    if (chunk.isEmpty()) return;
    std::fwrite(chunk.constData(), 1, size_t(chunk.size()), stderr);
    m_errors += chunk;
    // With 4000 bytes kept and a 200-byte chunk, right(4096) keeps the last 4096 of the 4200.
    if (m_errors.size() > kErrorKeep) m_errors = m_errors.right(kErrorKeep);
  }

  std::unique_ptr<QProcess> m_process;
  int m_idleLimit = 0;
  QByteArray m_errors;
  bool m_stopped = false;
};

class ProcessRunner : public ProgramRunner {
 public:
  std::unique_ptr<RunningProgram> Start(const QString& program, const QStringList& arguments,
                                        const RunOptions& options) override {
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(options.inputFile.isEmpty() ? QProcess::nullDevice()
                                                              : options.inputFile);
    // Output is discarded; only standard error is read, through its own channel.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->setProcessEnvironment(ChildEnvironment());
    // Marked right before each start, so descriptors opened since an earlier start are covered
    // too.
    CloseOwnFilesOnExec();
    // Taken in the parent, so the child can tell whether the parent died before prctl took effect.
    const pid_t parent = ::getpid();
    const int passed = options.passedDescriptor;
    const bool group = options.idleLimit > 0;
    const bool endsWithUs = options.endsWithProgram;
    // In the child before it runs the program: it ends with us (a tool left running would
    // hold the server's locks and our files), and it keeps the descriptor it is given.
    process->setChildProcessModifier([parent, passed, group, endsWithUs] {
      if (endsWithUs) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A parent already gone before prctl would send no signal, so a different getppid ends the
        // child with 127.
        if (::getppid() != parent) ::_exit(127);
      }
      // Only the passed descriptor loses FD_CLOEXEC, so it alone survives the exec.
      if (passed >= 0) ::fcntl(passed, F_SETFD, ::fcntl(passed, F_GETFD) & ~FD_CLOEXEC);
      // A group of its own lets stop() signal the child together with everything it started.
      if (group) ::setpgid(0, 0);
    });
    process->start();
    // -1 waits without a limit; a program that cannot start gives nullptr, which RunAndWaitWith
    // reports as not started.
    if (!process->waitForStarted(-1)) return nullptr;
    return std::make_unique<ProcessProgram>(std::move(process), options.idleLimit);
  }

  bool StartDetached(const QString& program, const QStringList& arguments,
                     const QString& workingDirectory) override {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!workingDirectory.isEmpty()) process.setWorkingDirectory(workingDirectory);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setProcessEnvironment(ChildEnvironment());
    CloseOwnFilesOnExec();
    // The start uses the program, arguments, directory, environment and redirections set above;
    // only whether it started is returned.
    return process.startDetached();
  }
};

ProcessRunner g_processRunner;
// Points to the runner SetRunner installed last, the built-in one by default.
ProgramRunner* g_runner = &g_processRunner;
RunAndWaitHooks g_hooks;

class RecordedProgram : public RunningProgram {
 public:
  RecordedProgram(bool ok, std::function<void()> whileRunning)
      : m_ok(ok), m_whileRunning(std::move(whileRunning)) {}
  void WaitForEnd(const std::function<bool()>&) override {
    // Stands in for the wait: the test's callback runs once, as though during the program.
    if (m_whileRunning) m_whileRunning();
  }
  bool Succeeded() const override { return m_ok; }
  bool Stopped() const override { return false; }
  QString ErrorLines() const override { return {}; }

 private:
  bool m_ok;
  std::function<void()> m_whileRunning;
};

}  // namespace

const QStringList& PasswordVariables() {
  static const QStringList names{QStringLiteral("ZARN_DB_PASSWORD"), QStringLiteral("MYSQL_PWD")};
  return names;
}

void DropPasswordVariables() {
  for (const QString& name : PasswordVariables()) qunsetenv(name.toLatin1().constData());
}

ProgramRunner& Runner() { return *g_runner; }

ProgramRunner* SetRunner(ProgramRunner* runner) {
  // The built-in runner is returned as nullptr, so handing the result back to SetRunner restores
  // whatever was there; nullptr installs the built-in one.
  ProgramRunner* previous = g_runner == &g_processRunner ? nullptr : g_runner;
  g_runner = runner ? runner : &g_processRunner;
  return previous;
}

// Installs itself and puts back the previous runner on destruction, so nested recorders unwind in
// order.
RecordingRunner::RecordingRunner() { m_previous = SetRunner(this); }

RecordingRunner::~RecordingRunner() { SetRunner(m_previous); }

RecordingRunner& RecordingRunner::Then(Outcome outcome) {
  m_outcomes.push_back(outcome);
  return *this;
}

RecordingRunner::Outcome RecordingRunner::next() {
  // With no outcome queued every start succeeds.
  if (m_outcomes.empty()) return Outcome::Success;
  const Outcome o = m_outcomes.front();
  m_outcomes.pop_front();
  return o;
}

std::unique_ptr<RunningProgram> RecordingRunner::Start(const QString& program,
                                                       const QStringList& arguments,
                                                       const RunOptions& options) {
  // The run is recorded before the outcome is taken, so a Missing program still appears in m_runs.
  m_runs.append({program, arguments, false, options.inputFile, {}, options.passedDescriptor});
  const Outcome o = next();
  if (o == Outcome::Missing) return nullptr;
  // A copy is captured, since later appends to m_runs may move its elements before the callback
  // runs.
  const Run run = m_runs.last();
  std::function<void()> whileRunning;
  if (WhileRunning) whileRunning = [this, run] { WhileRunning(run); };
  return std::make_unique<RecordedProgram>(o == Outcome::Success, std::move(whileRunning));
}

bool RecordingRunner::StartDetached(const QString& program, const QStringList& arguments,
                                    const QString& workingDirectory) {
  m_runs.append({program, arguments, true, {}, workingDirectory});
  return next() != Outcome::Missing;
}

RunAndWaitHooks SetRunAndWaitHooks(RunAndWaitHooks hooks) {
  // Returned so the caller can put back the hooks it replaced.
  RunAndWaitHooks previous = std::move(g_hooks);
  g_hooks = std::move(hooks);
  return previous;
}

bool RunAndWait(const QString& program, const QStringList& arguments) {
  return RunAndWaitWith(program, arguments, RunOptions{}).succeeded;
}

RunResult RunAndWaitWith(const QString& program, const QStringList& arguments,
                         const RunOptions& options) {
  RunResult result;
  std::unique_ptr<RunningProgram> running = Runner().Start(program, arguments, options);
  // A program that did not start returns the default result without calling either hook.
  if (!running) return result;
  result.started = true;
  if (g_hooks.minimise) g_hooks.minimise();
  // A local guard: restore runs whenever the function leaves after minimise, also when WaitForEnd
  // throws.
  struct Restore {
    ~Restore() {
      if (g_hooks.restore) g_hooks.restore();
    }
  } restore;
  running->WaitForEnd(options.keepWaiting);
  result.succeeded = running->Succeeded();
  result.stopped = running->Stopped();
  result.errorLines = running->ErrorLines();
  return result;
}
