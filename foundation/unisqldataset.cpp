/*
 * Runs one statement on the dataset's database, stores the whole result on the client and turns
 * each supported column into a field. Rows are found by their recorded offsets and converted to
 * values only when read. The shown rows live in m_rows. Each one names either a result row by its
 * id or, once replaced or inserted, a record in m_changed, so edits appear without a new read, and
 * bookmarks are those ids. Opening must come before any row access. Closing drops the result, the
 * shown rows and the changes together.
 */
#include "unisqldataset.h"

#include <mysql.h>

#include <QFileInfo>
#include <charconv>
#include <cmath>

#include "exceptions.h"
#include "format_settings.h"
#include "text_file.h"

namespace {

// Links a field to its column in the result. Columns with no field type are skipped, so index can
// be larger than the field's own position in the record.
struct Column {
  int index;  // position in the result
  TFieldType type;
};

// Writes only when teszt.ini exists in the current directory. The statement goes to teszt.sql,
// followed by a CRLF when it does not already end in a line break.
void TraceStatement(const QString& statement) {
  if (!QFileInfo::exists(QStringLiteral("teszt.ini"))) return;
  TextFile trace(QStringLiteral("teszt.sql"));
  trace.Rewrite();
  trace.Write(statement);
  if (!statement.endsWith(u'\n')) trace.Write(QStringLiteral("\r\n"));
  trace.Close();
}

// Digits at [pos, pos+count) of text as a number; -1 when they are not all digits.
int Digits(const char* text, unsigned long length, unsigned long pos, unsigned long count) {
  // A range that runs past length counts as not digits. For example, a seven-character text gives
  // -1 for the two digits at position 8 instead of reading past its end.
  if (pos + count > length) return -1;
  int value = 0;
  for (unsigned long i = pos; i < pos + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// Reads four, two and two digits at fixed positions 0, 5 and 8; the separator characters are never
// checked.
QDate ReadDate(const char* text, unsigned long length) {
  const int y = Digits(text, length, 0, 4), m = Digits(text, length, 5, 2),
            d = Digits(text, length, 8, 2);
  // A zero part, as in the server's zero date, gives the invalid (empty) date.
  if (y <= 0 || m <= 0 || d <= 0) return {};
  return QDate(y, m, d);
}

QTime ReadTime(const char* text, unsigned long length, unsigned long pos) {
  const int h = Digits(text, length, pos, 2), m = Digits(text, length, pos + 3, 2),
            s = Digits(text, length, pos + 6, 2);
  // Zero hours, minutes and seconds are allowed, unlike zero date parts. QTime itself makes an
  // out-of-range part, such as 25 hours, an invalid time.
  if (h < 0 || m < 0 || s < 0) return {};
  return QTime(h, m, s);
}

// A null text (SQL NULL) gives the type's empty value: an empty string, 0, or an invalid date,
// date-time or time.
QVariant ReadValue(TFieldType type, const char* text, unsigned long length) {
  switch (type) {
    case ftString:
      return text ? QString::fromUtf8(text, static_cast<qsizetype>(length)) : QString();
    case ftInteger: {
      long long v = 0;
      if (text) {
        const auto res = std::from_chars(text, text + length, v);
        // The whole text must parse as a number. An empty text, or one like "12a", raises a
        // conversion error rather than reading 0 or 12.
        if (res.ec != std::errc() || res.ptr != text + length)
          RaiseConvertError(QString::fromUtf8(text, static_cast<qsizetype>(length)),
                            ConvertTarget::Integer);
      }
      return QVariant::fromValue<qlonglong>(v);
    }
    case ftFloat: {
      double v = 0;
      // Unlike integers, a float that does not parse stays 0, and a partly numeric text keeps its
      // parsed prefix, with no error either way.
      if (text) std::from_chars(text, text + length, v);
      return QVariant(v);
    }
    case ftDate: {
      // The empty date is stored as 1900-01-01; anything up to it reads as empty.
      const QDate d = text ? ReadDate(text, length) : QDate();
      // So the stored 1900-01-01 and the zero date both read back as the empty date.
      return QVariant(d.isValid() && d > QDate(1900, 1, 1) ? d : QDate());
    }
    case ftDateTime: {
      const QDate d = text ? ReadDate(text, length) : QDate();
      if (!d.isValid()) return QVariant(QDateTime());
      // The time is read from position 11, after the date and one separator. A missing or
      // unreadable time becomes midnight, and the value is marked UTC.
      const QTime t = ReadTime(text, length, 11);
      return QVariant(QDateTime(d, t.isValid() ? t : QTime(0, 0), Qt::UTC));
    }
    case ftTime:
      return QVariant(text ? ReadTime(text, length, 0) : QTime());
    default:
      return {};
  }
}

}  // namespace

// Owns the stored result. Every offset points into res, so rows can be read only while m_result is
// set.
struct Tunisqldataset::Result {
  MYSQL_RES* res = nullptr;
  std::vector<MYSQL_ROW_OFFSET> offsets;  // seeking by offset is O(1), by row number O(n)
  std::vector<Column> columns;            // one per field
  ~Result() {
    if (res) mysql_free_result(res);
  }
};

Tunisqldataset::Tunisqldataset(QObject* owner) : TDataSet(owner) {}

Tunisqldataset::~Tunisqldataset() { CloseOnDestroy(); }

MYSQL* Tunisqldataset::CheckedHandle() const {
  if (!m_database) throw EDatabaseError(QStringLiteral("Database not defined!"));
  return m_database->CheckedHandle();
}

// CheckedHandle is called first only for its error on a missing database or connection. When
// SendStatement reports false, nothing is read and 0 is returned.
quint64 Tunisqldataset::Execute(const QString& statement, bool trace) {
  CheckedHandle();
  if (trace) TraceStatement(statement);
  if (!m_database->SendStatement(statement)) return 0;
  MYSQL* handle = m_database->Handle();
  // A statement that does return rows must have them read, or the connection stays busy.
  if (mysql_field_count(handle) > 0) {
    MYSQL_RES* rows = mysql_store_result(handle);
    // A failed store raises the statement's error. Returned rows are freed at once and the count
    // given is 0.
    if (!rows) m_database->RaiseStatementError(statement);
    mysql_free_result(rows);
    return 0;
  }
  return mysql_affected_rows(handle);
}

void Tunisqldataset::ExecSQL() {
  CheckedHandle();
  // The trace takes the masked text when one was set, but the server always gets m_statement.
  // Passing false keeps Execute from tracing it a second time.
  TraceStatement(m_traced.isNull() ? m_statement : m_traced);
  Execute(m_statement, false);
}

void Tunisqldataset::Reopen() {
  if (!Active()) return;
  // RecNo is read before Close, which drops the rows and every change shown without a server read.
  // Those are replaced by what the server returns now.
  const int recNo = RecNo();
  Close();
  Open();
  SetRecNo(recNo);
}

void Tunisqldataset::InternalOpen() {
  CheckedHandle();
  TraceStatement(m_traced.isNull() ? m_statement : m_traced);
  // Here a failed send raises EConnectionLost with code 0, whereas Execute just returns 0.
  if (!m_database->SendStatement(m_statement)) throw EConnectionLost(m_statement, 0);
  MYSQL* handle = m_database->Handle();
  auto result = std::make_unique<Result>();
  result->res = mysql_store_result(handle);
  // Also a statement without rows (an UPDATE opened as a query) ends here.
  if (!result->res) m_database->RaiseStatementError(m_statement);

  MY_CHARSET_INFO charset{};
  mysql_get_character_set_info(handle, &charset);
  // mbmaxlen is the most bytes one character of the connection's set can take; a 0 is treated as 1
  // so the division below cannot be by zero.
  const unsigned int bytesPerChar = charset.mbmaxlen > 0 ? charset.mbmaxlen : 1;
  const unsigned int count = mysql_num_fields(result->res);
  const MYSQL_FIELD* fields = mysql_fetch_fields(result->res);
  for (unsigned int i = 0; i < count; ++i) {
    const MYSQL_FIELD& f = fields[i];
    TFieldType type = ftUnknown;
    int size = 0, scale = -1;
    bool fixedLength = false;
    switch (f.type) {
      case MYSQL_TYPE_DECIMAL:
      case MYSQL_TYPE_NEWDECIMAL:
        scale = static_cast<int>(f.decimals);
        [[fallthrough]];
      case MYSQL_TYPE_FLOAT:
      case MYSQL_TYPE_DOUBLE:
        type = ftFloat;
        break;
      case MYSQL_TYPE_TINY:
      case MYSQL_TYPE_SHORT:
      case MYSQL_TYPE_LONG:
      case MYSQL_TYPE_LONGLONG:
      case MYSQL_TYPE_INT24:
        type = ftInteger;
        break;
      case MYSQL_TYPE_DATE:
        type = ftDate;
        break;
      case MYSQL_TYPE_TIME:
        type = ftTime;
        break;
      case MYSQL_TYPE_DATETIME:
      case MYSQL_TYPE_TIMESTAMP:
        type = ftDateTime;
        break;
      case MYSQL_TYPE_ENUM:
      case MYSQL_TYPE_SET:
      case MYSQL_TYPE_VARCHAR:
      case MYSQL_TYPE_VAR_STRING:
      case MYSQL_TYPE_STRING: {
        type = ftString;
        // Lengths come in bytes of the connection's character set (binary: one per byte).
        const unsigned int perChar = f.charsetnr == 63 ? 1 : bytesPerChar;
        // Example: with four bytes per character, a column reporting 40 bytes gives (40 + 3) / 4 =
        // 10 characters. A length of 0 falls back to the longest value in this result.
        const unsigned long bytes = f.length > 0 ? f.length : f.max_length;
        size = static_cast<int>((bytes + perChar - 1) / perChar);
        // CHAR (not ENUM or SET, which come as strings too, nor BINARY, padded with zeros).
        fixedLength =
            f.type == MYSQL_TYPE_STRING && !(f.flags & (ENUM_FLAG | SET_FLAG)) && f.charsetnr != 63;
        break;
      }
      default:
        break;
    }
    // Skipped columns still count in the field number i + 1, so FieldNo stays the column's
    // position in the result.
    if (type == ftUnknown) continue;
    AddField(QString::fromUtf8(f.name, f.name_length), type, size, static_cast<int>(i) + 1, scale,
             fixedLength);
    result->columns.push_back({static_cast<int>(i), type});
  }

  const auto rows = mysql_num_rows(result->res);
  result->offsets.reserve(rows);
  // Walks the stored result once, recording each row's offset in order. The number of rows
  // recorded is what counts; num_rows only sizes the reserve.
  for (;;) {
    MYSQL_ROW_OFFSET at = mysql_row_tell(result->res);
    if (!mysql_fetch_row(result->res)) break;
    result->offsets.push_back(at);
  }
  m_rows.resize(result->offsets.size());
  // Each row starts unchanged, with an id equal to its result position. Inserted rows take ids
  // from m_nextId, past every result row.
  for (size_t i = 0; i < m_rows.size(); ++i) m_rows[i] = {static_cast<qint64>(i), -1};
  m_nextId = static_cast<qint64>(m_rows.size());
  // The result is kept only after fields and offsets are built. If anything before this throws,
  // the unique_ptr frees it.
  m_result = std::move(result);
}

void Tunisqldataset::InternalClose() {
  m_result.reset();
  m_rows.clear();
  m_changed.clear();
  // Ids start again from 0 at the next open, so a bookmark from an earlier opening can name a
  // different row.
  m_nextId = 0;
}

// A replaced or inserted row comes from m_changed. A server row is fetched by seeking its offset,
// and a null value (SQL NULL) is turned into the empty value by ReadValue.
void Tunisqldataset::InternalReadRecord(int row, TRecord& record) const {
  const RowRef& ref = m_rows[row];
  if (ref.changed >= 0) {
    record = m_changed[ref.changed];
    return;
  }
  mysql_row_seek(m_result->res, m_result->offsets[ref.id]);
  MYSQL_ROW values = mysql_fetch_row(m_result->res);
  const unsigned long* lengths = mysql_fetch_lengths(m_result->res);
  const auto& columns = m_result->columns;
  record.resize(columns.size());
  for (size_t i = 0; i < columns.size(); ++i) {
    const int c = columns[i].index;
    record[i] = ReadValue(columns[i].type, values[c], lengths[c]);
  }
}

int Tunisqldataset::InternalBookmarkRow(const TBookmark& bookmark) const {
  // Rows only move when rows were inserted or removed before them.
  const qint64 guess = bookmark.Id;
  if (guess >= 0 && guess < static_cast<qint64>(m_rows.size()) && m_rows[guess].id == guess)
    return static_cast<int>(guess);
  for (size_t i = 0; i < m_rows.size(); ++i)
    if (m_rows[i].id == bookmark.Id) return static_cast<int>(i);
  return -1;
}

void Tunisqldataset::ReplaceRow(int row, const TRecord& record) {
  RowRef& ref = m_rows[row];
  // A row already changed reuses its m_changed slot; the first change of a server row appends a
  // slot and points the row at it.
  if (ref.changed >= 0) {
    m_changed[ref.changed] = record;
    return;
  }
  ref.changed = static_cast<int>(m_changed.size());
  m_changed.push_back(record);
}

void Tunisqldataset::InsertRow(int row, const TRecord& record) {
  m_changed.push_back(record);
  // The new record gets a fresh id from m_nextId, so its bookmark differs from every result row
  // and every earlier insert.
  m_rows.insert(m_rows.begin() + row, RowRef{m_nextId++, static_cast<int>(m_changed.size()) - 1});
}

void Tunisqldataset::RemoveRow(int row) {
  const RowRef ref = m_rows[row];
  m_rows.erase(m_rows.begin() + row);
  // The m_changed entry is cleared, not erased, so the indices that other rows hold stay valid;
  // the slot stays until close.
  if (ref.changed >= 0) m_changed[ref.changed].clear();
}
