#include "form_backup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include "backup_files.h"
#include "data_set_model.h"
#include "data_source.h"
#include "exceptions.h"
#include "file_splitter.h"
#include "floppy_drive.h"
#include "form_setup.h"
#include "form_ujfloppy.h"
#include "sql_dump.h"
#include "text_file.h"
#include "ui_services.h"
#include "uni_sql_database.h"
#include "uni_sql_query.h"
#include "zip_archiver.h"

namespace {

const QString kFigyelem = QStringLiteral("FIGYELEM");
enum { kElokeszites, kTomorites, kFelszabaditas, kMasolas };

// The part of a set that a disk of capacity takes: the standard disk's parts leave room beside
// them (the description, the file system's own); a larger disk is used up to that room.
qint64 PartSize(qint64 capacity) {
  constexpr qint64 kStandardDisk = 1457664;
  constexpr qint64 kStandardPart = 1400000;
  if (capacity >= kStandardDisk) return capacity - (kStandardDisk - kStandardPart);
  return capacity * kStandardPart / kStandardDisk;
}

TArchiveForm::Texts BackupTexts() {
  return {"FormBackup",
          QStringLiteral("Adatbázis mentés"),
          QStringLiteral("Mentés"),
          "DBGrid1",
          QStringLiteral("Aktiv folyamatok:"),
          QStringLiteral("Adatbázis:"),
          QStringLiteral("Mentő fájl jelenlegi tartalma:"),
          "Lbzipnev",
          {{QStringLiteral("Előkészités"), "Image1"},
           {QStringLiteral("Tömörités -> work.zip"), "Image3"},
           {QStringLiteral("Táblák felszabadítása"), "Image4"},
           {QStringLiteral("Tömöritett fájl másolása"), "Image5"}},
          ExtrOpts{},
          {QStringLiteral("adding:"), QStringLiteral("Tested file"), QStringLiteral("no error"),
           QStringLiteral("trace:"), QStringLiteral("No Errors")}};
}

}  // namespace

TFormBackup::TFormBackup(TUniSQLDatabase& connection, const QString& fileName, QWidget* parent)
    : TArchiveForm(connection, fileName, BackupTexts(), parent),
      DBGrid1(Grid),
      Lbzipnev(ZipName),
      Image1(Ticks[0]),
      Image3(Ticks[1]),
      Image4(Ticks[2]),
      Image5(Ticks[3]) {
  FileSplitter1->SetSize(1400000);
  FileSplitter1->SetBufferSize(1457664);
  FileSplitter1->SetReduceFirstSizeBy(2000);
  FileSplitter1->OnNeedDisk = [this](QObject* s, uint16_t id, uint16_t n, bool& c) {
    FileSplitter1NeedDisk(s, id, n, c);
  };
  FileSplitter1->OnError = [this](QObject* s, uint16_t id, uint16_t n, uint16_t code) {
    return FileSplitter1Error(s, id, n, code);
  };
}

void TFormBackup::FormActivate() {
  if (!Prepare(5010, QString())) return;
  ListBox2->clear();
  const QFileInfo proposed(m_fileName);
  m_chosen = DialogChoice(Ui().SaveFileName(
      QStringLiteral("Mentés"), proposed.path() == QLatin1String(".") ? QString() : proposed.path(),
      proposed.fileName(),
      QStringLiteral("Mentések (*.zip *.spl);;spl fájlok (*.spl);;zip fájlok (*.zip)"),
      QStringLiteral("zip")));
  if (m_chosen.isEmpty()) {
    QProcess->Close();
    Timer1->start();
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Lbzipnev->setText(m_chosen);
  LoadDescription(ListBox2);
  QApplication::restoreOverrideCursor();
  LBZIPmsg->clear();
}

qint64 TFormBackup::FloppyFree() const { return FloppyDriveSettings(m_driveLetter).Free(); }

qint64 TFormBackup::Needed(int DiskID) const {
  return FileSplitter1->PartBytes(DiskID) + (DiskID == 1 ? FileSplitter1->ReduceFirstSizeBy() : 0);
}

void TFormBackup::FileSplitter1NeedDisk(QObject*, int DiskID, int NumOfDisks, bool& Continue) {
  if (DiskID <= 0 || DiskID > NumOfDisks) return;
  // A disk is asked for once the one in the drive is full: the splitter has put what it holds of
  // the set in place by the same measure.
  if (DiskID > 1 && FloppyFree() >= Needed(DiskID)) {
    Continue = true;
    return;
  }
  Ui().MessageBox(
      QStringLiteral(" Kérem a %1.Lemezt!\n(Összesen %2 db)").arg(DiskID).arg(NumOfDisks),
      QStringLiteral("Floppy csere"), MsgType::Information, mbOK, mbOK);
  const QChar letter = DescriptionDrive();
  // What a killed backup left of this set on the first disk: finished when it was being put in
  // place, else removed (it is neither set, and it takes room).
  const auto settle = [&] {
    if (DiskID == 1) SettleStaged(m_descriptionTarget, BackupSetFiles(m_splitName), true);
  };
  bool told = false;
  for (;;) {
    settle();
    int result = 1;
    do {
      if (FloppyFree() < Needed(DiskID)) {
        result = ShowNewFloppyDialog(letter, this);
        Continue = result == 1;
        settle();
      } else {
        Continue = true;
        break;
      }
    } while (result == 1 && FloppyFree() < Needed(DiskID));
    // The new set is put in place once all of it is written, when this disk has room for it
    // beside the earlier one (a set of one part has, once here); else the earlier one goes as
    // the first disk is left: told first.
    if (!Continue || DiskID != 1 || told || !EarlierSetOnDisk() || NumOfDisks == 1) break;
    told = true;
    Ui().ShowMessage2(QStringLiteral("Nincs elég hely a lemezen!"),
                      QStringLiteral("A lemezen lévő korábbi mentés felülíródik."));
    Continue = ShowNewFloppyDialog(letter, this) == 1;
    if (!Continue) break;
  }
  bool descriptionGivenUp = false;
  if (Continue && DiskID == 1) {
    // The description is staged first: while its staged copy stands, the parts beside it are
    // not yet the set's.
    for (;;) {
      const int error = CopyFileTo(WorkFile("zipinfo.txt"), StagedName(m_descriptionTarget));
      if (error == 0) break;
      Ui().MessageBox(QStringLiteral("Hiba a ZIPINFO másolása közben"), kFigyelem, MsgType::Warning,
                      mbOK, mbOK);
      // The copy's own error, so a protected disk is named as such.
      if (FileSplitter1Error(FileSplitter1, DiskID, NumOfDisks, error) != 1) {
        Continue = false;
        descriptionGivenUp = true;
        break;
      }
    }
  }
  if (!Continue) {
    if (QTables->Active()) QTables->Close();
    QApplication::restoreOverrideCursor();
    // Given up at the description the form just closes: the user left the copy himself.
    if (!descriptionGivenUp)
      Ui().MessageBox(QStringLiteral("Mentés megszakitva."), kFigyelem, MsgType::Warning, mbOK,
                      mbOK);
    m_abandoned = true;
  }
}

bool TFormBackup::EarlierSetOnDisk() const {
  return !ExistingLocalPath(m_splitName).isEmpty() ||
         !ExistingLocalPath(m_descriptionTarget).isEmpty();
}

QChar TFormBackup::DescriptionDrive() const {
  const QString onFloppy = FloppyLetterPath(m_descriptionTarget);
  return onFloppy.isEmpty() ? m_driveLetter : onFloppy[0].toUpper();
}

int TFormBackup::FileSplitter1Error(QObject*, int DiskID, int, int errorCode) {
  const QChar letter = DescriptionDrive();
  for (;;) {
    if (FloppyFree() < Needed(DiskID))
      Ui().ShowMessage2(QStringLiteral("Nincs elég hely a lemezen!"), QString());
    else if (errorCode == kErrorWriteProtect)
      Ui().ShowMessage2(QStringLiteral("Az írásvédettséget meg kell szüntetni!"), QString());
    else if (errorCode != 0)
      // The drive layer's own word where it has one (a link refused, a name off the disk).
      Ui().ShowMessage2(QStringLiteral("Hiba történt a lemez használata közben!"),
                        LastDiskErrorText(errorCode));
    const int result = ShowNewFloppyDialog(letter, this);
    if (result == 1 && FloppyFree() < Needed(DiskID)) continue;
    return result;
  }
}

void TFormBackup::BtnOKClick() {
  BtnOK->setEnabled(false);
  const QString zipinfo = WorkFile("zipinfo.txt");
  const QString dump = WorkFile("dbment.sql");
  const QString workZip = WorkFile("work.zip");
  Step(kElokeszites, false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QStringList description;
  for (int i = 0; i < ListBox1->count(); ++i) description << ListBox1->item(i)->text();
  m_errorText = QStringLiteral("Hiba a zipinfo.txt írása közben");
  try {
    SaveStringsToFile(description, zipinfo);
  } catch (const EInOutError& e) {
    Fail(kFigyelem, e.Code() == kErrorLinkedFile ? e.Message() : QString());
    return;
  }
  try {
    m_errorText = QStringLiteral("Hiba a tábla nevek lekérdezése közben");
    const QMap<QString, bool> before = TablesWithRows(m_connection);
    Step(kElokeszites, true);
    // The dump reads the tables as they stand at one moment, taking no locks: a post of
    // another workstation meanwhile waits for nothing of the backup's.
    m_errorText = QStringLiteral("Hiba SQLDump készítése közben!");
    if (!SqlDump(m_connection, dump, [this](const QString& t) { BackupProgressText(t); }))
      throw Exception(m_errorText);
    // A backup counts as made when it holds the company's tables with their rows.
    const QString lacking = DumpShortfall(dump, before, TablesWithRows(m_connection));
    if (!lacking.isEmpty()) {
      QFile::remove(dump);
      Fail(kFigyelem, lacking);
      return;
    }
    lbProgress->clear();
    QProcess->Close();
    m_connection.Disconnect();
    m_zipError = false;
    m_errorText = QStringLiteral("Hiba a tömörités közben");
    Step(kTomorites, false);
    if (QFileInfo::exists(workZip) && !QFile::remove(workZip)) throw Exception(m_errorText);
    ZipArchiver1->FSpecArgs = QStringList{dump};
    ZipArchiver1->SetZipFileName(workZip);
    ZipArchiver1->ExtrBaseDir = m_workDir;
    const int added = ZipArchiver1->Add();
    QFile::remove(dump);
    if (added != 0 || m_zipError) throw Exception(m_errorText);
  } catch (const Exception&) {
    QFile::remove(dump);
    Fail();
    return;
  }
  m_errorText = QStringLiteral("Hiba a ZIP tesztelése során");
  ZipArchiver1->FSpecArgs = QStringList{QStringLiteral("*.*")};
  ZipArchiver1->SetZipFileName(workZip);
  ZipArchiver1->ExtrBaseDir.clear();
  ZipArchiver1->ExtrOptions << ExtrTest;
  const int tested = ZipArchiver1->Extract();
  ZipArchiver1->ExtrOptions >> ExtrTest;
  if (tested != 0 || ZipArchiver1->Count() != ZipArchiver1->SuccessCnt() ||
      ZipArchiver1->Count() == 0 || m_zipError) {
    Fail(QStringLiteral("FIGYELEM !!!"));
    return;
  }
  int copyError = 0;
  try {
    m_connection.Connect();
    Step(kTomorites, true);
    QApplication::restoreOverrideCursor();
    m_errorText = QStringLiteral("Hiba a táblák felszabadítása közben");
    Step(kFelszabaditas, false);
    QUnLock->SetDatabase(&m_connection);
    QUnLock->ExecSQL();
    if (QTables->Active()) QTables->Close();
    Step(kFelszabaditas, true);
    m_errorText = QStringLiteral("Hiba a tömöritett fájl másolása közben");
    Step(kMasolas, false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A floppy is told by where the name lies, not only by how it is written.
    const QString upper = FloppyLetterPath(m_chosen).toUpper();
    m_driveLetter = upper.isEmpty() ? QChar('A') : upper[0];
    if (!upper.isEmpty()) {
      const qsizetype dot = upper.lastIndexOf('.');
      const qsizetype separator = upper.lastIndexOf('\\');
      m_splitName = (dot > separator ? upper.left(dot) : upper) + QStringLiteral(".SPL");
      FileSplitter1->SetSplitFileName(m_splitName);
      FileSplitter1->SetFileName(workZip);
      FileSplitter1->SetDescriptionFile(m_descriptionTarget);
      // Each disk is filled up to what it holds: a set that fits one disk takes one.
      FileSplitter1->SetSize(PartSize(FloppyDriveSettings(m_driveLetter).capacity));
      if (!FileSplitter1->Split()) copyError = FileSplitter1->Error() ? FileSplitter1->Error() : -1;
    } else {
      // Both in full beside the earlier ones before either is replaced, and replaced as a pair:
      // a full disk or a kill leaves an archive with its own description.
      copyError = ReplaceFiles({{workZip, m_chosen}}, {zipinfo, m_descriptionTarget});
    }
    if (copyError != 0) throw Exception(m_errorText);
    if (!m_abandoned) {
      // The restore proposes it next time.
      RememberBackup(m_connection.Databasename(), upper.isEmpty() ? m_chosen : m_splitName);
      Step(kMasolas, true);
    }
    QFile::remove(workZip);
    QApplication::restoreOverrideCursor();
  } catch (const Exception&) {
    Fail(kFigyelem, LastDiskErrorText(copyError));
    return;
  }
  if (!m_abandoned)
    Ui().MessageBox(QStringLiteral("Mentés elkészült."), QStringLiteral("ÜZENET"),
                    MsgType::Information, mbOK, mbOK);
  if (m_abandoned) {
    done(2);
  } else {
    accept();
  }
}

void ShowBackupForm(TUniSQLDatabase& connection, const QString& fileName,
                    const QString& description, QWidget* parent) {
  TFormBackup form(connection, fileName, parent);
  form.ListBox1->clear();
  form.ListBox1->addItems(description.split(QStringLiteral("\r\n")));
  form.exec();
  QApplication::restoreOverrideCursor();
}
