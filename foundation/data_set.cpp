/*
 * Implements the shared machinery of every dataset: the state, the cursor (m_row with the Bof and
 * Eof flags), the edit buffer and the field list, while a concrete dataset supplies the storage
 * through the Internal virtuals. Every cursor move first calls CheckBrowseMode, which posts a
 * modified edit buffer or cancels an unmodified one. Each change reaches the data sources through
 * DataEvent and the user's handlers through Fire. The display-row methods let a grid read any row
 * without moving the cursor, through a one-row peek cache that is dropped whenever the stored rows
 * may have changed.
 */
#include "data_set.h"

#include <algorithm>

#include "data_source.h"
#include "exceptions.h"

namespace {

// Every failed precondition in this file raises through here as an EDatabaseError carrying only
// the message.
[[noreturn]] void Raise(const QString& message) { throw EDatabaseError(message); }

}  // namespace

TDataSet::TDataSet(QObject* owner) : QObject(owner) {}

TDataSet::~TDataSet() {
  // Loops over a copy, so a source that leaves m_sources during the call cannot disturb the loop.
  const auto sources = m_sources;
  for (TDataSource* source : sources) source->SetDataSet(nullptr);
}

void TDataSet::SetActive(bool active) {
  if (active)
    Open();
  else
    Close();
}

void TDataSet::Open() {
  if (Active()) return;
  Fire(BeforeOpen);
  BeginFields();
  // On any failure the fields and buffer are dropped and the storage is closed before rethrowing;
  // m_state was never set, so the dataset stays inactive.
  try {
    InternalOpen();
    // With 3 rows the cursor starts at row 0 with Bof set and Eof clear; with no rows it is -1 and
    // both flags are set.
    m_row = InternalRecordCount() > 0 ? 0 : -1;
    m_insertRow = -1;
    m_bof = true;
    m_eof = m_row < 0;
    m_modified = false;
    InvalidatePeek();
    ReadCurrent();
  } catch (...) {
    m_fields.clear();
    m_record.clear();
    m_hasRecord = false;
    m_row = -1;
    InternalClose();
    throw;
  }
  SetState(dsBrowse);
  Fire(AfterOpen);
  // AfterScroll fires only when there is a current record to show.
  if (m_hasRecord) Fire(AfterScroll);
}

void TDataSet::Close() {
  if (!Active()) return;
  Fire(BeforeClose);
  CloseOnDestroy();
  Fire(AfterClose);
}

void TDataSet::CloseOnDestroy() {
  // m_state is set directly rather than through SetState, and the single UpdateState goes out only
  // after the storage is closed.
  if (!Active()) return;
  // Pending edits are dropped, as closing always did.
  m_fields.clear();
  m_hasRecord = false;
  m_row = m_insertRow = -1;
  m_bof = m_eof = true;
  m_modified = false;
  m_record.clear();
  m_oldRecord.clear();
  InvalidatePeek();
  m_state = dsInactive;
  InternalClose();
  DataEvent(TDataEvent::UpdateState);
}

int TDataSet::RecordCount() const { return Active() ? InternalRecordCount() : 0; }

int TDataSet::RecNo() const {
  if (!Active()) return 0;
  // While inserting, the position is that of the new row, not of the row the cursor was on.
  if (m_state == dsInsert) return m_insertRow + 1;
  return m_row + 1;
}

void TDataSet::First() {
  CheckActive();
  CheckBrowseMode();
  // BeforeScroll and AfterScroll fire even when there are no rows.
  Fire(BeforeScroll);
  const int n = RecordCount();
  m_row = n > 0 ? 0 : -1;
  m_bof = true;
  m_eof = n == 0;
  ReadCurrent();
  DataEvent(TDataEvent::DataSetScroll);
  Fire(AfterScroll);
}

void TDataSet::Last() {
  CheckActive();
  CheckBrowseMode();
  Fire(BeforeScroll);
  const int n = RecordCount();
  // With no rows m_row becomes -1 and both flags end up set.
  m_row = n - 1;
  m_eof = true;
  m_bof = n == 0;
  ReadCurrent();
  DataEvent(TDataEvent::DataSetScroll);
  Fire(AfterScroll);
}

void TDataSet::Next() { MoveBy(1); }
void TDataSet::Prior() { MoveBy(-1); }

int TDataSet::MoveBy(int distance) {
  CheckActive();
  CheckBrowseMode();
  Fire(BeforeScroll);
  int moved = 0;
  // A move towards an end already reached does nothing, but the scroll events still fire.
  if ((distance > 0 && !m_eof) || (distance < 0 && !m_bof)) {
    const int n = RecordCount();
    m_bof = m_eof = false;
    int target = m_row + distance;
    // With 5 rows at row 3, MoveBy(4) aims at 7, stops at 4, sets Eof and returns 1; MoveBy(-10)
    // from row 2 stops at 0, sets Bof and returns -2.
    if (target >= n) {
      target = n - 1;
      m_eof = true;
    }
    if (target < 0) {
      target = n > 0 ? 0 : -1;
      m_bof = true;
    }
    moved = target - m_row;
    m_row = target;
    if (moved != 0) {
      ReadCurrent();
      DataEvent(TDataEvent::DataSetScroll);
    }
  }
  Fire(AfterScroll);
  return moved;
}

void TDataSet::SetRecNo(int recNo) {
  CheckActive();
  if (recNo < 1 || recNo > RecordCount()) return;
  CheckBrowseMode();
  // The count is checked again because posting or cancelling in CheckBrowseMode can change it.
  if (recNo > RecordCount()) return;
  Fire(BeforeScroll);
  m_row = recNo - 1;
  m_bof = m_eof = false;
  ReadCurrent();
  DataEvent(TDataEvent::DataSetScroll);
  Fire(AfterScroll);
}

TBookmark TDataSet::GetBookmark() const {
  if (!Active() || !m_hasRecord || m_state == dsInsert) return {};
  return InternalBookmark(m_row);
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark) const {
  return Active() && bookmark.IsValid() && InternalBookmarkRow(bookmark) >= 0;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
  CheckActive();
  CheckBrowseMode();
  const int row = bookmark.IsValid() ? InternalBookmarkRow(bookmark) : -1;
  // A gone row raises before any scroll event fires.
  if (row < 0) Raise(QStringLiteral("No record"));
  Fire(BeforeScroll);
  m_row = row;
  m_bof = m_eof = false;
  ReadCurrent();
  DataEvent(TDataEvent::DataSetScroll);
  Fire(AfterScroll);
}

void TDataSet::Append() { BeginInsert(-1); }
// An empty dataset has m_row -1, which becomes position 0.
void TDataSet::Insert() { BeginInsert(std::max(m_row, 0)); }

void TDataSet::BeginInsert(int row) {
  CheckActive();
  CheckBrowseMode();
  CheckCanModify();
  Fire(BeforeInsert);
  Fire(BeforeScroll);
  // -1 means after the last row, so Append on 4 rows places the new row at 4; larger positions are
  // clamped the same way.
  m_insertRow = row < 0 ? RecordCount() : std::min(row, RecordCount());
  // The buffer gets each field's empty value; an empty m_oldRecord marks that no stored values lie
  // behind it.
  EmptyRecord(m_record);
  m_oldRecord.clear();
  m_hasRecord = true;
  m_modified = false;
  m_bof = m_eof = false;
  SetState(dsInsert);
  DataEvent(TDataEvent::DataSetChange);
  Fire(AfterInsert);
  Fire(AfterScroll);
}

void TDataSet::Edit() {
  CheckActive();
  if (m_state == dsEdit || m_state == dsInsert) return;
  // Editing an empty dataset starts an insert instead, and needs no BeforeEdit.
  if (RecordCount() == 0) {
    Insert();
    return;
  }
  CheckCanModify();
  Fire(BeforeEdit);
  InternalEdit();
  // This snapshot is what CurrentRowReadAgain compares against to tell untouched fields from typed
  // ones.
  m_oldRecord = m_record;
  m_modified = false;
  SetState(dsEdit);
  DataEvent(TDataEvent::RecordChange);
  Fire(AfterEdit);
}

void TDataSet::Post() {
  CheckActive();
  // Lets linked controls write their text first; it also raises when the dataset is not editing.
  UpdateRecord();
  Fire(BeforePost);
  const bool inserting = m_state == dsInsert;
  const int row = inserting ? m_insertRow : m_row;
  // If this raises, nothing below runs, so the state, the buffer and m_insertRow stay as they
  // were.
  InternalPost(m_record, row, inserting);
  // After an insert the new row becomes the current one.
  m_row = row;
  m_insertRow = -1;
  m_modified = false;
  m_oldRecord.clear();
  m_bof = m_eof = false;
  InvalidatePeek();
  ReadCurrent();
  SetState(dsBrowse);
  DataEvent(TDataEvent::DataSetChange);
  Fire(AfterPost);
}

void TDataSet::Cancel() {
  if (m_state != dsEdit && m_state != dsInsert) return;
  Fire(BeforeCancel);
  m_insertRow = -1;
  m_modified = false;
  m_oldRecord.clear();
  // An insert never moved m_row, so this reloads the row the cursor was on before.
  ReadCurrent();
  if (RecordCount() == 0) m_bof = m_eof = true;
  SetState(dsBrowse);
  DataEvent(TDataEvent::DataSetChange);
  Fire(AfterCancel);
}

void TDataSet::Delete() {
  CheckActive();
  // Deleting the row being inserted only drops it.
  if (m_state == dsInsert) {
    Cancel();
    return;
  }
  if (RecordCount() == 0)
    Raise(QStringLiteral("Cannot perform this operation on an empty dataset"));
  CheckCanModify();
  Fire(BeforeDelete);
  Fire(BeforeScroll);
  InternalDelete(m_row);
  const int n = RecordCount();
  // Deleting the last of 3 rows (row 2) leaves the cursor on row 1; deleting the only row leaves
  // -1 with both flags set.
  m_row = std::min(m_row, n - 1);
  m_bof = m_eof = n == 0;
  m_modified = false;
  m_oldRecord.clear();
  InvalidatePeek();
  ReadCurrent();
  SetState(dsBrowse);
  DataEvent(TDataEvent::DataSetChange);
  Fire(AfterDelete);
  Fire(AfterScroll);
}

void TDataSet::Refresh() {
  CheckActive();
  CheckBrowseMode();
  InternalRefresh();
  // The position is kept but clamped to the rows now held.
  m_row = std::min(m_row, RecordCount() - 1);
  if (m_row < 0 && RecordCount() > 0) m_row = 0;
  InvalidatePeek();
  ReadCurrent();
  DataEvent(TDataEvent::DataSetChange);
}

void TDataSet::CurrentRowReadAgain(const TRecord& stored) {
  // The peek cache is dropped in every state; while inserting nothing else changes.
  InvalidatePeek();
  if (m_state == dsBrowse) {
    ReadCurrent();
    DataEvent(TDataEvent::DataSetChange);
    return;
  }
  if (m_state != dsEdit) return;
  for (size_t i = 0; i < m_fields.size() && i < stored.size(); ++i)
    if (i >= m_oldRecord.size() || m_fields[i]->SameValue(m_record[i], m_oldRecord[i]))
      m_record[i] = stored[i];
  m_oldRecord = stored;
  DataEvent(TDataEvent::RecordChange);
}

void TDataSet::CheckBrowseMode() {
  CheckActive();
  if (m_state != dsEdit && m_state != dsInsert) return;
  // Written first so that text typed into linked controls counts as a modification.
  UpdateRecord();
  if (m_modified)
    Post();
  else
    Cancel();
}

void TDataSet::UpdateRecord() {
  if (m_state != dsEdit && m_state != dsInsert)
    Raise(QStringLiteral("Dataset not in edit or insert mode"));
  DataEvent(TDataEvent::UpdateRecord);
}

TField* TDataSet::Fields(int index) const {
  if (index < 0 || index >= FieldCount())
    Raise(QStringLiteral("List index out of bounds (%1)").arg(index));
  return m_fields[index];
}

TField* TDataSet::FindField(const QString& name) const {
  for (TField* f : m_fields)
    if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0) return f;
  return nullptr;
}

TField* TDataSet::FieldByName(const QString& name) const {
  TField* f = FindField(name);
  if (!f) Raise(QStringLiteral("Field '%1' not found").arg(name));
  return f;
}

// The row being inserted is one extra display row.
int TDataSet::DisplayRowCount() const { return RecordCount() + (m_state == dsInsert ? 1 : 0); }

int TDataSet::DisplayRowOfCursor() const {
  if (m_state == dsInsert) return m_insertRow;
  return m_hasRecord ? m_row : -1;
}

QString TDataSet::DisplayTextAt(int row, int fieldIndex) const {
  if (!Active() || fieldIndex < 0 || fieldIndex >= FieldCount() || row < 0 ||
      row >= DisplayRowCount())
    return {};
  const TRecord* record = nullptr;
  int storageRow = row;
  // Inserting at 2, display row 2 is the edit buffer and display row 3 reads storage row 2.
  if (m_state == dsInsert) {
    if (row == m_insertRow) record = &m_record;
    if (row > m_insertRow) storageRow = row - 1;
  } else if (row == m_row && m_hasRecord) {
    record = &m_record;
  }
  if (!record) {
    // Only one peeked row is cached; the mutable members let this const method fill it.
    if (m_peekRow != storageRow) {
      m_peekRecord.resize(m_fields.size());
      InternalReadRecord(storageRow, m_peekRecord);
      m_peekRow = storageRow;
    }
    record = &m_peekRecord;
  }
  return m_fields[fieldIndex]->TextOf((*record)[fieldIndex], true);
}

void TDataSet::GotoDisplayRow(int row) {
  CheckActive();
  if (m_state == dsInsert) {
    if (row == m_insertRow) return;
    const int before = RecordCount();
    const int insertRow = m_insertRow;
    CheckBrowseMode();
    // When the new row was dropped, the rows after it move up by one.
    if (RecordCount() == before && row > insertRow) --row;
  }
  SetRecNo(row + 1);
}

void TDataSet::BeginFields() { m_fields.clear(); }

TField* TDataSet::AddField(const QString& name, TFieldType type, int size, int fieldNo,
                           int decimalScale, bool fixedLength) {
  TField* field = nullptr;
  // Only a field not yet taken by this opening is reused, so two columns of the same name get
  // separate objects.
  for (auto& f : m_fieldObjects) {
    if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0 &&
        std::find(m_fields.begin(), m_fields.end(), f.get()) == m_fields.end()) {
      field = f.get();
      break;
    }
  }
  if (!field) {
    m_fieldObjects.emplace_back(new TField(this, name));
    field = m_fieldObjects.back().get();
  }
  field->m_fieldName = name;
  field->m_dataType = type;
  // The size is kept only for strings, the decimal scale only for floats, fixed length only for
  // strings.
  field->m_size = type == ftString ? size : 0;
  field->m_fieldNo = fieldNo;
  field->m_decimalScale = type == ftFloat ? decimalScale : -1;
  field->m_fixedLength = type == ftString && fixedLength;
  field->m_index = static_cast<int>(m_fields.size());
  m_fields.push_back(field);
  return field;
}

void TDataSet::NotifyLayoutChanged() {
  if (Active()) DataEvent(TDataEvent::LayoutChange);
}

QVariant TDataSet::FieldValue(const TField* field) const {
  const auto i = static_cast<size_t>(field->Index());
  return i < m_record.size() ? m_record[i] : QVariant();
}

void TDataSet::SetFieldValue(TField* field, QVariant value) {
  if (m_state != dsEdit && m_state != dsInsert)
    Raise(QStringLiteral("Dataset not in edit or insert mode"));
  if (field->ReadOnly())
    Raise(QStringLiteral("Field '%1' cannot be modified").arg(field->FieldName()));
  const auto i = static_cast<size_t>(field->Index());
  // A field outside the buffer is ignored without marking the record modified.
  if (i >= m_record.size()) return;
  m_record[i] = std::move(value);
  m_modified = true;
  DataEvent(TDataEvent::FieldChange, field);
}

void TDataSet::DataEvent(TDataEvent event, TField* field) {
  // Copied for the same reason as in the destructor.
  const auto sources = m_sources;
  for (TDataSource* source : sources) source->DataEvent(event, field);
}

void TDataSet::SetState(TDataSetState state) {
  // No UpdateState goes out when the state stays the same.
  if (m_state == state) return;
  m_state = state;
  DataEvent(TDataEvent::UpdateState);
}

void TDataSet::ReadCurrent() {
  const int n = InternalRecordCount();
  // A row out of range gives empty values and clears m_hasRecord.
  if (m_row >= 0 && m_row < n) {
    m_record.resize(m_fields.size());
    InternalReadRecord(m_row, m_record);
    m_hasRecord = true;
  } else {
    EmptyRecord(m_record);
    m_hasRecord = false;
  }
}

void TDataSet::EmptyRecord(TRecord& record) const {
  record.resize(m_fields.size());
  for (size_t i = 0; i < m_fields.size(); ++i) record[i] = m_fields[i]->EmptyValue();
}

void TDataSet::Fire(const TDataSetNotifyEvent& event) {
  if (event) event(this);
}

void TDataSet::CheckActive() const {
  if (!Active()) Raise(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TDataSet::CheckCanModify() const {
  if (!GetCanModify()) Raise(QStringLiteral("Cannot modify a read-only dataset"));
}

void TDataSet::RegisterSource(TDataSource* source) {
  // A source already registered is not added twice.
  if (std::find(m_sources.begin(), m_sources.end(), source) == m_sources.end())
    m_sources.push_back(source);
}

void TDataSet::UnregisterSource(TDataSource* source) {
  m_sources.erase(std::remove(m_sources.begin(), m_sources.end(), source), m_sources.end());
}
