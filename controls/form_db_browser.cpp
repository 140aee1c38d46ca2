/*
 * Shows a dataset in a read-only grid with command buttons and keys: insert and change through a
 * caller's data form, delete, find, view, print, export, filter, sort by a clicked title, refresh
 * and choose. The caller fills DataSource, DataForm, the enable flags and optional callbacks;
 * FormActivate binds the model, and UpdateButtons turns the flags into button states. Every
 * command runs between BeginCommand and EndCommand, which set the status, mark the starting key as
 * used and put the grid back on the dataset's row. With SplitWindow, the data form stays below the
 * list, disabled, and PlaceDataForm keeps the two stacked.
 */
#include "form_db_browser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "data_set_model.h"
#include "data_source.h"
#include "dataset_export.h"
#include "db_find.h"
#include "exceptions.h"
#include "form_db_browser_find.h"
#include "form_db_filter.h"
#include "form_ds_export.h"
#include "form_setup.h"
#include "screen_size.h"
#include "string_grid_print.h"
#include "ui_services.h"
#include "uni_sql_table.h"
#include "wait_cursor.h"

// The grid's model: the title of the column the rows are ordered by is red, the others black.
class TBrowserGridModel : public TDataSetModel {
 public:
  using TDataSetModel::TDataSetModel;
  // Name of the column the table is ordered by; while it is empty, the base model decides every
  // header colour.
  QString SortField;

  // A section without a field is drawn black; names are compared case-insensitively.
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role == Qt::ForegroundRole && orientation == Qt::Horizontal && !SortField.isEmpty()) {
      const TField* f = FieldAt(section);
      const bool sorted = f && f->FieldName().compare(SortField, Qt::CaseInsensitive) == 0;
      return QColor(sorted ? Qt::red : Qt::black);
    }
    return TDataSetModel::headerData(section, orientation, role);
  }
};

namespace {

// Status shown whenever UpdateButtons puts the form back to browsing.
const QString kBrowsing = QStringLiteral("Böngészés");
// Appended to the saved caption while a filter is active; EndFilter puts the saved caption back.
const QString kFilterMarker = QStringLiteral("        SZÜRÉS AKTIV! ");

void ReportError(const Exception& e) { Ui().MessageBox(e.Message(), QString(), MsgType::Error); }

// Cuts the grid from its data source while the cursor runs over many rows; back on every path.
class GridDetach {
 public:
  // The model's source is saved so that the destructor can give the same one back.
  GridDetach(TDataSetModel* model, QTableView* grid)
      : m_model(model), m_grid(grid), m_source(model->DataSource()) {
    m_model->SetDataSource(nullptr);
  }
  // Also runs when the work inside its scope throws, so the grid is attached again before a catch
  // block reports; it then selects the row the cursor stopped on.
  ~GridDetach() {
    m_model->SetDataSource(m_source);
    if (m_model->CurrentRow() >= 0) m_grid->selectRow(m_model->CurrentRow());
  }

 private:
  TDataSetModel* m_model;
  QTableView* m_grid;
  TDataSource* m_source;
};

}  // namespace

TFormDBBrowser::TFormDBBrowser(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormDBBrowser"));
  setWindowTitle(QStringLiteral("Böngésző"));

  DBGrid = new QTableView(this);
  // Whole rows, one at a time, and no editing in cells: rows change only through the data form.
  DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  DBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid->verticalHeader()->hide();
  m_model = new TBrowserGridModel(this);
  DBGrid->setModel(m_model);
  SetGridColor(Qt::white);

  PanelGombok = new QWidget(this);
  auto make = [this](const QString& caption) {
    auto* b = new QPushButton(caption, PanelGombok);
    // No button is auto-default, so a focused button doesn't take Return; in the grid, Return goes
    // to eventFilter.
    b->setAutoDefault(false);
    return b;
  };
  BtnInsert = make(QStringLiteral("&INS új felvitel"));
  BtnUpdate = make(QStringLiteral("F4 &Módosít"));
  BtnDel = make(QStringLiteral("DEL &Töröl"));
  BtnFind = make(QStringLiteral("F7 &Keres"));
  BtnSay = make(QStringLiteral("F5 M&egnéz"));
  BtnValaszt = make(QStringLiteral("&Választ"));
  BtnPrint = make(QStringLiteral("&Nyomtatás"));
  BtnExport = make(QStringLiteral("Adat export"));
  Btnszuro = make(QStringLiteral("Szürés"));
  BtnExtra1 = make(QString());
  BtnExtra2 = make(QString());
  Btnrefresh = make(QStringLiteral("&Frissít"));
  BtnBezar = make(QStringLiteral("&Bezár"));

  DBNavigator1 = new QWidget(PanelGombok);
  auto* nav = new QHBoxLayout(DBNavigator1);
  nav->setContentsMargins(0, 0, 0, 0);
  // Hints and arrows are indexed like the switch below: 0 first, 1 prior, 2 next, 3 last.
  const char* const hints[4] = {"Első", "Elöző", "Következő", "Utolsó"};
  const Qt::ArrowType arrows[4] = {Qt::UpArrow, Qt::LeftArrow, Qt::RightArrow, Qt::DownArrow};
  for (int i = 0; i < 4; ++i) {
    NavButtons[i] = new QToolButton(DBNavigator1);
    NavButtons[i]->setArrowType(arrows[i]);
    NavButtons[i]->setToolTip(QString::fromUtf8(hints[i]));
    nav->addWidget(NavButtons[i]);
    connect(NavButtons[i], &QToolButton::clicked, this, [this, i] {
      TDataSet* ds = DataSet();
      // With no dataset, or a closed one, the arrows do nothing.
      if (!ds || !ds->Active()) return;
      try {
        switch (i) {
          case 0:
            ds->First();
            break;
          case 1:
            ds->Prior();
            break;
          case 2:
            ds->Next();
            break;
          default:
            ds->Last();
        }
      } catch (const Exception& e) {
        ReportError(e);
      }
    });
  }

  auto* rows = new QVBoxLayout(PanelGombok);
  auto* row1 = new QHBoxLayout;
  auto* row2 = new QHBoxLayout;
  for (QPushButton* b : {BtnInsert, BtnUpdate, BtnDel, BtnFind, BtnSay, BtnValaszt, BtnPrint})
    row1->addWidget(b);
  for (QPushButton* b : {BtnExport, Btnszuro, BtnExtra1, BtnExtra2, Btnrefresh, BtnBezar})
    row2->addWidget(b);
  row2->addWidget(DBNavigator1);
  rows->addLayout(row1);
  rows->addLayout(row2);

  PanelAlso = new QWidget(this);
  LabelStatus = new QLabel(PanelAlso);
  auto* also = new QHBoxLayout(PanelAlso);
  also->setContentsMargins(4, 0, 4, 0);
  also->addWidget(LabelStatus);

  auto* top = new QVBoxLayout(this);
  top->addWidget(DBGrid, 1);
  top->addWidget(PanelGombok);
  top->addWidget(PanelAlso);
  resize(760, 460);

  connect(BtnInsert, &QPushButton::clicked, this, &TFormDBBrowser::BtnInsertClick);
  connect(BtnUpdate, &QPushButton::clicked, this, &TFormDBBrowser::BtnUpdateClick);
  connect(BtnDel, &QPushButton::clicked, this, &TFormDBBrowser::BtnDelClick);
  connect(BtnFind, &QPushButton::clicked, this, &TFormDBBrowser::BtnFindClick);
  connect(BtnSay, &QPushButton::clicked, this, &TFormDBBrowser::BtnSayClick);
  connect(BtnValaszt, &QPushButton::clicked, this, &TFormDBBrowser::BtnValasztClick);
  connect(BtnPrint, &QPushButton::clicked, this, &TFormDBBrowser::BtnPrintClick);
  connect(BtnExport, &QPushButton::clicked, this, &TFormDBBrowser::BtnExportClick);
  connect(Btnszuro, &QPushButton::clicked, this, &TFormDBBrowser::BtnszuroClick);
  connect(BtnExtra1, &QPushButton::clicked, this, &TFormDBBrowser::BtnExtra1Click);
  connect(BtnExtra2, &QPushButton::clicked, this, &TFormDBBrowser::BtnExtra2Click);
  connect(Btnrefresh, &QPushButton::clicked, this, &TFormDBBrowser::BtnrefreshClick);
  connect(BtnBezar, &QPushButton::clicked, this, &TFormDBBrowser::BtnBezarClick);
  connect(DBGrid->horizontalHeader(), &QHeaderView::sectionClicked, this,
          &TFormDBBrowser::TitleClick);
  // Row changes go both ways between the model's cursor and the view. The check below stops the
  // echo, since selecting a row in the view raises currentRowChanged again.
  connect(m_model, &TDataSetModel::CurrentRowChanged, this,
          [this](int row) { DBGrid->selectRow(row); });
  connect(DBGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& index) {
            if (index.isValid() && index.row() != m_model->CurrentRow())
              m_model->SetCurrentRow(index.row());
          });
  // The grid's filter turns command keys into button actions; see eventFilter.
  DBGrid->installEventFilter(this);
  FormSetupOwnColors(this);
}

TFormDBBrowser::~TFormDBBrowser() = default;

TDataSet* TFormDBBrowser::DataSet() const { return DataSource ? DataSource->DataSet() : nullptr; }

bool TFormDBBrowser::HasRows() const {
  const TDataSet* ds = DataSet();
  return ds && ds->Active() && !ds->IsEmpty();
}

// Each setter stores the flag that UpdateButtons and the key handler read later; change and delete
// also need a row to act on.
void TFormDBBrowser::SetInsertEnabled(bool on) {
  InsertEnabled = on;
  BtnInsert->setEnabled(on);
}

void TFormDBBrowser::SetUpdateEnabled(bool on) {
  UpdateEnabled = on;
  BtnUpdate->setEnabled(on && HasRows());
}

void TFormDBBrowser::SetDeleteEnabled(bool on) {
  DeleteEnabled = on;
  BtnDel->setEnabled(on && HasRows());
}

// The model is bound to DataSource only here, so the caller sets DataSource, Title, captions and
// flags before showing the form. The built-in find dialog is made once, only when no onFind is
// given, with the field labels of this moment; done drops it, so the next activation builds it
// again.
void TFormDBBrowser::FormActivate() {
  SetHelpContexts(this, HelpContext);
  m_model->SetDataSource(DataSource);
  setWindowTitle(Title);
  if (m_model->CurrentRow() >= 0) DBGrid->selectRow(m_model->CurrentRow());
  BtnExtra1->setText(Extra1);
  BtnExtra2->setText(Extra2);
  Btnszuro->setText(QStringLiteral("Szürés"));
  Btnszuro->setToolTip(QString());
  SetGridColor(Qt::white);
  m_filterActive = false;
  m_swallowKey = false;
  if (!onFind && !m_find) {
    QStringList labels;
    if (TDataSet* ds = DataSet())
      for (int i = 0; i < ds->FieldCount(); ++i) labels << ds->Fields(i)->DisplayLabel();
    m_find = std::make_unique<TFormDBbrowserFind>(labels, HelpContext, this);
  }
  UpdateButtons();
  if (SplitWindow && DataForm) ShowSplitDataForm();
}

// Turns the grid and panel back on after EditRow turned them off, then sets each button from its
// flag; buttons that act on a row also need one. View is off in split mode, where the data form
// already shows the row, and the extra buttons need a caption.
void TFormDBBrowser::UpdateButtons() {
  const bool rows = HasRows();
  DBGrid->setEnabled(true);
  PanelGombok->setEnabled(true);
  BtnInsert->setEnabled(InsertEnabled);
  BtnUpdate->setEnabled(UpdateEnabled && rows);
  BtnDel->setEnabled(DeleteEnabled && rows);
  BtnFind->setEnabled(FindEnabled);
  BtnSay->setEnabled(SayEnabled && !SplitWindow && rows);
  BtnValaszt->setEnabled(SelectEnabled && rows);
  BtnPrint->setEnabled(PrintEnabled && rows);
  BtnExport->setEnabled(ExportEnabled && rows);
  Btnszuro->setEnabled(SzuroEnabled);
  BtnExtra1->setEnabled(!Extra1.isEmpty());
  BtnExtra2->setEnabled(!Extra2.isEmpty());
  Btnrefresh->setEnabled(true);
  BtnBezar->setEnabled(true);
  LabelStatus->setText(kBrowsing);
  DBGrid->setFocus();
}

// m_swallowKey stays set until the next key press reaches the grid. When a key pressed in a dialog
// the command opened, such as Enter closing the find dialog, sends its release to the grid
// afterwards, that release is dropped instead of choosing the row.
void TFormDBBrowser::BeginCommand(const QString& status) {
  LabelStatus->setText(status);
  m_swallowKey = true;
}

void TFormDBBrowser::EndCommand() {
  // The rows may have been read again: the grid stands on the dataset's row before it takes
  // the focus, since a grid without a current row takes its first one.
  if (m_model->CurrentRow() >= 0) DBGrid->selectRow(m_model->CurrentRow());
  UpdateButtons();
  DBGrid->setFocus();
}

// White while browsing, yellow while a filter is active.
void TFormDBBrowser::SetGridColor(const QColor& color) {
  QPalette palette = DBGrid->palette();
  palette.setColor(QPalette::Base, color);
  DBGrid->setPalette(palette);
}

// The data form shown modally for a new or changed row. A failed Post shows the error and the
// form again, so nothing typed is lost; its cancel cancels the row.
void TFormDBBrowser::EditRow(bool inserting) {
  BeginCommand(inserting ? QStringLiteral("Új adat felvitele") : QStringLiteral("Adat módosítása"));
  TDataSet* ds = DataSet();
  QDialog* form = DataForm;
  // With no dataset or form, or with no row to change, the command ends without opening anything.
  if (!ds || !form || (!inserting && !HasRows())) return EndCommand();
  try {
    // Clears the result the form kept from its last run.
    form->setResult(0);
    if (inserting)
      ds->Append();
    else
      ds->Edit();
  } catch (const Exception& e) {
    ReportError(e);
    return EndCommand();
  }
  // Grid and buttons stay off while the form runs; UpdateButtons, called by EndCommand, turns them
  // on again.
  DBGrid->setEnabled(false);
  PanelGombok->setEnabled(false);
  // In split mode the form is shown modeless and disabled; it is hidden and enabled here so that
  // exec shows it modally with the keyboard.
  if (form->isVisible()) form->hide();
  form->setEnabled(true);
  form->setAttribute(Qt::WA_ShowWithoutActivating, false);  // it takes the keys now
  // Accept posts unless the form has already ended the edit. A failed Post is reported, and the
  // form runs again with the dataset still in edit or insert state; reject cancels the new or
  // changed row.
  for (;;) {
    if (form->exec() != QDialog::Accepted) {
      try {
        ds->Cancel();
      } catch (const Exception& e) {
        ReportError(e);
      }
      break;
    }
    try {
      if (ds->State() == dsEdit || ds->State() == dsInsert) ds->Post();
      break;
    } catch (const Exception& e) {
      ReportError(e);
    }
  }
  // Once the edit is over, the form goes back below the list, disabled.
  if (SplitWindow) ShowSplitDataForm();
  EndCommand();
}

void TFormDBBrowser::BtnInsertClick() { EditRow(true); }
void TFormDBBrowser::BtnUpdateClick() { EditRow(false); }

void TFormDBBrowser::BtnDelClick() {
  BeginCommand(QStringLiteral("Adat törlése"));
  if (HasRows()) {
    // With DeleteDialog off, no question is asked; the question's default answer is No.
    const bool yes =
        !DeleteDialog || Ui().MessageBox(QStringLiteral("Törölni akarja ezt az adatot?"),
                                         QStringLiteral("Törlés megerősítés"),
                                         MsgType::Confirmation, mbYes | mbNo, mbNo) == mbYes;
    if (yes) {
      try {
        DataSet()->Delete();
        // The refresh reads the rows again after the delete; an exception from either call is
        // reported, and the command still ends.
        DataSet()->Refresh();
      } catch (const Exception& e) {
        ReportError(e);
      }
    }
  }
  EndCommand();
}

void TFormDBBrowser::BtnFindClick() {
  BeginCommand(QStringLiteral("Adat keresése"));
  TDataSet* ds = DataSet();
  // A caller's onFind replaces the built-in search entirely.
  if (onFind) {
    RunGuarded([this] { onFind(this); });
  } else if (m_find && ds && ds->Active() && m_find->CBmezo->currentIndex() >= 0) {
    const QRect frame = frameGeometry();
    m_find->adjustSize();
    // The dialog sits 30 pixels in from the list's left edge, with its bottom 20 pixels above the
    // list's bottom: a frame with left 100 and bottom 600 and a dialog 150 high put it at (130,
    // 430).
    m_find->move(frame.left() + 30, frame.bottom() - 20 - m_find->frameGeometry().height());
    if (m_find->exec() == QDialog::Accepted) {
      bool found = false;
      try {
        TWaitCursor wait;
        // The model is cut off while the cursor searches and is attached again on the found row
        // before the wait cursor goes.
        GridDetach detach(m_model, DBGrid);
        found = FindInDataSet(ds, m_find->CBmezo->currentIndex(), m_find->Edit1->text(),
                              m_find->Direction(), m_find->CBKisnagy->isChecked());
      } catch (const Exception& e) {
        ReportError(e);
        // The error has already been shown, so no not-found message follows.
        found = true;
      }
      if (!found) Ui().MessageBox(QStringLiteral("Nincs ilyen!"), QString(), MsgType::Information);
    }
  }
  EndCommand();
}

void TFormDBBrowser::BtnSayClick() {
  BeginCommand(QStringLiteral("Adat megtekintése"));
  QDialog* form = DataForm;
  if (form) {
    form->setResult(0);
    if (HasRows()) {
      form->exec();
      // Viewing changes nothing: what the form may have begun is dropped.
      TDataSet* ds = DataSet();
      if (ds && (ds->State() == dsEdit || ds->State() == dsInsert)) ds->Cancel();
    }
  }
  EndCommand();
}

void TFormDBBrowser::BtnValasztClick() {
  // Choosing closes the form as accepted, but only when there is a row to choose.
  if (HasRows()) accept();
}

void TFormDBBrowser::BtnPrintClick() {
  BeginCommand(QStringLiteral("Adat nyomtatása"));
  // A caller's onPrint replaces the built-in print.
  if (onPrint) {
    RunGuarded([this] { onPrint(this); });
  } else if (HasRows()) {
    try {
      bool printed = false;
      {
        GridDetach detach(m_model, DBGrid);
        // The list title is the data form's caption when there is a form, otherwise Title.
        printed = PrintDataSet(DataSet(), DataForm ? DataForm->windowTitle() : Title);
      }
      if (printed)
        Ui().MessageBox(QStringLiteral("Lista elküldve a nyomtatónak."), QString(),
                        MsgType::Information);
    } catch (const Exception& e) {
      ReportError(e);
    }
  }
  EndCommand();
}

void TFormDBBrowser::BtnExportClick() {
  BeginCommand(QStringLiteral("Adat Exportálás"));
  if (onExport) {
    RunGuarded([this] { onExport(this); });
  } else if (HasRows()) {
    const QString caption = DataForm ? DataForm->windowTitle() : Title;
    TFormDSExport dialog(this);
    dialog.DataSet = DataSet();
    dialog.Title = caption;
    dialog.EditOnev->setText(ProposedExportFileName(caption));
    // The dialog writes with the grid cut off from the data, so moving through the rows doesn't
    // update the grid.
    dialog.RunWriting = [this](const std::function<void()>& write) {
      GridDetach detach(m_model, DBGrid);
      write();
    };
    dialog.exec();
  }
  EndCommand();
}

void TFormDBBrowser::BtnszuroClick() {
  BeginCommand(QStringLiteral("Szürő feltételek megadása"));
  // Filtering works only on a TUniSQLTable; any other dataset just ends the command.
  auto* table = dynamic_cast<TUniSQLTable*>(DataSet());
  if (!table) return EndCommand();
  // The same button ends an active filter.
  if (m_filterActive) {
    EndFilter(true);
    return EndCommand();
  }
  // The table's filter settings and the caption are saved before the dialog, which is given the
  // table; EndFilter restores them.
  m_savedFilter = table->Filter();
  m_savedFiltered = table->Filtered();
  m_savedCaption = windowTitle();
  TFormDBFilter dialog(table, this);
  if (dialog.exec() == QDialog::Accepted) {
    try {
      TWaitCursor wait;
      // Closing and opening reads the rows again under the dialog's conditions.
      table->Close();
      table->Open();
      m_filterActive = true;
      Btnszuro->setText(QStringLiteral("Szürés vége"));
      Btnszuro->setToolTip(dialog.Description());
      setWindowTitle(m_savedCaption + kFilterMarker);
      SetGridColor(QColor(255, 255, 0));
    } catch (const Exception& e) {  // the table reads as before
      ReportError(e);
      // Marked active only so that EndFilter, which otherwise does nothing, restores the saved
      // filter and reads the table again.
      m_filterActive = true;
      EndFilter(true);
    }
  }
  EndCommand();
}

// Does nothing unless a filter is active. Restores the saved filter, its on/off flag, the caption
// and the white grid; reopen decides whether the rows are read again under the restored filter.
void TFormDBBrowser::EndFilter(bool reopen) {
  auto* table = dynamic_cast<TUniSQLTable*>(DataSet());
  if (!m_filterActive || !table) return;
  m_filterActive = false;
  Btnszuro->setText(QStringLiteral("Szürés"));
  Btnszuro->setToolTip(QString());
  table->SetFilter(m_savedFilter);
  table->SetFiltered(m_savedFiltered);
  setWindowTitle(m_savedCaption);
  SetGridColor(Qt::white);
  if (!reopen) return;
  try {
    TWaitCursor wait;
    table->Close();
    table->Open();
  } catch (const Exception& e) {
    ReportError(e);
  }
}

void TFormDBBrowser::BtnExtra1Click() {
  // An extra button shows an empty status while its callback runs.
  BeginCommand(QString());
  if (onExtra1) RunGuarded([this] { onExtra1(this); });
  EndCommand();
}

void TFormDBBrowser::BtnExtra2Click() {
  BeginCommand(QString());
  if (onExtra2) RunGuarded([this] { onExtra2(this); });
  EndCommand();
}

void TFormDBBrowser::BtnrefreshClick() {
  BeginCommand(QStringLiteral("Képernyő frissítés"));
  if (TDataSet* ds = DataSet()) {
    try {
      auto* sql = dynamic_cast<Tunisqldataset*>(ds);
      // What the server holds, what other workstations wrote too; a table that some form
      // closed is opened again.
      if (sql && !ds->Active())
        ds->Open();
      else if (sql)
        sql->Reopen();
      else if (ds->Active())
        ds->Refresh();
    } catch (const Exception& e) {
      ReportError(e);
    }
  }
  EndCommand();
}

void TFormDBBrowser::BtnBezarClick() { reject(); }

// Orders the table by the clicked column by closing it, setting the index fields and opening it
// again. The red title follows the click even when reopening failed. The header change covers
// every column, and qMax keeps the range valid when there are none.
void TFormDBBrowser::TitleClick(int column) {
  auto* table = dynamic_cast<TUniSQLTable*>(DataSet());
  const TField* field = m_model->FieldAt(column);
  if (!table || !field) return;
  const QString name = field->FieldName();
  try {
    TWaitCursor wait;
    table->Close();
    table->SetIndexFields(name);
    table->Open();
  } catch (const Exception& e) {
    ReportError(e);
  }
  m_sortField = name;
  m_model->SortField = name;
  emit m_model->headerDataChanged(Qt::Horizontal, 0, qMax(0, m_model->columnCount() - 1));
  // UpdateButtons also gives the focus back to the grid.
  UpdateButtons();
}

bool TFormDBBrowser::eventFilter(QObject* watched, QEvent* event) {
  // The window system framed or placed the data form below the list: both are placed again
  // with its frame as it is.
  if (watched == DataForm && m_dataFormFlagsSaved && event->spontaneous() &&
      (event->type() == QEvent::Move || event->type() == QEvent::Resize) && DataForm->isVisible() &&
      !DataForm->isModal() && !m_placeQueued) {
    // m_placeQueued lets a burst of moves and resizes queue a single placement, which the
    // zero-delay timer runs after the window system is done. Moves and resizes made by the program
    // itself are not spontaneous and queue nothing.
    m_placeQueued = true;
    QTimer::singleShot(0, this, [this] {
      m_placeQueued = false;
      if (DataForm && DataForm->isVisible() && !DataForm->isModal()) PlaceDataForm();
    });
  }
  if (watched != DBGrid ||
      (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
    return QDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const int k = key->key();
  // Only these keys are taken over; all others keep working in the grid.
  const bool command = k == Qt::Key_Insert || k == Qt::Key_F4 || k == Qt::Key_Delete ||
                       k == Qt::Key_F7 || k == Qt::Key_Return || k == Qt::Key_Enter ||
                       k == Qt::Key_F5 || k == Qt::Key_Escape;
  if (!command) return QDialog::eventFilter(watched, event);
  // The press is eaten and clears the swallow flag, so only a release whose press reached the grid
  // can run a command.
  if (event->type() == QEvent::KeyPress) {
    m_swallowKey = false;
    return true;  // the command runs on the release
  }
  // Auto-repeated releases run nothing, so a held key runs its command once.
  if (key->isAutoRepeat() || m_swallowKey) return true;
  // Each key checks the same conditions UpdateButtons uses for its button, since a disabled button
  // doesn't stop a key.
  const bool rows = HasRows();
  switch (k) {
    case Qt::Key_Insert:
      if (InsertEnabled) BtnInsertClick();
      break;
    case Qt::Key_F4:
      if (UpdateEnabled && rows) BtnUpdateClick();
      break;
    case Qt::Key_Delete:
      if (DeleteEnabled && rows) BtnDelClick();
      break;
    case Qt::Key_F7:
      if (FindEnabled) BtnFindClick();
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (SelectEnabled && rows) BtnValasztClick();
      break;
    case Qt::Key_F5:
      if (SayEnabled && !SplitWindow && rows) BtnSayClick();
      break;
    case Qt::Key_Escape:
      BtnBezarClick();
      break;
  }
  return true;
}

// On first use, the data form's own window flags are saved, it becomes a tool window with only a
// title bar, and its moves are watched; done restores all of this.
void TFormDBBrowser::ShowSplitDataForm() {
  QDialog* form = DataForm;
  if (!form) return;
  if (!m_dataFormFlagsSaved) {
    m_dataFormFlags = form->windowFlags();
    m_dataFormFlagsSaved = true;
    form->setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    form->installEventFilter(this);
  }
  // Shown below the list, it leaves the keyboard to the list.
  form->setAttribute(Qt::WA_ShowWithoutActivating);
  // While disabled, it only shows the current row; EditRow enables it for a change.
  form->setEnabled(false);
  PlaceDataForm();
  form->show();
  // Once the list stands where it opens; and as a window system that frames the two around
  // where they stand sends no event for that, again a while later with their frames as they are.
  for (int ms : {0, 200, 1000})
    QTimer::singleShot(ms, this, [this] {
      if (DataForm && DataForm->isVisible() && !DataForm->isModal()) PlaceDataForm();
    });
}

void TFormDBBrowser::PlaceDataForm() {
  // A list not yet shown has no place of its own yet.
  if (!SplitWindow || !DataForm || !isVisible()) return;
  // The list and the data form below it share the screen: the list keeps room for
  // kSplitListRows rows, the data form gets the rest (no more than its own height, no less than
  // its layout needs), and the list is moved up so that the data form fits below it.
  const QRect available = AvailableGeometry(screen());
  const QMargins listMargins = FrameMargins(this);
  const QMargins dataMargins = FrameMargins(DataForm);
  // Frames are added separately, since size() and the data form's height are client sizes without
  // title bar and border.
  const int listFrame = listMargins.top() + listMargins.bottom();
  const int dataFrame = dataMargins.top() + dataMargins.bottom();
  const int rowsNeed = height() - DBGrid->viewport()->height() +
                       kSplitListRows * DBGrid->verticalHeader()->defaultSectionSize();
  const int listLeast = qMax(minimumSizeHint().height(), rowsNeed);
  const int dataHeight =
      qMax(DataForm->minimumSizeHint().height(),
           qMin(DataForm->height(), available.height() - listLeast - listFrame - dataFrame));
  // The frames: the list's, then the data form's right under it, as wide.
  QRect list(FrameTopLeft(this), size());
  // Example: a screen area from y 0 and 1000 high, both frames 38, listLeast 360, data form 400
  // high with hint 150. Then dataHeight = max(150, min(400, 1000 - 360 - 76)) = 400 and listMost =
  // 524, so a list 460 high keeps its height. At top 300 it would end at 1236, so it moves up to
  // 1000 - 400 - 38 - 460 - 38 = 64, and the data form runs from 562 down to 1000.
  const int listMost = available.height() - dataHeight - dataFrame - listFrame;
  if (list.height() > listMost) list.setHeight(qMax(listLeast, listMost));
  const int bottom = available.y() + available.height();
  if (list.top() + list.height() + listFrame + dataHeight + dataFrame > bottom)
    list.moveTop(qMax(available.y(), bottom - dataHeight - dataFrame - list.height() - listFrame));
  PlaceFrame(this, list);
  // The data form's client width is chosen so that its outer frame is as wide as the list's.
  PlaceFrame(DataForm, QRect(list.left(), list.top() + list.height() + listFrame,
                             list.width() + listMargins.left() + listMargins.right() -
                                 dataMargins.left() - dataMargins.right(),
                             dataHeight));
}

// The data form follows the list as it moves or is resized, except while it runs modally for an
// edit.
void TFormDBBrowser::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  if (DataForm && DataForm->isVisible() && !DataForm->isModal()) PlaceDataForm();
}

void TFormDBBrowser::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (DataForm && DataForm->isVisible() && !DataForm->isModal()) PlaceDataForm();
}

// Runs on every close, accept or reject. A shown data form is hidden and enabled, and its own
// window flags and keyboard behaviour come back. The find dialog is dropped, so the next
// FormActivate builds it with the fields current then.
void TFormDBBrowser::done(int result) {
  if (QDialog* form = DataForm; form && form->isVisible() && !form->isModal()) {
    form->hide();
    form->setEnabled(true);
  }
  if (QDialog* form = DataForm; form && m_dataFormFlagsSaved) {
    form->removeEventFilter(this);
    form->setAttribute(Qt::WA_ShowWithoutActivating, false);
    form->setWindowFlags(m_dataFormFlags);
  }
  m_dataFormFlagsSaved = false;
  m_find.reset();
  if (m_filterActive) EndFilter(true);  // the table's own filter again for its next user
  QDialog::done(result);
}
