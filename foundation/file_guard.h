#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QFile>
#include <QString>

// Where others may write as well (a floppy's folder, a shared backup target, the work and the
// temporary folder) a name may stand for someone else's file: a symbolic link to it, or a second
// hard link. The program never writes through such a name, never puts a file in its place and
// never makes it one of its own names: every file it writes is created, opened, renamed or
// removed here.

// The error of a name refused for that (the system's "the name cannot be resolved"); the other
// errors are the system's (errno).
inline constexpr int kErrorLinkedFile = 1921;

// The user's message for a refused name, the file named as shown.
QString LinkedFileText(const QString& shownName);

// True when path is a symbolic link, or a file with more than one hard link.
bool IsLinkedName(const QString& path);

// Opens path for writing (O_WRONLY with O_CREAT, O_EXCL, O_APPEND, O_TRUNC as given) without
// following a link: a link there, or a file with more than one hard link, is refused before a
// byte changes (an existing file is emptied only once it passed). Returns the descriptor
// (close-on-exec), or -1 with kErrorLinkedFile or errno in error.
int OpenForWriting(const QString& path, int flags, int& error, mode_t mode = 0666);
// The same into file (with extra, as QIODevice::Unbuffered), which then owns the descriptor. 0 or
// the error.
int OpenForWriting(QFile& file, const QString& path, int flags, QIODevice::OpenMode extra = {});

// Renames from over to in one step and syncs the folder: refused when either name is a link
// (from would make the link one of the program's names; to is someone's file). 0 or the error.
int RenameOver(const QString& from, const QString& to);

// Removes the name path: a link, or a file with a second hard link, is refused (the program
// makes neither: it is someone else's); a missing name is no error. 0 or the error.
int RemoveName(const QString& path);

// Syncs the folder that holds path, so a name just made, renamed or removed in it lasts.
void SyncFolderOf(const QString& path);

// A file replaced whole: the new content goes to a new file beside the target, which at Commit
// is synced and renamed over it, so a failed or killed write leaves the old file as it was and
// never an empty or cut one. A target that is a link is refused.
class TFileReplacement {
 public:
  explicit TFileReplacement(QString target) : m_target(std::move(target)) {}
  ~TFileReplacement() { Discard(); }
  TFileReplacement(const TFileReplacement&) = delete;
  TFileReplacement& operator=(const TFileReplacement&) = delete;

  // Makes the new file, with mode, or with the target's mode (-1; a new target gets 0666 less
  // the umask). 0 or the error; the target is not touched.
  int Open(int mode = -1);
  int Handle() const { return m_fd; }
  // Writes all of size bytes. 0 or the error.
  int Write(const char* data, qint64 size);
  int Write(const QByteArray& bytes) { return Write(bytes.constData(), bytes.size()); }
  // Puts the new file in place of the target. 0 or the error; on an error the target is as it
  // was and the new file is gone.
  int Commit();
  // Removes the new file; the target stays as it was.
  void Discard();
  const QString& Target() const { return m_target; }

 private:
  QString m_target;
  QString m_temp;
  int m_fd = -1;
};
