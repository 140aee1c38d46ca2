#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The floppy drives A: and B:, each mapped in the program directory's ZARN.INI to a directory
// that stands in for the disk:
//   [FLOPPY]
//   A=/srv/floppy-a        the disk's directory (no entry: the drive is not there)
//   A_CAPACITY=1457664     bytes the disk holds
//   A_LABEL=MENTES         the volume label
//   A_WRITEPROTECT=0       1: every write fails as on a write-protected disk
// A path lies on a drive when it begins with the drive's letter and ":" (any case), when its last
// component is a name typed as "a:\x.zip" (a file dialog puts it behind its current folder), or
// when it lies inside the drive's directory.
struct FloppyDrive {
  QChar letter;       // 'A' or 'B'
  QString directory;  // empty: not mapped
  qint64 capacity = 1457664;
  QString label;
  bool writeProtected = false;
  bool formatted = true;  // A_FORMATTED=0: a disk that is not formatted

  bool Mapped() const { return !directory.isEmpty(); }
  // A disk is in the drive when its directory exists.
  bool Present() const;
  // Bytes in use (every file under the directory) and capacity minus them; -1 when unmapped.
  qint64 Used() const;
  qint64 Free() const;
};

// The operating system's error codes the program gives a meaning to.
inline constexpr int kErrorWriteProtect = 19;
inline constexpr int kErrorDiskFull = 112;
inline constexpr int kErrorPathNotFound = 3;

// A name that leads out of the disk's folder ("a:\..\x", a folder on the way that is a link).
inline constexpr int kErrorBadPath = 161;
inline constexpr int kErrorNotReady = 21;
inline constexpr int kErrorNotFormatted = 31;

// Reading the volume of a mapped drive: 0, kErrorNotReady (no disk), kErrorNotFormatted.
int FloppyVolumeState(const FloppyDrive& drive);
// Writes the disk's label (and with formatted the formatted flag) into the settings; false
// when the drive is not mapped, holds no disk or is write-protected.
bool SetFloppyLabel(QChar letter, const QString& label);
bool SetFloppyFormatted(QChar letter, bool formatted);

// The settings of drive letter ('A' or 'B', any case) from the program directory.
FloppyDrive FloppyDriveSettings(QChar letter);
// The drive a path lies on; nullopt for a path on no floppy.
std::optional<FloppyDrive> FloppyDriveOf(const QString& path);
// True when the path names a drive letter A: or B: (any case).
bool IsFloppyLetterPath(const QString& path);
// The path written with its drive letter when it lies on a floppy: "a:\x.zip" as typed (also
// behind the folder of a file dialog), "A:\sub\x.zip" for the directory of A: + "/sub/x.zip";
// empty for a path on no floppy.
QString FloppyLetterPath(const QString& path);
// A path as it is on this machine: a path on a floppy becomes the drive's directory + the rest,
// existing components found without regard to case (as on the disk); other paths have "\" made
// "/". Empty for a drive letter that is not mapped, and for a name that leads out of the disk's
// folder: a ".." part, a part naming a drive, a folder on the way that is a link out of it.
QString LocalPath(const QString& path);
// The file or folder path names as it stands on this machine (LocalPath), its name found without
// regard to case; empty when there is none.
QString ExistingLocalPath(const QString& path);
// Bytes free for new files where path lies (a file or a folder, existing or not): a floppy's
// free space, elsewhere that of the file system of the nearest existing folder; -1 unknown.
qint64 FreeSpace(const QString& path);

// Every change the drive layer makes on a disk (a file created, written, renamed or removed) is
// reported here before it is made, with what it is ("create", "write", "rename", "remove") and
// the path; tests stand in for a disk that stops at a chosen one. Empty: nothing is reported.
using TDiskChangeHook = std::function<void(const char* change, const QString& path)>;
void SetDiskChangeHook(TDiskChangeHook hook);

// The drive layer's message for error on path ("" where it has none of its own): a name refused
// as a link (kErrorLinkedFile), a name leading out of the disk, a protected or full disk.
QString DiskErrorText(int error, const QString& path);
// The message of the drive layer's last failure when it failed with error, the file named as the
// operation named it; "" otherwise.
QString LastDiskErrorText(int error);

// Every file the drive layer creates, writes, renames or removes, on a floppy or elsewhere, is
// reached without following a link (file_guard.h): a name that is a link, or a file with a second
// hard link where it would be replaced, is refused with kErrorLinkedFile.

// A file written through the drive layer: on a floppy the writes obey its write protection and
// capacity. Errors are the operating system's codes (0: none).
class TDiskFile {
 public:
  // Creates or truncates path.
  int Create(const QString& path);
  int Write(const QByteArray& bytes);
  int Write(const char* data, qint64 size);
  // Closes the file once what was written is on the disk.
  int Finish();
  void Close() { m_file.close(); }
  const QString& LocalName() const { return m_local; }

 private:
  QFile m_file;
  QString m_path;
  QString m_local;
  std::optional<FloppyDrive> m_drive;
};

// Renames from over to (replacing it at once) and removes path, through the drive layer; the
// error code (0: done).
int RenameFile(const QString& from, const QString& to);
int RemoveFile(const QString& path);
// Removes the empty folder path through the drive layer; the error code (0: done).
int RemoveFolder(const QString& path);

// Copies source (a name on a floppy found in its folder) over target through the drive layer;
// on a floppy through TDiskFile, elsewhere through a temporary file renamed at the end, so a
// failed copy leaves the old target. Returns the error code (0: copied).
int CopyFileTo(const QString& source, const QString& target);

// A set of files replaced together (an archive or the parts of a split set, and the description
// that goes with them) keeps the earlier set whole until the new one is: each file is written
// first under its staged name beside its target ("~" before the name), the description before
// any other; the description is then renamed over its own, and the other files over theirs.
// A staged file whose description is no longer staged thus belongs to a set already put in
// place, whichever moment a kill stopped the renames at.
QString StagedName(const QString& target);
// Puts a written set in place: the staged description (when one is given) first, then the
// staged files of targets. The first error code (0: done).
int CommitStaged(const QString& description, const QStringList& targets);
// What a killed replacement left: a set put in place in part is finished (a staged file newer
// than the description in place, over a file older than it or none); with removeUnfinished the
// staged files of one that was not are removed, its description's last.
void SettleStaged(const QString& description, const QStringList& targets, bool removeUnfinished);
struct TFileCopy {
  QString source;
  QString target;
};
// Copies files and their description over the earlier ones as one set (above): a failure (a
// full disk) removes what was staged and leaves the earlier set as it was. Leftovers of a killed
// copy are settled first. The first error code (0: copied).
int ReplaceFiles(const QList<TFileCopy>& files, const TFileCopy& description);
