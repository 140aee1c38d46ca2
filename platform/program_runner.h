#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>

// What a waited-for program gets besides its arguments.
struct RunOptions {
  QString inputFile;          // its standard input; empty: none
  int passedDescriptor = -1;  // an open descriptor of ours the program inherits under its number
  // Asked about once a second while the program runs; false stops the program (it is
  // terminated, killed when it does not end) and the wait ends.
  std::function<bool()> keepWaiting;
  // Seconds: when above 0 the program runs in a process group of its own, and it is stopped
  // (with what it started) once the group has used no processor time and read or written
  // nothing for that long: a hung script does not hold the program for ever.
  int idleLimit = 0;
  // Whether it ends when the program that started it ends (a tool); a program the user works
  // in on its own (an installer, another application) is left to finish.
  bool endsWithProgram = true;
};

// A program started by the frame and waited for.
class RunningProgram {
 public:
  virtual ~RunningProgram() = default;
  // Waits until it ends or keepWaiting says no (then it is stopped).
  virtual void WaitForEnd(const std::function<bool()>& keepWaiting) = 0;
  // Only a normal exit with code 0 is a success; a signal or a crash is a failure.
  virtual bool Succeeded() const = 0;
  // Whether the wait stopped it.
  virtual bool Stopped() const = 0;
  // The last lines it wrote to its standard error (also passed on to ours).
  virtual QString ErrorLines() const = 0;
};

// How the program starts other programs: a program and its argument list, never a shell. A
// program name without a directory is looked up in the search path. The child runs in the
// current directory, reads nothing from us, and its output is discarded (its errors are kept
// and passed on). It inherits none of our open files and connections (but the descriptor it
// is passed) and no database password of our environment (PasswordVariables).
class ProgramRunner {
 public:
  virtual ~ProgramRunner() = default;
  // nullptr when the program cannot be started (missing, not executable).
  virtual std::unique_ptr<RunningProgram> Start(const QString& program,
                                                const QStringList& arguments,
                                                const RunOptions& options = {}) = 0;
  // Starts without waiting, in workingDirectory when one is given (else the current one); the
  // child outlives us. False when it cannot be started.
  virtual bool StartDetached(const QString& program, const QStringList& arguments,
                             const QString& workingDirectory = {}) = 0;
};

// The environment variables that hold a database password (the private server's, the client
// library's): no program we start gets them; the program drops them from its own environment.
const QStringList& PasswordVariables();
void DropPasswordVariables();

// The installed runner: QProcess unless a test installed its own.
ProgramRunner& Runner();
// Installs runner (not owned); nullptr restores the real one. Returns the previous one.
ProgramRunner* SetRunner(ProgramRunner* runner);

// A ProgramRunner for tests: records every start and answers from a script. An unscripted run
// succeeds. WhileRunning is called while a waited-for program "runs".
class RecordingRunner : public ProgramRunner {
 public:
  enum class Outcome { Success, Failure, Missing };
  struct Run {
    QString program;
    QStringList arguments;
    bool detached = false;
    QString inputFile;
    QString workingDirectory;  // of a detached start; empty: the current one
    int passedDescriptor = -1;
  };

  RecordingRunner();            // installs itself
  ~RecordingRunner() override;  // restores the previous runner

  RecordingRunner& Then(Outcome outcome);
  std::function<void(const Run&)> WhileRunning;
  const QList<Run>& Runs() const { return m_runs; }

  std::unique_ptr<RunningProgram> Start(const QString& program, const QStringList& arguments,
                                        const RunOptions& options = {}) override;
  bool StartDetached(const QString& program, const QStringList& arguments,
                     const QString& workingDirectory = {}) override;

 private:
  Outcome next();

  std::deque<Outcome> m_outcomes;
  QList<Run> m_runs;
  ProgramRunner* m_previous = nullptr;
};

// Starts program with arguments and waits for it, the application minimised meanwhile and
// restored afterwards. True exactly when the program ran and ended normally with exit code 0;
// a program that cannot be started, ends by a signal or with another code gives false. A
// program that cannot be started leaves the windows alone.
bool RunAndWait(const QString& program, const QStringList& arguments = {});

// How a run with options ended.
struct RunResult {
  bool started = false;
  bool succeeded = false;  // as RunAndWait answers
  bool stopped = false;    // keepWaiting said no and the program was stopped
  QString errorLines;      // the last lines of its standard error
};
RunResult RunAndWaitWith(const QString& program, const QStringList& arguments,
                         const RunOptions& options);

// What RunAndWait does to the application's windows; the windowed program installs these
// (without them nothing is minimised, as in headless runs). Returns the previous pair.
struct RunAndWaitHooks {
  std::function<void()> minimise;  // before the wait
  std::function<void()> restore;   // after it, also when the wait ends badly
};
RunAndWaitHooks SetRunAndWaitHooks(RunAndWaitHooks hooks);
