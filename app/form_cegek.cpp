/*
 * A dialog that lists the companies of CEGEK and lets the user choose, add, edit or delete one.
 * The grid browses Table1, a read-only table on the system connection db0, through a TDataSource
 * and a TDataSetModel. Every change goes through the company functions or direct statements and is
 * followed by Reload. Editing a row runs a nested event loop in EditRow, which EndEdit ends with 1
 * for OK or 2 for cancel; meanwhile the list is disabled and the edit panel enabled. Choosing a
 * company moves db1 through SelectCompanyDatabase. After the open company is deleted, m_mustChoose
 * keeps the dialog from closing until another company is chosen.
 */
#include "form_cegek.h"

#include <QApplication>
#include <QEventLoop>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>
#include <optional>

#include "app_globals.h"
#include "company_databases.h"
#include "data_set_model.h"
#include "data_source.h"
#include "dialog_keys.h"
#include "edit_mask.h"
#include "exceptions.h"
#include "form_setup.h"
#include "start_settings.h"
#include "style_settings.h"
#include "ui_services.h"
#include "uni_sql_database.h"
#include "uni_sql_query.h"
#include "uni_sql_table.h"
#include "wait_cursor.h"

namespace {

// The user's ini file, into which SelectCompanyDatabase writes the chosen alias.
QString UserIni() { return Globals().UserDir + QLatin1String(kIniFileName); }

// A panel in the style's colours: its background, and the text of its labels and fields.
void Paint(QWidget* panel, TColor background, std::optional<TColor> text = {}) {
  QPalette p = panel->palette();
  p.setColor(QPalette::Window, ColorOf(background));
  panel->setPalette(p);
  panel->setAutoFillBackground(true);
  // Without a text colour only the background is set. Otherwise the colour is set on the panel and
  // on each of its descendants, one by one.
  if (!text) return;
  for (QWidget* w : QList<QWidget*>{panel} + panel->findChildren<QWidget*>()) {
    QPalette t = w->palette();
    t.setColor(QPalette::WindowText, ColorOf(*text));
    t.setColor(QPalette::Text, ColorOf(*text));
    w->setPalette(t);
  }
}

}  // namespace

TFormCegek::TFormCegek(TUniSQLDatabase& db0, TUniSQLDatabase& db1, QWidget* parent)
    : QDialog(parent), m_db0(db0), m_db1(db1) {
  setObjectName(QStringLiteral("FormCegek"));
  setWindowTitle(QStringLiteral("Könyvelt cégek"));

  Panel2 = new QWidget(this);
  DBGrid1 = new QTableView(Panel2);
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid1->verticalHeader()->hide();
  DBGrid1->horizontalHeader()->setStretchLastSection(true);
  // Rows are chosen, not cells: Tab goes on to the buttons instead of round the cells.
  DBGrid1->setTabKeyNavigation(false);
  BitBtnOK = new QPushButton(QStringLiteral("Választ"), Panel2);
  BitBtnInsert = new QPushButton(QStringLiteral("Insert Új cég"), Panel2);
  BitBtnMod = new QPushButton(QStringLiteral("F4 Módosit"), Panel2);
  BitBtnDel = new QPushButton(QStringLiteral("DEL Törlés"), Panel2);
  btnCancel = new QPushButton(QStringLiteral("Kilép"), Panel2);
  auto* hint = new QLabel(QStringLiteral("A kezdőbetü leütésével kereshet"), Panel2);
  auto* side = new QVBoxLayout;
  for (QPushButton* b : {BitBtnOK, BitBtnInsert, BitBtnMod, BitBtnDel, btnCancel}) {
    // Auto-default is turned off on every button, so no button takes Enter as the dialog default.
    // The dialog keys and the grid filter decide what Enter does.
    b->setAutoDefault(false);
    side->addWidget(b);
  }
  side->addStretch();
  auto* browse = new QGridLayout(Panel2);
  browse->addWidget(DBGrid1, 0, 0);
  browse->addLayout(side, 0, 1);
  browse->addWidget(hint, 1, 0, 1, 2);

  PanelAlso = new QWidget(this);
  EditSorszam = new QLineEdit(PanelAlso);
  EditAbnev = new QLineEdit(PanelAlso);
  EditAbnev->setMaxLength(60);
  EditAdosz = new QLineEdit(PanelAlso);
  EditAdosz->setInputMask(QtInputMask(QStringLiteral("99999999999")));
  BtnOK2 = new QPushButton(PanelAlso);
  BtnCancel2 = new QPushButton(QStringLiteral("&Mégsem"), PanelAlso);
  BtnOK2->setAutoDefault(false);
  BtnCancel2->setAutoDefault(false);
  auto* edit = new QFormLayout(PanelAlso);
  edit->addRow(QStringLiteral("Sorszám:"), EditSorszam);
  edit->addRow(QStringLiteral("Cég név:"), EditAbnev);
  edit->addRow(QStringLiteral("Adószám:"), EditAdosz);
  auto* editButtons = new QHBoxLayout;
  editButtons->addStretch();
  editButtons->addWidget(BtnOK2);
  editButtons->addWidget(BtnCancel2);
  edit->addRow(editButtons);

  // The wait panel is shown only while a company is being created; its second label names the
  // current step.
  PanelTurelem = new QWidget(this);
  auto* wait = new QVBoxLayout(PanelTurelem);
  wait->addWidget(new QLabel(QStringLiteral("Türelmet kérek..."), PanelTurelem));
  LabelHoltart = new QLabel(PanelTurelem);
  wait->addWidget(LabelHoltart);
  PanelTurelem->hide();

  auto* top = new QVBoxLayout(this);
  top->addWidget(Panel2, 1);
  top->addWidget(PanelAlso);
  top->addWidget(PanelTurelem);
  resize(560, 420);

  connect(BitBtnOK, &QPushButton::clicked, this, &TFormCegek::BitBtnOKClick);
  connect(BitBtnInsert, &QPushButton::clicked, this, &TFormCegek::BitBtnInsertClick);
  connect(BitBtnMod, &QPushButton::clicked, this, &TFormCegek::BitBtnModClick);
  connect(BitBtnDel, &QPushButton::clicked, this, &TFormCegek::BitBtnDelClick);
  connect(btnCancel, &QPushButton::clicked, this, &TFormCegek::reject);
  // These buttons end the edit loop with 1 to save or 2 to cancel. Outside an edit, EndEdit does
  // nothing.
  connect(BtnOK2, &QPushButton::clicked, this, [this] { EndEdit(1); });
  connect(BtnCancel2, &QPushButton::clicked, this, [this] { EndEdit(2); });
  // The dialog filters the grid's own keys in eventFilter: Delete, Insert, F4, Enter, and letters
  // for search.
  DBGrid1->installEventFilter(this);

  FormSetupOwnColors(this);
  // An unopened db0 is pointed at the system database first, because Table1 reads CEGEK through
  // it.
  if (!m_db0.Connected()) {
    m_db0.SetDatabasename(QLatin1String(kSystemDatabase));
    m_db0.Connect();
  }
  Table1 = new TUniSQLTable(this);
  Table1->SetDatabase(&m_db0);
  Table1->SetTablename(QStringLiteral("CEGEK"));
  Table1->SetIndexFields(QStringLiteral("SORSZAM"));
  Table1->SetReadOnly(true);  // rows change through the company commands only
  Table1->Open();
  Table1->FieldByName("SORSZAM")->SetDisplayLabel(QStringLiteral("Sorszám"));
  Table1->FieldByName("ABNEV")->SetDisplayLabel(QStringLiteral("Adatbázis név"));
  Table1->FieldByName("ADOSZ")->SetDisplayLabel(QStringLiteral("Adószám"));
  Table1->First();
  m_source = new TDataSource(this);
  m_source->SetDataSet(Table1);
  m_model = new TDataSetModel(this);
  m_model->SetDataSource(m_source);
  DBGrid1->setModel(m_model);
  // Model and view keep each other's current row. The table cursor selects the grid row, and a row
  // picked in the grid moves the cursor. The comparison stops the echo from setting the same row
  // again.
  connect(m_model, &TDataSetModel::CurrentRowChanged, this,
          [this](int row) { DBGrid1->selectRow(row); });
  connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& index) {
            if (index.isValid() && index.row() != m_model->CurrentRow())
              m_model->SetCurrentRow(index.row());
          });
  DBGrid1->selectRow(m_model->CurrentRow());
  SetHelpContexts(this, 5060);
  // F9 and Enter confirm: while a row is being edited they save it, otherwise they choose the
  // current company.
  InstallDialogKeys(this, [this] {
    if (Editing())
      EndEdit(1);
    else
      BitBtnOKClick();
  });
}

TFormCegek::~TFormCegek() {
  // The grid goes before the table among the children: detach it first.
  m_model->disconnect(this);
  m_model->SetDataSource(nullptr);
}

void TFormCegek::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The caption follows the Enter mode at the time the dialog is shown. With CrTabMode 1, Enter
  // moves to the next control, so F9 is shown as the confirming key.
  BtnOK2->setText(Globals().CrTabMode == 1 ? QStringLiteral("F9 Rendben")
                                           : QStringLiteral("&Rendben"));
  Paint(Panel2, Style().NormalSzin);
  Paint(PanelAlso, Style().NormalSzin, Style().NBetuSzin);
  // When the dialog is shown again during an edit, the edit panel stays active.
  if (!Editing()) SetBrowsing(true);
}

void TFormCegek::SetBrowsing(bool browsing) {
  PanelAlso->setEnabled(!browsing);
  Panel2->setEnabled(browsing);
  if (browsing) DBGrid1->setFocus();
}

qint64 TFormCegek::CurrentNumber() const {
  // An empty list gives 0, a number NextCompanyNumber never returns since it starts at 1.
  return Table1->IsEmpty() ? 0 : Table1->FieldByName("SORSZAM")->AsInteger();
}

void TFormCegek::Reload(const std::function<void()>& position) {
  // The list read again after a change; a server that is gone meanwhile is told, the list stays.
  RunGuarded([&] {
    Table1->Reopen();
    position();
  });
}

void TFormCegek::Locate(qint64 number) {
  // Leaves the cursor on the first row with that number, or on the first row when no row has it.
  for (Table1->First(); !Table1->Eof(); Table1->Next())
    if (Table1->FieldByName("SORSZAM")->AsInteger() == number) return;
  Table1->First();
}

// The nested loop keeps the dialog's events running, so EditRow returns only after EndEdit.
// SORSZAM is shown but never editable.
int TFormCegek::EditRow() {
  SetBrowsing(false);
  EditSorszam->setEnabled(false);
  EditAbnev->setFocus();
  QEventLoop loop;
  m_editLoop = &loop;
  // exec returns the code passed to exit: 1 from OK, 2 from cancel or Esc.
  const int result = loop.exec();
  m_editLoop = nullptr;
  SetBrowsing(true);
  return result;
}

void TFormCegek::EndEdit(int result) {
  // Without a running edit loop the call is ignored, so a stray click has no effect.
  if (m_editLoop) m_editLoop->exit(result);
}

void TFormCegek::reject() {
  // Esc during an edit cancels only the edit. While m_mustChoose is set, the dialog cannot be
  // closed at all.
  if (Editing()) {
    EndEdit(2);
    return;
  }
  if (m_mustChoose) return;
  QDialog::reject();
}

void TFormCegek::BitBtnInsertClick() {
  // When the next number cannot be read, 1 is shown instead. CreateCompany picks the number again
  // itself, so the number actually made can differ from the one shown.
  qint64 number = 1;
  try {
    number = NextCompanyNumber(m_db0);
  } catch (const Exception&) {
  }
  EditSorszam->setText(QString::number(number));
  EditAbnev->clear();
  EditAdosz->clear();
  // Any result but OK abandons the new company before anything is created.
  if (EditRow() != 1) return;

  PanelTurelem->show();
  LabelHoltart->setText(QStringLiteral("Adatbázis létrehozása"));
  try {
    TWaitCursor cursor;
    // The tax number is cleaned before CreateCompany stores it in both CEG and CEGEK.
    number = CreateCompany(m_db0, EditAbnev->text(), CleanTaxNumber(EditAdosz->text()),
                           Globals().ProgramDir, [this](CompanyStep step) {
                             if (step == CompanyStep::CreateTables)
                               LabelHoltart->setText(QStringLiteral("Táblák létrehozása"));
                             else if (step == CompanyStep::CreateIndexes)
                               LabelHoltart->setText(QStringLiteral("Táblák indexelése"));
                             // repaint draws the label at once, because the creation holds this
                             // call until it returns.
                             LabelHoltart->repaint();
                           });
  } catch (const EStepFailed& e) {
    // A failed step leaves nothing made, so only the step and its cause are reported.
    PanelTurelem->hide();
    Ui().ShowMessage2(QStringLiteral("Új adatbázis nem lett létrehozva "),
                      QStringLiteral("Hiba:") + e.Step() + "\n" + e.Cause());
    DBGrid1->setFocus();
    return;
  } catch (const ECommitUnknown& e) {
    // Made or not: the next creation looks first, so trying again makes it once.
    PanelTurelem->hide();
    Ui().MessageBox(e.Message(), QStringLiteral("FIGYELEM"), MsgType::Warning, mbOK, mbOK);
    DBGrid1->setFocus();
    return;
  }
  PanelTurelem->hide();
  // The list is read again and the cursor is put on the new company.
  Reload([&] { Locate(number); });
  // The new company is the one open from now on, so "Egyéb/Cég adatok" edits its data.
  if (!RunGuarded([&] { SelectCompanyDatabase(m_db1, QString::number(number), UserIni()); }))
    return;
  // Having a company open again lifts the duty to choose that a deletion can set.
  m_mustChoose = false;
  btnCancel->setEnabled(true);
  Ui().ShowInfoMessage(
      QStringLiteral("Új adatbázis létrehozva.\r\n\r\nA cég adatainak és beállításainak "
                     "megadásához használja a főmenüben található \"Egyéb/Cég adatok\" "
                     "menüpontot."),
      QStringLiteral("Üzenet"));
  DBGrid1->setFocus();
}

void TFormCegek::BitBtnModClick() {
  if (Table1->IsEmpty()) {
    Ui().MessageBox(QStringLiteral("Nincs Adat!"), QString::fromUtf8(kApplicationTitle),
                    MsgType::Information, mbOK, mbOK);
    return;
  }
  const qint64 number = CurrentNumber();
  // The row as shown: the change is written over it only, not over another workstation's.
  QString name = Table1->FieldByName("ABNEV")->AsString();
  QString tax = Table1->FieldByName("ADOSZ")->AsString();
  EditSorszam->setText(QString::number(number));
  EditAbnev->setText(name);
  EditAdosz->setText(tax);
  // Every statement gets the row's number as PSORSZAM; the returned unique_ptr keeps the query
  // alive for the caller.
  const auto query = [this, number](const QString& sql) {
    auto q = std::make_unique<TUniSQLQuery>();
    q->SetDatabase(&m_db0);
    q->SetSQL(sql);
    q->SetParam("PSORSZAM", QString::number(number));
    return q;
  };
  // The edit is repeated until the update is written, cancelled or fails. Each pass compares
  // against the row as it was last read.
  for (;;) {
    if (EditRow() != 1) return;
    bool written = false;
    try {
      // BINARY makes the comparison with the old values exact in case, since the tables use a
      // case-insensitive collation. A row changed only in case therefore also counts as changed.
      auto update = query(QStringLiteral(
          "update CEGEK set ABNEV = ':PABNEV', ADOSZ = ':PADOSZ' where SORSZAM = :PSORSZAM and "
          "BINARY ABNEV = BINARY ':PVOLTNEV' and BINARY ADOSZ = BINARY ':PVOLTADOSZ'"));
      update->SetParamEscaped("PABNEV", EditAbnev->text());
      update->SetParamEscaped("PADOSZ", CleanTaxNumber(EditAdosz->text()));
      update->SetParamEscaped("PVOLTNEV", name);
      update->SetParamEscaped("PVOLTADOSZ", tax);
      update->ExecSQL();
      auto matched = query(QStringLiteral("select ROW_COUNT()"));
      matched->Open();
      // written is true only when ROW_COUNT reports at least one row for the update just run on
      // db0.
      written = matched->Fields(0)->AsInteger() > 0;
    } catch (const Exception&) {
      Ui().MessageBox(QStringLiteral("A módositás nem lett átvezetve! (Már van ilyen adat?)"),
                      QStringLiteral("Hiba"), MsgType::Error, mbOK, mbOK);
      break;
    }
    if (written) break;
    Ui().MessageBox(ERowChanged::Text(), QStringLiteral("Hiba"), MsgType::Error, mbOK, mbOK);
    // The row as it now stands, with what was typed kept; gone, the list shows it is.
    std::unique_ptr<TUniSQLQuery> now;
    if (!RunGuarded([&] {
          now = query(QStringLiteral("select ABNEV, ADOSZ from CEGEK where SORSZAM = :PSORSZAM"));
          now->Open();
        }) ||
        now->IsEmpty())
      break;
    // Example: the list showed the name A and another workstation stored B. If the field still
    // says A, it becomes B; if the user typed C, it stays C.
    if (EditAbnev->text() == name) EditAbnev->setText(now->Fields(0)->AsString());
    if (CleanTaxNumber(EditAdosz->text()) == CleanTaxNumber(tax))
      EditAdosz->setText(now->Fields(1)->AsString());
    // The values just read become the ones the next update must find.
    name = now->Fields(0)->AsString();
    tax = now->Fields(1)->AsString();
    Reload([&] { Locate(number); });
  }
  Reload([&] { Locate(number); });
  DBGrid1->setFocus();
}

void TFormCegek::BitBtnDelClick() {
  if (Table1->IsEmpty()) {
    Ui().MessageBox(QStringLiteral("Nincs Adat"), QString::fromUtf8(kApplicationTitle),
                    MsgType::Information, mbOK, mbOK);
    return;
  }
  // The last remaining company cannot be deleted.
  if (Table1->RecordCount() == 1) {
    Ui().ShowMessage2(QString(), QStringLiteral("Legalább egy adatbázisnak kell lennie!"));
    return;
  }
  if (!Ui().AskYesNo(QStringLiteral("Törölni akarja ezt az adatot?"),
                     QStringLiteral("Ezzel ennek a cégnek minden adata elvész!"), QString(),
                     QStringLiteral("Törlés")))
    return;
  const qint64 number = CurrentNumber();
  // The position is kept so the cursor lands near the deleted row; deleting row 5 of 5 leaves it
  // on row 4.
  const int row = Table1->RecNo();
  try {
    // The working connection leaves the company's database before it is dropped. A db1 open on
    // another company stays connected.
    if (CompanyDatabaseName(number) == m_db1.Databasename()) m_db1.Disconnect();
    DeleteCompany(m_db0, number);
    Ui().ShowInfoMessage(QStringLiteral("Adatbázis törölve"), QStringLiteral("Üzenet"));
    if (!m_db1.Connected()) {
      // The open company is gone: the list is left only by choosing another.
      m_mustChoose = true;
      btnCancel->setEnabled(false);
    }
  } catch (const Exception&) {
    Ui().ShowMessage2(QStringLiteral("Nem sikerült az adatbázist törölni"), QStringLiteral("Hiba"));
  }
  // The cursor is put back by record number, limited to the new row count.
  Reload([&] { Table1->SetRecNo(qMin(row, Table1->RecordCount())); });
  DBGrid1->setFocus();
}

void TFormCegek::BitBtnOKClick() {
  if (Table1->IsEmpty()) return;
  try {
    // On failure, db1, the ini file and DataAlias are left as they were.
    SelectCompanyDatabase(m_db1, QString::number(CurrentNumber()), UserIni());
  } catch (const Exception& e) {  // nothing was switched: the list stays
    Ui().MessageBox(e.Message(), QStringLiteral("HIBA!"), MsgType::Error, mbOK, mbOK);
    return;
  }
  try {
    // With force, the tax number of the chosen company's CEG row is copied into CEGEK even when
    // CEGEK already has one. A failure here is shown, but the choice still stands.
    SyncCompanyTaxNumber(m_db0, m_db1, true);
  } catch (const Exception& e) {
    Ui().MessageBox(e.Message(), QStringLiteral("HIBA!"), MsgType::Error, mbOK, mbOK);
  }
  m_mustChoose = false;
  accept();
}

void TFormCegek::SearchLetter(const QString& letter) {
  // Case is ignored by upper-casing both texts. The cursor stops on the first name that starts
  // with the letter; when none does, the loop runs to the end of the table.
  const QString wanted = letter.toUpper();
  for (Table1->First(); !Table1->Eof(); Table1->Next())
    if (Table1->FieldByName("ABNEV")->AsString().toUpper().startsWith(wanted)) return;
}

bool TFormCegek::eventFilter(QObject* watched, QEvent* event) {
  // Keys pressed on the grid are handled here before the grid sees them; returning true keeps them
  // from the grid.
  if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
      case Qt::Key_Delete:
        BitBtnDelClick();
        return true;
      case Qt::Key_Insert:
        BitBtnInsert->setFocus();
        BitBtnInsertClick();
        return true;
      case Qt::Key_F4:
        BitBtnModClick();
        return true;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        BitBtnOKClick();
        return true;
      default:
        break;
    }
  }
  // Search runs on key release, using the key's text. Only a single letter or digit typed without
  // modifiers starts a search.
  if (watched == DBGrid1 && event->type() == QEvent::KeyRelease) {
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    if (text.size() == 1 && text[0].isLetterOrNumber() && key->modifiers() == Qt::NoModifier) {
      SearchLetter(text);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

bool ShowCompanyList(TUniSQLDatabase& db0, TUniSQLDatabase& db1, QWidget* parent) {
  // The form is local and is destroyed when exec returns. Only an accepted close, which happens
  // only when a company is chosen, gives true.
  TFormCegek form(db0, db1, parent);
  form.Table1->First();
  return form.exec() == QDialog::Accepted;
}
