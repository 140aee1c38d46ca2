/*
 * Runs the external report renderer and waits for it, either to show a report or for its printer
 * setup. RendererProgram picks the executable, and runRenderer checks it, runs it through the
 * installed hook or else RunAndWaitWith, and shows an error box on failure.
 */
#include "report_renderer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <utility>

#include "app_globals.h"
#include "program_runner.h"
#include "ui_services.h"

namespace {

const QString kRendererName = QStringLiteral("Gravlen");

// Empty: RunAndWait itself.
TRunAndWait& runAndWait() {
  // A function-local static, so the hook exists on first use; while it is empty, the default
  // runner is used.
  static TRunAndWait run;
  return run;
}

bool runRenderer(const QStringList& arguments) {
  const QString program = RendererProgram();
  const QFileInfo info(program);
  // RunAndWait answers only yes or no; the user is told which of the two went wrong.
  if (!info.isFile() || !info.isExecutable()) {
    Ui().MessageBox(QStringLiteral("A jelentés megjelenítő program nem indítható: ") + program,
                    QStringLiteral("HIBA!"), MsgType::Error);
    return false;
  }
  bool succeeded = false;
  QStringList reasons;  // the renderer's own complaints, from its standard error
  if (runAndWait()) {
    succeeded = runAndWait()(program, arguments);
  } else {
    const RunResult result = RunAndWaitWith(program, arguments, RunOptions{});
    succeeded = result.succeeded;
    // Only lines with this prefix count, e.g. "Gravlen: no file" adds "no file"; other lines are
    // dropped.
    const QString own = kRendererName + QStringLiteral(": ");
    for (const QString& line : result.errorLines.split(u'\n'))
      if (line.startsWith(own)) reasons << line.mid(own.size());
  }
  if (succeeded) return true;
  QString text = QStringLiteral("A jelentés megjelenítő program hibával fejeződött be: ") +
                 program + u' ' + arguments.join(u' ');
  if (!reasons.isEmpty()) text += u'\n' + reasons.join(u'\n');
  Ui().MessageBox(text, QStringLiteral("HIBA!"), MsgType::Error);
  return false;
}

}  // namespace

TRunAndWait SetRendererRunAndWait(TRunAndWait run) {
  // Returns the old hook, so a test can put it back.
  return std::exchange(runAndWait(), std::move(run));
}

QString RendererProgram() {
  const QString programDir = Globals().ProgramDir;
  if (!programDir.isEmpty()) {
    const QString inProgramDir = QDir(programDir).filePath(kRendererName);
    // A missing ProgramDir copy falls back to the application directory path, even if nothing is
    // there; runRenderer then reports it.
    if (QFileInfo(inProgramDir).isFile()) return inProgramDir;
  }
  return QDir(QCoreApplication::applicationDirPath()).filePath(kRendererName);
}

bool ShowReport(const QString& userDir, const QString& name) {
  // userDir "/u" and name "ECSSZAM" give the arguments "/u/ECSSZAM.xml" and "/u".
  return runRenderer({QDir(userDir).filePath(name + QStringLiteral(".xml")), userDir});
}

bool RendererPrinterSetup(const QString& userDir) {
  return runRenderer({QStringLiteral("PRINTERSETUP"), userDir});
}
