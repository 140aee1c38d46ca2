/*
 * Tests for the DOS takeover, the CSV and XML import forms, and the service menu entries that open
 * them, all run against a test database and a temporary directory. The fixture writes Cp1250 CSV
 * files into a "prepared" folder and points the program directory into the temporary tree.
 * InstallConverter places a shell script under the converter's name, and that script copies those
 * files to wherever the takeover tells it. Each modal dialog is handled by an OnNextModal callback
 * that is registered before the call that opens it. Message, input and file boxes get their
 * answers from ScriptedUi, queued before the code asks.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include "app_globals.h"
#include "codepage.h"
#include "dos_takeover.h"
#include "form_csv_inport.h"
#include "form_licensz.h"
#include "form_xml_input.h"
#include "gui_test_util.h"
#include "import_test_util.h"
#include "main_form.h"
#include "scripted_ui.h"
#include "test_database.h"
#include "test_util.h"

namespace {

// Each entry is a file name and its single data row. KULCSOK and KARTFEJ share LELTSZAM 00012, and
// later checks read that value back after an import.
const char* const kCsvFiles[][2] = {
    {"CEG.CSV", "Gépész Kft;12345678-1-12;;"},
    {"KARTFEJ.CSV",
     "00012;\"Esztergagép\";\"Csepel\";\"E-400\";\"\";2005.03.15;T;1200000;0;10;2005-04-01;"
     "1900-01-01;1900-01-01;1311;1319;571;1.00;K1;7;161;\"\""},
    {"KARTTET.CSV",
     "00012;2005-03-15;0;SZ-1;\"Beszerzés\";1200000;0;1200000;0;0;0;0;0;0;0;0;1.00;0"},
    {"KULCSOK.CSV", "00012;2005;14.5;14.5"},
    {"PONTOSOK.CSV", "2005-01-01;2005-12-31;I"},
};

class ImportForms : public ::testing::Test {
 protected:
  // Any ASSERT failure here stops the test before it runs, so no test touches a database that
  // failed to open or a temporary directory that was never created.
  void SetUp() override {
    ASSERT_TRUE(db.Ok());
    db.CreateCompanyTables();
    ASSERT_TRUE(dir.isValid());
    // programDir keeps its trailing '/' because later code appends file names to it directly, as
    // in programDir + "ecs2csv.exe". dosDir and prepared have no trailing '/', and callers add
    // one.
    programDir = dir.filePath(QStringLiteral("prog/"));
    dosDir = dir.filePath(QStringLiteral("dos"));
    prepared = dir.filePath(QStringLiteral("prepared"));
    for (const QString& d : {programDir, dosDir, prepared}) QDir().mkpath(d);
    Globals().ProgramDir = programDir;
    // Each row is converted to Cp1250 bytes and ended with CRLF. For example, "Gépész Kft" must
    // come back unchanged from CEG.CEGNEV, which checks the decoding on import.
    for (const auto& f : kCsvFiles)
      WriteFileBytes(prepared + '/' + f[0],
                     FromUnicode(QString::fromUtf8(f[1]), CodePage::Cp1250) + "\r\n");
  }
  // The stand-in converter: records its arguments and writes the CSV files into the directory.
  void InstallConverter() {
    // The script writes its first and second arguments, one per line, into args.txt at the root of
    // the temporary directory. It then copies every prepared CSV into the folder named by the
    // second argument. The tests compare args.txt to see how the takeover split the DOS path.
    WriteScript(programDir, QStringLiteral("ecs2csv.bat"),
                ("printf '%s\\n' \"$1\" \"$2\" > '" + dir.path().toUtf8() +
                 "/args.txt'\n"
                 "cp '" +
                 prepared.toUtf8() + "'/*.CSV \"$2\"")
                    .constData());
    // The executable's contents differ from the "old exe" that a test writes into the DOS folder.
    // Reading the file back therefore shows which copy ended up there.
    WriteFileBytes(programDir + QStringLiteral("ecs2csv.exe"), "new exe");
    WriteFileBytes(programDir + QStringLiteral("ecsadatb.dat"), "data");
  }
  // The table name is pasted into the SQL text, so only the literal names used in these tests
  // reach it.
  int Count(const char* table) {
    return db.Value(QStringLiteral("select count(*) from ") + QLatin1String(table)).toInt();
  }

  TestDatabase db;
  QTemporaryDir dir;
  QString programDir, dosDir, prepared;
};

// The input box is answered with dosDir without a trailing '/'. The form and the stored VEXOR
// directory both receive it with the separator added.
TEST_F(ImportForms, TakeOverRunsTheConverterAndLoadsWhatItWrote) {
  InstallConverter();
  WriteFileBytes(dosDir + QStringLiteral("/ECS2CSV.EXE"), "old exe");
  db.Exec(QStringLiteral("INSERT INTO KULCSOK VALUES ('1', 2001, 10, 20)"));
  ScriptedUi ui;
  ui.Answer(dosDir);
  QString shownDir;
  OnNextModal([&](QWidget* w) {
    auto* form = dynamic_cast<TFormCSVinport*>(w);
    ASSERT_NE(form, nullptr);
    shownDir = form->EditCSVDir->text();
    // CBuzen is cleared so that no step messages are shown. Without it, ui.Calls() would hold more
    // than the one input box.
    form->CBuzen->setChecked(false);
    form->BtnOK->click();
  });
  // The callback must already be registered, because TakeOverFromDos blocks inside the modal CSV
  // form until the callback clicks OK.
  TakeOverFromDos(db.Db(), db.Db(), nullptr);
  EXPECT_EQ(shownDir, dosDir + '/');
  EXPECT_EQ(ReadVexorDir(), dosDir + '/');
  // A Unix path has no drive letter, so the converter gets "REM" as its first argument and the
  // whole directory, with its '/', as the second. The DriveAndRest cases below show the same
  // split.
  EXPECT_EQ(ReadFileBytes(dir.filePath(QStringLiteral("args.txt"))),
            "REM\n" + dosDir.toUtf8() + "/\n");
  // The upper-case old converter is gone and a lower-case copy holding "new exe" is there instead.
  // The program directory's converter replaced the one in the DOS folder.
  EXPECT_FALSE(QFile::exists(dosDir + QStringLiteral("/ECS2CSV.EXE")));
  EXPECT_EQ(ReadFileBytes(dosDir + QStringLiteral("/ecs2csv.exe")), "new exe");
  for (const char* table : {"CEG", "KARTFEJ", "KARTTET", "PONTOSOK"})
    EXPECT_EQ(Count(table), 1) << table;
  EXPECT_EQ(db.Value(QStringLiteral("select CEGNEV from CEG")), QStringLiteral("Gépész Kft"));
  // Without step messages the rows go beside those of a non-empty table unasked.
  EXPECT_EQ(Count("KULCSOK"), 2);
  EXPECT_EQ(ui.Calls().size(), 1);  // the input box only
}

// Cancel answers the first takeover's input box and "  " answers the second. Neither run stores a
// directory, which the empty ReadVexorDir then confirms.
TEST_F(ImportForms, TakeOverStopsOnCancelAndGoesOnWithoutConverter) {
  ScriptedUi ui;
  ui.Cancel().Answer(QStringLiteral("  "));
  TakeOverFromDos(db.Db(), db.Db(), nullptr);
  TakeOverFromDos(db.Db(), db.Db(), nullptr);
  EXPECT_EQ(ReadVexorDir(), QString());

  // No converter anywhere: told, and the CSV form still opens.
  ui.Answer(dosDir + '/');
  bool opened = false;
  OnNextModal([&](QWidget* w) {
    opened = dynamic_cast<TFormCSVinport*>(w) != nullptr;
    static_cast<QDialog*>(w)->reject();
  });
  TakeOverFromDos(db.Db(), db.Db(), nullptr);
  EXPECT_TRUE(opened);
  EXPECT_EQ(ui.Texts().last(), QStringLiteral("Az átalakító (ecs2csv.bat) nem indítható."));

  // The program directory as the DOS directory: its own converter files stay.
  InstallConverter();
  // The program directory already ends in '/'. args.txt shows it passed once, with no second
  // separator, and the converter files are not moved away from their own folder.
  ui.Answer(programDir);
  OnNextModal([&](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  TakeOverFromDos(db.Db(), db.Db(), nullptr);
  for (const char* f : {"ecs2csv.bat", "ecs2csv.exe", "ecsadatb.dat"})
    EXPECT_TRUE(QFile::exists(programDir + QLatin1String(f))) << f;
  EXPECT_EQ(ReadFileBytes(dir.filePath(QStringLiteral("args.txt"))),
            "REM\n" + programDir.toUtf8() + "\n");
}

// Only a drive letter and colon followed by more path yields a separate drive. For example,
// "C:\\ADAT\\" splits into "C:" and "\\ADAT\\". UNC paths, Unix paths and a bare "C:" give "REM"
// with the input unchanged.
TEST(DosTakeOver, DriveAndRest) {
  const struct {
    const char* dir;
    const char* drive;
    const char* rest;
  } cases[] = {
      {"C:\\ADAT\\", "C:", "\\ADAT\\"},
      {"\\\\SZERVER\\ADAT\\", "REM", "\\\\SZERVER\\ADAT\\"},
      {"/home/konyv/dos/", "REM", "/home/konyv/dos/"},
      {"C:", "REM", "C:"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DosDriveAndRest(QString::fromLatin1(c.dir)),
              (QStringList{QString::fromLatin1(c.drive), QString::fromLatin1(c.rest)}))
        << c.dir;
  // The separator added matches the path's own style: backslash after a Windows path, slash after
  // a Unix one, and nothing when one is already there.
  EXPECT_EQ(WithTrailingSeparator(QStringLiteral("C:\\ADAT")), QStringLiteral("C:\\ADAT\\"));
  EXPECT_EQ(WithTrailingSeparator(QStringLiteral("/home/dos")), QStringLiteral("/home/dos/"));
  EXPECT_EQ(WithTrailingSeparator(QStringLiteral("/home/dos/")), QStringLiteral("/home/dos/"));
}

TEST_F(ImportForms, CsvFormTicksAllAndImportsWithItsBoxes) {
  for (const auto& f : kCsvFiles) QFile::copy(prepared + '/' + f[0], dosDir + '/' + f[0]);
  // With the stored directory set, the form fills EditCSVDir with it as stored, without adding a
  // separator.
  WriteVexorDir(dosDir);
  db.Exec(QStringLiteral("INSERT INTO KULCSOK VALUES ('1', 2001, 10, 20)"));
  TFormCSVinport form(db.Db(), db.Db());
  form.show();
  EXPECT_EQ(form.EditCSVDir->text(), dosDir);
  EXPECT_EQ(form.CBterm->currentIndex(), 0);
  form.BtnMindentClick();
  EXPECT_TRUE(form.CheckBox10->isChecked());
  ScriptedUi ui;
  // The refused question is the one about emptying a non-empty KULCSOK. ImportCsvTable then
  // returns false, and the existing row with LELTSZAM "1" stays.
  ui.Answer(false);  // KULCSOK: emptying refused, the table is left alone
  EXPECT_TRUE(form.ImportCsvTable(QStringLiteral("KULCSOK"), true, true) == false);
  EXPECT_EQ(db.Value(QStringLiteral("select LELTSZAM from KULCSOK")), "1");
  ui.Clear();
  // These yes answers serve the questions asked during BtnOKClick. KULCSOK is then emptied before
  // loading, so only the imported 00012 row is left.
  for (int i = 0; i < 5; ++i) ui.Answer(true);
  form.BtnOKClick();
  EXPECT_EQ(Count("KULCSOK"), 1);
  EXPECT_EQ(db.Value(QStringLiteral("select LELTSZAM from KULCSOK")), "00012");
  EXPECT_EQ(form.result(), QDialog::Accepted);
  // A table that loaded successfully has its label turned green.
  EXPECT_EQ(form.LabelPONTOSOK->styleSheet(), QStringLiteral("color: green;"));
}

// "Tábla szerkezetek" shows the creation script of the program directory, found whatever the
// case of its name, or says that it is missing.
TEST_F(ImportForms, TableStructuresShowTheScriptOrSayItIsMissing) {
  // The script is looked up from the current directory, so the test moves into programDir. It
  // restores the old directory before the checks that could fail.
  const QString savedCurrent = QDir::currentPath();
  QDir::setCurrent(programDir);
  ScriptedUi ui;
  TFormCSVinport form(db.Db(), db.Db());
  form.show();
  QTest::mouseClick(form.Btndoksi, Qt::LeftButton);
  // When the script is missing, the message names the all-lower-case path, followed by the
  // not-found text on a second line.
  EXPECT_EQ(ui.Texts(), QStringList{QDir(programDir).absoluteFilePath("create/create.sql") +
                                    QStringLiteral("\nFájl nem található")});

  // The mixed-case file name is still found. trimmed() below removes the CRLF, leaving only the
  // first line.
  WriteFileBytes(programDir + "Create/Create.sql", "CREATE TABLE IF NOT EXISTS CEG (\r\n");
  QString shown;
  OnNextModal([&](QWidget* w) {
    auto* viewer = dynamic_cast<TFormLicensz*>(w);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("Adatbázis táblák"));
    shown = viewer->RichEdit1->toPlainText().trimmed();
    viewer->reject();
  });
  QTest::mouseClick(form.Btndoksi, Qt::LeftButton);
  QDir::setCurrent(savedCurrent);
  EXPECT_EQ(shown, QStringLiteral("CREATE TABLE IF NOT EXISTS CEG ("));
  // The viewer dialog is not a ScriptedUi call, so the only recorded call is the earlier
  // missing-file message.
  EXPECT_EQ(ui.Calls().size(), 1);
}

TEST_F(ImportForms, XmlFormTellsMissingFileAndTheCount) {
  ScriptedUi ui;
  TFormXMLinput form(db.Db());
  form.EditXMLnev->setText(dir.filePath(QStringLiteral("nincs.xml")));
  form.BtnOKClick();
  const QString path = dir.filePath(QStringLiteral("e.xml"));
  WriteFileBytes(path,
                 "<ESZKOZ LELTSZAM=\"1\" BESZERZES=\"05.01.10\"><NETTO/></ESZKOZ>\r\n"
                 "<ESZKOZ LELTSZAM=\"2\" BESZERZES=\"05.01.10\"><NETTO/></ESZKOZ>\r\n");
  ui.Answer(path);
  // Browse takes the path from the queued open-file answer and puts it into EditXMLnev. The OK
  // that follows reads two assets.
  form.BtnTallozClick();
  EXPECT_EQ(form.EditXMLnev->text(), path);
  form.BtnOKClick();
  ASSERT_EQ(ui.Calls().size(), 3);
  EXPECT_EQ(ui.Calls()[0].text(), QStringLiteral("XML fájl nem létezik"));
  EXPECT_EQ(ui.Calls()[1].kind, ScriptedUi::Kind::OpenFile);
  EXPECT_EQ(ui.Calls()[2].text(), QStringLiteral("2db eszköz adata lett beolvasva"));
  EXPECT_EQ(Count("KARTFEJ"), 2);
}

// The file is written in one transaction: an asset the server refuses leaves the assets
// before it unwritten too, and the message says so.
TEST_F(ImportForms, XmlFormStoresNothingWhenAnAssetIsRefusedByTheServer) {
  // KARTFEJ already holds asset '1', and the CHECK constraint makes the server refuse any KARTTET
  // row for asset '2'.
  db.Exec(
      QStringLiteral("INSERT INTO KARTFEJ (LELTSZAM, MEGNEV) VALUES ('1', 'régi');"
                     "ALTER TABLE KARTTET ADD CONSTRAINT NEM_KETTO CHECK (LELTSZAM <> '2')"));
  const QString before = CompanyChecksums(db);
  const QString path = dir.filePath(QStringLiteral("e.xml"));
  QByteArray assets;
  // For n from 1 to 449 the LELTSZAM values are 3 to 451. Only n = 450 gives 2, so the refused
  // asset is the last one and comes after 449 accepted ones.
  for (int n = 1; n <= 450; ++n)  // more than one round of statements before the refused one
    assets += "<ESZKOZ LELTSZAM=\"" + QByteArray::number(n > 449 ? 2 : n + 2) +
              "\" BESZERZES=\"05.01.10\"><NETTO/></ESZKOZ>\r\n";
  WriteFileBytes(path, assets);
  ScriptedUi ui;
  TFormXMLinput form(db.Db());
  form.EditXMLnev->setText(path);
  form.BtnOKClick();
  ASSERT_EQ(ui.Calls().size(), 1);
  const QStringList lines = ui.Calls()[0].text().split('\n');
  EXPECT_TRUE(lines.first().startsWith(QStringLiteral("MySQL Error ")))
      << lines.first().toStdString();
  EXPECT_EQ(lines.last(), QStringLiteral("Az adatok nem változtak."));
  // The checksums cover the whole company, including the earlier row '1'. Equality therefore shows
  // that the rollback undid all 449 earlier assets.
  EXPECT_EQ(CompanyChecksums(db), before);
}

// The file and the folder typed key by key, as a person types a path with accents, capitals
// and digits; "&Rendben" by its letter.
TEST_F(ImportForms, TypedPathsReachTheImports) {
  ScriptedUi ui;
  const QString xmlDir = dir.filePath(QString::fromUtf8("Átvétel Ékszer"));
  QDir().mkpath(xmlDir);
  const QString xml = xmlDir + QString::fromUtf8("/Csőkút eszközök 2k.xml");
  WriteFileBytes(xml, "<ESZKOZ LELTSZAM=\"7\" BESZERZES=\"05.01.10\"><NETTO/></ESZKOZ>\r\n");
  {
    TFormXMLinput form(db.Db());
    form.show();
    // Key events only reach the form once its window is active. Without this wait, TypeText could
    // send keys to nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.EditXMLnev->setFocus(Qt::TabFocusReason);
    TypeText(&form, xml);
    EXPECT_EQ(form.EditXMLnev->text(), xml);
    // Alt+R triggers the button whose label is "&Rendben". The block then closes, destroying the
    // form before the message texts are compared.
    PressKey(&form, Qt::Key_R, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ui.Calls().isEmpty(); }));
  }
  EXPECT_EQ(ui.Texts(), QStringList({QStringLiteral("1db eszköz adata lett beolvasva")}));
  EXPECT_EQ(Count("KARTFEJ"), 1);

  ui.Clear();
  const QString csvDir = dir.filePath(QString::fromUtf8("Csík Ékszer 2k"));
  QDir().mkpath(csvDir);
  for (const auto& f : kCsvFiles) QFile::copy(prepared + '/' + f[0], csvDir + '/' + f[0]);
  TFormCSVinport form(db.Db(), db.Db());
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  form.EditCSVDir->setFocus(Qt::TabFocusReason);
  TypeText(&form, csvDir);
  form.BtnMindentClick();
  for (int i = 0; i < 5; ++i) ui.Answer(true);
  PressKey(&form, Qt::Key_R, Qt::AltModifier);
  // The accept happens through the event loop after the key press, so the test polls result()
  // instead of reading it at once.
  EXPECT_TRUE(QTest::qWaitFor([&] { return form.result() == QDialog::Accepted; }));
  EXPECT_EQ(db.Value(QStringLiteral("select concat(LELTSZAM, ' ', GYARTO) from KARTFEJ "
                                    "where LELTSZAM = '00012'")),
            "00012 Csepel");
}

TEST(ImportMenu, ServiceMenuLeadsToTheImportForms) {
  QTemporaryDir dir;
  Globals().ProgramDir = dir.path() + '/';
  // The main form reads ZARN.INI from the program directory. DB1 is then pointed at the test
  // database before it connects.
  WriteFileBytes(dir.filePath(QStringLiteral("ZARN.INI")), "[INI]\r\nHOST=127.0.0.1\r\nPORT=1\r\n");
  ScriptedUi ui;
  TMainForm form({QStringLiteral("zarn")});
  // The import forms work on the open company database.
  TestDatabase db;
  ASSERT_TRUE(db.Ok());
  ConfigureTestServer(*form.DB1, db.Name());
  form.DB1->Connect();
  QMenu* service = nullptr;
  // The service menu is found by its visible text, including the '&' mnemonic.
  for (QAction* a : form.menuBar()->actions())
    if (a->text() == QStringLiteral("&Szervíz")) service = a->menu();
  ASSERT_NE(service, nullptr);
  QStringList items;
  for (QAction* a : service->actions()) items << a->text();
  const QStringList ours{QStringLiteral("CSV import"), QStringLiteral("Átvétel DOS-os VEXOR -ból"),
                         QStringLiteral("XML input (Átvétel TIRNA -ből)")};
  const qsizetype first = items.indexOf(ours[0]);
  ASSERT_GE(first, 0) << items.join('|').toStdString();
  // The three import items must be next to each other in this order, after "&Cég váltás" and
  // before "SQL beállítások".
  EXPECT_EQ(items.mid(first, 3), ours);
  EXPECT_LT(items.indexOf(QStringLiteral("&Cég váltás")), first);
  EXPECT_GT(items.indexOf(QStringLiteral("SQL beállítások")), first + 2);

  QStringList titles;
  // The CSV and XML items each open a dialog, and the callback records its title and rejects it.
  // The takeover item is tested separately below because it asks through an input box first.
  for (const QString& item : {ours[0], ours[2]}) {
    OnNextModal([&](QWidget* w) {
      titles << w->windowTitle();
      static_cast<QDialog*>(w)->reject();
    });
    service->actions().at(items.indexOf(item))->trigger();
  }
  EXPECT_EQ(titles,
            (QStringList{QStringLiteral("Betöltés CSV fájlokból"), QStringLiteral("XML input")}));
  ui.Cancel();
  service->actions().at(items.indexOf(ours[1]))->trigger();
  ASSERT_EQ(ui.Calls().size(), 1);
  EXPECT_EQ(ui.Calls()[0].kind, ScriptedUi::Kind::InputBox);
}

}  // namespace
