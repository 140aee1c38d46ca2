/*
 * Builds a grid of edit controls on a scroll box, one column per table field, and loads and saves
 * the table records that match a set of key values. AddColumn picks the cell kind from the field
 * type (CE numeric, DE date, CB pick list, ME masked text) and creates the row 0 cell. BuildRows
 * and AddRow add rows up to MaxRow, and each cell is tagged with its row and column. LoadRows
 * fills the cells from the filtered, ordered table. SaveRows deletes the matching records and
 * appends each non-empty row in one transaction.
 */
#include "edit_grid.h"

#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>

#include "beep.h"
#include "currency_edit.h"
#include "date_edit.h"
#include "edit_mask.h"
#include "field.h"
#include "format_settings.h"
#include "select1.h"
#include "transaction.h"
#include "ui_services.h"
#include "uni_sql_query.h"
#include "uni_sql_table.h"

namespace {
// Numbers pick-list cells across all grids, so that each Tselect1 gets a name of its own.
int g_select1Counter = 0;

// Dynamic properties set on every cell. The event filter reads the row and column back from them,
// and the column property also marks a widget as a grid cell for the constructor's cleanup.
const char* const kRowProperty = "Tag";
const char* const kColumnProperty = "GridColumn";

// The control before box in its window's tab order, outside box.
QWidget* TabBefore(QWidget* box) {
  // Walks backwards through the focus chain until it wraps round to box, counting only widgets
  // that Tab can reach. Returns null when none is found.
  for (QWidget* w = box->previousInFocusChain(); w && w != box; w = w->previousInFocusChain())
    if ((w->focusPolicy() & Qt::TabFocus) && !box->isAncestorOf(w)) return w;
  return nullptr;
}

// A column that takes an empty date shows the stored empty date (1900.01.01) as empty.
QDate ShownDate(const QDate& stored, bool allowEmpty) {
  // For example 1900.01.01 or an earlier date shows as empty when allowEmpty is set, and a later
  // date shows as stored.
  return allowEmpty && stored.isValid() && stored <= QDate(1900, 1, 1) ? QDate() : stored;
}

// A one-character string field is handled as a flag, stored as 'I' for true and 'N' for false.
bool isFlag(const TField* field) { return field->DataType() == ftString && field->Size() == 1; }

bool flagValue(const QVariant& value) {
  if (value.typeId() == QMetaType::Bool) return value.toBool();
  // Strings are compared trimmed and upper-cased, so ' i ' is true, while 'N' or an empty value is
  // false.
  return value.toString().trimmed().toUpper() == QLatin1String("I");
}
}  // namespace

TEditGrid::TEditGrid(QScrollArea* scrollBox, TUniSQLTable* dataSet, int rows, bool readOnly)
    : QObject(nullptr),
      m_scrollBox(scrollBox),
      m_dataSet(dataSet),
      m_rows(rows),
      m_readOnly(readOnly),
      m_lastRow(qBound(0, rows, int(MaxRow))),
      m_cells(MaxRow + 1) {
  // Every slot starts null, so code can test whether the cell of a row not yet built exists.
  for (auto& row : m_cells) row.fill(nullptr);
  m_contents = scrollBox->widget();
  if (!m_contents) {
    m_contents = new QWidget;
    scrollBox->setWidget(m_contents);
  }
  // Not widget-resizable: UpdateContentsSize sets the contents size itself, so the box scrolls
  // over every row.
  scrollBox->setWidgetResizable(false);
  // The scroll box is cleared of its controls, but the cells of another grid on it are that
  // grid's to free: deleting them here would free them twice.
  for (QWidget* old : m_contents->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!old->property(kColumnProperty).isValid()) delete old;
}

TEditGrid::~TEditGrid() {
  if (!m_contents) return;
  for (auto& row : m_cells)
    for (TExitEdit*& cell : row) {
      // Each cell is deleted and its slot nulled; null slots are harmless to delete.
      delete cell;
      cell = nullptr;
    }
}

QWidget* TEditGrid::Cell(int row, int column) const {
  // A row or column out of range gives null, and so does a slot whose row has not been built.
  if (row < 0 || row > MaxRow || column < 0 || column >= ColumnCount()) return nullptr;
  return m_cells[row][column];
}

QString TEditGrid::Kind(int column) const { return m_columns[column].kind; }

void TEditGrid::AddColumn(const QString& fieldName, int width, const QStringList* pickList,
                          bool readOnly) {
  // Columns beyond MaxColumns are ignored without notice.
  if (ColumnCount() >= MaxColumns) return;
  const TField* field = m_dataSet->FieldByName(fieldName);
  Column column;
  column.fieldName = field->FieldName();
  column.width = width;
  column.readOnly = readOnly;
  // Columns are laid left to right with a 5-pixel gap: widths 80 and 60 place the first at 5 and
  // the second at 90.
  if (!m_columns.empty())
    column.left = m_columns.back().left + m_columns.back().width + 5;
  else
    column.left = 5;
  switch (field->DataType()) {
    case ftInteger:
      column.kind = QStringLiteral("CE");
      column.displayFormat = QStringLiteral("0;-0");
      break;
    case ftFloat:
      column.kind = QStringLiteral("CE");
      break;
    case ftDate:
      column.kind = QStringLiteral("DE");
      break;
    default:
      if (pickList) {
        column.kind = QStringLiteral("CB");
        column.pickList = *pickList;
      } else {
        column.kind = QStringLiteral("ME");
        column.editMask = field->EditMask();
      }
  }
  m_columns.push_back(column);
  // The row 0 cell is created at once, and its fresh text (an empty mask in a masked column) is
  // kept as emptyText for RowEmpty to compare against.
  TExitEdit* cell = CreateCell(0, ColumnCount() - 1);
  m_columns.back().emptyText = cell->text();
  // A date column is at least as wide as a whole date and its calendar button.
  if (column.kind == QLatin1String("DE") && cell->sizeHint().width() > column.width) {
    m_columns.back().width = cell->sizeHint().width();
    cell->resize(m_columns.back().width, cell->height());
  }
  UpdateContentsSize();
}

TExitEdit* TEditGrid::CreateCell(int row, int columnIndex) {
  Column& column = m_columns[columnIndex];
  TExitEdit* cell = nullptr;
  // Names read kind, row, an underscore and the column, as in DE3_1; pick-list cells are renamed
  // below from the global counter.
  QString name = column.kind + QString::number(row) + u'_' + QString::number(columnIndex);
  if (column.kind == QLatin1String("CE")) {
    auto* edit = new TCurrencyEdit(m_contents);
    if (!column.displayFormat.isEmpty()) edit->SetDisplayFormat(column.displayFormat);
    cell = edit;
  } else if (column.kind == QLatin1String("DE")) {
    cell = new TdateEdit(m_contents);
  } else if (column.kind == QLatin1String("CB")) {
    auto* edit = new Tselect1(m_contents);
    for (const QString& entry : column.pickList) edit->AddItem(entry, entry);
    name = QStringLiteral("Select1%1").arg(++g_select1Counter);
    cell = edit;
  } else {
    cell = new TExitEdit(m_contents);
    cell->setInputMask(QtInputMask(column.editMask));
  }
  cell->setObjectName(name);
  cell->setProperty(kRowProperty, row);
  cell->setProperty(kColumnProperty, columnIndex);
  QFont font = cell->font();
  font.setPointSize(FontHeight);
  cell->setFont(font);
  const bool readOnly = m_readOnly || column.readOnly;
  cell->setReadOnly(readOnly);
  // Read-only cells take focus only by a click, so Tab passes them by.
  cell->setFocusPolicy(readOnly ? Qt::ClickFocus : Qt::StrongFocus);
  QPalette palette = cell->palette();
  palette.setColor(QPalette::Base, readOnly ? ReadOnlyColor : NormalColor);
  palette.setColor(QPalette::Text, FontColor);
  cell->setPalette(palette);
  // Row 0 sets the column's height: pick lists use the font height plus 3 or their minimum height,
  // whichever is larger, and other kinds use their size hint. Later rows reuse that height.
  if (row == 0)
    column.height = column.kind == QLatin1String("CB")
                        ? qMax(cell->fontMetrics().height() + 3, cell->minimumSizeHint().height())
                        : cell->sizeHint().height();
  // With a row height of 24, row 2 starts at 24 * 2 + 5 = 53.
  cell->setGeometry(column.left, RowHeight() * row + 5, column.width, column.height);
  ApplyColumn(cell, columnIndex);
  // Pick-list cells get no filter, so Tab, Ctrl+Del, Ctrl+Ins and the arrows there keep the
  // control's own handling.
  if (column.kind != QLatin1String("CB")) cell->installEventFilter(this);
  // The handler is looked up by column when the cell exits, so SetColumnExit also reaches cells
  // created before it.
  connect(cell, &TExitEdit::exited, this, [this, cell, columnIndex] {
    if (m_columns[columnIndex].onExit) m_columns[columnIndex].onExit(cell);
  });
  // Tab goes through the cells row by row, also through rows added later; the first cell
  // follows the scroll box, so the grid is reached where it stands among the form's fields.
  QWidget* before = TabBefore(m_scrollBox);
  if (columnIndex > 0)
    before = m_cells[row][columnIndex - 1];
  else if (row > 0)
    before = m_cells[row - 1][ColumnCount() - 1];
  // With no control before the scroll box, the first cell keeps its default place in the tab
  // order.
  if (before) QWidget::setTabOrder(before, cell);
  m_cells[row][columnIndex] = cell;
  cell->show();
  return cell;
}

void TEditGrid::ApplyColumn(TExitEdit* cell, int column) {
  // Only date cells take these column settings; the other kinds ignore them.
  if (auto* date = qobject_cast<TdateEdit*>(cell)) {
    date->SetAllowEmpty(m_columns[column].allowEmpty);
    date->SetPopupKey(m_columns[column].popupKey);
  }
}

void TEditGrid::SetColumnExit(int column, std::function<void(TExitEdit*)> handler) {
  m_columns[column].onExit = std::move(handler);
}

void TEditGrid::SetColumnAllowEmpty(int column, bool allowEmpty) {
  m_columns[column].allowEmpty = allowEmpty;
  // Each built row of the column is updated, so the setting holds for old and new cells alike.
  for (int row = 0; row <= MaxRow; ++row)
    if (m_cells[row][column]) ApplyColumn(m_cells[row][column], column);
}

void TEditGrid::SetColumnPopupKey(int column, Qt::Key key) {
  m_columns[column].popupKey = key;
  for (int row = 0; row <= MaxRow; ++row)
    if (m_cells[row][column]) ApplyColumn(m_cells[row][column], column);
}

void TEditGrid::AddKeyField(const QString& fieldName, const QVariant& value) {
  // Key fields share the MaxColumns limit, and the extra ones are dropped.
  if (m_keys.size() >= MaxColumns) return;
  m_keys.push_back({fieldName, value});
}

int TEditGrid::RowHeight() const {
  int height = 0;
  for (const Column& column : m_columns) height = qMax(height, column.height);
  // The tallest column plus 2 pixels: heights 20 and 22 give 24.
  return height + 2;
}

void TEditGrid::UpdateContentsSize() {
  if (!m_contents) return;
  int right = 5;
  // The loop leaves right at the last column's edge plus 5. The height covers every row up to the
  // highest row whose first cell exists.
  for (const Column& column : m_columns) right = column.left + column.width + 5;
  int lastRow = 0;
  for (int row = 0; row <= MaxRow; ++row)
    if (ColumnCount() > 0 && m_cells[row][0]) lastRow = row;
  m_contents->resize(right, RowHeight() * (lastRow + 1) + 5);
}

void TEditGrid::BuildRows() {
  // Row 0 already exists from AddColumn. The loop adds up to m_rows + 1 more rows and stops early
  // at MaxRow, so m_rows = 3 leaves rows 0 to 4.
  m_lastRow = 0;
  for (int i = 0; i <= m_rows && AddRow(); ++i) {
  }
}

bool TEditGrid::AddRow() {
  // Returns false once MaxRow is reached. Otherwise it creates a cell for every column and grows
  // the contents.
  if (m_lastRow >= MaxRow) return false;
  ++m_lastRow;
  for (int column = 0; column < ColumnCount(); ++column) CreateCell(m_lastRow, column);
  UpdateContentsSize();
  return true;
}

QString TEditGrid::KeyFilter() const {
  QStringList parts;
  for (const KeyField& key : m_keys) {
    const TField* field = m_dataSet->FindField(key.fieldName);
    // A key whose field is not found is treated as a string.
    const TFieldType type = field ? field->DataType() : ftString;
    QString condition = key.fieldName;
    // Each key becomes one condition, and the conditions are joined with 'and'. A true flag gives
    // FIELD='I' and a false one gives FIELD<>'I', so 'N' and other values match too. Other keys
    // are written by type, with strings quoted by the database.
    if (field && isFlag(field)) {
      condition += flagValue(key.value) ? QStringLiteral("='I'") : QStringLiteral("<>'I'");
    } else if (type == ftInteger) {
      condition += u'=' + QString::number(key.value.toLongLong());
    } else if (type == ftFloat) {
      condition += u'=' + FloatToSQL(key.value.toDouble());
    } else if (type == ftDate) {
      condition += u'=' + DateToSQL(key.value.toDate());
    } else {
      condition += u'=' + m_dataSet->Database()->QuotedString(key.value.toString());
    }
    parts << condition;
  }
  return parts.join(QStringLiteral(" and "));
}

QVariant TEditGrid::CellValue(int row, int column) const {
  TExitEdit* cell = m_cells[row][column];
  // Numeric cells give a double and date cells a QDate, which is null when the cell is empty or
  // holds no date. Other cells give their raw text.
  if (auto* amount = qobject_cast<TCurrencyEdit*>(cell)) return amount->Value();
  if (auto* date = qobject_cast<TdateEdit*>(cell)) return date->Value();
  return cell->text();
}

void TEditGrid::SetCellValue(int row, int column, const QVariant& value) {
  TExitEdit* cell = m_cells[row][column];
  if (auto* amount = qobject_cast<TCurrencyEdit*>(cell)) {
    amount->SetValue(value.toDouble());
    // The text is set again through the display format, so the value shows formatted right away.
    amount->setText(FormatFloat(amount->DisplayFormat(), amount->Value()));
  } else if (auto* date = qobject_cast<TdateEdit*>(cell)) {
    date->SetValue(value.toDate());
  } else {
    cell->setText(value.toString());
    // A pick list also selects the entry whose code is the value; when no code matches, indexOf
    // gives -1.
    if (auto* pick = qobject_cast<Tselect1*>(cell))
      pick->SetSelectedIndex(pick->Codes().indexOf(value.toString()));
  }
}

void TEditGrid::ClearCell(int row, int column) {
  const QString& kind = m_columns[column].kind;
  if (kind == QLatin1String("CE"))
    SetCellValue(row, column, 0.0);
  else if (kind == QLatin1String("DE"))
    SetCellValue(row, column, QDate());
  else
    SetCellValue(row, column, QString());
}

bool TEditGrid::RowEmpty(int row) const {
  for (int column = 0; column < ColumnCount(); ++column) {
    TExitEdit* cell = m_cells[row][column];
    if (auto* amount = qobject_cast<TCurrencyEdit*>(cell)) {
      // Amounts within 0.001 of zero count as empty.
      if (std::fabs(amount->Value()) > 0.001) return false;
    } else if (auto* date = qobject_cast<TdateEdit*>(cell)) {
      // Dates are compared as text. The blanks of an empty mask sort before digits, and 1900.01.01
      // itself is not greater, so both count as empty, as does the date an emptied date edit
      // stores.
      if (date->Text() > QLatin1String("1900.01.01")) return false;
    } else if (cell->text().trimmed() != m_columns[column].emptyText.trimmed()) {
      return false;
    }
  }
  return true;
}

void TEditGrid::ResetRows() {
  for (int row = 0; row <= m_lastRow; ++row)
    for (int column = 0; column < ColumnCount(); ++column) ClearCell(row, column);
}

void TEditGrid::SetReadOnly() {
  // Also sets m_readOnly, so rows added later are locked by CreateCell and the key filter refuses
  // row changes.
  m_readOnly = true;
  for (int row = 0; row <= m_lastRow; ++row)
    for (int column = 0; column < ColumnCount(); ++column) {
      TExitEdit* cell = m_cells[row][column];
      cell->setReadOnly(true);
      cell->setFocusPolicy(Qt::ClickFocus);
      QPalette palette = cell->palette();
      palette.setColor(QPalette::Base, ReadOnlyColor);
      cell->setPalette(palette);
    }
}

void TEditGrid::LoadRows() {
  // The table is opened before KeyFilter runs, because KeyFilter's FindField calls look up the
  // field types.
  if (!m_dataSet->Active()) m_dataSet->Open();
  const QString filter = KeyFilter();
  m_overflow = false;
  // Every built row is cleared before loading, so rows the table no longer has show empty.
  ResetRows();
  m_dataSet->Close();
  m_dataSet->SetFilter(filter);
  m_dataSet->SetFiltered(!filter.isEmpty());
  // With an order field, the index makes the rows load in the order SaveRows numbered them.
  if (!m_orderField.isEmpty()) m_dataSet->SetIndexFields(m_orderField);
  m_dataSet->Open();
  int row = 0;
  for (m_dataSet->First(); !m_dataSet->Eof(); m_dataSet->Next(), ++row) {
    // A table the grid cannot hold whole is shown, not saved: saving would lose the rest.
    if (row > MaxRow) {
      // m_overflow then makes SaveRows refuse until the next load.
      m_overflow = true;
      SetReadOnly();
      break;
    }
    // Rows are added as the table needs them.
    if (row > m_lastRow) AddRow();
    for (int column = 0; column < ColumnCount(); ++column) {
      const TField* field = m_dataSet->FieldByName(m_columns[column].fieldName);
      const QString& kind = m_columns[column].kind;
      // Dates that stand for empty are shown empty in columns that allow an empty date.
      if (kind == QLatin1String("CE"))
        SetCellValue(row, column, field->AsFloat());
      else if (kind == QLatin1String("DE"))
        SetCellValue(row, column, ShownDate(field->AsDate(), m_columns[column].allowEmpty));
      else
        SetCellValue(row, column, field->AsString());
    }
  }
}

bool TEditGrid::SaveRows() {
  // A table only partly shown is refused with a message before anything is deleted.
  if (m_overflow) {
    Ui().MessageBox(QStringLiteral("A táblázat 151-nél több sort tartalmaz, nem menthető!"),
                    QStringLiteral("Hiba"), MsgType::Error, mbOK);
    return false;
  }
  TUniSQLDatabase& database = *m_dataSet->Database();
  const QString filter = KeyFilter();
  const auto reopen = [this] {
    m_dataSet->Close();
    m_dataSet->Open();
  };
  try {
    // The delete and every append run in one transaction, which is committed only after the last
    // Post.
    TTransaction transaction(database);
    m_dataSet->Close();
    // Every record matching the keys is deleted first, or the whole table when there are no keys;
    // the rows are then written anew.
    QString deletion = QStringLiteral("DELETE FROM ") + m_dataSet->Tablename();
    if (!filter.isEmpty()) deletion += QStringLiteral(" WHERE ") + filter;
    RunStatements(database, deletion);
    m_dataSet->SetFilter(filter);
    m_dataSet->SetFiltered(!filter.isEmpty());
    m_dataSet->Open();
    int saved = 0;
    for (int row = 0; row <= m_lastRow; ++row) {
      // Empty rows are skipped, so gaps close up: with rows 0 and 2 filled, two records are saved.
      if (RowEmpty(row)) continue;
      m_dataSet->Append();
      for (int column = 0; column < ColumnCount(); ++column) {
        TField* field = m_dataSet->FieldByName(m_columns[column].fieldName);
        const QVariant value = CellValue(row, column);
        switch (field->DataType()) {
          case ftInteger:
            // Integer fields take the cell value rounded, so 2.5 is stored as 3.
            field->SetAsInteger(qRound64(value.toDouble()));
            break;
          case ftFloat:
            field->SetAsFloat(value.toDouble());
            break;
          case ftDate:
            field->SetAsDate(value.toDate());
            break;
          default:
            field->SetAsString(value.toString());
        }
      }
      // Key fields are set on every record so that it matches the filter on the next load; flags
      // are stored as 'I' or 'N'.
      for (const KeyField& key : m_keys) {
        TField* field = m_dataSet->FieldByName(key.fieldName);
        if (isFlag(field))
          field->SetAsString(flagValue(key.value) ? QStringLiteral("I") : QStringLiteral("N"));
        else
          field->SetValue(key.value);
      }
      // The order field numbers the saved records 0, 1, 2 and so on without gaps, counting only
      // non-empty rows.
      if (!m_orderField.isEmpty()) m_dataSet->FieldByName(m_orderField)->SetAsInteger(saved);
      m_dataSet->Post();
      ++saved;
    }
    transaction.Commit();
  } catch (...) {
    // The transaction has rolled back: show the rows as they are again.
    if (m_dataSet->State() == dsInsert || m_dataSet->State() == dsEdit) m_dataSet->Cancel();
    // A failing reopen is swallowed, so that the original error is the one rethrown.
    try {
      reopen();
    } catch (...) {
    }
    throw;
  }
  // Reopening after the commit refreshes the dataset with the saved records.
  reopen();
  return true;
}

void TEditGrid::DeleteRow(int row) {
  // Each row below moves up by one and the last row is then cleared: deleting row 1 of rows 0 to 3
  // copies row 2 to 1 and row 3 to 2, then clears row 3.
  for (int r = row; r < m_lastRow; ++r)
    for (int column = 0; column < ColumnCount(); ++column)
      SetCellValue(r, column, CellValue(r + 1, column));
  for (int column = 0; column < ColumnCount(); ++column) ClearCell(m_lastRow, column);
}

bool TEditGrid::InsertRow(int row) {
  // The last row's values are kept: it moves into a new row when it holds any.
  if (!RowEmpty(m_lastRow) && !AddRow()) {
    // When the last row is full and MaxRow is reached, nothing moves.
    Beep(m_scrollBox);
    return false;
  }
  // Rows from row onward shift down by one. The last row is overwritten only when it was empty,
  // and then row itself is cleared.
  for (int r = m_lastRow; r > row; --r)
    for (int column = 0; column < ColumnCount(); ++column)
      SetCellValue(r, column, CellValue(r - 1, column));
  for (int column = 0; column < ColumnCount(); ++column) ClearCell(row, column);
  return true;
}

bool TEditGrid::eventFilter(QObject* watched, QEvent* event) {
  // Only key presses are handled; every other event goes on as usual.
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  auto* cell = qobject_cast<TExitEdit*>(watched);
  if (!cell) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  const int row = cell->property(kRowProperty).toInt();
  const int column = cell->property(kColumnProperty).toInt();
  // The keypad flag is masked out, so the keypad arrows and keypad Ins and Del act like the main
  // keys.
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
  // A grid that only shows its rows takes no key that adds, deletes or moves them.
  const bool fixed = m_readOnly || cell->isReadOnly();
  switch (key->key()) {
    case Qt::Key_Tab:
      // Seen before the focus chain takes the Tab: the new row is there to move into.
      if (!fixed && modifiers == Qt::NoModifier && row == m_lastRow && m_lastRow < MaxRow) {
        m_scrollBox->setUpdatesEnabled(false);
        AddRow();
        m_scrollBox->setUpdatesEnabled(true);
      }
      // Returning false lets Tab go on along the focus chain.
      return false;
    case Qt::Key_Delete:
      // Delete alone edits the text. Ctrl+Delete deletes the row, and the key is consumed even in
      // a fixed grid.
      if (modifiers != Qt::ControlModifier) return false;
      if (!fixed) DeleteRow(row);
      return true;
    case Qt::Key_Insert:
      if (modifiers != Qt::ControlModifier) return false;
      if (!fixed) InsertRow(row);
      return true;
    case Qt::Key_Up:
      if (modifiers != Qt::NoModifier) return false;
      // Up and Down are consumed even in the first and last row. They move to the same column one
      // row away, even into a read-only cell.
      if (row > 0) m_cells[row - 1][column]->setFocus(Qt::OtherFocusReason);
      return true;
    case Qt::Key_Down:
      if (modifiers != Qt::NoModifier) return false;
      if (row < m_lastRow) m_cells[row + 1][column]->setFocus(Qt::OtherFocusReason);
      return true;
    default:
      return false;
  }
}
