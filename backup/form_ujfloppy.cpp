/*
 * Builds the "Floppy Lemez" dialog: a folder list and a file list over the directory that
 * FloppyDriveSettings maps to a drive letter, with buttons that delete a file or a folder through
 * the drive layer or close the dialog with 1 or 2. SetDrive must come first. It sets the letter
 * and calls BtnUjLemezClick, which reads the mapping again, refills the folders with signals
 * blocked and then fills the files once. Row 0 of the folder list stands for the root.
 * CurrentDirectory joins the other rows to the mapped directory for listing, while
 * CurrentLetterPath joins them to the letter form the drive layer deletes by.
 */
#include "form_ujfloppy.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>

#include "floppy_drive.h"
#include "form_setup.h"
#include "ui_services.h"

TFormUjfloppy::TFormUjfloppy(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormUjfloppy"));
  setWindowTitle(QStringLiteral("Floppy Lemez"));
  auto* layout = new QGridLayout(this);
  DirectoryListBox1 = new QListWidget(this);
  DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
  FileListBox1 = new QListWidget(this);
  FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
  layout->addWidget(DirectoryListBox1, 0, 0);
  layout->addWidget(FileListBox1, 0, 1);
  auto* buttons = new QHBoxLayout;
  // Creates each button parented to the dialog and adds it to the button row in call order; the
  // new pointer is written into the member passed by reference.
  const auto button = [&](QPushButton*& b, const char* name, const QString& text) {
    b = new QPushButton(text, this);
    b->setObjectName(QLatin1String(name));
    buttons->addWidget(b);
  };
  button(BtnUjLemez, "BtnUjLemez", QStringLiteral("Új lemez"));
  button(BtnTorles, "BtnTorles", QStringLiteral("&Törlés"));
  button(BtnKonyvtarTorles, "BtnKonyvtarTorles", QStringLiteral("&Könyvtár törlése"));
  button(BtnMehet, "BtnMehet", QStringLiteral("Mehet"));
  button(BtnKilepes, "BtnKilepes", QStringLiteral("&Kilépés"));
  layout->addLayout(buttons, 1, 0, 1, 2);
  connect(BtnUjLemez, &QPushButton::clicked, this, &TFormUjfloppy::BtnUjLemezClick);
  connect(BtnTorles, &QPushButton::clicked, this, &TFormUjfloppy::BtnTorlesClick);
  connect(BtnKonyvtarTorles, &QPushButton::clicked, this, &TFormUjfloppy::BtnKonyvtarTorlesClick);
  // These values end exec and are what ShowNewFloppyDialog returns.
  connect(BtnMehet, &QPushButton::clicked, this, [this] { done(1); });
  connect(BtnKilepes, &QPushButton::clicked, this, [this] { done(2); });
  // Picking another folder lists its files; BtnUjLemezClick blocks this signal while refilling so
  // that FillFiles runs only once.
  connect(DirectoryListBox1, &QListWidget::currentRowChanged, this, &TFormUjfloppy::FillFiles);
  FormSetupOwnColors(this);
}

void TFormUjfloppy::SetDrive(QChar letter) {
  m_letter = letter.toUpper();
  BtnUjLemezClick();
}

QString TFormUjfloppy::CurrentDirectory() const {
  const int row = DirectoryListBox1->currentRow();
  // An unmapped drive gives an empty path, so FillFiles lists nothing; row 0 (the root entry) and
  // -1 (no selection) both give the root.
  if (m_root.isEmpty()) return QString();
  if (row <= 0) return m_root;
  return m_root + '/' + DirectoryListBox1->item(row)->text();
}

void TFormUjfloppy::BtnUjLemezClick() {
  // The mapping is read again on each call, so "Új lemez" shows a changed disk or changed
  // settings.
  m_root = FloppyDriveSettings(m_letter).directory;
  DirectoryListBox1->blockSignals(true);
  DirectoryListBox1->clear();
  if (!m_root.isEmpty()) {
    // The root row shows the letter form (e.g. "A:\"), not the mapped path; only the first level
    // of folders follows, sorted by name.
    DirectoryListBox1->addItem(QString(m_letter) + QStringLiteral(":\\"));
    for (const QString& dir : QDir(m_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
      DirectoryListBox1->addItem(dir);
    DirectoryListBox1->setCurrentRow(0);
  }
  DirectoryListBox1->blockSignals(false);
  FillFiles();
}

void TFormUjfloppy::FillFiles() {
  FileListBox1->clear();
  const QString dir = CurrentDirectory();
  if (dir.isEmpty()) return;
  FileListBox1->addItems(QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name));
}

QString TFormUjfloppy::CurrentLetterPath() const {
  const int row = DirectoryListBox1->currentRow();
  QString path = QString(m_letter) + QStringLiteral(":\\");
  if (row > 0) path += DirectoryListBox1->item(row)->text() + '\\';
  return path;
}

void TFormUjfloppy::BtnTorlesClick() {
  QListWidgetItem* item = FileListBox1->currentItem();
  if (item) {
    // Through the drive layer, which keeps a protected disk as it is and says why.
    const QString path = CurrentLetterPath() + item->text();
    // A nonzero result is the drive layer's error code, which DiskErrorText turns into the reason
    // shown.
    if (const int error = RemoveFile(path))
      Ui().ShowMessage2(QStringLiteral("nem sikerült a törlés!"), DiskErrorText(error, path));
  }
  // Refreshes the lists whether or not anything was deleted, which also moves the selection back
  // to the root.
  BtnUjLemezClick();
}

void TFormUjfloppy::BtnKonyvtarTorlesClick() {
  // Row 0 is the root, so the root itself is never removed.
  if (DirectoryListBox1->currentRow() > 0) {
    const QString path = CurrentLetterPath();
    if (const int error = RemoveFolder(path))
      Ui().ShowMessage2(QStringLiteral("Nem sikerült a törlés"), DiskErrorText(error, path));
  }
  // Closes with 1, like "Mehet", whether or not the folder was removed.
  done(1);
}

int ShowNewFloppyDialog(QChar driveLetter, QWidget* parent) {
  TFormUjfloppy form(parent);
  form.SetDrive(driveLetter);
  return form.exec();
}
