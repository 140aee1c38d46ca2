#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <memory>

#include "app_globals.h"
#include "archive_form_test_util.h"
#include "backup_files.h"
#include "codepage.h"
#include "file_guard.h"
#include "floppy_drive.h"
#include "form_backup.h"
#include "form_restore.h"
#include "form_ujfloppy.h"
#include "gui_test_util.h"
#include "qt_ui_services.h"
#include "scripted_ui.h"
#include "test_database.h"
#include "test_util.h"
#include "uni_sql_database.h"
#include "uni_sql_query.h"
#include "zip_span.h"
#include "zip_test_util.h"

namespace {

// Scripted answers, and a hook that acts when a box with a given caption comes up (the user
// changing the disk while "Floppy csere" is shown).
class DiskUi : public ScriptedUi {
 public:
  std::function<void(const QString& caption, const QString& text)> onBox;
  MsgButton MessageBox(const QString& text, const QString& caption, MsgType type, int buttons,
                       MsgButton defaultButton) override {
    if (onBox) onBox(caption, text);
    return ScriptedUi::MessageBox(text, caption, type, buttons, defaultButton);
  }
};

const QStringList kDescription{"ZT ÉCS adatbázis", "Árvíztűrő Kft", "2026.12.09 10:30:00"};

class BackupForms : public ArchiveFormTest {
 protected:
  void SetUp() override {
    ArchiveFormTest::SetUp();
    QDir().mkpath(Path("floppy"));
    ASSERT_TRUE(t.Ok());
    // The system database, where a restore takes its lock.
    ConfigureTestServer(system, "information_schema");
    ASSERT_NO_THROW(system.Connect());
    ASSERT_NO_THROW(RunStatements(system, "create database if not exists ZARN"));
    t.Exec(
        "CREATE TABLE MINTA (ID INT PRIMARY KEY, SZOVEG VARCHAR(40), DATUM DATE, "
        "OSSZEG DOUBLE, KICSI DOUBLE, PONTOS DECIMAL(15,2)) ENGINE=InnoDB");
    t.Exec(
        "INSERT INTO MINTA VALUES (1, 'árvíztűrő tükörfúrógép', '1900-01-01', "
        "0.30000000000000004, 1e-7, 12345.67), (2, 'Ő', '2026-12-09', -1, 0, -0.01)");
    t.Exec("CREATE TABLE CEG (CEGNEV VARCHAR(40)) ENGINE=InnoDB");
    t.Exec("INSERT INTO CEG VALUES ('Árvíztűrő Kft')");
  }
  void TearDown() override {
    try {
      RunStatements(system, "drop database if exists ZARN");
    } catch (const Exception&) {
    }
    ArchiveFormTest::TearDown();
  }
  // CHECKSUM TABLE of every table of the database.
  QString Checksums() {
    QStringList sums;
    for (const QString& table : Rows(t, "SHOW TABLES")) sums << table + "=" + Checksum(table);
    return sums.join('|');
  }
  QString Checksum(const QString& table) {
    auto db = t.Connect();
    TUniSQLQuery q;
    q.SetDatabase(db.get());
    q.SetSQL("CHECKSUM TABLE " + table);
    q.Open();
    return q.Fields(1)->Text();
  }
  void MapA(const QByteArray& extra = {}) {
    WriteFileBytes(Globals().ProgramDir + "ZARN.INI",
                   "[FLOPPY]\r\nA=" + Path("floppy").toUtf8() + "\r\n" + extra);
  }
  int Backup(const QString& chosen, TUniSQLDatabase* db = nullptr,
             const std::function<void(TFormBackup&)>& prepare = {}) {
    return RunBackupForm(ui, db ? *db : t.Db(), chosen, kDescription, prepare);
  }
  int Restore(const QString& chosen, bool answer, QStringList* archiveDescription = nullptr,
              TUniSQLDatabase* db = nullptr) {
    return RunRestoreForm(ui, db ? *db : t.Db(), chosen, answer, archiveDescription);
  }

  // What the save dialog answers when "name" is typed into it: its current folder before it.
  static QString Typed(const QString& name) { return QDir::currentPath() + "/" + name; }
  // Takes the disk out of the drive (its files go to the folder out) and puts in the disk in
  // the folder in (an empty one when there is none).
  void ChangeDisk(const QString& out, const QString& in = {}) {
    QDir().mkpath(Path(out));
    for (const QString& f : QDir(Path("floppy")).entryList(QDir::Files))
      QFile::rename(Path("floppy/" + f), Path(out + "/" + f));
    if (in.isEmpty()) return;
    for (const QString& f : QDir(Path(in)).entryList(QDir::Files))
      QFile::rename(Path(in + "/" + f), Path("floppy/" + f));
  }
  // Boxes of the zip component and those of the forms' handler, by caption.
  int Boxes(const QString& caption) const {
    int n = 0;
    for (const auto& call : ui.Calls())
      if (call.kind == ScriptedUi::Kind::MessageBox && call.caption == caption) ++n;
    return n;
  }
  // Rows that do not compress, about bytes of them.
  void AddBulk(int bytes) {
    t.Exec("CREATE TABLE NAGY (ID INT PRIMARY KEY, ADAT VARCHAR(2000)) ENGINE=InnoDB");
    for (int id = 0; id * 1500 < bytes;) {
      QStringList rows;
      for (int i = 0; i < 200 && id * 1500 < bytes; ++i, ++id)
        rows << QString("(%1, '%2')")
                    .arg(id)
                    .arg(QString::fromLatin1(RandomBytes(1125, quint32(id + 1)).toBase64()));
      t.Exec("INSERT INTO NAGY VALUES " + rows.join(','));
    }
  }

  // The restore run with the program's own file dialog, which the test answers as it comes up,
  // and started: it says it restored, and the data are before again.
  void ExpectRestoredThroughTheDialog(const QString& before);

  TestDatabase t;
  TUniSQLDatabase system;
  DiskUi ui;
};

TEST_F(BackupForms, RoundTripRestoresEveryTableAsItWas) {
  const QString dir = Path("anna.kovacs/mentés");
  QDir().mkpath(dir);
  const QString before = Checksums();
  // What a killed backup left: an archive half written, a dump under another name.
  const QString work = Globals().ProgramDir + "work" + t.Name();
  QDir().mkpath(work);
  for (const char* left : {"work.zip.Ab12Cd", "DBMENT.SQL", "régi.sql"})
    WriteFileBytes(work + "/" + QString::fromUtf8(left), "password=titok\n");
  EXPECT_EQ(Backup(dir + "/x.zip"), QDialog::Accepted);
  EXPECT_TRUE(ui.Texts().contains("Mentés elkészült.")) << ui.Texts().join("|").toStdString();
  QString listing;
  ASSERT_EQ(RunPeer(dir, "unzip", {"-Z1", "x.zip"}, &listing), 0);
  EXPECT_EQ(listing.trimmed(), "dbment.sql");
  EXPECT_EQ(RunPeer(dir, "unzip", {"-tq", "x.zip"}), 0);
  EXPECT_EQ(ReadFileBytes(dir + "/x.txt"),
            FromUnicode(kDescription.join("\r\n") + "\r\n", CodePage::Cp1250));
  EXPECT_FALSE(QFileInfo::exists(Path("anna.txt")));
  // The work directory is the owner's only and keeps nothing.
  EXPECT_EQ(QFileInfo(work).permissions() & 0x0077, 0);
  EXPECT_EQ(QDir(work).entryList(QDir::Files), QStringList{"zipinfo.txt"});
  EXPECT_FALSE(QFileInfo::exists(work + "/work.zip"));
  EXPECT_FALSE(QFileInfo::exists(work + "/dbment.sql"));
  EXPECT_TRUE(t.Db().Connected());

  t.Exec("UPDATE MINTA SET SZOVEG = 'más', OSSZEG = 1");
  t.Exec("INSERT INTO MINTA VALUES (3, 'új', '2026-01-01', 2, 2, 2)");
  ASSERT_NE(Checksums(), before);
  ui.Clear();
  QStringList description;
  EXPECT_EQ(Restore(dir + "/x.zip", true, &description), QDialog::Accepted);
  EXPECT_EQ(description, kDescription);
  ASSERT_FALSE(ui.Calls().isEmpty());
  const auto ask = std::find_if(ui.Calls().begin(), ui.Calls().end(),
                                [](const auto& c) { return c.kind == ScriptedUi::Kind::AskYesNo; });
  ASSERT_NE(ask, ui.Calls().end());
  EXPECT_EQ(ask->lines,
            (QStringList{"Biztosan visszatölti ezt a mentést a(z) " + t.Name() + " adatbázisba?",
                         "ZT ÉCS adatbázis / Árvíztűrő Kft",
                         "A mentés egy másik adatbázisból (ZT) készült!"}));
  EXPECT_EQ(ui.Texts().last(), "Visszatöltés kész.");
  EXPECT_EQ(Checksums(), before);
  EXPECT_EQ(t.Value("SELECT SZOVEG FROM MINTA WHERE ID = 1"), "árvíztűrő tükörfúrógép");
  EXPECT_EQ(ReadFileBytes(Globals().UserDir + "OldABinfo.txt"), "before\r\n");
  EXPECT_TRUE(t.Db().Connected());
  EXPECT_EQ(t.Value("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE '" +
                    t.Name() + "\\_%'"),
            "0");

  // No changes nothing.
  t.Exec("DELETE FROM MINTA WHERE ID = 2");
  const QString changed = Checksums();
  ui.Clear();
  EXPECT_NE(Restore(dir + "/x.zip", false), QDialog::Accepted);
  EXPECT_EQ(Checksums(), changed);
  EXPECT_FALSE(ui.Texts().contains("Visszatöltés kész."));
}

TEST_F(BackupForms, BrokenBackupsLeaveTheDatabaseAsItWas) {
  const QString good = Path("good.zip");
  ASSERT_EQ(Backup(good), QDialog::Accepted);
  const QString before = Checksums();
  // Archives made by hand around a dump.
  QDir().mkpath(Path("made"));
  ASSERT_EQ(RunPeer(Path("made"), "unzip", {"-q", good}), 0);
  QByteArray dump = ReadFileBytes(Path("made/dbment.sql"));
  WriteFileBytes(Path("made/dbment.sql"), dump.left(dump.indexOf("INSERT INTO") + 40));
  ASSERT_EQ(RunPeer(Path("made"), "zip", {"-q", Path("cut.zip"), "dbment.sql"}), 0);
  QByteArray flipped = ReadFileBytes(good);
  flipped[60] = char(flipped[60] ^ 0x20);
  WriteFileBytes(Path("flipped.zip"), flipped);
  WriteFileBytes(Path("halved.zip"), ReadFileBytes(good).left(ReadFileBytes(good).size() / 2));
  WriteFileBytes(Path("made/other.txt"), "nincs dump");
  ASSERT_EQ(RunPeer(Path("made"), "zip", {"-q", Path("nodump.zip"), "other.txt"}), 0);
  // The good backup as a set of small parts: the restore is given only its last part.
  {
    RecordingZip r;
    r.zip.MaxVolumeSize = 1000;
    r.zip.MinFreeVolumeSize = 100;
    r.zip.SpanOptions = 1u << spCompatName;
    r.zip.SetActive(true);
    QDir().mkpath(Path("set"));
    ASSERT_EQ(TZipSpan(r.zip.Engine()).WriteSpan(good, Path("set/span.zip"), true), 0)
        << r.Texts().join('\n').toStdString();
    ASSERT_TRUE(QFileInfo::exists(Path("set/span.z01")));
  }

  t.Exec("UPDATE MINTA SET SZOVEG = 'más'");
  const QString changed = Checksums();
  const struct {
    const char* name;
    QString archive;
    QString told;
  } cases[] = {
      {"flipped byte", Path("flipped.zip"), "Hiba a zip tesztelése közben"},
      {"cut archive", Path("halved.zip"), "Hiba a zip tesztelése közben"},
      {"cut dump", Path("cut.zip"),
       "A mentett SQL fájl nem teljes (hiányzik a záró sora), nem tölthető vissza.\nAz "
       "adatbázis nem változott."},
      {"last part of a set", Path("set/span.zip"), "Hiba a zip tesztelése közben"},
      {"no dump", Path("nodump.zip"), "A mentésben nincs dbment.sql.\nAz adatbázis nem változott."},
  };
  for (const auto& c : cases) {
    ui.Clear();
    Restore(c.archive, true);
    EXPECT_EQ(Checksums(), changed) << c.name;
    EXPECT_TRUE(ui.Texts().contains(c.told))
        << c.name << ": " << ui.Texts().join("|").toStdString();
    EXPECT_FALSE(ui.Texts().contains("Visszatöltés kész.")) << c.name;
    EXPECT_TRUE(t.Db().Connected()) << c.name;
    // A failure is told once: by the form's handler, not by the component as well.
    EXPECT_LE(Boxes("ZIP hiba"), 1) << c.name << ": " << ui.Texts().join("|").toStdString();
    EXPECT_EQ(Boxes(""), 0) << c.name << ": " << ui.Texts().join("|").toStdString();
  }
  ui.Clear();
  Restore(Path("halved.zip"), true);
  EXPECT_EQ(ui.Texts().filter("This archive is not a valid Zip archive").size(), 1)
      << ui.Texts().join("|").toStdString();

  // A client that dies half way through the load.
  WriteScript(Globals().ProgramDir, "mariadb",
              "head -c 3000 | /usr/bin/mariadb \"$@\"\nkill -9 $$\n");
  ui.Clear();
  Restore(good, true);
  EXPECT_EQ(Checksums(), changed);
  EXPECT_TRUE(ui.Texts().contains("Hiba a kicsomagolásközben\nAz adatbázis nem változott."))
      << ui.Texts().join("|").toStdString();
  QFile::remove(Globals().ProgramDir + "mariadb");
  EXPECT_EQ(Restore(good, true), QDialog::Accepted);
  EXPECT_EQ(Checksums(), before);

  // A dump that fails stops the backup before anything is zipped.
  WriteScript(Globals().ProgramDir, "mariadb-dump", "exit 1\n");
  ui.Clear();
  EXPECT_NE(Backup(Path("failed.zip")), QDialog::Accepted);
  EXPECT_TRUE(ui.Texts().contains("Hiba SQLDump készítése közben!"));
  EXPECT_FALSE(QFileInfo::exists(Path("failed.zip")));
  EXPECT_TRUE(t.Db().Connected());
  t.Exec("UPDATE MINTA SET SZOVEG = 'írható'");  // the read locks are gone
}

TEST_F(BackupForms, ACancelledSaveDialogClosesTheFormAndTouchesNothing) {
  ui.Cancel();
  TFormBackup form(t.Db(), "x.zip");
  form.FormActivate();
  EXPECT_TRUE(form.Timer1->isActive());
  EXPECT_EQ(form.Timer1->interval(), 1000);
  EXPECT_TRUE(QDir(form.WorkDir()).entryList(QDir::Files).isEmpty());
}

// Both forms ask for the archive as they open, their file dialog given the proposed name (the
// restore's: the backup this company made last); then F9 starts the work as "Start" does (the
// restore first asks, and a No changes nothing), as their help pages say.
TEST_F(BackupForms, TheFormsAskTheNameOnOpeningAndTakeTheKeysTheirPagesName) {
  ASSERT_EQ(Backup(Path("ment.zip")), QDialog::Accepted);
  const QString before = Checksums();
  const QString proposed = "ZT-2026-12-09.zip";
  for (const bool restore : {false, true}) {
    SCOPED_TRACE(restore ? "restore" : "backup");
    ui.Clear();
    std::unique_ptr<QDialog> form;
    if (restore)
      form = std::make_unique<TFormRestore>(t.Db(), proposed);
    else
      form = std::make_unique<TFormBackup>(t.Db(), proposed);
    ui.Answer(restore ? Path("ment.zip") : Path("uj.zip"));
    OnNextModal([&](QWidget* w) {
      for (int i = 0; i < 100 && ui.Calls().isEmpty(); ++i) QTest::qWait(10);
      ASSERT_EQ(ui.Calls().size(), 1);
      EXPECT_EQ(ui.Calls()[0].kind,
                restore ? ScriptedUi::Kind::OpenFile : ScriptedUi::Kind::SaveFile);
      EXPECT_EQ(ui.Calls()[0].lines.mid(0, 2),
                (restore ? QStringList{tmp.path() + "/", "uj.zip"} : QStringList{"", proposed}));
      PressKey(w, Qt::Key_F9);
      for (int i = 0; i < 500 && ui.Calls().size() < 2; ++i) QTest::qWait(10);
      ASSERT_GE(ui.Calls().size(), 2);
      EXPECT_TRUE(ui.Texts().join('|').contains(restore ? QString::fromUtf8("Biztosan visszatölti")
                                                        : QString::fromUtf8("Mentés elkészült.")))
          << ui.Texts().join('|').toStdString();
      if (w->isVisible()) PressKey(w, Qt::Key_Escape);
      if (w->isVisible()) static_cast<QDialog*>(w)->reject();
    });
    form->exec();
    EXPECT_EQ(Checksums(), before);
    EXPECT_EQ(QFileInfo::exists(Path("uj.zip")), true);
    const QString page = QString::fromUtf8(
        ReadFileBytes(SourceDir() + (restore ? "/help/5020.html" : "/help/5010.html")));
    EXPECT_TRUE(page.contains("F9: Start;"));
    EXPECT_TRUE(page.contains(QString::fromUtf8("Esc: Mégsem")));
    EXPECT_TRUE(page.contains(QString::fromUtf8("Az ablak megnyitásakor")));
  }
}

TEST_F(BackupForms, FloppyBackupOverThreeDisksChosenInTheMappedFolderAndItsRestore) {
  // About four megabytes that do not compress: three parts.
  AddBulk(4000000);
  const QString before = Checksums();
  MapA();
  QStringList onBoxes;
  ui.onBox = [&](const QString& caption, const QString& text) {
    if (caption != "Floppy csere") return;
    onBoxes << text;
    if (text.contains("2.Lemezt")) ChangeDisk("disk1");
    if (text.contains("3.Lemezt")) ChangeDisk("disk2");
  };
  // The save dialog gives the path in the folder that stands for A:.
  ASSERT_EQ(Backup(Path("floppy") + "/x.zip"), QDialog::Accepted)
      << ui.Texts().join('|').toStdString();
  EXPECT_EQ(onBoxes, (QStringList{" Kérem a 1.Lemezt!\n(Összesen 3 db)",
                                  " Kérem a 2.Lemezt!\n(Összesen 3 db)",
                                  " Kérem a 3.Lemezt!\n(Összesen 3 db)"}));
  EXPECT_TRUE(ui.Texts().contains("Mentés elkészült."));
  EXPECT_EQ(QDir(Path("disk1")).entryList(QDir::Files), (QStringList{"X.SPL", "x.txt"}));
  EXPECT_EQ(QDir(Path("disk2")).entryList(QDir::Files), QStringList{"X.001"});
  EXPECT_EQ(QDir(Path("floppy")).entryList(QDir::Files), QStringList{"X.002"});
  const QByteArray first = ReadFileBytes(Path("disk1/X.SPL"));
  EXPECT_EQ(first.size(), 1398000);
  EXPECT_EQ(first.mid(30, 2), QByteArray("\x03\x00", 2));

  // The restore from the path of the first part: it asks for disks 2 and 3.
  t.Exec("UPDATE NAGY SET ADAT = 'más'");
  t.Exec("DELETE FROM MINTA");
  ChangeDisk("disk3", "disk1");
  onBoxes.clear();
  ui.onBox = [&](const QString& caption, const QString& text) {
    if (caption != "Floppy csere") return;
    onBoxes << text;
    if (text.contains("2.Lemezt")) ChangeDisk("disk1", "disk2");
    if (text.contains("3.Lemezt")) ChangeDisk("disk2", "disk3");
  };
  ui.Clear();
  QStringList description;
  EXPECT_EQ(Restore(Path("floppy") + "/X.SPL", true, &description), QDialog::Accepted)
      << ui.Texts().join('|').toStdString();
  EXPECT_EQ(onBoxes, (QStringList{" Kérem a 2.Lemezt!\n(Összesen 3 db)",
                                  " Kérem a 3.Lemezt!\n(Összesen 3 db)"}));
  EXPECT_EQ(description, kDescription);
  EXPECT_EQ(Checksums(), before);
}

TEST_F(BackupForms, AFloppySetRestoredFromATypedNameAsksForTheWrongDiskAgain) {
  AddBulk(2200000);  // two parts
  const QString before = Checksums();
  MapA();
  ui.onBox = [&](const QString& caption, const QString& text) {
    if (caption == "Floppy csere" && text.contains("2.Lemezt")) ChangeDisk("disk1");
  };
  // "a:\x.zip" typed into the save dialog.
  ASSERT_EQ(Backup(Typed("a:\\x.zip")), QDialog::Accepted) << ui.Texts().join('|').toStdString();
  EXPECT_TRUE(QFileInfo::exists(Path("disk1/X.SPL")));
  EXPECT_TRUE(QFileInfo::exists(Path("disk1/x.txt")));
  EXPECT_TRUE(QFileInfo::exists(Path("floppy/X.001")));

  // Disk 1 is in; the prompt for disk 2 comes again while the wrong one is in.
  t.Exec("DELETE FROM NAGY");
  ChangeDisk("disk2", "disk1");
  int prompts = 0;
  QStringList onBoxes;
  ui.onBox = [&](const QString& caption, const QString& text) {
    if (caption != "Floppy csere") return;
    onBoxes << text;
    if (++prompts == 2) ChangeDisk("disk1", "disk2");
  };
  ui.Clear();
  ui.Answer(Typed("a:\\X.SPL"));
  TFormRestore form(t.Db(), "x.zip");
  form.FormActivate();
  EXPECT_EQ(onBoxes, (QStringList{" Kérem a 2.Lemezt!\n(Összesen 2 db)",
                                  " Kérem a 2.Lemezt!\n(Összesen 2 db)"}));
  ASSERT_EQ(form.ListBox1->count(), 3);
  EXPECT_EQ(form.ListBox1->item(1)->text(), kDescription[1]);
  ui.Answer(true);
  form.BtnOKClick();
  EXPECT_EQ(form.result(), QDialog::Accepted) << ui.Texts().join('|').toStdString();
  EXPECT_EQ(Checksums(), before);
}

// The program's own file dialog for the open question; every other question scripted.
class DialogUi : public DiskUi {
 public:
  QString OpenFileName(const QString& caption, const QString& dir, const QString& fileName,
                       const QString& filter, const QString& defaultExt) override {
    ScriptedUi::OpenFileName(caption, dir, fileName, filter, defaultExt);  // recorded
    return QtUiServices().OpenFileName(caption, dir, fileName, filter, defaultExt);
  }
};

void BackupForms::ExpectRestoredThroughTheDialog(const QString& before) {
  DialogUi dialogUi;
  TFormRestore form(t.Db(), "x.zip");
  form.FormActivate();
  ASSERT_TRUE(form.BtnOK->isEnabled()) << dialogUi.Texts().join('|').toStdString();
  dialogUi.Answer(true);
  form.BtnOKClick();
  EXPECT_EQ(dialogUi.Texts().last(), "Visszatöltés kész.")
      << dialogUi.Texts().join('|').toStdString();
  EXPECT_EQ(Checksums(), before);
}

// Types each of names into the next file dialog's name line and presses Enter after each; the
// dialog's folder after each goes to folders.
void TypeIntoNextFileDialog(const QStringList& names, QStringList* folders = nullptr) {
  OnNextModal([=](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_TRUE(dialog) << w->metaObject()->className();
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_TRUE(edit);
    for (const QString& name : names) {
      edit->setFocus();
      edit->selectAll();
      PressKey(edit, Qt::Key_Delete);
      TypeText(edit, name);
      PressKey(edit, Qt::Key_Return);
      if (folders && dialog->isVisible()) *folders << dialog->directory().absolutePath();
    }
    if (dialog->isVisible()) dialog->reject();  // a name the dialog did not take
  });
}

// A plain backup copied with its description onto the floppy by hand, chosen in the restore's
// own file dialog as "a:\x.zip" typed (in another case too), by the path in the folder that
// stands for A:, and by "a:" typed first, which opens that folder.
TEST_F(BackupForms, APlainZipOnTheFloppyRestoresChosenInTheFileDialogEveryWay) {
  const QString before = Checksums();
  QDir().mkpath(Path("hdd"));
  ASSERT_EQ(Backup(Path("hdd/x.zip")), QDialog::Accepted) << ui.Texts().join('|').toStdString();
  MapA();
  ASSERT_TRUE(QFile::copy(Path("hdd/x.zip"), Path("floppy/KOVACS.ZIP")));
  ASSERT_TRUE(QFile::copy(Path("hdd/x.txt"), Path("floppy/kovacs.txt")));
  const QString mapped = QFileInfo(Path("floppy")).absoluteFilePath();
  const struct {
    const char* way;
    QStringList typed;
    QStringList folders;  // where the dialog stands after each name it did not close on
  } cases[] = {
      {"typed", {"a:\\kovacs.zip"}, {}},
      {"typed in capitals", {"A:\\KOVACS.ZIP"}, {}},
      {"the mapped folder's path", {mapped + "/KOVACS.ZIP"}, {}},
      {"the floppy's folder opened first", {"a:", "kovacs.zip"}, {mapped}},
  };
  for (const auto& c : cases) {
    t.Exec("UPDATE MINTA SET SZOVEG = 'más'");
    t.Exec("DELETE FROM CEG");
    ASSERT_NE(Checksums(), before);
    DialogUi dialogUi;
    QStringList folders;
    TypeIntoNextFileDialog(c.typed, &folders);
    TFormRestore form(t.Db(), "x.zip");
    form.FormActivate();
    EXPECT_EQ(folders, c.folders) << c.way;
    ASSERT_TRUE(form.BtnOK->isEnabled())
        << c.way << ": " << dialogUi.Texts().join('|').toStdString();
    ASSERT_EQ(form.ListBox1->count(), 3) << c.way;
    EXPECT_EQ(form.ListBox1->item(2)->text(), kDescription[2]) << c.way;
    dialogUi.Answer(true);
    form.BtnOKClick();
    EXPECT_EQ(form.result(), QDialog::Accepted) << c.way;
    EXPECT_EQ(dialogUi.Texts().last(), "Visszatöltés kész.")
        << c.way << ": " << dialogUi.Texts().join('|').toStdString();
    EXPECT_EQ(Checksums(), before) << c.way;
  }
}

// The program's file dialog asked to start on the floppy ("a:\\", "A:") starts in its folder.
TEST_F(BackupForms, AFileDialogStartingOnTheFloppyOpensItsFolder) {
  MapA();
  for (const QString& start : QStringList{"a:\\", "A:"}) {
    QString shown;
    OnNextModal([&](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      ASSERT_TRUE(dialog);
      shown = dialog->directory().absolutePath();
      dialog->reject();
    });
    EXPECT_EQ(QtUiServices().OpenFileName("", start, "", "zip fájlok (*.zip)", "zip"), "");
    EXPECT_EQ(shown, QFileInfo(Path("floppy")).absoluteFilePath()) << start.toStdString();
  }
}

// The first part of a floppy set typed into the restore's own file dialog is taken, not
// refused as a file the dialog's folder lacks.
TEST_F(BackupForms, AFloppySetTypedIntoTheRestoresFileDialogRestores) {
  const QString before = Checksums();
  MapA();
  ASSERT_EQ(Backup(Typed("a:\\kovacs.zip")), QDialog::Accepted)
      << ui.Texts().join('|').toStdString();
  ASSERT_TRUE(QFileInfo::exists(Path("floppy/KOVACS.SPL")));
  t.Exec("DELETE FROM MINTA");
  TypeIntoNextFileDialog({"a:\\KOVACS.SPL"});
  ExpectRestoredThroughTheDialog(before);
}

// Copies every file of folder from into folder to, which holds nothing else afterwards.
void MirrorFolder(const QString& from, const QString& to) {
  QDir().mkpath(to);
  for (const QString& f : QDir(to).entryList(QDir::Files | QDir::Hidden))
    QFile::remove(to + "/" + f);
  for (const QString& f : QDir(from).entryList(QDir::Files | QDir::Hidden))
    QFile::copy(from + "/" + f, to + "/" + f);
}

// A backup killed at every change it makes on its target (a file created, written, renamed or
// removed), over an earlier backup of the same name with room for both beside it: the target
// then holds a backup that restores, the earlier or the new one, and its data are those its
// description's date tells of. The backup runs in a child process that the disk kills
// (SIGKILL) as the chosen change is about to be made.
TEST_F(BackupForms, ABackupKilledAtAnyMomentLeavesABackupThatRestoresAsItsDescriptionSays) {
  const QStringList oldDescription = kDescription;
  QStringList newDescription = kDescription;
  newDescription[2] = "2026.12.10 11:00:00";
  const struct {
    const char* kind;
    int bulk;             // bytes that do not compress
    QByteArray capacity;  // of A:
    QString chosen;       // in the save dialog
    QString restored;     // in the open dialog
    QString folder;       // where the backups lie
  } cases[] = {
      {"one part on a floppy", 0, "", Typed("a:\\kovacs.zip"), Typed("a:\\KOVACS.SPL"), "floppy"},
      {"one part on a larger floppy", 2200000, "A_CAPACITY=8000000\r\n", Typed("a:\\kovacs.zip"),
       Typed("a:\\KOVACS.SPL"), "floppy"},
      {"a hard disk", 0, "", Path("hdd/kovacs.zip"), Path("hdd/kovacs.zip"), "hdd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    t.Exec("DROP TABLE IF EXISTS NAGY");
    if (c.bulk) AddBulk(c.bulk);
    MapA(c.capacity);
    MirrorFolder(Path("empty"), Path(c.folder));
    ui.onBox = {};
    ASSERT_EQ(Backup(c.chosen, nullptr,
                     [&](TFormBackup& f) {
                       f.ListBox1->clear();
                       f.ListBox1->addItems(oldDescription);
                     }),
              QDialog::Accepted)
        << ui.Texts().join('|').toStdString();
    const QString earlier = Checksums();
    MirrorFolder(Path(c.folder), Path("earlier"));
    const auto change = [&] {
      t.Exec("UPDATE MINTA SET SZOVEG = 'újabb' WHERE ID = 2");
      t.Exec("UPDATE CEG SET CEGNEV = 'Újabb Kft'");
    };
    change();
    const QString newer = Checksums();
    const auto backupNew = [&](TUniSQLDatabase* db) {
      return Backup(c.chosen, db, [&](TFormBackup& f) {
        f.ListBox1->clear();
        f.ListBox1->addItems(newDescription);
      });
    };

    // The changes a whole backup makes on the target.
    QStringList changes;
    SetDiskChangeHook(
        [&](const char* what, const QString& path) { changes << QString(what) + " " + path; });
    ui.Clear();
    ASSERT_EQ(backupNew(nullptr), QDialog::Accepted) << ui.Texts().join('|').toStdString();
    SetDiskChangeHook({});
    ASSERT_GE(changes.size(), 5) << changes.join('\n').toStdString();

    QStringList restored;
    for (int at = 0; at <= changes.size(); ++at) {
      const QString step = at < changes.size() ? changes[at] : "no kill";
      SCOPED_TRACE(step.toStdString());
      MirrorFolder(Path("earlier"), Path(c.folder));
      change();
      ASSERT_EQ(Checksums(), newer);
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        int n = 0;
        SetDiskChangeHook([&](const char*, const QString&) {
          if (n++ == at) raise(SIGKILL);
        });
        TUniSQLDatabase db;
        ConfigureTestServer(db, t.Name());
        db.Connect();
        _exit(backupNew(&db) == QDialog::Accepted ? 0 : 1);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      if (at < changes.size())
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
      else
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

      ui.Clear();
      QStringList description;
      EXPECT_EQ(Restore(c.restored, true, &description), QDialog::Accepted)
          << ui.Texts().join('|').toStdString();
      EXPECT_EQ(ui.Texts().value(ui.Texts().size() - 1), "Visszatöltés kész.")
          << ui.Texts().join('|').toStdString();
      if (description == oldDescription) {
        EXPECT_EQ(Checksums(), earlier);
        restored << "earlier";
      } else {
        EXPECT_EQ(description, newDescription);
        EXPECT_EQ(Checksums(), newer);
        restored << "new";
      }
    }
    // Killed before its first change the earlier backup is there; not killed, the new one.
    EXPECT_EQ(restored.value(0), "earlier");
    EXPECT_EQ(restored.value(restored.size() - 1), "new");
  }
}

// A file of the user's own whose name is the backup's with "~" before it (a spare copy of an
// earlier backup) beside a whole backup is not taken for a leftover of a killed one: the restore
// reads the backup chosen, and both files stay as they are.
TEST_F(BackupForms, AUsersOwnTildeFileBesideAWholeBackupIsLeftAlone) {
  QDir().mkpath(Path("hdd"));
  ASSERT_EQ(Backup(Path("hdd/kovacs.zip")), QDialog::Accepted)
      << ui.Texts().join('|').toStdString();
  ASSERT_TRUE(QFile::copy(Path("hdd/kovacs.zip"), Path("spare.zip")));
  t.Exec("UPDATE MINTA SET SZOVEG = 'újabb' WHERE ID = 2");
  const QString newer = Checksums();
  QStringList newDescription = kDescription;
  newDescription[2] = "2026.12.10 11:00:00";
  ASSERT_EQ(Backup(Path("hdd/kovacs.zip"), nullptr,
                   [&](TFormBackup& f) {
                     f.ListBox1->clear();
                     f.ListBox1->addItems(newDescription);
                   }),
            QDialog::Accepted)
      << ui.Texts().join('|').toStdString();
  const QByteArray backup = ReadFileBytes(Path("hdd/kovacs.zip"));
  ASSERT_TRUE(QFile::copy(Path("spare.zip"), Path("hdd/~kovacs.zip")));
  t.Exec("DELETE FROM MINTA");
  ui.Clear();
  QStringList description;
  EXPECT_EQ(Restore(Path("hdd/kovacs.zip"), true, &description), QDialog::Accepted)
      << ui.Texts().join('|').toStdString();
  EXPECT_EQ(description, newDescription);
  EXPECT_EQ(Checksums(), newer);
  EXPECT_EQ(ReadFileBytes(Path("hdd/kovacs.zip")), backup);
  EXPECT_EQ(ReadFileBytes(Path("hdd/~kovacs.zip")), ReadFileBytes(Path("spare.zip")));
}

// A new set over two disks cannot stand beside the earlier one on the first disk: the user is
// told, with the earlier set still whole, before the earlier set is overwritten; "Mehet" goes
// on, "&Kilépés" leaves the earlier set as it was.
TEST_F(BackupForms, AnEarlierSetWithoutRoomBesideItIsOverwrittenOnlyAfterTheUserIsTold) {
  MapA();
  ASSERT_EQ(Backup(Typed("a:\\kovacs.zip")), QDialog::Accepted)
      << ui.Texts().join('|').toStdString();
  const QByteArray earlierPart = ReadFileBytes(Path("floppy/KOVACS.SPL"));
  const QByteArray earlierDescription = ReadFileBytes(Path("floppy/kovacs.txt"));
  AddBulk(2200000);  // two parts
  const QString before = Checksums();
  const QString told = "Nincs elég hely a lemezen!\nA lemezen lévő korábbi mentés felülíródik.";

  // Left in the dialog: the earlier set stays, nothing of the new one is left beside it.
  ui.Clear();
  OnNextModal([&](QWidget* w) { static_cast<TFormUjfloppy*>(w)->BtnKilepes->click(); });
  EXPECT_EQ(Backup(Typed("a:\\kovacs.zip")), 2);
  EXPECT_TRUE(ui.Texts().contains(told)) << ui.Texts().join('|').toStdString();
  EXPECT_EQ(QDir(Path("floppy")).entryList(QDir::Files | QDir::Hidden),
            (QStringList{"KOVACS.SPL", "kovacs.txt"}));
  EXPECT_EQ(ReadFileBytes(Path("floppy/KOVACS.SPL")), earlierPart);

  // "Mehet": the earlier set is whole while the dialog is shown, then replaced.
  ui.Clear();
  bool wholeWhenTold = false;
  OnNextModal([&](QWidget* w) {
    wholeWhenTold = ReadFileBytes(Path("floppy/KOVACS.SPL")) == earlierPart &&
                    ReadFileBytes(Path("floppy/kovacs.txt")) == earlierDescription;
    static_cast<TFormUjfloppy*>(w)->BtnMehet->click();
  });
  ui.onBox = [&](const QString& caption, const QString& text) {
    if (caption == "Floppy csere" && text.contains("2.Lemezt")) ChangeDisk("disk1");
  };
  ASSERT_EQ(Backup(Typed("a:\\kovacs.zip")), QDialog::Accepted)
      << ui.Texts().join('|').toStdString();
  EXPECT_TRUE(wholeWhenTold);
  const QStringList texts = ui.Texts();
  EXPECT_LT(texts.indexOf(told), texts.indexOf(" Kérem a 2.Lemezt!\n(Összesen 2 db)"))
      << texts.join('|').toStdString();
  EXPECT_EQ(QDir(Path("disk1")).entryList(QDir::Files | QDir::Hidden),
            (QStringList{"KOVACS.SPL", "kovacs.txt"}));
  EXPECT_EQ(QDir(Path("floppy")).entryList(QDir::Files | QDir::Hidden), QStringList{"KOVACS.001"});

  t.Exec("DELETE FROM NAGY");
  ChangeDisk("disk2", "disk1");
  ui.onBox = [&](const QString& caption, const QString& text) {
    if (caption == "Floppy csere" && text.contains("2.Lemezt")) ChangeDisk("disk1", "disk2");
  };
  ui.Clear();
  EXPECT_EQ(Restore(Typed("a:\\KOVACS.SPL"), true), QDialog::Accepted)
      << ui.Texts().join('|').toStdString();
  EXPECT_EQ(Checksums(), before);
}

TEST_F(BackupForms, AProtectedOrFullDiskIsFreedInTheDialogAndLeavingItAbandons) {
  // Protected: told, the dialog, the tab slid, written.
  MapA("A_WRITEPROTECT=1\r\n");
  OnNextModal([&](QWidget* w) {
    MapA();
    static_cast<TFormUjfloppy*>(w)->BtnMehet->click();
  });
  ASSERT_EQ(Backup(Typed("a:\\x.zip")), QDialog::Accepted);
  EXPECT_TRUE(ui.Texts().contains("Az írásvédettséget meg kell szüntetni!\n"));
  EXPECT_TRUE(QFileInfo::exists(Path("floppy/X.SPL")));
  EXPECT_TRUE(QFileInfo::exists(Path("floppy/x.txt")));

  // Full: the dialog, "&Törlés" of the file in the way, on. The file leaves less room than the
  // set needs.
  const QByteArray fills(1457000, 'x');
  for (const QString& f : QDir(Path("floppy")).entryList(QDir::Files))
    QFile::remove(Path("floppy/" + f));
  WriteFileBytes(Path("floppy/regi.dat"), fills);
  ui.Clear();
  OnNextModal([&](QWidget* w) {
    auto* dialog = static_cast<TFormUjfloppy*>(w);
    ASSERT_EQ(dialog->FileListBox1->count(), 1);
    dialog->FileListBox1->setCurrentRow(0);
    dialog->BtnTorles->click();
    dialog->BtnMehet->click();
  });
  ASSERT_EQ(Backup(Typed("a:\\x.zip")), QDialog::Accepted);
  EXPECT_FALSE(QFileInfo::exists(Path("floppy/regi.dat")));
  EXPECT_TRUE(QFileInfo::exists(Path("floppy/X.SPL")));
  EXPECT_TRUE(ui.Texts().contains("Mentés elkészült."));

  // "&Kilépés": abandoned, no completion.
  WriteFileBytes(Path("floppy/regi.dat"), fills);
  ui.Clear();
  OnNextModal([&](QWidget* w) { static_cast<TFormUjfloppy*>(w)->BtnKilepes->click(); });
  EXPECT_EQ(Backup(Typed("a:\\y.zip")), 2);
  EXPECT_TRUE(ui.Texts().contains("Mentés megszakitva."));
  EXPECT_FALSE(ui.Texts().contains("Mentés elkészült."));
  EXPECT_TRUE(t.Db().Connected());

  // A drive letter with nothing behind it.
  WriteFileBytes(Globals().ProgramDir + "ZARN.INI", "");
  ui.Clear();
  EXPECT_NE(Backup(Typed("b:\\x.zip")), QDialog::Accepted);
  EXPECT_TRUE(ui.Texts().contains("Hiba a tömöritett fájl másolása közben"));
}

TEST_F(BackupForms, ASplNameOnAHardDiskAndNamesInAnotherCaseRestore) {
  const QString before = Checksums();
  // Named ".spl" on a hard disk: a plain zip, restored as one.
  ASSERT_EQ(Backup(Path("x.spl")), QDialog::Accepted);
  EXPECT_TRUE(ReadFileBytes(Path("x.spl")).startsWith("PK\3\4"));
  EXPECT_TRUE(QFileInfo::exists(Path("x.txt")));
  t.Exec("DELETE FROM MINTA");
  ui.Clear();
  EXPECT_EQ(Restore(Path("x.spl"), true), QDialog::Accepted) << ui.Texts().join('|').toStdString();
  EXPECT_EQ(Checksums(), before);

  // The dump and the description written in capitals.
  QDir().mkpath(Path("upper"));
  ASSERT_EQ(RunPeer(Path("upper"), "unzip", {"-q", Path("x.spl")}), 0);
  QFile::rename(Path("upper/dbment.sql"), Path("upper/DBMENT.SQL"));
  ASSERT_EQ(RunPeer(Path("upper"), "zip", {"-q", Path("upper.zip"), "DBMENT.SQL"}), 0);
  QFile::copy(Path("x.txt"), Path("UPPER.TXT"));
  t.Exec("DELETE FROM MINTA");
  ui.Clear();
  QStringList description;
  EXPECT_EQ(Restore(Path("upper.zip"), true, &description), QDialog::Accepted)
      << ui.Texts().join('|').toStdString();
  EXPECT_EQ(description, kDescription);
  EXPECT_EQ(Checksums(), before);
}

TEST_F(BackupForms, WithLocalhostAndAPortTheToolsReachTheSameServer) {
  // "localhost" with a port is the server on that port, not the default socket's.
  TUniSQLDatabase local;
  ConfigureTestServer(local, t.Name());
  local.SetHost("localhost");
  local.Connect();
  const QString before = Checksums();
  ASSERT_EQ(Backup(Path("l.zip"), &local), QDialog::Accepted) << ui.Texts().join('|').toStdString();
  t.Exec("UPDATE MINTA SET SZOVEG = 'más'");
  ui.Clear();
  EXPECT_EQ(Restore(Path("l.zip"), true, nullptr, &local), QDialog::Accepted)
      << ui.Texts().join('|').toStdString();
  EXPECT_EQ(Checksums(), before);
}

TEST_F(BackupForms, AFullTargetLeavesTheEarlierBackupAsItWas) {
  AddBulk(600000);  // an archive of about half a megabyte
  SmallDisk disk(Path("target"), 256 << 10);
  WriteFileBytes(Path("target/x.zip"), "the earlier archive");
  WriteFileBytes(Path("target/x.txt"), "the earlier description\r\n");
  std::unique_ptr<FileSizeLimit> full;
  const auto prepare = [&](TFormBackup& form) {
    if (disk.Mounted()) return;
    // No file system of its own here: once the archive is tested, no file may grow past what
    // the disk would have taken.
    const auto handler = form.ZipArchiver1->OnMessage;
    form.ZipArchiver1->OnMessage = [&full, handler](QObject* s, int code, const QString& m) {
      handler(s, code, m);
      if (m == "No Errors") full = std::make_unique<FileSizeLimit>(128 << 10);
    };
  };
  EXPECT_NE(Backup(Path("target/x.zip"), nullptr, prepare), QDialog::Accepted);
  full.reset();
  EXPECT_TRUE(ui.Texts().contains("Hiba a tömöritett fájl másolása közben"))
      << ui.Texts().join('|').toStdString();
  EXPECT_EQ(ReadFileBytes(Path("target/x.zip")), "the earlier archive");
  EXPECT_EQ(ReadFileBytes(Path("target/x.txt")), "the earlier description\r\n");
  EXPECT_EQ(QDir(Path("target")).entryList(QDir::Files | QDir::Hidden),
            (QStringList{"x.txt", "x.zip"}));
  EXPECT_TRUE(t.Db().Connected());
}

// A symbolic or a hard link to someone else's file planted where the backup writes: as the staged
// name of its part or of its description on the floppy, as the staged name of its archive or
// description on a hard disk, and as the name of the set itself. The backup is refused with a
// message naming the link, and the file the link leads to stays as it was. On the floppy the
// user is shown the new-floppy dialog first and leaves it; left at the description, the form
// just closes.
TEST_F(BackupForms, APlantedLinkIsRefusedWithItsNameAndWhatItLeadsToStays) {
  MapA();
  QDir().mkpath(Path("hdd"));
  const QByteArray profile = "export PATH=/home/other/bin:$PATH\n";
  WriteFileBytes(Path("other/.profile"), profile);
  const struct {
    const char* where;
    QString chosen;
    QString planted;  // the link's path
    QString shown;    // its name in the message
    bool dialog;      // the new-floppy dialog comes up
    int result;
  } cases[] = {
      {"staged part", Typed("a:\\kovacs.zip"), Path("floppy/~KOVACS.SPL"), "A:\\~KOVACS.SPL", true,
       QDialog::Rejected},
      {"staged description", Typed("a:\\kovacs.zip"), Path("floppy/~kovacs.txt"), "a:\\~kovacs.txt",
       true, 2},
      {"the set's first part", Typed("a:\\kovacs.zip"), Path("floppy/KOVACS.SPL"), "A:\\KOVACS.SPL",
       false, QDialog::Rejected},
      {"staged archive", Path("hdd/kovacs.zip"), Path("hdd/~kovacs.zip"), Path("hdd/~kovacs.zip"),
       false, QDialog::Rejected},
      {"staged description on a disk", Path("hdd/kovacs.zip"), Path("hdd/~kovacs.txt"),
       Path("hdd/~kovacs.txt"), false, QDialog::Rejected},
      {"the archive", Path("hdd/kovacs.zip"), Path("hdd/kovacs.zip"), Path("hdd/kovacs.zip"), false,
       QDialog::Rejected},
  };
  for (const bool hard : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(hard ? "hard link as " : "symbolic link as ") + c.where);
      MirrorFolder(Path("empty"), Path("floppy"));
      MirrorFolder(Path("empty"), Path("hdd"));
      const QByteArray target = QFile::encodeName(Path("other/.profile"));
      const QByteArray link = QFile::encodeName(c.planted);
      ASSERT_EQ(hard ? ::link(target.constData(), link.constData())
                     : ::symlink(target.constData(), link.constData()),
                0);
      ui.Clear();
      if (c.dialog)
        OnNextModal([](QWidget* w) { static_cast<TFormUjfloppy*>(w)->BtnKilepes->click(); });
      EXPECT_EQ(Backup(c.chosen), c.result);
      const QString told = LinkedFileText(c.shown);
      const QStringList texts = ui.Texts();
      EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const QString& t) {
        return t.endsWith("\n" + told);
      })) << texts.join('|').toStdString();
      EXPECT_FALSE(texts.contains("Mentés elkészült."));
      EXPECT_FALSE(texts.contains("Mentés megszakitva."));
      EXPECT_EQ(ReadFileBytes(Path("other/.profile")), profile);
      EXPECT_EQ(QFileInfo(c.planted).isSymLink(), !hard);
      EXPECT_EQ(QDir(Path("other")).entryList(QDir::Files | QDir::Hidden), QStringList{".profile"});
    }
}

// A floppy larger than the standard one takes a set that fits it whole, without asking for a
// second disk; a set larger than the disk fills the first disk before the second is asked for.
// Both restore.
TEST_F(BackupForms, ALargerFloppyIsFilledBeforeTheNextDiskIsAskedFor) {
  MapA("A_CAPACITY=3000000\r\n");
  QStringList prompts;
  const auto changeAt = [&](const QString& folderOut, const QString& folderIn) {
    ui.onBox = [&, folderOut, folderIn](const QString& caption, const QString& text) {
      if (caption != "Floppy csere") return;
      prompts << text;
      if (text.contains("2.Lemezt")) ChangeDisk(folderOut, folderIn);
    };
  };
  const struct {
    int bulk;
    QStringList prompts;
    QStringList firstDisk;
    QStringList secondDisk;
  } cases[] = {
      {2200000, {" Kérem a 1.Lemezt!\n(Összesen 1 db)"}, {"KOVACS.SPL", "kovacs.txt"}, {}},
      {4000000,
       {" Kérem a 1.Lemezt!\n(Összesen 2 db)", " Kérem a 2.Lemezt!\n(Összesen 2 db)"},
       {"KOVACS.SPL", "kovacs.txt"},
       {"KOVACS.001"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bulk);
    t.Exec("DROP TABLE IF EXISTS NAGY");
    AddBulk(c.bulk);
    const QString before = Checksums();
    for (const char* folder : {"floppy", "disk1", "disk2"})
      MirrorFolder(Path("empty"), Path(folder));
    prompts.clear();
    changeAt("disk1", {});
    ui.Clear();
    ASSERT_EQ(Backup(Typed("a:\\kovacs.zip")), QDialog::Accepted)
        << ui.Texts().join('|').toStdString();
    EXPECT_TRUE(ui.Texts().contains("Mentés elkészült."));
    EXPECT_EQ(prompts, c.prompts);
    const QString first = c.secondDisk.isEmpty() ? "floppy" : "disk1";
    EXPECT_EQ(QDir(Path(first)).entryList(QDir::Files | QDir::Hidden), c.firstDisk);
    if (!c.secondDisk.isEmpty()) {
      EXPECT_EQ(QDir(Path("floppy")).entryList(QDir::Files | QDir::Hidden), c.secondDisk);
      // The first disk is full up to the room its description and file system keep.
      EXPECT_EQ(QFileInfo(Path("disk1/KOVACS.SPL")).size(), 3000000 - 57664 - 2000);
      ChangeDisk("disk2", "disk1");
      changeAt("disk1", "disk2");
    }
    t.Exec("DELETE FROM NAGY");
    ui.Clear();
    EXPECT_EQ(Restore(Typed("a:\\KOVACS.SPL"), true), QDialog::Accepted)
        << ui.Texts().join('|').toStdString();
    EXPECT_EQ(Checksums(), before);
  }
}

// The restore proposes the set this company's last backup wrote, its first part on the floppy or
// its archive on a hard disk; taken in the file dialog as it comes up, it restores.
TEST_F(BackupForms, TheRestoreProposesTheLastBackupAndTakingItRestores) {
  MapA();
  QDir().mkpath(Path("hdd"));
  const QString before = Checksums();
  const struct {
    QString chosen;
    QString folder;  // where the dialog opens
    QString name;    // the name it offers
  } cases[] = {
      {Typed("a:\\kovacs.zip"), QFileInfo(Path("floppy")).absoluteFilePath(), "KOVACS.SPL"},
      {Path("hdd/kovacs.zip"), QFileInfo(Path("hdd")).absoluteFilePath(), "kovacs.zip"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen.toStdString());
    ASSERT_EQ(Backup(c.chosen), QDialog::Accepted) << ui.Texts().join('|').toStdString();
    t.Exec("DELETE FROM MINTA");
    OnNextModal([&](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      ASSERT_TRUE(dialog);
      auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_TRUE(edit);
      EXPECT_EQ(dialog->directory().absolutePath(), c.folder);
      EXPECT_EQ(edit->text(), c.name);
      PressKey(edit, Qt::Key_Return);
    });
    ExpectRestoredThroughTheDialog(before);
  }
}

// The new-floppy dialog deletes through the drive layer: a protected disk keeps the file and the
// folder, and the dialog says why.
TEST_F(BackupForms, TheNewFloppyDialogDeletesNothingFromAProtectedDisk) {
  for (const bool protect : {true, false}) {
    SCOPED_TRACE(protect ? "protected" : "open");
    MapA(protect ? "A_WRITEPROTECT=1\r\n" : "");
    WriteFileBytes(Path("floppy/regi.dat"), "old");
    QDir().mkpath(Path("floppy/MENTES"));
    ui.Clear();
    TFormUjfloppy dialog;
    dialog.SetDrive('a');
    ASSERT_EQ(dialog.FileListBox1->count(), 1);
    dialog.FileListBox1->setCurrentRow(0);
    dialog.BtnTorles->click();
    ASSERT_EQ(dialog.DirectoryListBox1->count(), 2);
    dialog.DirectoryListBox1->setCurrentRow(1);
    dialog.BtnKonyvtarTorles->click();
    EXPECT_EQ(QFileInfo::exists(Path("floppy/regi.dat")), protect);
    EXPECT_EQ(QFileInfo::exists(Path("floppy/MENTES")), protect);
    const QStringList told{"nem sikerült a törlés!\nA lemez írásvédett.",
                           "Nem sikerült a törlés\nA lemez írásvédett."};
    EXPECT_EQ(ui.Texts(), protect ? told : QStringList{});
  }
}

// A zipinfo.txt that cannot be written ends the backup with its own text; an OldABinfo.txt that
// cannot be written leaves the restore to go on without a word.
// The dump is written only into a work folder of the user's own: one planted as a link, or one
// that another account owns and could plant a link in, stops the backup before the dump.
TEST_F(BackupForms, AWorkFolderThatIsNotTheUsersOwnStopsTheBackup) {
  const QString work = WorkDirectory(t.Db().Databasename());
  QDir().mkpath(Path("elsewhere"));
  const struct {
    const char* what;
    std::function<bool()> plant;
  } cases[] = {
      {"a link to another folder", [&] { return QFile::link(Path("elsewhere"), work); }},
      {"a folder of another account",
       [&] { return QDir().mkpath(work) && ::chown(QFile::encodeName(work), 65534, 65534) == 0; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(work);
    QDir(work).removeRecursively();
    if (!c.plant()) {
      // Only root can give a folder to another account.
      if (::geteuid() == 0) ADD_FAILURE() << "cannot plant " << c.what;
      continue;
    }
    ui.Clear();
    EXPECT_EQ(Backup(Path("x.zip")), -1);  // closed as it opens
    EXPECT_EQ(Boxes("FIGYELEM"), 1);
    EXPECT_TRUE(ui.Texts().last().startsWith("Hiba a munkakönyvtár létrehozása közben"))
        << ui.Texts().join('|').toStdString();
    EXPECT_FALSE(QFile::exists(Path("x.zip")));
    EXPECT_EQ(QDir(Path("elsewhere")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList());
    EXPECT_FALSE(QFile::exists(work + "/dbment.sql"));
  }
  QFile::remove(work);
  QDir(work).removeRecursively();
}

TEST_F(BackupForms, AnUnwritableDescriptionFileIsToldByItsNameOrPassedOver) {
  std::unique_ptr<FileSizeLimit> full;
  EXPECT_EQ(Backup(Path("x.zip"), nullptr,
                   [&](TFormBackup&) { full = std::make_unique<FileSizeLimit>(0); }),
            QDialog::Rejected);
  full.reset();
  EXPECT_EQ(Boxes("FIGYELEM"), 1);
  EXPECT_EQ(ui.Texts().last(), "Hiba a zipinfo.txt írása közben");
  EXPECT_TRUE(t.Db().Connected());

  const QString before = Checksums();
  ASSERT_EQ(Backup(Path("x.zip")), QDialog::Accepted);
  t.Exec("DELETE FROM MINTA");
  QDir().mkpath(Globals().UserDir + "OldABinfo.txt");  // no file can be written under its name
  ui.Clear();
  EXPECT_EQ(Restore(Path("x.zip"), true), QDialog::Accepted) << ui.Texts().join('|').toStdString();
  EXPECT_EQ(Boxes("FIGYELEM"), 0);
  EXPECT_EQ(ui.Texts().last(), "Visszatöltés kész.");
  EXPECT_EQ(Checksums(), before);
}

}  // namespace

// The note to run the command on the server's machine is for a server elsewhere on the
// network: not for this machine's own, however its host is written.
TEST_F(BackupForms, TheNetworkNoteShowsOnlyForAServerOnAnotherMachine) {
  const struct {
    const char* host;
    bool note;
  } cases[] = {{"127.0.0.1", false},
               {"LocalHost", false},
               {"::1", false},
               {"sqlszerver", true},
               {"192.168.1.20", true}};
  for (const auto& c : cases)
    for (bool restore : {false, true}) {
      SCOPED_TRACE(std::string(c.host) + (restore ? " restore" : " backup"));
      // The connection is open (the company was opened before); its settings name the host.
      std::unique_ptr<TUniSQLDatabase> db = t.Connect();
      db->SetHost(QString::fromLatin1(c.host));
      ui.Answer(QString());  // the file dialog left with Cancel
      std::unique_ptr<TArchiveForm> form;
      if (restore)
        form = std::make_unique<TFormRestore>(*db, Path("x.zip"));
      else
        form = std::make_unique<TFormBackup>(*db, Path("x.zip"));
      form->show();
      ASSERT_TRUE(QTest::qWaitFor([&] { return !form->EditAB->text().isEmpty(); }, 5000));
      EXPECT_EQ(form->LBNET->isVisible(), c.note);
    }
}
