/*
 * Gives a table dataset that reads SELECT * with an optional filter and order, and writes each
 * posted or deleted row back with its own UPDATE, INSERT or DELETE. An UPDATE or DELETE names its
 * row by RowCondition, which compares every field with the value read, taking empty or zero values
 * and NULL alike. When such a statement hits no row, ExecuteOneRow reads the stored row again by
 * its key and raises ERowChanged. The key comes from KeyFields, or else from the PRIMARY key as
 * the server reports it, cached until the next open. StoredForm shapes a posted record the way
 * reading it back gives it, so the shown row matches the table. EditState and ResumeEdit carry an
 * unfinished edit over a reopen.
 */
#include "uni_sql_table.h"

#include <QMap>
#include <algorithm>
#include <optional>

#include "exceptions.h"
#include "format_settings.h"
#include "transaction.h"
#include "uni_sql_query.h"

namespace {

// Any date at or before this one counts as empty; it is also the date written for an empty date.
const QDate kEmptyDay(1900, 1, 1);
const QString kCrLf = QStringLiteral("\r\n");

QString DateTimeToSQL(const QDateTime& value) {
  // Invalid values and dates at or before 1900-01-01 give '1900-01-01' with no time. Otherwise the
  // unquoted date from DateToSQL is joined with the time: 2006-03-07 14:05:09 gives '2006-03-07
  // 14:05:09'.
  if (!value.isValid() || value.date() <= kEmptyDay) return DateToSQL(kEmptyDay);
  return QStringLiteral("'%1 %2'").arg(DateToSQL(value.date()).mid(1, 10),
                                       value.time().toString(QStringLiteral("HH:mm:ss")));
}

QString TimeToSQL(const QTime& value) {
  // An invalid time is written as '00:00:00'.
  return u'\'' + (value.isValid() ? value : QTime(0, 0)).toString(QStringLiteral("HH:mm:ss")) +
         u'\'';
}

}  // namespace

TUniSQLTable::TUniSQLTable(QObject* owner) : Tunisqldataset(owner) {}

TUniSQLTable::~TUniSQLTable() { CloseOnDestroy(); }

void TUniSQLTable::InternalOpen() {
  // With table partner, Filtered on with filter aktiv=1, and index fields nev, this builds "SELECT
  // * FROM partner", then "WHERE aktiv=1" and "ORDER BY nev" on their own lines. The filter counts
  // only while Filtered is on.
  QString sql = QStringLiteral("SELECT * FROM ") + m_tablename;
  if (m_filtered && !m_filter.isEmpty()) sql += kCrLf + QStringLiteral("WHERE ") + m_filter;
  if (!m_indexFields.isEmpty()) sql += kCrLf + QStringLiteral("ORDER BY ") + m_indexFields;
  SetStatementText(sql);
  // Clears the cached primary key, so Keys asks the server again after each open.
  m_primaryKey.reset();
  Tunisqldataset::InternalOpen();
}

// Every field takes part, not just the key, so a row whose values differ in any column from those
// read matches nothing.
QString TUniSQLTable::RowCondition(const TRecord& record) const {
  QStringList parts;
  for (int i = 0; i < FieldCount(); ++i) {
    const TField* field = Fields(i);
    const QString& n = field->FieldName();
    const QVariant& v = record[i];
    QString part;
    switch (field->DataType()) {
      case ftString: {
        // Byte for byte: the table's collation would take 'Kovács' for 'kovacs' and 'a ' for
        // 'a', and the statement would hit another row. The plain comparison beside it is what
        // an index can serve; a comparison over BINARY col alone scans the table.
        const QString text = v.toString();
        const QString value = ValueText(field, v);
        const QString exact = n + u'=' + value + QStringLiteral(" and BINARY ") + n +
                              QStringLiteral("=BINARY ") + value;
        // An empty string also matches NULL.
        part = text.isEmpty()
                   ? u'(' + exact + QStringLiteral(" or ") + n + QStringLiteral(" is NULL)")
                   : exact;
        break;
      }
      case ftDate:
      case ftDateTime: {
        const QDate d = field->DataType() == ftDate ? v.toDate() : v.toDateTime().date();
        // An empty date (invalid, or at or before 1900-01-01) matches any of the forms it may be
        // stored in: the zero date, NULL or 1900-01-01.
        part = d.isValid() && d > kEmptyDay
                   ? n + u'=' + ValueText(field, v)
                   : QStringLiteral("(%1='0000-00-00' or %1 is NULL or %1='1900-01-01')").arg(n);
        break;
      }
      case ftTime:
        part = v.toTime().isValid() && v.toTime() != QTime(0, 0)
                   ? n + u'=' + ValueText(field, v)
                   : QStringLiteral("(%1='00:00:00' or %1 is NULL)").arg(n);
        break;
      default: {
        // Covers float and the integer types. Zero is tested as a double for float and as an
        // integer otherwise; for example, field db holding 0 gives "(db=0 or db is NULL)".
        const bool zero = field->DataType() == ftFloat ? v.toDouble() == 0 : v.toLongLong() == 0;
        part =
            zero ? QStringLiteral("(%1=0 or %1 is NULL)").arg(n) : n + u'=' + ValueText(field, v);
        break;
      }
    }
    parts << part;
  }
  return QStringLiteral("WHERE ") + parts.join(QStringLiteral(" and "));
}

QString TUniSQLTable::ValueText(const TField* field, const QVariant& value) const {
  switch (field->DataType()) {
    case ftString:
      return Database()->QuotedString(value.toString());
    case ftDate: {
      const QDate d = value.toDate();
      // Dates at or before 1900-01-01, and invalid ones, are written as '1900-01-01'.
      return DateToSQL(d.isValid() && d > kEmptyDay ? d : kEmptyDay);
    }
    case ftDateTime:
      return DateTimeToSQL(value.toDateTime());
    case ftTime:
      return TimeToSQL(value.toTime());
    case ftFloat:
      return FloatToSQL(value.toDouble());
    default:
      return QString::number(value.toLongLong());
  }
}

// The values as reading the written row back gives them.
void TUniSQLTable::StoredForm(TRecord& record) const {
  for (int i = 0; i < FieldCount(); ++i) {
    const TField* field = Fields(i);
    QVariant& v = record[i];
    switch (field->DataType()) {
      case ftString:
        // Trailing spaces are cut from fixed-length strings only.
        if (field->FixedLength()) {
          QString text = v.toString();
          qsizetype end = text.size();
          while (end > 0 && text[end - 1] == u' ') --end;
          if (end < text.size()) v = text.left(end);
        }
        break;
      case ftDate:
        // A valid date at or before 1900-01-01 becomes the empty date, the way the empty date is
        // written.
        if (v.toDate().isValid() && v.toDate() <= kEmptyDay) v = QDate();
        break;
      case ftDateTime:
        if (!v.toDateTime().isValid() || v.toDateTime().date() <= kEmptyDay)
          v = QDateTime(kEmptyDay, QTime(0, 0), Qt::UTC);
        break;
      case ftTime:
        if (!v.toTime().isValid()) v = QTime(0, 0);
        break;
      case ftFloat:
        // Rounded to the field's decimal scale, so the row shown holds the value the column keeps.
        v = RoundToDecimals(v.toDouble(), field->DecimalScale());
        break;
      default:
        break;
    }
  }
}

qint64 TUniSQLTable::NextNumber(const QString& fieldName, bool forUpdate) {
  TUniSQLQuery max;
  max.SetDatabase(Database());
  // Takes MAX+1 of the column. forUpdate adds FOR UPDATE, so that inside a transaction the read
  // locks what it read until the transaction ends.
  max.SetSQL(QStringLiteral("SELECT MAX(") + fieldName + QStringLiteral(") UTOLSO FROM ") +
             m_tablename + (forUpdate ? QStringLiteral(" FOR UPDATE") : QString()));
  max.Open();
  const qint64 number = max.Fields(0)->AsInteger() + 1;
  max.Close();
  return number;
}

QStringList TUniSQLTable::Keys() {
  // KeyFields is split at commas and trimmed, so "ceg, ev" gives ["ceg", "ev"]; this path is not
  // cached.
  if (!m_keyFields.trimmed().isEmpty()) {
    QStringList names;
    for (const QString& name : m_keyFields.split(u',')) names << name.trimmed();
    return names;
  }
  if (!m_primaryKey) {
    TUniSQLQuery keys;
    keys.SetDatabase(Database());
    keys.SetSQL(QStringLiteral("SHOW KEYS FROM ") + m_tablename +
                QStringLiteral(" WHERE Key_name = 'PRIMARY'"));
    keys.Open();
    // Keyed by Seq_in_index, so the names come out in key column order whatever order the rows
    // arrive in. A table without a primary key caches an empty list.
    QMap<qint64, QString> columns;
    for (keys.First(); !keys.Eof(); keys.Next())
      columns.insert(keys.FieldByName(QStringLiteral("Seq_in_index"))->AsInteger(),
                     keys.FieldByName(QStringLiteral("Column_name"))->AsString());
    m_primaryKey = columns.values();
  }
  return *m_primaryKey;
}

std::optional<TRecord> TUniSQLTable::StoredRow(const TRecord& record) {
  QString sql = QStringLiteral("SELECT * FROM ") + m_tablename;
  const QStringList keys = Keys();
  if (!keys.isEmpty()) {
    QStringList parts;
    for (const QString& name : keys) {
      const TField* field = FindField(name);
      // A key column the dataset lacks leaves the row unnamed.
      if (!field) return std::nullopt;
      parts << field->FieldName() + u'=' + ValueText(field, record[field->Index()]);
    }
    sql += QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" and "));
  } else {
    // Without a key only a table of one row names its row.
    if (RecordCount() != 1) return std::nullopt;
    if (m_filtered && !m_filter.isEmpty()) sql += QStringLiteral(" WHERE ") + m_filter;
  }
  TUniSQLQuery rows;
  rows.SetDatabase(Database());
  // Two rows are enough to tell one match from several without reading them all.
  rows.SetSQL(sql + QStringLiteral(" LIMIT 2"));
  rows.Open();
  if (rows.RecordCount() != 1) return std::nullopt;
  TRecord stored(FieldCount());
  for (int i = 0; i < FieldCount(); ++i) {
    // Fields are matched by name, so the result follows this dataset's field order.
    const TField* field = rows.FindField(Fields(i)->FieldName());
    if (!field) return std::nullopt;
    stored[i] = field->Value();
  }
  return stored;
}

// Finds the one shown row whose key values equal those of record. It returns -1 when no row
// matches, when two rows match, or when a key field is missing; without a key, only a dataset of
// one row gives row 0.
int TUniSQLTable::ShownRow(const TRecord& record) {
  const QStringList keys = Keys();
  if (keys.isEmpty()) return RecordCount() == 1 ? 0 : -1;
  std::vector<const TField*> fields;
  for (const QString& name : keys) {
    const TField* field = FindField(name);
    if (!field) return -1;
    fields.push_back(field);
  }
  int found = -1;
  TRecord shown;
  for (int row = 0; row < RecordCount(); ++row) {
    shown.resize(FieldCount());
    InternalReadRecord(row, shown);
    const bool same = std::all_of(fields.begin(), fields.end(), [&](const TField* f) {
      return f->SameValue(shown[f->Index()], record[f->Index()]);
    });
    if (!same) continue;
    if (found >= 0) return -1;
    found = row;
  }
  return found;
}

void TUniSQLTable::ExecuteOneRow(const QString& statement, int row, const TRecord& record) {
  // A nonzero result counts as done; 0 means no row matched the values read.
  if (Execute(statement, false) != 0) return;
  // What is shown and edited follows the row as it now stands.
  std::optional<TRecord> stored;
  try {
    stored = StoredRow(record);
  } catch (const Exception&) {
    // Not read again: the refusal is what the user must hear of.
  }
  if (stored) {
    ReplaceRow(row, *stored);
    CurrentRowReadAgain(*stored);
  }
  // Raised in every case where no row was hit, so the caller's ReplaceRow or RemoveRow after this
  // call does not run.
  throw ERowChanged(statement);
}

bool TUniSQLTable::ReadRowAgain() {
  if ((State() != dsBrowse && State() != dsEdit) || IsEmpty()) return false;
  CheckedHandle();
  const std::optional<TRecord> stored =
      StoredRow(State() == dsEdit ? OldRecord() : CurrentRecord());
  if (!stored) return false;
  // RecNo counts from 1, rows from 0.
  ReplaceRow(RecNo() - 1, *stored);
  CurrentRowReadAgain(*stored);
  return true;
}

TUniSQLTable::TEditState TUniSQLTable::EditState() const {
  TEditState state;
  state.state = State();
  // before and typed are filled only for edit and insert; any other state carries just the state.
  if (state.state != dsEdit && state.state != dsInsert) return state;
  state.before = OldRecord();
  state.typed = CurrentRecord();
  return state;
}

void TUniSQLTable::ResumeEdit(const TEditState& state) {
  if (state.state != dsEdit && state.state != dsInsert) return;
  Close();
  Open();
  // An insert is started again on a fresh row, and every typed value goes to the fields that are
  // not read-only.
  if (state.state == dsInsert) {
    Append();
    for (int i = 0; i < FieldCount() && i < int(state.typed.size()); ++i)
      if (!Fields(i)->ReadOnly()) Fields(i)->SetValue(state.typed[i]);
    return;
  }
  const int row = ShownRow(state.before);
  // If the row edited is no longer found by its key, the edit is dropped.
  if (row < 0) return;
  SetRecNo(row + 1);
  Edit();
  // Only fields the user changed are written back, so values reread into the other fields are
  // kept.
  for (int i = 0; i < FieldCount() && i < int(state.typed.size()); ++i) {
    TField* field = Fields(i);
    if (!field->ReadOnly() && !field->SameValue(state.typed[i], state.before[i]))
      field->SetValue(state.typed[i]);
  }
}

void TUniSQLTable::InternalPost(TRecord& record, int row, bool inserting) {
  CheckedHandle();
  StoredForm(record);
  if (!inserting) {
    // The update sets every field, names the row by its values as read (OldRecord) and hits at
    // most one row through LIMIT 1.
    QStringList pairs;
    for (int i = 0; i < FieldCount(); ++i)
      pairs << Fields(i)->FieldName() + u'=' + ValueText(Fields(i), record[i]);
    const TRecord before = OldRecord();
    ExecuteOneRow(QStringLiteral("UPDATE ") + m_tablename + QStringLiteral(" SET") + kCrLf +
                      pairs.join(u',') + kCrLf + RowCondition(before) + QStringLiteral(" LIMIT 1;"),
                  row, before);
    ReplaceRow(row, record);
    return;
  }

  // The number is taken and used under a write lock, so two workstations never share one.
  // LOCK TABLES would commit an open transaction and release an outer lock: inside a
  // transaction the rows read lock the table for it until it ends, and inside an outer lock
  // that lock already keeps the others out.
  std::optional<TTableLock> lock;
  if (!m_autoIncField.isEmpty()) {
    TUniSQLDatabase& db = *Database();
    const bool inTransaction = db.InTransaction();
    // A lock is taken only when neither a transaction nor a table lock is already open.
    if (!inTransaction && !db.TablesLocked())
      lock.emplace(db, m_tablename + QStringLiteral(" WRITE"),
                   QStringLiteral("A sor nem került mentésre."));
    const qint64 number = NextNumber(m_autoIncField, inTransaction);
    for (int i = 0; i < FieldCount(); ++i)
      if (Fields(i)->FieldName() == m_autoIncField)
        record[i] = QVariant::fromValue<qlonglong>(number);
  }
  QStringList names, values;
  for (int i = 0; i < FieldCount(); ++i) {
    names << Fields(i)->FieldName();
    values << ValueText(Fields(i), record[i]);
  }
  // Unlike UPDATE and DELETE, the INSERT is not checked for the rows it hit.
  Execute(QStringLiteral("INSERT INTO ") + m_tablename + kCrLf + u'(' + names.join(u',') +
              QStringLiteral(") VALUES") + kCrLf + u'(' + values.join(u',') + QStringLiteral(");"),
          false);
  InsertRow(row, record);
}

void TUniSQLTable::InternalDelete(int row) {
  CheckedHandle();
  TRecord stored;
  // The condition is built from the row as held in the dataset's buffer, that is, as last read.
  InternalReadRecord(row, stored);
  ExecuteOneRow(QStringLiteral("DELETE FROM ") + m_tablename + kCrLf + RowCondition(stored) +
                    QStringLiteral(" LIMIT 1;"),
                row, stored);
  RemoveRow(row);
}
