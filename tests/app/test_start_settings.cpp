/*
 * Tests the start-settings helpers that need no server. They cover user-name cleaning, the
 * connection and user sections of ZARN.INI and its file permissions, the /ADOSZ argument, company
 * database names, port checks and the self-copy start. Files go into a QTemporaryDir and are read
 * back as raw bytes, so line ends (CRLF) and the order of keys are checked exactly.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "company_databases.h"
#include "scripted_ui.h"
#include "self_copy.h"
#include "start_settings.h"
#include "test_util.h"

// Letters, accented ones included, digits and the underscore stay, and every other character is
// dropped. ".." therefore becomes an empty name.
TEST(StartSettings, CleanUserName) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"J. Kis-Tóth", "JKisTóth"},  // full stop, blank and hyphen go, ó stays
      {"a,b/c\\d:e", "abcde"},
      {"x';drop`y[z]", "xdropyz"},  // nothing that could end an SQL name
      {"Ödön_2", "Ödön_2"},
      {"..", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CleanUserName(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(StartSettings, MissingConnectionSettingsAreWrittenWithDefaults) {
  QTemporaryDir dir;
  const QString ini = dir.filePath("ZARN.INI");
  const ConnectionSettings s = LoadConnectionSettings(ini);
  EXPECT_EQ(s.Host, "Localhost");
  EXPECT_EQ(s.Port, "3306");
  EXPECT_EQ(s.User, "root");
  EXPECT_EQ(s.Password, "");
  // A missing file is created with all four keys in the [INI] section, CRLF line ends and a
  // closing empty line, and the same defaults are returned.
  EXPECT_EQ(ReadFileBytes(ini).toStdString(),
            "[INI]\r\nHOST=Localhost\r\nPORT=3306\r\nUSER=root\r\nPASSWORD=\r\n\r\n");
}

TEST(StartSettings, PresentConnectionSettingsAreKeptAndCompleted) {
  QTemporaryDir dir;
  const QString ini = dir.filePath("ZARN.INI");
  // Only HOST and PASSWORD are present. The missing PORT and USER are returned as defaults and
  // written into the file.
  WriteFileBytes(ini, "[INI]\r\nHOST=db.local\r\nPASSWORD=titok\r\n");
  const ConnectionSettings s = LoadConnectionSettings(ini);
  EXPECT_EQ(s.Host, "db.local");
  EXPECT_EQ(s.Password, "titok");
  EXPECT_EQ(s.Port, "3306");
  const QByteArray text = ReadFileBytes(ini);
  EXPECT_TRUE(text.contains("PORT=3306\r\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("USER=root\r\n")) << text.toStdString();
}

// The settings file holds the server's password: the owner's only however it came to be, under
// the usual umask 022, also one an earlier version left readable by all.
TEST(StartSettings, TheConnectionSettingsFileIsTheOwnersOnly) {
  // A fixed umask of 022 makes a newly created file 0644 unless the code sets its mode. The
  // caller's mask is restored at the end.
  const mode_t savedMask = ::umask(022);
  QTemporaryDir dir;
  const QString ini = dir.filePath("ZARN.INI");
  const auto mode = [&] {
    // The zero-initialised stat gives mode 0 when the file cannot be stat-ed, so a missing file
    // fails the 0600 check.
    struct stat st {};
    ::stat(QFile::encodeName(ini).constData(), &st);
    return st.st_mode & 0777;
  };
  // Four ways the file comes to exist or change: created by a load, created by a save, rewritten
  // by a save, and read complete by a load. Each must leave mode 0600.
  const struct {
    const char* name;
    QByteArray before;  // empty: no file
    std::function<void()> write;
  } cases[] = {
      {"made at start", "", [&] { LoadConnectionSettings(ini); }},
      {"made by the settings form's save", "", [&] { SaveConnectionSettings(ini, {}); }},
      {"a 0644 file rewritten", "[INI]\r\nHOST=db.local\r\n",
       [&] {
         SaveConnectionSettings(ini, {"db2", "3306", "anna", "titok"});
       }},
      {"a complete 0644 file read at start",
       "[INI]\r\nHOST=h\r\nPORT=1\r\nUSER=u\r\nPASSWORD=p\r\n",
       [&] { LoadConnectionSettings(ini); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(ini);
    if (!c.before.isEmpty()) {
      WriteFileBytes(ini, c.before);
      // Files written beforehand are asserted to be 0644, so each case really starts from a file
      // others can read.
      ASSERT_EQ(mode(), 0644u);
    }
    const QByteArray unchanged = QFile::exists(ini) ? ReadFileBytes(ini) : QByteArray();
    c.write();
    EXPECT_EQ(mode(), 0600u);
    // The complete file needs no key added, so its bytes must stay the same and only its mode may
    // change.
    if (c.before.startsWith("[INI]\r\nHOST=h")) {
      EXPECT_EQ(ReadFileBytes(ini), unchanged);
    }
  }
  // A file without a password keeps the usual mode.
  const QString other = dir.filePath("wrprint.ini");
  // wrprint.ini holds no password, so it keeps the permissions the umask gives.
  SaveDataAlias(other, "ZARNDAT002");
  EXPECT_EQ(QFile::permissions(other) & QFileDevice::ReadOther, QFileDevice::ReadOther);
  ::umask(savedMask);
}

// DATALIAS names a company database in any case, or no company at all (empty: the start then
// offers the company list); never another company in its place. Without the key, the first.
TEST(StartSettings, UserSettingsTakeOnlyACompanyDatabaseName) {
  const struct {
    const char* line;
    const char* taken;
  } cases[] = {
      {"DATALIAS=ZARNDAT012", "ZARNDAT012"},
      {"DATALIAS=ZARNDAT1000", "ZARNDAT1000"},
      {"DATALIAS=zarndat002", "ZARNDAT002"},
      {"DATALIAS= ZarnDat003 ", "ZARNDAT003"},
      {"DATALIAS=ZARNDAT02", ""},
      {"DATALIAS=ZARN", ""},
      {"DATALIAS=ZARNDAT001; drop database ZARN", ""},
      {"DATALIAS=", ""},
      {"OTHER=1", "ZARNDAT001"},
  };
  for (const auto& c : cases) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("ZARN.INI");
    // Each file also sets GRSZORZO=150, read as a grid scale of 1.5 (150 divided by 100), and
    // CR_TAB=1. FontScale has no key here, so it is 1.0.
    WriteFileBytes(ini, QByteArray("[USERINI]\r\n") + c.line + "\r\nGRSZORZO=150\r\nCR_TAB=1\r\n");
    const UserSettings s = LoadUserSettings(ini);
    EXPECT_EQ(s.DataAlias, c.taken) << c.line;
    EXPECT_DOUBLE_EQ(s.GridScale, 1.5);
    EXPECT_DOUBLE_EQ(s.FontScale, 1.0);
    EXPECT_EQ(s.CrTabMode, 1);
  }
}

TEST(StartSettings, TaxNumberArgument) {
  const struct {
    const char* arg;
    const char* tax;
  } cases[] = {
      {"/ADOSZ=12345678-2-42", "12345678-2-42"},
      {"/ADOSZ= 123 ", " 123 "},
      {"/ADOSZ=   ", ""},
      {"/ADOSZ=", ""},
      {"/adosz=123", ""},
      {"/ADOSZ=123456789012345678901234", "12345678901234567890"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TaxNumberFromArgument(c.arg), c.tax) << c.arg;
}

TEST(StartSettings, CompanyDatabaseNamesAndPorts) {
  // The number is zero-padded to three digits and simply grows past them, so 1000 gives
  // ZARNDAT1000.
  EXPECT_EQ(CompanyDatabaseName(1), "ZARNDAT001");
  EXPECT_EQ(CompanyDatabaseName(10), "ZARNDAT010");
  EXPECT_EQ(CompanyDatabaseName(100), "ZARNDAT100");
  EXPECT_EQ(CompanyDatabaseName(1000), "ZARNDAT1000");
  // Only digit strings from 1 to 65535 are valid ports. Zero, 65536, a sign, an empty string or a
  // letter o in place of zero are refused.
  for (const char* ok : {"1", "3306", "65535"}) EXPECT_TRUE(IsValidPort(ok)) << ok;
  for (const char* bad : {"0", "65536", "-1", "", "33o6"}) EXPECT_FALSE(IsValidPort(bad)) << bad;
}

TEST(StartSettings, SelfCopyStart) {
  QTemporaryDir dir;
  const QString patch = dir.filePath("patch/zarn");
  WriteFileBytes(patch, "new program");
  WriteFileBytes(dir.filePath("inst/zarn"), "old program");
  // Run from the installed location, this is an ordinary start: false, and nothing is asked.
  EXPECT_FALSE(RunSelfCopyMode(dir.filePath("inst/zarn")));  // an ordinary start

  ScriptedUi ui;
  // The answered directory uses backslashes, yet the copy lands in inst/zarn.
  ui.Answer(dir.filePath("inst").replace('/', '\\'));  // a path as the Windows texts write it
  EXPECT_TRUE(RunSelfCopyMode(patch));
  EXPECT_EQ(ReadFileBytes(dir.filePath("inst/zarn")), "new program");
  // A directory without the program gives the error message, and Cancel ends the mode without one.
  // Each of the three runs from patch/zarn returns true.
  ui.Answer(dir.filePath("nowhere"));
  EXPECT_TRUE(RunSelfCopyMode(patch));
  ui.Cancel();
  EXPECT_TRUE(RunSelfCopyMode(patch));
  QStringList messages;
  for (const auto& call : ui.Calls())
    if (call.kind == ScriptedUi::Kind::MessageBox) messages << call.text();
  EXPECT_EQ(
      messages,
      (QStringList{QString::fromUtf8("Javitás sikeressen végrehajtva."),
                   QString::fromUtf8("HIBA! A megadott helyen nem található ZARN.EXE fájl.")}));
}
