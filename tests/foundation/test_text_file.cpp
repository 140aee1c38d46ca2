#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <memory>

#include "exceptions.h"
#include "file_guard.h"
#include "test_util.h"
#include "text_file.h"

namespace {

// Another process holds an exclusive lock on path for holdMs milliseconds. Returns its pid once
// the lock is taken.
pid_t holdLockInChild(const QString& path, int holdMs) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const QByteArray native = QFile::encodeName(path);
  pid_t pid = fork();
  if (pid == 0) {
    int fd = ::open(native.constData(), O_RDWR | O_CREAT, 0666);
    flock(fd, LOCK_EX);
    char c = 1;
    (void)!write(ready[1], &c, 1);
    usleep(holdMs * 1000);
    _exit(0);
  }
  char c;
  (void)!read(ready[0], &c, 1);
  close(ready[0]);
  close(ready[1]);
  return pid;
}

class TextFileTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString path(const QString& name) { return dir.filePath(name); }
};

TEST_F(TextFileTest, WritesCodePageWithCrLfAndReadsLfAndBom) {
  const QString p = path("a.txt");
  TextFile out(p);
  out.Rewrite();
  out.WriteLine(QStringLiteral("Árvíztűrő"));
  out.WriteLine(QString());
  out.Close();
  EXPECT_EQ(ReadFileBytes(p), QByteArray("\xC1rv\xEDzt\xFBr\xF5\r\n\r\n"));

  TextFile app(p);
  app.Append();
  app.WriteLine("x");
  app.Close();
  EXPECT_EQ(ReadFileBytes(p), QByteArray("\xC1rv\xEDzt\xFBr\xF5\r\n\r\nx\r\n"));

  WriteFileBytes(p, QByteArray("\xEF\xBB\xBF\xC5\x91 one\nsecond\r\nlast"));
  QStringList lines;
  LoadStringsFromFile(lines, p);
  EXPECT_EQ(lines, QStringList({QStringLiteral("ő one"), "second", "last"}));
}

TEST_F(TextFileTest, ReadsEveryKindOfLineEnd) {
  const QString p = path("a.txt");
  const struct {
    QByteArray bytes;
    QStringList lines;
    QByteArray lineEnd;
  } cases[] = {
      {"a\rb\r", {"a", "b"}, "\r"},
      {"a\nb", {"a", "b"}, "\n"},
      {"a\r\nb\r\n", {"a", "b"}, "\r\n"},
      {"a\r\r\nb\r\r\n", {"a", "b"}, "\r\r\n"},
      {"a\r\rb\n\nc", {"a", "", "b", "", "c"}, "\r"},
      {"\xEF\xBB\xBF\xC5\x91\r", {QStringLiteral("ő")}, "\r"},
      {"a", {"a"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes.toHex().toStdString());
    WriteFileBytes(p, c.bytes);
    TextFile in(p);
    in.Reset();
    QStringList lines;
    while (!in.Eof()) lines << in.ReadLine();
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(in.LineEnd(), c.lineEnd);
    EXPECT_EQ(in.HasUtf8Mark(), c.bytes.startsWith("\xEF\xBB\xBF"));
  }
}

TEST_F(TextFileTest, MissingFiles) {
  // Reset on a missing file creates it empty, opened for output; reading from it fails.
  TextFile f(path("new.txt"));
  f.Reset();
  EXPECT_TRUE(QFile::exists(path("new.txt")));
  EXPECT_THROW(f.ReadLine(), EInOutError);
  f.Close();

  QStringList lines{"stale"};
  LoadStringsFromFile(lines, path("none.txt"));
  EXPECT_TRUE(lines.isEmpty());
  EXPECT_FALSE(QFile::exists(path("none.txt")));

  SaveStringsToFile({}, path("empty.txt"));
  EXPECT_EQ(ReadFileBytes(path("empty.txt")), QByteArray());
}

TEST_F(TextFileTest, UnfinishedRewriteKeepsOldFile) {
  const QString p = path("keep.txt");
  SaveStringsToFile({"old"}, p);
  {
    TextFile f(p);
    f.Rewrite();
    f.WriteLine("half written");
    // Destroyed without Close, as when an exception leaves the writer.
  }
  EXPECT_EQ(ReadFileBytes(p), QByteArray("old\r\n"));
}

TEST_F(TextFileTest, WaitsForAnotherProgramsLock) {
  const QString p = path("held.txt");
  SaveStringsToFile({"content"}, p);
  pid_t child = holdLockInChild(p, 300);
  ASSERT_GT(child, 0);
  QElapsedTimer t;
  t.start();
  QStringList lines;
  LoadStringsFromFile(lines, p);
  EXPECT_GE(t.elapsed(), 200);
  EXPECT_EQ(lines, QStringList{"content"});
  waitpid(child, nullptr, 0);
}

TEST_F(TextFileTest, LockHeldTooLongIsError32) {
  const QString p = path("busy.txt");
  SaveStringsToFile({"content"}, p);
  pid_t child = holdLockInChild(p, 9000);
  ASSERT_GT(child, 0);
  QElapsedTimer t;
  t.start();
  try {
    TextFile f(p);
    f.Rewrite();
    ADD_FAILURE() << "opened a file held by another program";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.Code(), 32);
  }
  // 601 attempts 10 ms apart: about six seconds.
  EXPECT_GE(t.elapsed(), 5500);
  EXPECT_LT(t.elapsed(), 8900);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(ReadFileBytes(p), QByteArray("content\r\n"));
}

// A settings file of about 4 KB, as ZARN.INI is.
QByteArray Settings(char version) {
  QByteArray bytes;
  for (int i = 0; i < 160; ++i)
    bytes += "KEY" + QByteArray::number(i) + "=" + QByteArray(20, version) + "\r\n";
  return bytes;
}

// Rewritten where no file can be made beside it (no free inode), or where its new content does
// not fit (a full disk): the rewrite fails, and the old file is there whole, nothing beside it.
TEST_F(TextFileTest, ASaveThatCannotBeFinishedLeavesTheOldFileWhole) {
  const struct {
    const char* kind;
    qint64 bytes;
    int files;
    int grow;  // times the new content is longer than the old
  } cases[] = {{"no free inode", 1 << 20, 1, 1}, {"a full disk", 64 << 10, 8, 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const QString folder = path(c.kind);
    QDir().mkpath(folder);
    SmallDisk disk(folder, c.bytes, c.files);
    const QString p = folder + "/ZARN.INI";
    WriteFileBytes(p, Settings('a'));
    // Without a file system of its own: a folder that takes no new file (not for root).
    if (!disk.Mounted())
      QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QStringList lines;
    for (int i = 0; i < c.grow; ++i)
      lines << QString::fromLatin1(Settings('b')).split("\r\n", Qt::SkipEmptyParts);
    EXPECT_THROW(SaveStringsToFile(lines, p), EInOutError);
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(ReadFileBytes(p), Settings('a'));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"ZARN.INI"});
  }
}

// A save killed at any moment leaves the old or the new file whole, never an empty or cut one:
// on a disk with room, and on one with no free inode, where the save cannot be made at all.
TEST_F(TextFileTest, AKilledSaveLeavesTheOldOrTheNewFileWhole) {
  const QStringList versions[] = {
      QString::fromLatin1(Settings('b')).split("\r\n", Qt::SkipEmptyParts),
      QString::fromLatin1(Settings('c')).split("\r\n", Qt::SkipEmptyParts)};
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full ? "no free inode" : "room");
    const QString folder = path(full ? "full" : "room");
    QDir().mkpath(folder);
    std::unique_ptr<SmallDisk> disk;
    if (full) disk = std::make_unique<SmallDisk>(folder, 1 << 20, 1);
    const QString p = folder + "/ZARN.INI";
    WriteFileBytes(p, Settings('a'));
    for (int round = 0; round < 30; ++round) {
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        for (int i = 0;; ++i) try {
            SaveStringsToFile(versions[i % 2], p);
          } catch (const EInOutError&) {
          }
      }
      usleep(useconds_t(200 + round * 150));
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
      const QByteArray now = ReadFileBytes(p);
      EXPECT_TRUE(now == Settings('a') || now == Settings('b') || now == Settings('c'))
          << round << ": " << now.size() << " bytes";
    }
  }
}

// A name planted as a link to another's file, symbolic or hard: writing to it is refused with a
// message that names it, and the file it leads to stays as it was.
TEST_F(TextFileTest, ANameThatIsALinkIsNeverWritten) {
  const QString other = path("other/.profile");
  QDir().mkpath(path("other"));
  WriteFileBytes(other, "export PATH=/usr/bin\n");
  for (const bool hard : {false, true}) {
    const QString p = path(hard ? "hard.ini" : "soft.ini");
    ASSERT_EQ(hard ? ::link(QFile::encodeName(other), QFile::encodeName(p))
                   : ::symlink(QFile::encodeName(other), QFile::encodeName(p)),
              0);
    for (const bool append : {false, true}) {
      SCOPED_TRACE(std::string(hard ? "hard" : "symbolic") + (append ? " append" : " rewrite"));
      TextFile f(p);
      try {
        append ? f.Append() : f.Rewrite();
        f.WriteLine("x");
        f.Close();
        ADD_FAILURE() << "written";
      } catch (const EInOutError& e) {
        EXPECT_EQ(e.Code(), kErrorLinkedFile);
        EXPECT_EQ(e.Message(), LinkedFileText(p));
      }
      EXPECT_EQ(ReadFileBytes(other), "export PATH=/usr/bin\n");
    }
    // Read, it is read as it is.
    QStringList lines;
    LoadStringsFromFile(lines, p);
    EXPECT_EQ(lines, QStringList{"export PATH=/usr/bin"});
  }
  EXPECT_EQ(QDir(path("other")).entryList(QDir::Files | QDir::Hidden), QStringList{".profile"});
}

TEST_F(TextFileTest, PlainDriverWithMarkerFile) {
  const QString old = QDir::currentPath();
  QDir::setCurrent(dir.path());
  WriteFileBytes(path("noredeftxtfile.ini"), "");
  EXPECT_FALSE(TextDriverActive());
  TextFile f(path("absent.txt"));
  EXPECT_THROW(f.Reset(), EInOutError);
  EXPECT_FALSE(QFile::exists(path("absent.txt")));
  QDir::setCurrent(old);
}

}  // namespace
