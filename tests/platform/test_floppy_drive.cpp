#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "app_globals.h"
#include "file_guard.h"
#include "floppy_drive.h"
#include "test_util.h"

namespace {

// A: is the folder d/floppy of the test's own directory; beside d lies the folder outside.
class FloppyDriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = Globals().ProgramDir;
    Globals().ProgramDir = tmp.path() + "/";
    QDir().mkpath(Path("d/floppy"));
    QDir().mkpath(Path("outside"));
    QDir().mkpath(Path("hdd"));
    WriteFileBytes(Path("ZARN.INI"), "[FLOPPY]\r\nA=" + Path("d/floppy").toUtf8() + "\r\n");
    WriteFileBytes(Path("source.zip"), "the new backup");
    WriteFileBytes(Path("source.txt"), "its description");
  }
  void TearDown() override { Globals().ProgramDir = saved; }
  QString Path(const QString& name) const { return tmp.path() + "/" + name; }
  // Every entry under folder with its content.
  QStringList Contents(const QString& folder) const {
    QStringList all;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString entry = it.next();
      all << entry + ' ' +
                 (QFileInfo(entry).isFile() ? QString::fromLatin1(ReadFileBytes(entry).toHex())
                                            : QString());
    }
    all.sort();
    return all;
  }

  QTemporaryDir tmp;
  QString saved;
};

// A name that leads out of the disk's folder is refused by the drive layer itself, whoever asks,
// and nothing outside the folder is created, changed or removed.
TEST_F(FloppyDriveTest, ANameThatLeadsOffTheDiskIsRefusedForEveryOperation) {
  WriteFileBytes(Path("outside/x.zip"), "someone's file");
  WriteFileBytes(Path("d/floppy/on.zip"), "on the disk");
  QDir().mkpath(Path("d/floppy/sub"));
  ASSERT_EQ(::symlink(QFile::encodeName(Path("outside")), QFile::encodeName(Path("d/floppy/ki"))),
            0);
  const QStringList outside = Contents(Path("outside"));
  const QStringList parent = QDir(Path("d")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  const QStringList names{
      "a:\\..\\..\\outside\\x.zip",
      "a:/../..",
      "A:..\\..",
      "a:\\sub\\..\\..\\..\\outside\\x.zip",
      "A:\\sub\\..\\..\\..\\..\\..\\..\\..\\..\\..\\outside\\x.zip",
      "a:..\\x.zip",
      "a:\\ki\\x.zip",                              // through a folder on the disk that is a link
      Path("hdd") + "/a:\\..\\..\\outside\\x.zip",  // typed into a file dialog
  };
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_EQ(LocalPath(name), "");
    EXPECT_EQ(ExistingLocalPath(name), "");
    TDiskFile file;
    EXPECT_EQ(file.Create(name), kErrorBadPath);
    EXPECT_EQ(LastDiskErrorText(kErrorBadPath),
              "A(z) " + FloppyLetterPath(name) + " útvonal kivezet a lemezről.");
    EXPECT_EQ(CopyFileTo(Path("source.zip"), name), kErrorBadPath);
    EXPECT_EQ(RenameFile("a:\\on.zip", name), kErrorBadPath);
    EXPECT_NE(RenameFile(name, "a:\\bent.zip"), 0);
    EXPECT_EQ(RemoveFile(name), kErrorBadPath);
    EXPECT_EQ(RemoveFolder(name), kErrorBadPath);
    EXPECT_NE(ReplaceFiles({{Path("source.zip"), name}}, {Path("source.txt"), "a:\\x.txt"}), 0);
    EXPECT_NE(ReplaceFiles({{Path("source.zip"), "a:\\x.zip"}}, {Path("source.txt"), name}), 0);
  }
  EXPECT_EQ(Contents(Path("outside")), outside);
  EXPECT_EQ(QDir(Path("d")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), parent);
  EXPECT_EQ(ReadFileBytes(Path("d/floppy/on.zip")), "on the disk");
  // Names that stay on the disk are the disk's.
  EXPECT_EQ(LocalPath("a:\\sub\\x.zip"), Path("d/floppy/sub/x.zip"));
  EXPECT_EQ(CopyFileTo(Path("source.zip"), "a:\\sub\\x.zip"), 0);
  EXPECT_EQ(ReadFileBytes(Path("d/floppy/sub/x.zip")), "the new backup");
}

// A name the drive layer would write, replace, rename or remove that is a link to someone else's
// file (symbolic, or a second hard link), on a floppy and on a hard disk: refused with a message
// naming it, the file it leads to unchanged, the link left as it was.
TEST_F(FloppyDriveTest, ALinkIsNeverWrittenThroughReplacedOrTakenOver) {
  const QByteArray profile = "export PATH=/home/other/bin:$PATH\n";
  WriteFileBytes(Path("outside/.profile"), profile);
  const QString target = Path("outside/.profile");
  for (const bool hard : {false, true})
    for (const bool floppy : {true, false}) {
      const std::string kind =
          std::string(hard ? "hard link" : "symbolic link") + (floppy ? " on A:" : " on a disk");
      SCOPED_TRACE(kind);
      const QString folder = floppy ? Path("d/floppy") : Path("hdd");
      const QString at = floppy ? "a:\\" : folder + "/";
      const auto plant = [&](const QString& name) {
        const QByteArray link = QFile::encodeName(folder + "/" + name);
        ::unlink(link.constData());
        ASSERT_EQ(hard ? ::link(QFile::encodeName(target).constData(), link.constData())
                       : ::symlink(QFile::encodeName(target).constData(), link.constData()),
                  0);
      };
      const auto refused = [&](int error, const QString& name) {
        EXPECT_EQ(error, kErrorLinkedFile) << name.toStdString();
        EXPECT_EQ(LastDiskErrorText(kErrorLinkedFile), LinkedFileText(at + name));
      };
      plant("x.zip");
      TDiskFile file;
      refused(file.Create(at + "x.zip"), "x.zip");
      refused(CopyFileTo(Path("source.zip"), at + "x.zip"), "x.zip");
      WriteFileBytes(folder + "/mine.zip", "mine");
      refused(RenameFile(at + "mine.zip", at + "x.zip"), "x.zip");
      refused(RenameFile(at + "x.zip", at + "new.zip"), "x.zip");
      refused(RemoveFile(at + "x.zip"), "x.zip");
      // A backup's archive over it, or with one planted where its staged copy goes.
      refused(
          ReplaceFiles({{Path("source.zip"), at + "x.zip"}}, {Path("source.txt"), at + "x.txt"}),
          "x.zip");
      EXPECT_FALSE(QFileInfo::exists(folder + "/x.txt"));
      plant("~y.zip");
      refused(
          ReplaceFiles({{Path("source.zip"), at + "y.zip"}}, {Path("source.txt"), at + "y.txt"}),
          "~y.zip");
      plant("~z.txt");
      refused(
          ReplaceFiles({{Path("source.zip"), at + "z.zip"}}, {Path("source.txt"), at + "z.txt"}),
          "~z.txt");
      EXPECT_EQ(ReadFileBytes(target), profile);
      EXPECT_EQ(QFileInfo(folder + "/x.zip").isSymLink(), !hard);
      EXPECT_FALSE(QFileInfo::exists(folder + "/y.zip"));
      EXPECT_FALSE(QFileInfo::exists(folder + "/new.zip"));
      for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (name != "mine.zip") ::unlink(QFile::encodeName(folder + "/" + name).constData());
    }
  EXPECT_EQ(QDir(Path("outside")).entryList(QDir::Files | QDir::Hidden), QStringList{".profile"});
}

}  // namespace
