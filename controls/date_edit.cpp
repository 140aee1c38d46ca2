#include "date_edit.h"

#include "beep.h"
#include "format_settings.h"

TdateEdit::TdateEdit(QWidget* owner) : TCustomDateEdit(owner, false) {}

QDate TdateEdit::Value() const {
  // Read from the text each time: a half-typed or mistyped date is never taken for one.
  QDate date;
  return ReadDate(Text(), date) ? date : QDate();
}

void TdateEdit::SetValue(const QDate& value) { setText(DateToStr(value)); }

bool TdateEdit::CanPopup() const { return isEnabled() && !isReadOnly(); }

QDate TdateEdit::PopupDate() const {
  // An empty edit has no month to show; the empty day of the register is no better.
  const QDate value = Value();
  return value.isValid() && value > QDate(1900, 1, 1) ? value : QDate::currentDate();
}

void TdateEdit::Picked(const QDate& date) { SetValue(date); }

TExitEdit::Leave TdateEdit::Leaving() {
  const QString text = Text();
  if (!IsEmptyText(text)) {
    QDate date;
    if (!ReadDate(text, date)) {
      Beep(this);
      return Leave::Refuse;
    }
    SetValue(date);
  } else if (!m_allowEmpty) {
    SetValue(QDate(1900, 1, 1));
  }
  return Leave::Pass;
}
