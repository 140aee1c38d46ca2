/*
 * Creates, opens, renames and removes files by name while refusing symbolic links and files with
 * more than one hard link, returning 0 or an errno-style code instead of throwing. Standing checks
 * a name with lstat before rename and unlink, and OpenForWriting opens with O_NOFOLLOW and checks
 * the opened descriptor. TFileReplacement builds on both: Open makes a fresh temporary name beside
 * the target, Write fills it, and Commit syncs and renames it over the target, with Discard
 * removing the temporary on failure.
 */
#include "file_guard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>

namespace {

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

// What stands under name: 0 none, 1 a name of the program's to write to or replace, or the
// error that refuses it.
int Standing(const QByteArray& name, struct stat* found = nullptr) {
  struct stat st;
  // lstat inspects the name itself, not a link's target; a missing name is 0, any other failure
  // its errno.
  if (::lstat(name.constData(), &st) != 0) return errno == ENOENT ? 0 : errno;
  if (found) *found = st;
  if (S_ISLNK(st.st_mode) || (S_ISREG(st.st_mode) && st.st_nlink > 1)) return kErrorLinkedFile;
  return 1;
}

}  // namespace

QString LinkedFileText(const QString& shownName) {
  return QStringLiteral(
             "A(z) %1 hivatkozás (link) egy másik fájlra, ezért a program nem használja.")
      .arg(shownName);
}

bool IsLinkedName(const QString& path) { return Standing(Native(path)) == kErrorLinkedFile; }

int OpenForWriting(const QString& path, int flags, int& error, mode_t mode) {
  // Not blocking: a pipe planted under the name would hold the open for ever.
  const int open =
      (flags & (O_CREAT | O_EXCL | O_APPEND)) | O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
  const int fd = ::open(Native(path).constData(), open, mode);
  if (fd < 0) {
    // O_NOFOLLOW makes open fail with ELOOP on a symbolic link, which is reported as
    // kErrorLinkedFile.
    error = errno == ELOOP ? kErrorLinkedFile : errno;
    return -1;
  }
  struct stat st;
  error = 0;
  // The checks run on the opened descriptor, so the name cannot be swapped between check and use.
  if (::fstat(fd, &st) != 0)
    error = errno;
  else if (!S_ISREG(st.st_mode))
    error = EINVAL;
  else if (st.st_nlink > 1)
    error = kErrorLinkedFile;
  else if (::fcntl(fd, F_SETFL, open & O_APPEND) != 0 ||
           ((flags & O_TRUNC) && ::ftruncate(fd, 0) != 0))
    error = errno;
  if (error == 0) return fd;
  ::close(fd);
  return -1;
}

int OpenForWriting(QFile& file, const QString& path, int flags, QIODevice::OpenMode extra) {
  file.close();
  int error = 0;
  const int fd = OpenForWriting(path, flags, error);
  if (fd < 0) return error;
  // If QFile refuses the descriptor it is closed here and EBADF is returned.
  if (file.open(fd, QIODevice::WriteOnly | extra, QFileDevice::AutoCloseHandle)) return 0;
  ::close(fd);
  return EBADF;
}

int RenameOver(const QString& from, const QString& to) {
  const QByteArray source = Native(from);
  const QByteArray target = Native(to);
  const int standing = Standing(source);
  // A missing source gives ENOENT; a missing target is fine, and an existing plain target is
  // replaced.
  if (standing != 1) return standing == 0 ? ENOENT : standing;
  if (const int taken = Standing(target); taken != 0 && taken != 1) return taken;
  if (::rename(source.constData(), target.constData()) != 0) return errno;
  SyncFolderOf(to);
  // The source folder is synced too when it differs, since the name left it.
  if (QFileInfo(from).absolutePath() != QFileInfo(to).absolutePath()) SyncFolderOf(from);
  return 0;
}

int RemoveName(const QString& path) {
  const QByteArray name = Native(path);
  const int standing = Standing(name);
  if (standing != 1) return standing;
  if (::unlink(name.constData()) != 0) return errno;
  SyncFolderOf(path);
  return 0;
}

void SyncFolderOf(const QString& path) {
  const int dir = ::open(Native(QFileInfo(path).absolutePath()).constData(),
                         O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  ::fsync(dir);
  ::close(dir);
}

int TFileReplacement::Open(int mode) {
  Discard();
  struct stat st;
  const int standing = Standing(Native(m_target), &st);
  if (standing != 0 && standing != 1) return standing;
  // With no mode given and an existing target, the new file takes the target's permission bits.
  if (mode < 0 && standing == 1) mode = int(st.st_mode & 07777);
  // Only EEXIST leads to another random suffix; after 100 collisions EEXIST is returned.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QString temp =
        m_target + '.' + QString::number(QRandomGenerator::system()->generate(), 36);
    int error = 0;
    // A new name of its own: O_EXCL never opens what stands there, a link neither.
    m_fd = OpenForWriting(temp, O_CREAT | O_EXCL, error, mode < 0 ? 0666 : mode_t(mode));
    if (m_fd >= 0) {
      m_temp = temp;
      // The mode asked for, whatever the umask took away.
      if (mode >= 0) ::fchmod(m_fd, mode_t(mode));
      return 0;
    }
    if (error != EEXIST) return error;
  }
  return EEXIST;
}

int TFileReplacement::Write(const char* data, qint64 size) {
  if (m_fd < 0) return EBADF;
  while (size > 0) {
    const ssize_t n = ::write(m_fd, data, size_t(size));
    if (n < 0 && errno == EINTR) continue;
    // EINTR retries, a short write continues where it stopped, and a zero-byte write is reported
    // as ENOSPC.
    if (n <= 0) return n < 0 ? errno : ENOSPC;
    data += n;
    size -= n;
  }
  return 0;
}

int TFileReplacement::Commit() {
  if (m_fd < 0) return EBADF;
  // The data is synced before the rename; the descriptor is closed whatever fsync returned.
  int error = ::fsync(m_fd) == 0 ? 0 : errno;
  if (::close(m_fd) != 0 && error == 0) error = errno;
  m_fd = -1;
  if (error == 0) error = RenameOver(m_temp, m_target);
  if (error != 0) {
    // m_fd is already -1, so Discard only unlinks the temporary and the target stays as it was.
    Discard();
    return error;
  }
  m_temp.clear();
  return 0;
}

void TFileReplacement::Discard() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  if (!m_temp.isEmpty()) ::unlink(Native(m_temp).constData());
  m_temp.clear();
}
