/*
 * Binds a line edit to a dataset field through m_dataLink and screens typed characters by the
 * field's type. When the link's field changes, TakeField copies the field's edit mask, maximum
 * length and alignment into the edit and shows its value. DataChange then shows the field's edit
 * text while the edit is focused and modifiable, and its display text otherwise. The first key
 * that changes the text puts the dataset into editing and marks the link modified. Leaving writes
 * the record back, and the leave is refused with the message shown if that fails.
 */
#include "db_edit.h"

#include <QKeyEvent>

#include "beep.h"
#include "edit_mask.h"
#include "exceptions.h"
#include "field.h"
#include "format_settings.h"
#include "ui_services.h"

// No field means no restriction. Integers take ASCII digits and signs. Floats also take the
// decimal separator and E or e, so with a comma separator each key of '1,5E-3' is allowed. Other
// types take any character. Each key is checked alone, never the whole text.
bool IsValidFieldChar(const TField* field, QChar c) {
  if (!field) return true;
  const bool sign = c == u'+' || c == u'-';
  const bool digit = c.isDigit() && c.unicode() < 128;
  switch (field->DataType()) {
    case ftInteger:
      return digit || sign;
    case ftFloat:
      return digit || sign || c == DecimalSeparator || c == u'E' || c == u'e';
    default:
      return true;
  }
}

TDBEdit::TDBEdit(QWidget* owner) : TExitEdit(owner) {
  m_dataLink.OnDataChange = [this] { DataChange(); };
  m_dataLink.OnEditingChange = [this] { UpdateReadOnly(); };
  m_dataLink.OnActiveChange = [this] {
    UpdateReadOnly();
    TakeField();
  };
  m_dataLink.OnUpdateData = [this] { UpdateData(); };
  // Only what the user does marks the text changed, not showing the field's value.
  connect(this, &QLineEdit::textEdited, this, [this] { m_dataLink.Modified(); });
  UpdateReadOnly();
}

TDBEdit::~TDBEdit() { m_dataLink.ClearHandlers(); }

void TDBEdit::SetDataSource(TDataSource* dataSource) {
  m_dataLink.SetDataSource(dataSource);
  UpdateReadOnly();
  TakeField();
}

void TDBEdit::SetDataField(const QString& name) {
  m_dataLink.SetFieldName(name);
  TakeField();
}

void TDBEdit::SetReadOnly(bool readOnly) {
  m_dataLink.SetReadOnly(readOnly);
  UpdateReadOnly();
}

void TDBEdit::UpdateReadOnly() {
  QLineEdit::setReadOnly(m_dataLink.ReadOnly() || !m_dataLink.Editing());
}

void TDBEdit::TakeField() {
  const TField* field = m_dataLink.Field();
  // Only a different field re-applies the mask and sizes, so the call from each DataChange does
  // nothing while the field is the same. A lost field keeps the last settings.
  if (field == m_takenField) return;
  m_takenField = field;
  if (!field) return;
  setInputMask(QtInputMask(field->EditMask()));
  // Only string fields limit the length to their size; all others get 32767, which is QLineEdit's
  // default.
  setMaxLength(field->DataType() == ftString && field->Size() > 0 ? field->Size() : 32767);
  setAlignment(field->Alignment() | Qt::AlignVCenter);
  DataChange();
}

void TDBEdit::DataChange() {
  TakeField();
  const TField* field = m_dataLink.Field();
  const QString shown =
      !field ? QString()
             : (Focused() && m_dataLink.CanModify() ? field->Text() : field->DisplayText());
  // Showing the same value again must not lose the caret and the selection.
  if (shown != text()) setText(shown);
}

void TDBEdit::UpdateData() { m_dataLink.Field()->SetText(text()); }

bool TDBEdit::StartEditing() {
  // Refuses with a beep when the link is read-only, the edit is disabled, or the dataset cannot
  // enter edit state.
  if (m_dataLink.ReadOnly() || !isEnabled() || !m_dataLink.Edit()) {
    Beep(this);
    return false;
  }
  m_dataLink.Modified();
  return true;
}

void TDBEdit::Entered() { m_dataLink.Reset(); }

TExitEdit::Leave TDBEdit::Leaving() {
  try {
    m_dataLink.UpdateRecord();
  } catch (const Exception& e) {
    Ui().MessageBox(e.Message(), QStringLiteral("HIBA!"), MsgType::Error);
    // Selecting all after the message lets the user retype the rejected value at once.
    selectAll();
    return Leave::Refuse;
  }
  return Leave::Pass;
}

void TDBEdit::Left() { m_dataLink.Reset(); }

void TDBEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    m_dataLink.Reset();
    selectAll();
    // The dialog still gets its Esc.
    event->ignore();
    return;
  }
  const QString typed = event->text();
  // Keys such as the arrows carry no printable text and skip the character check.
  const bool printable = !typed.isEmpty() && typed[0].isPrint();
  if (printable && !IsValidFieldChar(m_dataLink.Field(), typed[0])) {
    Beep(this);
    return;
  }
  // A key that changes the text starts editing first; if that is refused, the key is swallowed.
  if (ChangesText(event) && !StartEditing()) return;
  TExitEdit::keyPressEvent(event);
}
