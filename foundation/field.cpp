/*
 * Reads and writes one column of the owning dataset's current record, converting between the
 * column's stored type and integers, floats, dates, times and text. Every read goes through Value,
 * which asks the dataset and yields an invalid QVariant when there is no record. Every write ends
 * in Store, which hands the converted value to the dataset's SetFieldValue. Text goes in through
 * ValueOfText and out through TextOf. Typed setters on a string field route through SetAsString so
 * the size limit applies. Display setters store their setting and then notify the dataset of a
 * layout change.
 */
#include "field.h"

#include <cmath>

#include "data_set.h"
#include "exceptions.h"
#include "format_settings.h"

namespace {

// Whole-number rounding of amounts put into integer fields: halves to the even neighbour.
qint64 RoundToInteger(double value) { return static_cast<qint64>(std::nearbyint(value)); }

// The first count characters of text, counted as the server counts them (code points): a
// character outside the 16-bit range is kept whole or left out, never cut in half.
QString LeftCharacters(const QString& text, int count) {
  // end counts UTF-16 units while n counts characters, so a surrogate pair moves end by two; for
  // "a😀b" (four units) and count 2, end becomes 1 then 3, giving "a😀", and a lone high surrogate
  // counts as one.
  qsizetype end = 0;
  for (int n = 0; n < count && end < text.size(); ++n)
    end += text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate()
               ? 2
               : 1;
  return text.left(end);
}

}  // namespace

TField::TField(TDataSet* dataSet, const QString& name) : m_dataSet(dataSet), m_fieldName(name) {}

QString TField::DisplayLabel() const {
  // An empty label means unset, so setting an empty label brings back the field name.
  return m_displayLabel.isEmpty() ? m_fieldName : m_displayLabel;
}

void TField::SetDisplayLabel(const QString& label) {
  m_displayLabel = label;
  // Each display setter stores its value first and then tells the dataset the layout changed.
  m_dataSet->NotifyLayoutChanged();
}

int TField::DisplayWidth() const {
  // A negative width means unset; the default then comes from the type: a string of size 30 gives
  // 30, of size 0 gives 20, a time 8, anything else 10.
  if (m_displayWidth >= 0) return m_displayWidth;
  switch (m_dataType) {
    case ftString:
      return m_size > 0 ? m_size : 20;
    case ftTime:
      return 8;
    default:
      return 10;
  }
}

void TField::SetDisplayWidth(int width) {
  m_displayWidth = width;
  m_dataSet->NotifyLayoutChanged();
}

void TField::SetDisplayFormat(const QString& format) {
  m_displayFormat = format;
  m_dataSet->NotifyLayoutChanged();
}

void TField::SetCurrency(bool currency) {
  m_currency = currency;
  m_dataSet->NotifyLayoutChanged();
}

void TField::SetVisible(bool visible) {
  m_visible = visible;
  m_dataSet->NotifyLayoutChanged();
}

Qt::Alignment TField::Alignment() const {
  // -1 marks no alignment set; any other stored value is read back as Qt alignment flags.
  if (m_alignment >= 0) return Qt::Alignment(m_alignment);
  return IsNumeric() ? Qt::AlignRight : Qt::AlignLeft;
}

void TField::SetAlignment(Qt::Alignment alignment) {
  m_alignment = static_cast<int>(alignment);
  m_dataSet->NotifyLayoutChanged();
}

bool TField::CanModify() const { return !m_readOnly && m_dataSet->CanModify(); }

bool TField::IsNull() const {
  // With a record, only a string field can be null, when its text is empty; an integer 0 or an
  // empty date is not null here.
  if (!m_dataSet->HasRecord()) return true;
  return m_dataType == ftString && m_dataSet->FieldValue(this).toString().isEmpty();
}

QVariant TField::Value() const {
  return m_dataSet->HasRecord() ? m_dataSet->FieldValue(this) : QVariant();
}

QString TField::AsString() const {
  const QVariant v = Value();
  // Unlike Text, this ignores the currency flag and the display format.
  if (!v.isValid()) return {};
  switch (m_dataType) {
    case ftInteger:
      return QString::number(v.toLongLong());
    case ftFloat:
      return FloatToStr(v.toDouble());
    case ftDate:
      return DateToStr(v.toDate());
    case ftDateTime:
      return DateTimeToStr(v.toDateTime());
    case ftTime:
      return TimeToStr(v.toTime());
    default:
      return v.toString();
  }
}

QString TField::TextOf(const QVariant& value, bool display) const {
  if (!value.isValid()) return {};
  switch (m_dataType) {
    case ftInteger:
      // A display format on an integer field is applied to the value as a double; the edit text
      // never uses it.
      if (display && !m_displayFormat.isEmpty())
        return FormatFloat(m_displayFormat, static_cast<double>(value.toLongLong()));
      return QString::number(value.toLongLong());
    case ftFloat:
      // The display format wins over the currency flag; the currency flag then picks a grouped
      // pattern for display and a plain two-decimal one for editing.
      if (display && !m_displayFormat.isEmpty())
        return FormatFloat(m_displayFormat, value.toDouble());
      if (m_currency)
        return FormatFloat(display ? QStringLiteral(",0.00;-,0.00") : QStringLiteral("0.00"),
                           value.toDouble());
      return FloatToStr(value.toDouble());
    case ftDate:
      return DateToStr(value.toDate());
    case ftDateTime:
      return DateTimeToStr(value.toDateTime());
    case ftTime:
      return TimeToStr(value.toTime());
    default:
      return value.toString();
  }
}

QString TField::Text() const { return TextOf(Value(), false); }
QString TField::DisplayText() const { return TextOf(Value(), true); }

qint64 TField::AsInteger() const {
  const QVariant v = Value();
  // No record reads as 0 rather than raising; AsFloat does the same with 0.0.
  if (!v.isValid()) return 0;
  switch (m_dataType) {
    case ftInteger:
      return v.toLongLong();
    case ftFloat:
      // Rounded, not truncated: 2.7 gives 3, 2.5 gives 2.
      return RoundToInteger(v.toDouble());
    case ftString: {
      qint64 out = 0;
      // Text that does not parse goes to RaiseConvertError; date, time and unknown types are
      // refused with EDatabaseError naming the field.
      if (!TextToInt64(v.toString(), out)) RaiseConvertError(v.toString(), ConvertTarget::Integer);
      return out;
    }
    default:
      throw EDatabaseError(
          QStringLiteral("Cannot access field '%1' as type Integer").arg(m_fieldName));
  }
}

double TField::AsFloat() const {
  const QVariant v = Value();
  if (!v.isValid()) return 0;
  switch (m_dataType) {
    case ftInteger:
      return static_cast<double>(v.toLongLong());
    case ftFloat:
      return v.toDouble();
    case ftString: {
      double out = 0;
      if (!TextToFloat(v.toString(), out)) RaiseConvertError(v.toString(), ConvertTarget::Float);
      return out;
    }
    default:
      throw EDatabaseError(
          QStringLiteral("Cannot access field '%1' as type Float").arg(m_fieldName));
  }
}

QDate TField::AsDate() const {
  const QVariant v = Value();
  if (!v.isValid()) return {};
  if (m_dataType == ftDate) return v.toDate();
  // A date-time field gives only its date; the time of day is dropped.
  if (m_dataType == ftDateTime) return v.toDateTime().date();
  if (m_dataType == ftString) {
    QDate d;
    if (!TextToDate(v.toString(), d)) RaiseConvertError(v.toString(), ConvertTarget::Date);
    return d;
  }
  throw EDatabaseError(QStringLiteral("Cannot access field '%1' as type Date").arg(m_fieldName));
}

QDateTime TField::AsDateTime() const {
  if (m_dataType == ftDateTime) return Value().toDateTime();
  if (m_dataType == ftTime) {
    const QTime t = Value().toTime();
    // A time field yields that time on the fixed day 1899-12-30 as UTC; an invalid time or no
    // record yields a null QDateTime.
    return t.isValid() ? QDateTime(QDate(1899, 12, 30), t, Qt::UTC) : QDateTime();
  }
  // Other types go through AsDate, so strings are parsed and numeric fields raise EDatabaseError;
  // a valid date becomes its midnight in UTC.
  const QDate d = AsDate();
  return d.isValid() ? QDateTime(d, QTime(0, 0), Qt::UTC) : QDateTime();
}

QVariant TField::EmptyValue() const {
  switch (m_dataType) {
    case ftInteger:
      return QVariant::fromValue<qlonglong>(0);
    case ftFloat:
      return QVariant(0.0);
    case ftDate:
      return QVariant(QDate());
    case ftDateTime:
      return QVariant(QDateTime());
    case ftTime:
      return QVariant(QTime());
    default:
      return QVariant(QString());
  }
}

bool TField::SameValue(const QVariant& a, const QVariant& b) const {
  // day maps an invalid date and any date up to and including 1900-01-01 to the null QDate, so
  // QDate(1900, 1, 1) and QDate() compare as the same value.
  const auto day = [](const QDate& d) {
    return d.isValid() && d > QDate(1900, 1, 1) ? d : QDate();
  };
  switch (m_dataType) {
    case ftInteger:
      return a.toLongLong() == b.toLongLong();
    case ftFloat:
      return a.toDouble() == b.toDouble();
    case ftDate:
      return day(a.toDate()) == day(b.toDate());
    case ftDateTime: {
      const QDateTime x = a.toDateTime(), y = b.toDateTime();
      // If either side is empty by that rule, they match only when both are; otherwise the full
      // date-time, time of day included, is compared.
      if (!day(x.date()).isValid() || !day(y.date()).isValid())
        return !day(x.date()).isValid() && !day(y.date()).isValid();
      return x == y;
    }
    case ftTime:
      return a.toTime() == b.toTime();
    default:
      return a.toString() == b.toString();
  }
}

QVariant TField::ValueOfText(const QString& text) const {
  switch (m_dataType) {
    case ftInteger: {
      // Blank or whitespace-only text gives 0 for numbers instead of a conversion error.
      if (text.trimmed().isEmpty()) return EmptyValue();
      qint64 v = 0;
      if (!TextToInt64(text, v)) RaiseConvertError(text, ConvertTarget::Integer);
      return QVariant::fromValue<qlonglong>(v);
    }
    case ftFloat: {
      if (text.trimmed().isEmpty()) return EmptyValue();
      double v = 0;
      if (!TextToFloat(text, v)) RaiseConvertError(text, ConvertTarget::Float);
      // The parsed amount goes through RoundToDecimals with the column's decimal scale before it
      // is stored.
      return QVariant(RoundToDecimals(v, m_decimalScale));
    }
    case ftDate: {
      QDate d;
      if (!TextToDate(text, d)) RaiseConvertError(text, ConvertTarget::Date);
      return QVariant(d);
    }
    case ftDateTime: {
      QDateTime d;
      if (!TextToDateTime(text, d)) RaiseConvertError(text, ConvertTarget::Date);
      return QVariant(d);
    }
    case ftTime: {
      QTime t;
      if (!TextToTime(text, t)) RaiseConvertError(text, ConvertTarget::Time);
      return QVariant(t);
    }
    default:
      // String and unknown types keep the text, cut to Size characters when Size is positive, a
      // surrogate pair counting as one.
      return QVariant(m_size > 0 ? LeftCharacters(text, m_size) : text);
  }
}

// Both setters parse through ValueOfText, so text on a numeric field must parse and text on a
// string field is cut to its size.
void TField::SetAsString(const QString& text) { Store(ValueOfText(text)); }
void TField::SetText(const QString& text) { Store(ValueOfText(text)); }

void TField::SetAsInteger(qint64 value) {
  // A float field goes through SetAsFloat to get decimal rounding, a string field through
  // SetAsString to get the size limit.
  switch (m_dataType) {
    case ftInteger:
      Store(QVariant::fromValue<qlonglong>(value));
      break;
    case ftFloat:
      SetAsFloat(static_cast<double>(value));
      break;
    case ftString:
      SetAsString(QString::number(value));
      break;
    default:
      throw EDatabaseError(
          QStringLiteral("Cannot access field '%1' as type Integer").arg(m_fieldName));
  }
}

void TField::SetAsFloat(double value) {
  switch (m_dataType) {
    case ftFloat:
      Store(QVariant(RoundToDecimals(value, m_decimalScale)));
      break;
    case ftInteger:
      // A float stored into an integer field is rounded with RoundToInteger: 2.5 stores 2.
      Store(QVariant::fromValue<qlonglong>(RoundToInteger(value)));
      break;
    case ftString:
      SetAsString(FloatToStr(value));
      break;
    default:
      throw EDatabaseError(
          QStringLiteral("Cannot access field '%1' as type Float").arg(m_fieldName));
  }
}

void TField::SetAsDate(const QDate& date) {
  // A date-time field stores the date at midnight UTC; a null date stores a null QDateTime, its
  // empty value.
  if (m_dataType == ftDate)
    Store(QVariant(date));
  else if (m_dataType == ftDateTime)
    Store(QVariant(date.isValid() ? QDateTime(date, QTime(0, 0), Qt::UTC) : QDateTime()));
  else if (m_dataType == ftString)
    SetAsString(DateToStr(date));
  else
    throw EDatabaseError(QStringLiteral("Cannot access field '%1' as type Date").arg(m_fieldName));
}

void TField::SetAsDateTime(const QDateTime& value) {
  // The clock date and time are kept and relabelled UTC, not converted: a local 10:00 stays 10:00.
  // A time field takes only the time; other types get the date through SetAsDate.
  if (m_dataType == ftDateTime)
    Store(QVariant(value.isValid() ? QDateTime(value.date(), value.time(), Qt::UTC) : QDateTime()));
  else if (m_dataType == ftTime)
    Store(QVariant(value.isValid() ? value.time() : QTime()));
  else
    SetAsDate(value.isValid() ? value.date() : QDate());
}

void TField::SetValue(const QVariant& value) {
  // An invalid or null variant clears the field to its type's empty value instead of storing a
  // null.
  if (!value.isValid() || value.isNull()) {
    Clear();
    return;
  }
  // The variant's own type picks the typed setter, which then converts to the field's type; a
  // QTime goes in as is only for a time field, otherwise through its text.
  switch (value.typeId()) {
    case QMetaType::QString:
      SetAsString(value.toString());
      break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
      SetAsInteger(value.toLongLong());
      break;
    case QMetaType::Double:
    case QMetaType::Float:
      SetAsFloat(value.toDouble());
      break;
    case QMetaType::QDate:
      SetAsDate(value.toDate());
      break;
    case QMetaType::QDateTime:
      SetAsDateTime(value.toDateTime());
      break;
    case QMetaType::QTime:
      if (m_dataType == ftTime) {
        Store(value);
        break;
      }
      [[fallthrough]];
    default:
      SetAsString(value.toString());
      break;
  }
}

// Afterwards IsNull is true only for a string field, since the other types' empty values are not
// null.
void TField::Clear() { Store(EmptyValue()); }

void TField::Store(QVariant value) { m_dataSet->SetFieldValue(this, std::move(value)); }
