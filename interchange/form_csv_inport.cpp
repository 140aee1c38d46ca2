/*
 * A dialog that chooses which of the five tables to load from CSV files and how, and hands the
 * choices to CsvImport on db1. Each row pairs a label, a load box and a clear box, in the order of
 * CsvImportTables(); LabelOf, Import and ImportCsvTable find a table's widgets by its index in
 * that list, so the two orders must stay the same. Import colours a table's label red while it is
 * worked on and green after. After a completed import it syncs the tax number between db0 and db1,
 * then stores the directory. TakeOverFromDos first runs the DOS converter in a directory the user
 * gives and then opens this dialog.
 */
#include "form_csv_inport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app_globals.h"
#include "company_databases.h"
#include "csv_import.h"
#include "dialog_keys.h"
#include "dos_takeover.h"
#include "exceptions.h"
#include "file_lookup.h"
#include "form_licensz.h"
#include "form_setup.h"
#include "ui_services.h"
#include "uni_sql_database.h"

namespace {

// repaint draws at once, whereas update would wait for the event loop, which the import does not
// return to until it ends.
void Colour(QLabel* label, const char* colour) {
  label->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(colour)));
  label->repaint();
}

}  // namespace

TFormCSVinport::TFormCSVinport(TUniSQLDatabase& db0, TUniSQLDatabase& db1, QWidget* parent)
    : QDialog(parent), m_db0(db0), m_db1(db1) {
  setObjectName(QStringLiteral("FormCSVinport"));
  setWindowTitle(QStringLiteral("Betöltés CSV fájlokból"));

  auto* panel = new QWidget(this);
  auto* grid = new QGridLayout(panel);
  grid->addWidget(new QLabel(QStringLiteral("Betöltés"), panel), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Jelenlegi adatok törlése"), panel), 0, 2);
  // number names the load box CheckBox<number> and the clear box CheckBox<number+1>, so load boxes
  // are the odd numbers 1–9 and clear boxes the even numbers 2–10.
  const struct {
    QLabel** label;
    const char* caption;
    QCheckBox** load;
    QCheckBox** clear;
    int number;
  } rows[] = {{&LabelCEG, "Cég Aadtok", &CheckBox1, &CheckBox2, 1},
              {&LabelKARTFEJ, "Fej adatok", &CheckBox3, &CheckBox4, 3},
              {&LabelKARTTET, "Tétel adatok", &CheckBox5, &CheckBox6, 5},
              {&LabelKULCSOK, "Kulcsok", &CheckBox7, &CheckBox8, 7},
              {&LabelPONTOSOK, "Pontosságok", &CheckBox9, &CheckBox10, 9}};
  // Row 0 holds the column headings.
  int r = 1;
  for (const auto& row : rows) {
    *row.label = new QLabel(QString::fromUtf8(row.caption), panel);
    *row.load = new QCheckBox(panel);
    (*row.load)->setObjectName(QStringLiteral("CheckBox%1").arg(row.number));
    (*row.load)->setChecked(true);
    *row.clear = new QCheckBox(panel);
    (*row.clear)->setObjectName(QStringLiteral("CheckBox%1").arg(row.number + 1));
    grid->addWidget(*row.label, r, 0);
    grid->addWidget(*row.load, r, 1);
    grid->addWidget(*row.clear, r, 2);
    ++r;
  }
  CheckBox9->setText(QStringLiteral("betöltés"));

  grid->addWidget(new QLabel(QStringLiteral("CSV fájlok könyvtára:"), panel), r, 0);
  EditCSVDir = new QLineEdit(panel);
  EditCSVDir->setObjectName(QStringLiteral("EditCSVDir"));
  grid->addWidget(EditCSVDir, r, 1, 1, 2);
  BtnCSVdir = new QPushButton(QStringLiteral("Tallózás"), panel);
  grid->addWidget(BtnCSVdir, r++, 3);
  grid->addWidget(new QLabel(QStringLiteral("Terminátor:"), panel), r, 0);
  CBterm = new QComboBox(panel);
  CBterm->setObjectName(QStringLiteral("CBterm"));
  CBterm->addItems(
      {QStringLiteral("pontosvessző"), QStringLiteral("vessző"), QStringLiteral("tabulátor")});
  // The item order 0, 1, 2 matches Semicolon, Comma, Tab of CsvTerminator; Import casts the index
  // directly.
  CBterm->setCurrentIndex(0);
  grid->addWidget(CBterm, r++, 1);
  CBelsotne = new QCheckBox(QStringLiteral("Első sort kihagyni"), panel);
  CBCSVtorles = new QCheckBox(QStringLiteral("Beolvasás után csv fájl törlése"), panel);
  CBuzen = new QCheckBox(QStringLiteral("Lépésenkénti üzenet ablakok megjelenítése"), panel);
  CBuzen->setChecked(true);
  for (QCheckBox* box : {CBelsotne, CBCSVtorles, CBuzen}) grid->addWidget(box, r++, 0, 1, 3);

  BtnMindent = new QPushButton(QStringLiteral("Mindent bejelöl"), this);
  Btndoksi = new QPushButton(QStringLiteral("Tábla szerkezetek"), this);
  BtnOK = new QPushButton(QStringLiteral("&Rendben"), this);
  BtnOK->setObjectName(QStringLiteral("BtnOK"));
  BtnCANCEL = new QPushButton(QStringLiteral("&Mégsem"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BtnMindent);
  buttons->addWidget(Btndoksi);
  buttons->addStretch();
  buttons->addWidget(BtnOK);
  buttons->addWidget(BtnCANCEL);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(panel);
  layout->addLayout(buttons);

  connect(BtnCSVdir, &QPushButton::clicked, this, &TFormCSVinport::BtnCSVdirClick);
  connect(BtnMindent, &QPushButton::clicked, this, &TFormCSVinport::BtnMindentClick);
  connect(Btndoksi, &QPushButton::clicked, this, &TFormCSVinport::BtndoksiClick);
  connect(BtnOK, &QPushButton::clicked, this, &TFormCSVinport::BtnOKClick);
  connect(BtnCANCEL, &QPushButton::clicked, this, &QDialog::reject);
  // The dialog's key handling is given the same action as the OK button.
  InstallDialogKeys(this, [this] { BtnOKClick(); });
  FormSetupWindowColors(this);
  SetHelpContexts(this, 5080);
}

void TFormCSVinport::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // FormActivate runs only on the first show, so a directory edited in the dialog is not
  // overwritten when it is shown again.
  if (m_activated) return;
  m_activated = true;
  FormActivate();
}

void TFormCSVinport::FormActivate() {
  EditCSVDir->setText(ReadVexorDir());
  BtnOK->setText(Globals().CrTabMode == 1 ? QStringLiteral("F9 Rendben")
                                          : QStringLiteral("&Rendben"));
}

void TFormCSVinport::BtnCSVdirClick() {
  QString dir = EditCSVDir->text();
  // dir is changed only when a folder is chosen; otherwise the text stays as it was.
  if (BrowseForFolder(QStringLiteral("Kérem válasszon könyvtárat!"), QString(), dir))
    EditCSVDir->setText(dir);
}

void TFormCSVinport::BtnMindentClick() {
  // The clear boxes are checked too, so after this every table is emptied before it is loaded.
  for (QCheckBox* box : {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5, CheckBox6,
                         CheckBox7, CheckBox8, CheckBox9, CheckBox10})
    box->setChecked(true);
}

void TFormCSVinport::BtndoksiClick() {
  TFormLicensz viewer(this);
  viewer.setWindowTitle(QStringLiteral("Adatbázis táblák"));
  viewer.PanelGpl->hide();
  // The path is taken relative to the current working directory.
  const QString file = QDir::current().absoluteFilePath(QStringLiteral("create/create.sql"));
  if (!viewer.LoadFromFile(file)) {
    // A missing file and an unreadable file get different messages.
    Ui().ShowMessage2(file, FindExistingPath(file).isEmpty()
                                ? QStringLiteral("Fájl nem található")
                                : QStringLiteral("A fájl nem olvasható"));
    return;
  }
  viewer.exec();
}

QLabel* TFormCSVinport::LabelOf(const QString& table) const {
  const QStringList tables = CsvImportTables();
  QLabel* labels[] = {LabelCEG, LabelKARTFEJ, LabelKARTTET, LabelKULCSOK, LabelPONTOSOK};
  // An unknown table gives index -1 and so a null label, which the progress callback passes over.
  const int i = int(tables.indexOf(table));
  return i >= 0 ? labels[i] : nullptr;
}

bool TFormCSVinport::Import(const QStringList& tables) {
  const QStringList all = CsvImportTables();
  QCheckBox* loads[] = {CheckBox1, CheckBox3, CheckBox5, CheckBox7, CheckBox9};
  QCheckBox* clears[] = {CheckBox2, CheckBox4, CheckBox6, CheckBox8, CheckBox10};
  QList<CsvTableChoice> choices;
  for (const QString& table : tables) {
    const int i = int(all.indexOf(table));
    // Names not among the five tables are dropped silently.
    if (i < 0) continue;
    choices.append({table, loads[i]->isChecked(), clears[i]->isChecked()});
  }
  CsvImportOptions options;
  options.dir = EditCSVDir->text();
  // qBound turns -1 (no selection) into 0, that is, Semicolon.
  options.terminator = static_cast<CsvTerminator>(qBound(0, CBterm->currentIndex(), 2));
  options.skipFirstLine = CBelsotne->isChecked();
  options.deleteFiles = CBCSVtorles->isChecked();
  options.stepMessages = CBuzen->isChecked();

  // The wait cursor is restored on both paths: in the catch before the error box, and after the
  // try otherwise.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  CsvImportResult result = CsvImportResult::Refused;
  try {
    // A failed connect throws into the catch below, so nothing is loaded and false is returned.
    if (!m_db1.Connected()) m_db1.Connect();
    result = CsvImport(m_db1).Run(choices, options, [this](const QString& table, bool done) {
      if (QLabel* label = LabelOf(table)) Colour(label, done ? "green" : "red");
    });
    // The tax number is synced only after a completed import, not after Refused or NothingToDo.
    if (result == CsvImportResult::Done) SyncCompanyTaxNumber(m_db0, m_db1, true);
  } catch (const Exception& e) {
    QApplication::restoreOverrideCursor();
    Ui().MessageBox(e.Message(), QStringLiteral("HIBA!"), MsgType::Error);
    return false;
  }
  QApplication::restoreOverrideCursor();
  // The directory is stored whatever the import's result; a failure to write it is shown but does
  // not change the value returned.
  try {
    WriteVexorDir(EditCSVDir->text());
  } catch (const Exception& e) {
    Ui().MessageBox(e.Message(), QStringLiteral("HIBA!"), MsgType::Error);
  }
  update();
  // True only for Done.
  return result == CsvImportResult::Done;
}

bool TFormCSVinport::ImportCsvTable(const QString& table, bool load, bool clear) {
  const QStringList all = CsvImportTables();
  const int i = int(all.indexOf(table));
  // An unknown table changes no box and loads nothing.
  if (i < 0) return false;
  QCheckBox* loads[] = {CheckBox1, CheckBox3, CheckBox5, CheckBox7, CheckBox9};
  QCheckBox* clears[] = {CheckBox2, CheckBox4, CheckBox6, CheckBox8, CheckBox10};
  // The row's boxes keep the given states after the import.
  loads[i]->setChecked(load);
  clears[i]->setChecked(clear);
  return Import({table});
}

void TFormCSVinport::BtnOKClick() {
  // The result is not used; the dialog closes whatever happened.
  Import(CsvImportTables());
  accept();
}

void TakeOverFromDos(TUniSQLDatabase& db0, TUniSQLDatabase& db1, QWidget* parent) {
  const std::optional<QString> answer =
      Ui().InputBox(QString(), QStringLiteral("DOS-os VEXOR Dir:"), ReadVexorDir());
  // Cancelling or giving blank text does nothing, and no dialog opens.
  if (!answer || answer->trimmed().isEmpty()) return;
  // The trimmed text with a trailing separator is what gets stored, for example "C:\ADAT\".
  const QString dir = WithTrailingSeparator(answer->trimmed());
  try {
    WriteVexorDir(dir);
  } catch (const Exception& e) {
    Ui().MessageBox(e.Message(), QStringLiteral("HIBA!"), MsgType::Error);
    // If the directory cannot be stored, the converter is not copied or run.
    return;
  }
  CopyDosConverter(Globals().ProgramDir, dir);
  // A converter that cannot start is only warned about; the dialog still opens, so CSV files
  // already there can be loaded.
  if (!RunDosConverter(dir))
    Ui().MessageBox(QStringLiteral("Az átalakító (ecs2csv.bat) nem indítható."),
                    QStringLiteral("FIGYELEM!"), MsgType::Warning);
  // The dialog's first show reads the directory just written.
  TFormCSVinport form(db0, db1, parent);
  form.exec();
}
