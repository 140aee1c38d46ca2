/*
 * Puts the DOS edition's converter into a directory, runs it there, and keeps that directory under
 * [INI] VEXORDIR of the program's ini file. CopyDosConverter must run before RunDosConverter,
 * because the batch file that is started is the one lying in the target directory. Paths are
 * joined through NativeDir, while WithTrailingSeparator and DosDriveAndRest keep the separators
 * the user typed.
 */
#include "dos_takeover.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app_globals.h"
#include "file_lookup.h"
#include "memory_ini_file.h"
#include "program_runner.h"
#include "start_settings.h"
#include "uni_sql_database.h"

namespace {

// Every "\" becomes "/" and a "/" is added at the end, so names can be appended directly:
// "C:\ADAT" gives "C:/ADAT/".
QString NativeDir(const QString& dir) {
  QString d = dir;
  d.replace('\\', '/');
  if (!d.endsWith('/')) d += '/';
  return d;
}

}  // namespace

QStringList DosConverterFiles() {
  return {QStringLiteral("ecs2csv.exe"), QString::fromLatin1(kDosConverterBatch),
          QStringLiteral("ecsadatb.dat")};
}

QString WithTrailingSeparator(const QString& dir) {
  if (dir.endsWith('\\') || dir.endsWith('/')) return dir;
  // "\" is appended only when dir has "\" and no "/": "C:\ADAT" gives "C:\ADAT\", "/home/x" gives
  // "/home/x/", and the mixed "C:\a/b" gets "/".
  return dir + (dir.contains('\\') && !dir.contains('/') ? QChar('\\') : QChar('/'));
}

QStringList DosDriveAndRest(const QString& dir) {
  // size() > 2 needs something after the drive: "C:\ADAT\" gives "C:" and "\ADAT\", while a bare
  // "C:" gives "REM" and "C:".
  if (dir.size() > 2 && dir.at(1) == ':') return {dir.left(2), dir.mid(2)};
  return {QStringLiteral("REM"), dir};
}

void CopyDosConverter(const QString& programDir, const QString& dir) {
  const QString target = NativeDir(dir);
  const QFileInfo targetInfo(target), programInfo(NativeDir(programDir));
  if (!targetInfo.isDir()) return;
  // The program's own files are the source: deleting them there would lose them.
  if (targetInfo.canonicalFilePath() == programInfo.canonicalFilePath()) return;
  for (const QString& name : DosConverterFiles()) {
    // The old copy is removed first because QFile::copy does not overwrite an existing file; when
    // the program directory lacks a name, the target's copy is deleted and not replaced.
    const QString existing = FindExistingPath(target + name);
    if (!existing.isEmpty()) QFile::remove(existing);
    const QString source = FindExistingPath(NativeDir(programDir) + name);
    if (!source.isEmpty()) QFile::copy(source, target + name);
  }
}

bool RunDosConverter(const QString& dir) {
  const QString batch = FindExistingPath(NativeDir(dir) + QLatin1String(kDosConverterBatch));
  const QFileInfo info(batch);
  // A directory of the batch's name counts as missing.
  if (batch.isEmpty() || !info.isFile() || !info.isExecutable()) return false;
  // A converter that has done nothing for the read time-out is hung: it is stopped.
  RunOptions options;
  options.idleLimit = TUniSQLDatabase::ReadWriteTimeout();
  RunAndWaitWith(batch, DosDriveAndRest(dir), options);
  return true;
}

namespace {

// The ini file is looked up in the program directory.
QString ProgramIni() { return ResolvePath(Globals().ProgramDir, QLatin1String(kIniFileName)); }

}  // namespace

QString ReadVexorDir() {
  TMemoryIniFile ini(ProgramIni());
  return ini.ReadString(QStringLiteral("INI"), QStringLiteral("VEXORDIR"), QString());
}

void WriteVexorDir(const QString& dir) {
  TMemoryIniFile ini(ProgramIni());
  ini.WriteString(QStringLiteral("INI"), QStringLiteral("VEXORDIR"), dir);
  // WriteString changes the loaded copy; UpdateFile writes it back to the file.
  ini.UpdateFile();
}
