#include "program_dir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "exceptions.h"
#include "file_lookup.h"
#include "text_file.h"

namespace {

QString withSlash(QString dir) {
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  return dir;
}

// Puts the installed file source at target when target is missing or differs from it; a copy
// that cannot be written is left as it was, for the next start to try again.
void refresh(const QString& source, const QString& target) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) return;
  const QByteArray installed = in.readAll();
  QFile current(target);
  if (current.open(QIODevice::ReadOnly) && current.readAll() == installed) return;
  current.close();
  QDir().mkpath(QFileInfo(target).absolutePath());
  try {
    TextFile out(target);
    out.Rewrite();
    out.WriteBytes(installed);
    out.Close();
  } catch (const EInOutError&) {
  }
}

// The files of from under to, each where it already lies whatever the case of its name.
void refreshAll(const QString& from, const QString& to) {
  QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString source = it.next();
    const QString target = ResolvePath(to, QDir(from).relativeFilePath(source));
    refresh(source, target);
  }
}

}  // namespace

QString ResolveProgramDir(const QString& programFile) {
  const QString exeDir = QFileInfo(programFile).absolutePath();
  const QString scripts = FindExistingPath(exeDir + QStringLiteral("/create"));
  if (!scripts.isEmpty() && QFileInfo(scripts).isDir() && QFileInfo(exeDir).isWritable())
    return withSlash(exeDir);

  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                       QStringLiteral("/zarn");
  QDir().mkpath(data);
  for (const QString& sub : {QStringLiteral("create"), QStringLiteral("help")}) {
    for (const QString& base :
         {exeDir, QDir::cleanPath(exeDir + QStringLiteral("/../share/zarn"))}) {
      const QString source = FindExistingPath(base + QLatin1Char('/') + sub);
      if (source.isEmpty() || !QFileInfo(source).isDir()) continue;
      refreshAll(source, data + QLatin1Char('/') + sub);
      break;
    }
  }
  // The user's guide, opened from the program directory.
  for (const QString& base : {exeDir, QDir::cleanPath(exeDir + QStringLiteral("/../share/zarn"))}) {
    const QString guide = FindExistingPath(base + QStringLiteral("/zarn.rtf"));
    if (guide.isEmpty()) continue;
    refresh(guide, ResolvePath(data, QStringLiteral("zarn.rtf")));
    break;
  }
  return withSlash(data);
}
