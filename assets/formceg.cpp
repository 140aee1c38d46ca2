/*
 * Lets the user edit the company's main record (name, tax number, bookkeeping mode) through
 * controls bound to the CEG table, and its calculation-precision periods through an edit grid over
 * PONTOSOK. The first show runs FormActivate. If the company table is not open yet, FormActivate
 * opens it and puts its row into editing. It then builds the grid and keeps the periods it shows
 * in m_periodsRead. Save checks the grid's dates and codes, then passes both the read and the
 * edited periods to SaveCompanyData, and copies a changed tax number into the system database.
 * Closing, through done or the destructor, drops the grid and cancels an edit that is still
 * pending.
 */
#include "formceg.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include "company_data.h"
#include "company_databases.h"
#include "data_source.h"
#include "db_combo_box.h"
#include "db_edit.h"
#include "dialog_keys.h"
#include "edit_grid.h"
#include "exceptions.h"
#include "exit_edit.h"
#include "form_setup.h"
#include "ui_services.h"
#include "uni_sql_table.h"

TFormceg::TFormceg(TUniSQLDatabase& db1, TUniSQLDatabase& db0, QWidget* parent)
    : QDialog(parent), m_db1(db1), m_db0(db0) {
  setObjectName(QStringLiteral("Formceg"));
  setWindowTitle(QStringLiteral("Cég fő adatai"));
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  Table1 = new TUniSQLTable(this);
  Table1->SetTablename(QStringLiteral("CEG"));
  TablePontosok = new TUniSQLTable(this);
  TablePontosok->SetTablename(QStringLiteral("PONTOSOK"));
  TablePontosok->SetIndexFields(QStringLiteral("PDATUM1"));
  m_source = new TDataSource(this);
  m_source->SetDataSet(Table1);

  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Cég neve:"), this), 0, 0);
  DBECEGNEV = new TDBEdit(this);
  DBECEGNEV->setObjectName(QStringLiteral("DBECEGNEV"));
  layout->addWidget(DBECEGNEV, 0, 1, 1, 2);
  layout->addWidget(new QLabel(QStringLiteral("Adószám:"), this), 1, 0);
  DBEADOSZAM = new TDBEdit(this);
  DBEADOSZAM->setObjectName(QStringLiteral("DBEADOSZAM"));
  layout->addWidget(DBEADOSZAM, 1, 1);
  layout->addWidget(new QLabel(QStringLiteral("Könyvelés módja:"), this), 2, 0);
  DBCkonyveles = new TDBComboBox(this);
  DBCkonyveles->setObjectName(QStringLiteral("DBCkonyveles"));
  DBCkonyveles->SetItems({QStringLiteral("E - Egyszeres"), QStringLiteral("K - Kettős")});
  layout->addWidget(DBCkonyveles, 2, 1);
  layout->addWidget(new QLabel(QStringLiteral("Számítási pontosság:"), this), 3, 0);
  layout->addWidget(new QLabel(QStringLiteral("N - Negyedéves\nH - Havi\n4 - Napi"), this), 3, 1);
  layout->addWidget(new QLabel(QStringLiteral("Időszak:"), this), 4, 0);
  layout->addWidget(new QLabel(QStringLiteral(" -tól                            -ig"), this), 4, 1);
  layout->addWidget(new QLabel(QStringLiteral("Pontosság"), this), 4, 2);
  ScrollBox2 = new QScrollArea(this);
  ScrollBox2->setObjectName(QStringLiteral("ScrollBox2"));
  ScrollBox2->setFocusPolicy(Qt::NoFocus);  // its cells take the focus, not the box
  ScrollBox2->setMinimumSize(260, 200);
  layout->addWidget(ScrollBox2, 5, 0, 1, 3);
  layout->addWidget(
      new QLabel(QStringLiteral("Sor törlés: CTRL+DEL    sor beszúrás: CTRL+INS"), this), 6, 0, 1,
      3);
  BtnOk = new QPushButton(QStringLiteral("&Rendben"), this);
  BtnOk->setObjectName(QStringLiteral("BtnOk"));
  BtnOk->setDefault(true);
  BtnMegsem = new QPushButton(QStringLiteral("&Mégsem"), this);
  BtnMegsem->setObjectName(QStringLiteral("BtnMegsem"));
  BtnHelp = new QPushButton(QStringLiteral("&Súgó"), this);
  BtnHelp->setObjectName(QStringLiteral("BtnHelp"));
  BtnHelp->setProperty(kHelpButtonProperty, true);
  layout->addWidget(BtnOk, 7, 0);
  layout->addWidget(BtnMegsem, 7, 1);
  layout->addWidget(BtnHelp, 7, 2);
  connect(BtnOk, &QPushButton::clicked, this, &TFormceg::BtnOkClick);
  connect(BtnMegsem, &QPushButton::clicked, this, &TFormceg::BtnMegsemClick);
  // The dialog keys call BtnOkClick, so confirming from the keyboard runs the same checks in Save
  // as the button does.
  InstallDialogKeys(this, [this] { BtnOkClick(); });

  // FormCreate
  FormSetupOwnColors(this);
  SetHelpContexts(this, 6020);
}

// FormClose also runs from done, so it can run twice. Because m_openedTable is cleared on the
// first run, Table1 is not closed a second time.
TFormceg::~TFormceg() { FormClose(); }

void TFormceg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // showEvent can run each time the dialog is shown again; this flag keeps FormActivate to the
  // first show.
  if (m_activated) return;
  m_activated = true;
  FormActivate();
}

void TFormceg::FormActivate() {
  // Cleared first, so a failed open leaves no stale number. In that case Grid is never built, and
  // Save stops at its Grid check.
  m_taxNumber.clear();
  try {
    // The row is opened and edited only when the table is not already active. m_openedTable
    // records that this form opened it, so FormClose closes only a table this form opened.
    if (!Table1->Active()) {
      Table1->SetDatabase(&m_db1);
      Table1->Open();
      EditCompanyRow(*Table1);
      m_openedTable = true;
    }
    DBECEGNEV->SetDataSource(m_source);
    DBECEGNEV->SetDataField(QStringLiteral("CEGNEV"));
    DBEADOSZAM->SetDataSource(m_source);
    DBEADOSZAM->SetDataField(QStringLiteral("ADOSZAM"));
    DBCkonyveles->SetDataSource(m_source);
    DBCkonyveles->SetDataField(QStringLiteral("KONYVELES"));
    EnsureDefaultPeriod(m_db1);
    TablePontosok->SetDatabase(&m_db1);
    TablePontosok->Open();
    TablePontosok->FieldByName(QStringLiteral("PDATUM1"))
        ->SetDisplayLabel(QStringLiteral("Dátumtól"));
    TablePontosok->FieldByName(QStringLiteral("PDATUM2"))
        ->SetDisplayLabel(QStringLiteral("Dátumig"));
    TablePontosok->FieldByName(QStringLiteral("PONTOS"))
        ->SetDisplayLabel(QStringLiteral("Pontosság"));
  } catch (const Exception& e) {
    ShowError(e.Message());
    return;
  }
  // The tax number as loaded, cleaned. Save compares the cleaned current text against it to decide
  // whether the company list must be updated.
  m_taxNumber = CleanTaxNumber(DBEADOSZAM->text());
  m_pickList = {QStringLiteral("N"), QStringLiteral("H"), QStringLiteral("4")};

  // Every column gets the same flag from the company row's state. Save likewise refuses to run
  // while the row is in browse state.
  const bool browsing = Table1->State() == dsBrowse;
  Grid = std::make_unique<TEditGrid>(ScrollBox2, TablePontosok, 10, false);
  Grid->NormalColor = QColor(0xFF, 0xFF, 0xFF);
  Grid->ReadOnlyColor = QColor(0xFF, 0xFF, 0x00);
  Grid->FontHeight = 10;
  Grid->AddColumn(QStringLiteral("PDATUM1"), 80, nullptr, browsing);
  Grid->AddColumn(QStringLiteral("PDATUM2"), 80, nullptr, browsing);
  Grid->AddColumn(QStringLiteral("PONTOS"), 50, &m_pickList, browsing);
  // Both date columns allow an empty cell and take F2 as their popup key. Missing dates are caught
  // later, at save, by PeriodMissingDate.
  for (int column : {0, 1}) {
    Grid->SetColumnAllowEmpty(column, true);
    Grid->SetColumnPopupKey(column, Qt::Key_F2);
  }
  Grid->SetColumnExit(2, [this](TExitEdit* cell) { PontosExit(cell); });
  Grid->BuildRows();
  Grid->LoadRows();
  // A snapshot of the periods as first shown. SaveCompanyData judges the user's changes against
  // it.
  m_periodsRead = GridPeriods();
  DBECEGNEV->setFocus();
}

// Upper-cases the cell, then accepts an empty code or one of the pick list's N, H and 4. For
// example "h" becomes "H" and stays, while "x" becomes "X", is reported and is cleared.
void TFormceg::PontosExit(TExitEdit* cell) {
  cell->setText(cell->text().toUpper());
  const QString code = cell->text().trimmed();
  if (code.isEmpty() || code == QStringLiteral("N") || code == QStringLiteral("H") ||
      code == QStringLiteral("4"))
    return;
  Ui().MessageBox(QStringLiteral("Hibás adat!"), QString(), MsgType::Information);
  cell->clear();
}

void TFormceg::BtnOkClick() {
  RunGuarded([this] { Save(); });
}

void TFormceg::Save() {
  BtnOk->setFocus();  // ends the current cell's editing and runs its exit check
  // A refused leave (a date that is no date) keeps the focus in its cell: nothing is saved.
  if (focusWidget() != BtnOk || !ReadyToConfirm(this)) return;
  // There is nothing to save without a grid, without an open table, or while the company row is
  // not being edited.
  if (!Grid || !Table1->Active() || Table1->State() == dsBrowse) return;

  std::vector<TPrecisionPeriod> periods = GridPeriods();
  // Focus goes to the first row that lacks a date, on the missing side. For example, row 2 with a
  // start date but no end date focuses cell (2, 1); a row with no start date focuses column 0.
  if (const int row = PeriodMissingDate(periods); row >= 0) {
    Ui().MessageBox(MissingDateMessage(row), QString(), MsgType::Information);
    Grid->Cell(row, periods[row].From.isValid() ? 1 : 0)->setFocus(Qt::OtherFocusReason);
    return;
  }
  // Every date error is shown, one box after another, before the save is abandoned.
  const QStringList errors = PeriodDateErrors(periods);
  for (const QString& e : errors) Ui().MessageBox(e, QString(), MsgType::Information);
  if (!errors.isEmpty()) return;
  // The normalised codes are written back to every non-empty row even when some code is bad, so
  // the grid shows what the save would store.
  const bool codesOk = NormalizePeriodCodes(periods);
  for (int row = 0; row <= Grid->LastRow(); ++row)
    if (!periods[row].Empty()) Grid->SetCellValue(row, 2, periods[row].Code);
  if (!codesOk) {
    Ui().MessageBox(kBadPrecisionCode, QString(), MsgType::Information);
    return;
  }

  // When the save reports a changed row, this receives the periods as the database holds them.
  std::vector<TPrecisionPeriod> now;
  try {
    SaveCompanyData(*Table1, m_periodsRead, periods, &now);
  } catch (const ERowChanged& e) {
    // The periods as they now stand with what the user changed kept, the next save judged
    // against them.
    if (!SamePeriods(now, m_periodsRead)) {
      const std::vector<TPrecisionPeriod> shown = MergePeriods(m_periodsRead, periods, now);
      for (int row = 0; row < int(shown.size()); ++row) {
        // The grid grows row by row to fit the merged list. If AddRow refuses, the remaining
        // merged periods are not shown.
        while (Grid->LastRow() < row)
          if (!Grid->AddRow()) break;
        if (Grid->LastRow() < row) break;
        Grid->SetCellValue(row, 0, shown[row].From);
        Grid->SetCellValue(row, 1, shown[row].To);
        Grid->SetCellValue(row, 2, shown[row].Code);
      }
      // Rows below the merged list are emptied, so no stale period stays on screen.
      for (int row = int(shown.size()); row <= Grid->LastRow(); ++row)
        for (int column = 0; column < 3; ++column) Grid->ClearCell(row, column);
      m_periodsRead = now;
    }
    ShowError(e.Message());
    return;
  } catch (const Exception& e) {
    ShowError(e.Message());
    return;
  }
  try {
    // The company data is already saved at this point, so a failed tax-number sync is reported and
    // the dialog still closes as accepted.
    if (CleanTaxNumber(DBEADOSZAM->text()) != m_taxNumber) SyncCompanyTaxNumber(m_db0, m_db1, true);
  } catch (const Exception& e) {
    ShowError(e.Message());
  }
  accept();
}

std::vector<TPrecisionPeriod> TFormceg::GridPeriods() const {
  std::vector<TPrecisionPeriod> periods;
  for (int row = 0; row <= Grid->LastRow(); ++row)
    periods.push_back({Grid->CellValue(row, 0).toDate(), Grid->CellValue(row, 1).toDate(),
                       Grid->CellValue(row, 2).toString()});
  return periods;
}

void TFormceg::BtnMegsemClick() {
  // A pending edit of the company row is dropped rather than posted.
  if (Table1->Active() && Table1->State() != dsBrowse) Table1->Cancel();
  reject();
}

void TFormceg::done(int result) {
  // FormClose runs before the base class closes, so the grid and tables are released whichever way
  // the dialog ends.
  FormClose();
  QDialog::done(result);
}

void TFormceg::FormClose() {
  Grid.reset();
  TablePontosok->Close();
  if (Table1->Active() && Table1->State() != dsBrowse) Table1->Cancel();
  if (m_openedTable) {
    Table1->Close();
    m_openedTable = false;
  }
}
