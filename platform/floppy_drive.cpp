#include "floppy_drive.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStorageInfo>
#include <cerrno>

#include "app_globals.h"
#include "file_guard.h"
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
    // A link takes no room on the disk, whatever the size of what it leads to.
    if (!it.fileInfo().isSymLink()) used += it.fileInfo().size();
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

namespace {

// Whether local lies in the disk's folder also where the folders on its way are links.
bool OnDisk(const QString& local, const QString& directory) {
  const QString root = QFileInfo(directory).canonicalFilePath();
  if (root.isEmpty()) return true;  // no disk in the drive: there is nothing to lead out of
  QFileInfo at(QFileInfo(local).absolutePath());
  while (!at.exists()) at.setFile(at.absolutePath());
  const QString real = at.canonicalFilePath();
  return real == root || real.startsWith(root + '/');
}

}  // namespace

QString LocalPath(const QString& path) {
  const QString letterPath = FloppyLetterPath(path);
  if (letterPath.isEmpty()) return QString(path).replace('\\', '/');
  const FloppyDrive drive = FloppyDriveSettings(letterPath[0]);
  if (!drive.Mapped()) return QString();
  const QStringList parts = letterPath.mid(2).replace('\\', '/').split('/', Qt::SkipEmptyParts);
  // A name stays on its disk: none of its parts climbs out of the disk's folder or names a drive.
  for (const QString& part : parts)
    if (part == QLatin1String("..") || part.contains(':')) return QString();
  if (parts.isEmpty()) return drive.directory;
  const QString local = ResolvePath(drive.directory, parts.join('/'));
  return OnDisk(local, drive.directory) ? local : QString();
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

// The last failure of the drive layer, for its message.
struct Failure {
  int error = 0;
  QString path;
};
Failure& LastFailure() {
  static Failure failure;
  return failure;
}

int Failed(int error, const QString& path) {
  if (error != 0) LastFailure() = {error, path};
  return error;
}

// Clean-up after a failure keeps that failure as the one told.
struct KeepFailure {
  Failure kept = LastFailure();
  ~KeepFailure() { LastFailure() = kept; }
};

// The file a name stands for on this machine: on a floppy found in its folder.
QString SourcePath(const QString& source) {
  const QString local = ExistingLocalPath(source);
  return local.isEmpty() ? source : local;
}

// The error of changing path on a floppy that cannot be changed (0: it can).
int Unchangeable(const QString& path) {
  const std::optional<FloppyDrive> drive = FloppyDriveOf(path);
  if (drive && !drive->Mapped()) return kErrorPathNotFound;
  if (drive && drive->writeProtected) return kErrorWriteProtect;
  if (!LocalPath(path).isEmpty()) return 0;
  return drive ? kErrorBadPath : kErrorPathNotFound;
}

}  // namespace

void SetDiskChangeHook(TDiskChangeHook hook) { ChangeHook() = std::move(hook); }

QString DiskErrorText(int error, const QString& path) {
  const QString onFloppy = FloppyLetterPath(path);
  const QString shown = onFloppy.isEmpty() ? path : onFloppy;
  switch (error) {
    case kErrorLinkedFile:
      return LinkedFileText(shown);
    case kErrorBadPath:
      return QStringLiteral("A(z) %1 útvonal kivezet a lemezről.").arg(shown);
    case kErrorWriteProtect:
      return QStringLiteral("A lemez írásvédett.");
    case kErrorDiskFull:
      return QStringLiteral("Nincs elég hely a lemezen!");
    default:
      return QString();
  }
}

QString LastDiskErrorText(int error) {
  return error != 0 && LastFailure().error == error ? DiskErrorText(error, LastFailure().path)
                                                    : QString();
}

int TDiskFile::Create(const QString& path) {
  m_path = path;
  m_drive = FloppyDriveOf(path);
  if (int error = Unchangeable(path)) return Failed(error, path);
  Changing("create", path);
  m_file.close();
  m_local = LocalPath(path);
  int error = 0;
  const int fd = OpenForWriting(m_local, O_CREAT | O_TRUNC, error);
  if (fd < 0) return Failed(error, path);
  if (!m_file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return Failed(5, path);
  }
  return 0;
}

int TDiskFile::Write(const QByteArray& bytes) { return Write(bytes.constData(), bytes.size()); }

int TDiskFile::Write(const char* data, qint64 size) {
  if (!m_file.isOpen()) return 6;
  if (m_drive) {
    m_file.flush();
    if (m_drive->Free() < size) return Failed(kErrorDiskFull, m_path);
  }
  Changing("write", m_path);
  if (m_file.write(data, size) != size || !m_file.flush()) return Failed(LastError(), m_path);
  return 0;
}

int TDiskFile::Finish() {
  if (!m_file.isOpen()) return 6;
  const bool synced = m_file.flush() && ::fsync(m_file.handle()) == 0;
  const int error = synced ? 0 : LastError();
  m_file.close();
  if (error == 0) SyncFolderOf(m_local);
  return Failed(error, m_path);
}

int RenameFile(const QString& from, const QString& to) {
  if (int error = Unchangeable(to)) return Failed(error, to);
  if (int error = Unchangeable(from)) return Failed(error, from);
  const QString source = ExistingLocalPath(from);
  if (source.isEmpty()) return Failed(2, from);
  Changing("rename", to);
  const int error = RenameOver(source, LocalPath(to));
  return Failed(error, error == kErrorLinkedFile && IsLinkedName(source) ? from : to);
}

int RemoveFile(const QString& path) {
  if (int error = Unchangeable(path)) return Failed(error, path);
  const QString local = ExistingLocalPath(path);
  if (local.isEmpty()) return 0;
  Changing("remove", path);
  return Failed(RemoveName(local), path);
}

int RemoveFolder(const QString& path) {
  if (int error = Unchangeable(path)) return Failed(error, path);
  const QString local = ExistingLocalPath(path);
  if (local.isEmpty()) return Failed(kErrorPathNotFound, path);
  Changing("remove", path);
  return Failed(::rmdir(QFile::encodeName(local).constData()) == 0 ? 0 : LastError(), path);
}

namespace {

int CopyToFloppy(QFile& in, const QString& target) {
  TDiskFile out;
  if (int error = out.Create(target)) return error;
  while (!in.atEnd()) {
    const QByteArray block = in.read(1 << 20);
    if (int error = out.Write(block)) {
      out.Close();
      const KeepFailure keep;
      RemoveName(out.LocalName());
      return error;
    }
  }
  return out.Finish();
}

// Writes source whole under the staged name of target, on the disk before it returns.
int StageCopy(const TFileCopy& copy) {
  QFile in(SourcePath(copy.source));
  if (!in.open(QIODevice::ReadOnly)) return Failed(2, copy.source);
  TDiskFile out;
  int error = out.Create(StagedName(copy.target));
  while (!error && !in.atEnd()) {
    const QByteArray block = in.read(1 << 20);
    if (block.isEmpty() && in.error() != QFileDevice::NoError) error = Failed(5, copy.source);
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
  if (!in.open(QIODevice::ReadOnly)) return Failed(2, source);
  if (FloppyDriveOf(target)) return CopyToFloppy(in, target);
  if (int error = Unchangeable(target)) return Failed(error, target);
  TFileReplacement out(LocalPath(target));
  if (int error = out.Open()) return Failed(error, target);
  while (!in.atEnd()) {
    const QByteArray block = in.read(1 << 20);
    if (block.isEmpty() && in.error() != QFileDevice::NoError) return Failed(5, source);
    if (int error = out.Write(block)) return Failed(error, target);
  }
  return Failed(out.Commit(), target);  // the new file goes on a failure
}

QString StagedName(const QString& target) {
  qsizetype cut = qMax(target.lastIndexOf('/'), target.lastIndexOf('\\')) + 1;
  if (cut == 0 && IsFloppyLetterPath(target)) cut = 2;
  return target.left(cut) + '~' + target.mid(cut);
}

int CommitStaged(const QString& description, const QStringList& targets) {
  QStringList order = targets;
  if (!description.isEmpty()) order.prepend(description);
  // None goes in place unless all can: a link in the place of one is refused first.
  for (const QString& target : order) {
    const QString local = LocalPath(target);
    if (Exists(StagedName(target)) && !local.isEmpty() && IsLinkedName(local))
      return Failed(kErrorLinkedFile, target);
  }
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
  if (!error) error = CommitStaged(description.target, targets);
  // Unless it was put in place in part (its description first): what this copy staged goes; a
  // link in a staged name is not its own and stays.
  if (error && Exists(StagedName(description.target))) {
    const KeepFailure keep;
    for (const QString& target : targets) RemoveFile(StagedName(target));
    RemoveFile(StagedName(description.target));
  }
  return error;
}
