/*
 * Tests for PostAssetToVexor, which validates the VAT rate, writes the VEXORINT.XML command file
 * and starts the configured program with /CMD= and that file's path. The tests also cover loading
 * and saving the user's settings and the company's accounting database link. VexorFixture supplies
 * the database, the asset, the program and helpers to read the command file and the program's
 * arguments.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "scripted_ui.h"
#include "vexor_export.h"
#include "vexor_fixture.h"

namespace {

class VexorExport : public ::testing::Test, protected VexorFixture {
 protected:
  void SetUp() override { ASSERT_TRUE(db.Ok()); }
  ScriptedUi ui;
};

TEST_F(VexorExport, PostingWritesTheCommandFileAndStartsTheSiblingWithIt) {
  // The company's link file names the accounting database, which is written into the command as
  // VEXORAB.
  WriteFileBytes(Globals().ProgramDir + "ZARNDAT001/VEXORAB.INI", "[INI]\r\nVEXORAB=KONYV05\r\n");
  VexorSettings settings = LoadVexorSettings();
  settings.Vexor = program;
  // The rate " 25 " is accepted despite its blanks, and it is saved as the default Afa.
  ASSERT_TRUE(PostAssetToVexor(db.Db(), asset, true, " 25 ", settings));
  EXPECT_TRUE(ui.Calls().isEmpty()) << ui.Texts().join('\n').toStdString();

  const QByteArray xml = ReadFileBytes(CommandFile());
  ExpectGolden(xml, "interchange/golden/vexorint.xml");
  EXPECT_EQ(xml.size(), 1185);
  for (const char* part :
       {"   KHO=\"3\"\r\n", "   FIZHAT=\"2005.03.15\"\r\n", "   FIZHAT=\"2005.04.04\"\r\n",
        "   AFAERT=\"30864.195\"\r\n", "   APPORT=\"IGEN\"\r\n", "   SZOVEG=\"Kapott g\x82p\"",
        "   VEXORAB=\"KONYV05\">\r\n",
        "   KELTE=\"2005.03.05\"\r\n   TELJESITES=\"2005.03.05\"\r\n"})
    EXPECT_TRUE(xml.contains(part)) << part;
  EXPECT_FALSE(xml.contains("SEVEN"));
  EXPECT_LT(xml.indexOf("APP-7"), xml.indexOf("2005.03.25"));  // card order

  // One argument, no quotes, blanks in the path kept.
  EXPECT_EQ(Arguments(), "/CMD=" + Globals().UserDir + "VEXORINT.XML\n");
  // copy.xml holds the same bytes as the command file.
  EXPECT_EQ(ReadFileBytes(Globals().ProgramDir + "copy.xml"), xml);
  // The rate used becomes the default.
  EXPECT_EQ(LoadVexorSettings().Afa, 25);
}

TEST_F(VexorExport, BadRatesAndMissingProgramsAreReported) {
  VexorSettings settings = LoadVexorSettings();
  settings.Vexor = program;
  // A negative rate, a non-number, an empty string and a fraction are each rejected with one error
  // box. After all four, no command file exists and the program was never started.
  for (const char* rate : {"-5", "x", "", "2.5"}) {
    ui.Clear();
    EXPECT_FALSE(PostAssetToVexor(db.Db(), asset, true, rate, settings)) << rate;
    ASSERT_EQ(ui.Calls().size(), 1) << rate;
    EXPECT_EQ(ui.Calls()[0].text(), "Nem megfelelő ÁFA% !");
    EXPECT_EQ(ui.Calls()[0].caption, "HIBA!");
  }
  EXPECT_FALSE(QFile::exists(CommandFile()));
  EXPECT_EQ(Arguments(), "");

  ui.Clear();
  // The program cannot be started, yet the checks below read a command file, so that file is
  // written before the start is attempted.
  settings.Vexor = Globals().ProgramDir + "nincs.exe";
  EXPECT_FALSE(PostAssetToVexor(db.Db(), asset, false, "0", settings));
  EXPECT_EQ(ui.Texts(), QStringList{"A Vexor könyvelőprogram nem indítható: " + settings.Vexor});
  // Without a chosen accounting database VEXORAB is left out; a rate of 0 gives no VAT.
  const QByteArray xml = ReadFileBytes(CommandFile());
  EXPECT_TRUE(xml.contains("<CMD\r\n   ADOSZAM=\"12345678-2-42\">\r\n<UJBIZONYLAT"));
  EXPECT_TRUE(xml.contains("   AFAERT=\"0\"\r\n"));
  EXPECT_TRUE(xml.contains("   APPORT=\"NEM\"\r\n"));
}

TEST_F(VexorExport, SettingsWithTheirDefaultsAndTheRegistryPath) {
  // With no settings file, the defaults are used: window on, answer off, VAT 25 and no program
  // path.
  VexorSettings s = LoadVexorSettings();
  EXPECT_TRUE(s.Ablak);
  EXPECT_FALSE(s.Valasz);
  EXPECT_EQ(s.Afa, 25);
  EXPECT_EQ(s.Vexor, "");

  WriteFileBytes(
      Globals().ProgramDir + "registry.ini",
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\HALVOBT\\VEXOR]\r\nEXEPATH=/opt/vexor/vexor2003\r\n");
  // Values are trimmed and read case-insensitively, so " n " gives false. A blank VEXOR falls back
  // to EXEPATH from registry.ini.
  WriteSettings("ABLAK= n \r\nVALASZ=i\r\nAFA=20\r\nVEXOR=  \r\n");
  s = LoadVexorSettings();
  EXPECT_FALSE(s.Ablak);
  EXPECT_TRUE(s.Valasz);
  EXPECT_EQ(s.Afa, 20);
  EXPECT_EQ(s.Vexor, "/opt/vexor/vexor2003");
  s.Vexor = QString(300, 'v');
  // Flags are saved as upper-case N and I, and the 300-character path is cut to 255.
  SaveVexorSettings(s);
  EXPECT_EQ(ReadFileBytes(Globals().UserDir + "vexorint.ini"),
            "[INI]\r\nABLAK=N\r\nVALASZ=I\r\nAFA=20\r\nVEXOR=" + QByteArray(255, 'v') + "\r\n\r\n");

  // "@@@" is what comes back before any link file has been written.
  EXPECT_EQ(ReadVexorDatabase(), "@@@");
  WriteVexorDatabase("KONYV05");
  EXPECT_EQ(ReadVexorDatabase(), "KONYV05");
}

// The settings file and the company's link file, and the company's folder, are found in any
// case and written where they are: no second file or folder beside them.
TEST_F(VexorExport, SettingsFilesAreFoundInAnyCase) {
  // The upper-case settings file and the lower-case company folder and file are read as they are.
  // Saving writes into them, and the listings show that no differently-cased copies appeared.
  WriteFileBytes(Globals().UserDir + "VEXORINT.INI", "[INI]\r\nAFA=20\r\n");
  WriteFileBytes(Globals().ProgramDir + "zarndat001/vexorab.ini", "[INI]\r\nVEXORAB=KONYV05\r\n");
  VexorSettings s = LoadVexorSettings();
  EXPECT_EQ(s.Afa, 20);
  EXPECT_EQ(ReadVexorDatabase(), "KONYV05");
  s.Afa = 27;
  SaveVexorSettings(s);
  WriteVexorDatabase("KONYV06");
  EXPECT_EQ(LoadVexorSettings().Afa, 27);
  EXPECT_EQ(ReadVexorDatabase(), "KONYV06");
  EXPECT_EQ(QDir(Globals().UserDir).entryList(QDir::Files), QStringList{"VEXORINT.INI"});
  EXPECT_EQ(QDir(Globals().ProgramDir).entryList({"zarndat001"}, QDir::Dirs),
            QStringList{"zarndat001"});
  EXPECT_EQ(QDir(Globals().ProgramDir + "zarndat001").entryList(QDir::Files),
            QStringList{"vexorab.ini"});
}

}  // namespace
