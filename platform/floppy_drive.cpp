#include "floppy_drive.h"

#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <cerrno>
#include <cstdio>

#include "app_globals.h"
#include "file_lookup.h"
#include "memory_ini_file.h"

namespace {

QString Clean(const QString& path) { return QDir::cleanPath(QString(path).replace('\\', '/')); }

bool Inside(const QString& path, const QString& directory) {
  const QString dir = Clean(QFileInfo(directory).absoluteFilePath());
  const QString p = Clean(QFileInfo(Clean(path)).absoluteFilePath());
  return p == dir || p.startsWith(dir + '/');
}

}  // namespace

qint64 FloppyDrive::Used() const {
  if (!Mapped()) return -1;
  qint64 used = 0;
  QDirIterator it(directory, QDir::Files | QDir::Hidden | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    used += it.fileInfo().size();
  }
  return used;
}

qint64 FloppyDrive::Free() const {
  if (!Mapped()) return -1;
  return qMax<qint64>(0, capacity - Used());
}

bool FloppyDrive::Present() const { return Mapped() && QFileInfo(directory).isDir(); }

int FloppyVolumeState(const FloppyDrive& drive) {
  if (!drive.Present()) return kErrorNotReady;
  return drive.formatted ? 0 : kErrorNotFormatted;
}

namespace {

bool WriteFloppySetting(QChar letter, const QString& suffix, const QString& value) {
  FloppyDrive drive = FloppyDriveSettings(letter);
  if (!drive.Present() || drive.writeProtected) return false;
  TMemoryIniFile ini(ResolvePath(Globals().ProgramDir, QStringLiteral("ZARN.INI")));
  ini.WriteString(QStringLiteral("FLOPPY"), QString(drive.letter) + suffix, value);
  ini.UpdateFile();
  return true;
}

}  // namespace

bool SetFloppyLabel(QChar letter, const QString& label) {
  return WriteFloppySetting(letter, QStringLiteral("_LABEL"), label);
}

bool SetFloppyFormatted(QChar letter, bool formatted) {
  return WriteFloppySetting(letter, QStringLiteral("_FORMATTED"), formatted ? "1" : "0");
}

FloppyDrive FloppyDriveSettings(QChar letter) {
  FloppyDrive drive;
  drive.letter = letter.toUpper();
  TMemoryIniFile ini(ResolvePath(Globals().ProgramDir, QStringLiteral("ZARN.INI")));
  const QString section = QStringLiteral("FLOPPY");
  const QString key = drive.letter;
  drive.directory = ini.ReadString(section, key, QString()).trimmed();
  const QString capacity = ini.ReadString(section, key + "_CAPACITY", QString()).trimmed();
  bool ok = false;
  const qint64 value = capacity.toLongLong(&ok);
  if (ok && value > 0) drive.capacity = value;
  drive.label = ini.ReadString(section, key + "_LABEL", QString());
  drive.writeProtected = ini.ReadInteger(section, key + "_WRITEPROTECT", 0) != 0;
  drive.formatted = ini.ReadInteger(section, key + "_FORMATTED", 1) != 0;
  return drive;
}

bool IsFloppyLetterPath(const QString& path) {
  return path.size() >= 2 && path[1] == ':' &&
         (path[0].toUpper() == 'A' || path[0].toUpper() == 'B');
}

namespace {

// A name typed with its drive letter: the path itself, or its last component behind the folder
// a file dialog puts before what was typed ("/home/anna/a:\x.zip").
QString TypedLetterName(const QString& path) {
  if (IsFloppyLetterPath(path)) return path;
  const QString last = path.mid(path.lastIndexOf('/') + 1);
  return IsFloppyLetterPath(last) && last.size() > 2 && last[2] == '\\' ? last : QString();
}

}  // namespace

QString FloppyLetterPath(const QString& path) {
  const QString typed = TypedLetterName(path);
  if (!typed.isEmpty() || path.isEmpty()) return typed;
  for (QChar letter : {QChar('A'), QChar('B')}) {
    const FloppyDrive drive = FloppyDriveSettings(letter);
    if (!drive.Mapped() || !Inside(path, drive.directory)) continue;
    const QString dir = Clean(QFileInfo(drive.directory).absoluteFilePath());
    const QString p = Clean(QFileInfo(Clean(path)).absoluteFilePath());
    return QString(letter) + QStringLiteral(":\\") + p.mid(dir.size() + 1).replace('/', '\\');
  }
  return QString();
}

std::optional<FloppyDrive> FloppyDriveOf(const QString& path) {
  const QString letterPath = FloppyLetterPath(path);
  if (letterPath.isEmpty()) return std::nullopt;
  return FloppyDriveSettings(letterPath[0]);
}

QString LocalPath(const QString& path) {
  const QString letterPath = FloppyLetterPath(path);
  if (letterPath.isEmpty()) return QString(path).replace('\\', '/');
  const FloppyDrive drive = FloppyDriveSettings(letterPath[0]);
  if (!drive.Mapped()) return QString();
  QString rest = letterPath.mid(2);
  rest.replace('\\', '/');
  while (rest.startsWith('/')) rest.remove(0, 1);
  if (rest.isEmpty()) return drive.directory;
  return ResolvePath(drive.directory, rest);
}

QString ExistingLocalPath(const QString& path) {
  const QString local = LocalPath(path);
  return local.isEmpty() ? QString() : FindExistingPath(local);
}

qint64 FreeSpace(const QString& path) {
  if (const std::optional<FloppyDrive> drive = FloppyDriveOf(path)) return drive->Free();
  const QString local = LocalPath(path);
  QFileInfo at(local.isEmpty() ? QDir::currentPath() : QFileInfo(local).absoluteFilePath());
  while (!at.isDir() && !at.isRoot()) at.setFile(at.absolutePath());
  const QStorageInfo storage(at.absoluteFilePath());
  return storage.isValid() ? storage.bytesAvailable() : -1;
}

namespace {

TDiskChangeHook& ChangeHook() {
  static TDiskChangeHook hook;
  return hook;
}

void Changing(const char* change, const QString& path) {
  if (ChangeHook()) ChangeHook()(change, path);
}

int LastError() { return errno ? errno : 5; }

// The file a name stands for on this machine: on a floppy found in the drive's folder.
QString SourcePath(const QString& source) {
  const QString local = ExistingLocalPath(source);
  return local.isEmpty() ? source : local;
}

// The error of changing path on a floppy that cannot be changed (0: it can).
int Unchangeable(const QString& path) {
  const std::optional<FloppyDrive> drive = FloppyDriveOf(path);
  if (drive && !drive->Mapped()) return kErrorPathNotFound;
  if (drive && drive->writeProtected) return kErrorWriteProtect;
  return LocalPath(path).isEmpty() ? kErrorPathNotFound : 0;
}

}  // namespace

void SetDiskChangeHook(TDiskChangeHook hook) { ChangeHook() = std::move(hook); }

int TDiskFile::Create(const QString& path) {
  m_path = path;
  m_drive = FloppyDriveOf(path);
  if (int error = Unchangeable(path)) return error;
  Changing("create", path);
  m_file.close();
  m_file.setFileName(LocalPath(path));
  if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return LastError();
  return 0;
}

int TDiskFile::Write(const QByteArray& bytes) { return Write(bytes.constData(), bytes.size()); }

int TDiskFile::Write(const char* data, qint64 size) {
  if (!m_file.isOpen()) return 6;
  if (m_drive) {
    m_file.flush();
    if (m_drive->Free() < size) return kErrorDiskFull;
  }
  Changing("write", m_path);
  if (m_file.write(data, size) != size || !m_file.flush()) return LastError();
  return 0;
}

int TDiskFile::Finish() {
  if (!m_file.isOpen()) return 6;
  const bool synced = m_file.flush() && ::fsync(m_file.handle()) == 0;
  const int error = synced ? 0 : LastError();
  m_file.close();
  return error;
}

int RenameFile(const QString& from, const QString& to) {
  if (int error = Unchangeable(to)) return error;
  const QString source = ExistingLocalPath(from);
  if (source.isEmpty()) return 2;
  Changing("rename", to);
  return std::rename(QFile::encodeName(source).constData(),
                     QFile::encodeName(LocalPath(to)).constData()) == 0
             ? 0
             : LastError();
}

int RemoveFile(const QString& path) {
  if (int error = Unchangeable(path)) return error;
  const QString local = ExistingLocalPath(path);
  if (local.isEmpty()) return 0;
  Changing("remove", path);
  return QFile::remove(local) ? 0 : LastError();
}

namespace {

int CopyToFloppy(QFile& in, const QString& target) {
  TDiskFile out;
  if (int error = out.Create(target)) return error;
  while (!in.atEnd()) {
    const QByteArray block = in.read(1 << 20);
    if (int error = out.Write(block)) {
      out.Close();
      QFile::remove(out.LocalName());
      return error;
    }
  }
  return out.Finish();
}

// Writes in whole into out (a temporary file beside the target until it is committed).
int CopyToSaveFile(QFile& in, QSaveFile& out) {
  if (!out.open(QIODevice::WriteOnly)) return LastError();
  while (!in.atEnd()) {
    const QByteArray block = in.read(1 << 20);
    if (block.isEmpty() && in.error() != QFileDevice::NoError) return 5;
    if (out.write(block) != block.size()) return LastError();
  }
  return out.flush() ? 0 : LastError();
}

// Writes source whole under the staged name of target, on the disk before it returns.
int StageCopy(const TFileCopy& copy) {
  QFile in(SourcePath(copy.source));
  if (!in.open(QIODevice::ReadOnly)) return 2;
  TDiskFile out;
  int error = out.Create(StagedName(copy.target));
  while (!error && !in.atEnd()) {
    const QByteArray block = in.read(1 << 20);
    if (block.isEmpty() && in.error() != QFileDevice::NoError) error = 5;
    if (!error) error = out.Write(block);
  }
  if (!error) return out.Finish();
  out.Close();
  return error;
}

bool Exists(const QString& path) { return !ExistingLocalPath(path).isEmpty(); }

}  // namespace

int CopyFileTo(const QString& source, const QString& target) {
  QFile in(SourcePath(source));
  if (!in.open(QIODevice::ReadOnly)) return 2;
  if (FloppyDriveOf(target)) return CopyToFloppy(in, target);
  QSaveFile out(LocalPath(target));
  if (int error = CopyToSaveFile(in, out)) return error;  // the temporary file goes
  return out.commit() ? 0 : LastError();
}

QString StagedName(const QString& target) {
  qsizetype cut = qMax(target.lastIndexOf('/'), target.lastIndexOf('\\')) + 1;
  if (cut == 0 && IsFloppyLetterPath(target)) cut = 2;
  return target.left(cut) + '~' + target.mid(cut);
}

int CommitStaged(const QString& description, const QStringList& targets) {
  QStringList order = targets;
  if (!description.isEmpty()) order.prepend(description);
  for (const QString& target : order) {
    const QString staged = StagedName(target);
    if (!Exists(staged)) continue;  // in place already
    if (int error = RenameFile(staged, target)) return error;
  }
  return 0;
}

namespace {

// When the file path names was last written; invalid when there is none.
QDateTime Written(const QString& path) {
  const QString local = ExistingLocalPath(path);
  return local.isEmpty() ? QDateTime() : QFileInfo(local).lastModified();
}

}  // namespace

void SettleStaged(const QString& description, const QStringList& targets, bool removeUnfinished) {
  const QString stagedDescription = StagedName(description);
  if (!Exists(stagedDescription)) {
    // A set put in place in part has its description in place, written before any of its
    // files; each file still staged is newer than it, and what stands under its name (if
    // anything) is older. A "~" file beside a whole set is someone's own and is left alone.
    const QDateTime put = Written(description);
    if (!put.isValid()) return;
    for (const QString& target : targets) {
      const QDateTime staged = Written(StagedName(target));
      const QDateTime current = Written(target);
      if (!staged.isValid() || staged < put || (current.isValid() && current >= put)) continue;
      RenameFile(StagedName(target), target);
    }
    return;
  }
  if (!removeUnfinished) return;
  for (const QString& target : targets) RemoveFile(StagedName(target));
  RemoveFile(stagedDescription);
}

int ReplaceFiles(const QList<TFileCopy>& files, const TFileCopy& description) {
  QStringList targets;
  for (const TFileCopy& copy : files) targets << copy.target;
  SettleStaged(description.target, targets, true);
  int error = StageCopy(description);
  for (const TFileCopy& copy : files)
    if (!error) error = StageCopy(copy);
  if (error) {
    for (const QString& target : targets) RemoveFile(StagedName(target));
    RemoveFile(StagedName(description.target));
    return error;
  }
  return CommitStaged(description.target, targets);
}
