/*
 * Tests the computer and logon names, the registry-value file they are read from, case-blind path
 * lookup and the choice of program directory. The fixture gives each test an empty temporary
 * directory as Globals().ProgramDir, so the registry file a test writes is the one the functions
 * read. Without that file the names come from the host. ResolveProgramDir either keeps the
 * program's own directory or moves to the user's data directory, copying the shipped files there
 * again on every call.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app_globals.h"
#include "file_lookup.h"
#include "program_dir.h"
#include "registry_values.h"
#include "system_info.h"
#include "test_util.h"

class SystemInfo : public ::testing::Test {
 protected:
  void SetUp() override {
    // The previous value is restored in TearDown, so later tests see the real program directory.
    saved = Globals().ProgramDir;
    Globals().ProgramDir = dir.path() + "/";
  }
  void TearDown() override { Globals().ProgramDir = saved; }
  QTemporaryDir dir;
  QString saved;
};

TEST_F(SystemInfo, NamesComeFromTheRegistryStoreWhenItHasThem) {
  char host[256] = {};
  // The buffer is zeroed and one byte is held back, so the name stays terminated even when
  // gethostname truncates it.
  gethostname(host, sizeof host - 1);
  // Only the part before the first dot is compared, since ComputerName without a registry file
  // gives the short host name.
  const QString shortHost = QString::fromLocal8Bit(host).section('.', 0, 0);
  EXPECT_EQ(ComputerName(), shortHost);
  EXPECT_FALSE(LogonName().isEmpty());

  // The first section name is written in lower case and the lines end in CRLF. The lookup must
  // still find it, and the non-ASCII bytes must come back as the accented letters the expectations
  // name.
  WriteFileBytes(
      dir.filePath(kRegistryFileName),
      "[hkey_local_machine\\SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName]\r\n"
      "computername=G\xc9P-1\r\n"
      "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer]\r\n"
      "Logon User Name=J. Kis-T\xf3th\r\n");
  EXPECT_EQ(ComputerName(), "GÉP-1");
  EXPECT_EQ(LogonName(), "J. Kis-Tóth");
  EXPECT_EQ(WindowsVersion(), 0);  // Vista or later
}

TEST_F(SystemInfo, RegistryValueMissingOrEmpty) {
  // The store is built on a file that does not exist yet. A missing file reads as a missing value.
  RegistryValues reg(dir.filePath(kRegistryFileName));
  EXPECT_FALSE(reg.Read("HKEY_CURRENT_USER\\A", "B"));
  EXPECT_FALSE(QFile::exists(dir.filePath(kRegistryFileName))) << "reading must create nothing";
  WriteFileBytes(dir.filePath(kRegistryFileName), "[HKEY_CURRENT_USER\\A]\r\nB=\r\n");
  // The value was written as "B" and is read as "b", so value names match without regard to case.
  // An empty value is a present, empty string, unlike a missing one.
  ASSERT_TRUE(reg.Read("HKEY_CURRENT_USER\\A", "b"));
  EXPECT_EQ(*reg.Read("HKEY_CURRENT_USER\\A", "b"), "");
  EXPECT_FALSE(reg.Read("HKEY_CURRENT_USER\\A", "C"));
}

TEST_F(SystemInfo, PathsAreFoundWithoutRegardToCase) {
  WriteFileBytes(dir.filePath("Create/Create.sql"), "x");
  // Backslashes count as separators, and each component is matched against the disk, so the
  // on-disk spelling comes back. A file that does not exist gives an empty string.
  EXPECT_EQ(FindExistingPath(dir.path() + "/create\\create.sql"),
            dir.path() + "/Create/Create.sql");
  EXPECT_EQ(FindExistingPath(dir.path() + "/CREATE/CREATE.SQL"), dir.path() + "/Create/Create.sql");
  EXPECT_EQ(FindExistingPath(dir.path() + "/create/missing.sql"), "");
  // ResolvePath does not require the file to exist. It keeps the given spelling, here even
  // "create" for the directory that exists as "Create".
  EXPECT_EQ(ResolvePath(dir.path(), "create\\missing.sql"), dir.path() + "/create/missing.sql");
}

TEST_F(SystemInfo, ProgramDirIsTheProgramsWhenWritableWithScripts) {
  WriteFileBytes(dir.filePath("bin/create/create.sql"), "x");
  // With create/create.sql beside the program, that directory is the program directory.
  EXPECT_EQ(ResolveProgramDir(dir.filePath("bin/zarn")), dir.filePath("bin") + "/");

  // Without the scripts beside it: the user's data directory, seeded from ../share/zarn.
  QTemporaryDir home;
  // Points the user data directory at a temporary one, so the seeded copy is made in home/zarn.
  qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
  WriteFileBytes(dir.filePath("share/zarn/create/create.sql"), "scripts");
  WriteFileBytes(dir.filePath("share/zarn/help/1.html"), "help");
  WriteFileBytes(dir.filePath("share/zarn/zarn.rtf"), "guide");
  // What the user has there besides the shipped files.
  WriteFileBytes(home.filePath("zarn/ZARN.INI"), "[INI]\r\n");
  WriteFileBytes(home.filePath("zarn/help/sajat.html"), "own page");
  WriteFileBytes(home.filePath("zarn/anna/ZARN.INI"), "[USERINI]\r\n");
  // No scripts lie beside usrbin/zarn, so its ../share/zarn, i.e. dir/share/zarn, is the source of
  // the shipped files.
  const QString program = dir.filePath("usrbin/zarn");
  EXPECT_EQ(ResolveProgramDir(program), home.filePath("zarn") + "/");
  EXPECT_EQ(ReadFileBytes(home.filePath("zarn/create/create.sql")), "scripts");
  EXPECT_EQ(ReadFileBytes(home.filePath("zarn/help/1.html")), "help");
  EXPECT_EQ(ReadFileBytes(home.filePath("zarn/zarn.rtf")), "guide");

  // A newer version installed: its files replace the user's copies, also one whose name the
  // user's copy writes in another case; the user's own files stay.
  ASSERT_TRUE(QFile::rename(home.filePath("zarn/help/1.html"), home.filePath("zarn/help/1.HTML")));
  WriteFileBytes(dir.filePath("share/zarn/create/create.sql"), "new scripts");
  WriteFileBytes(dir.filePath("share/zarn/help/1.html"), "new help");
  WriteFileBytes(dir.filePath("share/zarn/help/2.html"), "new page");
  WriteFileBytes(dir.filePath("share/zarn/zarn.rtf"), "new guide");
  EXPECT_EQ(ResolveProgramDir(program), home.filePath("zarn") + "/");
  // The copying was done by the call above, so the environment can be restored before the checks.
  qunsetenv("XDG_DATA_HOME");
  EXPECT_EQ(ReadFileBytes(home.filePath("zarn/create/create.sql")), "new scripts");
  EXPECT_EQ(ReadFileBytes(home.filePath("zarn/help/1.HTML")), "new help");
  EXPECT_FALSE(QFile::exists(home.filePath("zarn/help/1.html")));
  EXPECT_EQ(ReadFileBytes(home.filePath("zarn/help/2.html")), "new page");
  EXPECT_EQ(ReadFileBytes(home.filePath("zarn/zarn.rtf")), "new guide");
  // Files with no shipped counterpart, at the top or in subdirectories, are left untouched.
  EXPECT_EQ(ReadFileBytes(home.filePath("zarn/ZARN.INI")), "[INI]\r\n");
  EXPECT_EQ(ReadFileBytes(home.filePath("zarn/help/sajat.html")), "own page");
  EXPECT_EQ(ReadFileBytes(home.filePath("zarn/anna/ZARN.INI")), "[USERINI]\r\n");
}
