/*
 * Binds a date edit to a dataset field through m_dataLink. While the edit is focused and the data
 * can be modified it shows the field's edit text; otherwise it shows the display text. On update,
 * the first ten characters of the edit are written into the field. The edit is read-only unless
 * the dataset is editing. Typing, a calendar pick and the leave each go through the link, which is
 * reset on entering, on leaving and on Esc. A leave is refused while the text is neither empty nor
 * a date, or while writing the record fails.
 */
#include "db_date_edit.h"

#include <QKeyEvent>

#include "beep.h"
#include "exceptions.h"
#include "format_settings.h"
#include "ui_services.h"

TDBDateEdit::TDBDateEdit(QWidget* owner) : TCustomDateEdit(owner, true) {
  m_dataLink.OnDataChange = [this] { DataChange(); };
  m_dataLink.OnEditingChange = [this] { UpdateReadOnly(); };
  m_dataLink.OnActiveChange = [this] { UpdateReadOnly(); };
  m_dataLink.OnUpdateData = [this] { UpdateData(); };
  // Only what the user does marks the text changed, not showing the field's value.
  connect(this, &QLineEdit::textEdited, this, [this] { m_dataLink.Modified(); });
  UpdateReadOnly();
}

TDBDateEdit::~TDBDateEdit() { m_dataLink.ClearHandlers(); }

void TDBDateEdit::SetDataSource(TDataSource* dataSource) {
  m_dataLink.SetDataSource(dataSource);
  UpdateReadOnly();
}

void TDBDateEdit::SetReadOnly(bool readOnly) {
  m_dataLink.SetReadOnly(readOnly);
  UpdateReadOnly();
}

void TDBDateEdit::UpdateReadOnly() {
  QLineEdit::setReadOnly(m_dataLink.ReadOnly() || !m_dataLink.Editing());
}

void TDBDateEdit::ShowText(const QString& text) {
  // Showing the same value again must not lose the caret and the selection.
  if (IsEmptyText(text) ? IsEmptyText(Text()) : text == Text()) return;
  setText(text);
}

void TDBDateEdit::DataChange() {
  const TField* field = m_dataLink.Field();
  if (!field) {
    ShowText(QString());
    return;
  }
  ShowText(Focused() && m_dataLink.CanModify() ? field->Text() : field->DisplayText());
}

// Only the first ten characters, the date part of the mask, go to the field.
void TDBDateEdit::UpdateData() { m_dataLink.Field()->SetText(Text().left(10)); }

bool TDBDateEdit::CanPopup() const { return isEnabled() && m_dataLink.CanModify(); }

QDate TDBDateEdit::PopupDate() const {
  QDate date;
  return ReadDate(Text(), date) ? date : QDate::currentDate();
}

void TDBDateEdit::Picked(const QDate& date) {
  // The picked day is typing too: without an editing dataset it could not be written back.
  if (!m_dataLink.Edit()) {
    Beep(this);
    return;
  }
  setText(DateToStr(date));
  m_dataLink.Modified();
}

void TDBDateEdit::Entered() { m_dataLink.Reset(); }

TExitEdit::Leave TDBDateEdit::Leaving() {
  const QString text = Text();
  QDate date;
  // An empty mask passes on to UpdateRecord like a date does. A partly typed text beeps and keeps
  // the focus without touching the record.
  if (!IsEmptyText(text) && !ReadDate(text, date)) {
    Beep(this);
    return Leave::Refuse;
  }
  try {
    // A failing write, such as a field rejecting the text, is shown as an error message and keeps
    // the focus in the edit.
    m_dataLink.UpdateRecord();
  } catch (const Exception& e) {
    Ui().MessageBox(e.Message(), QStringLiteral("HIBA!"), MsgType::Error);
    return Leave::Refuse;
  }
  return Leave::Pass;
}

void TDBDateEdit::Left() { m_dataLink.Reset(); }

void TDBDateEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    m_dataLink.Reset();
    selectAll();
    // The dialog still gets its Esc.
    event->ignore();
    return;
  }
  // A key that would change the text needs the dataset in edit state first. When Edit fails, the
  // key is swallowed with a beep.
  if (ChangesText(event) && !m_dataLink.Edit()) {
    Beep(this);
    return;
  }
  TCustomDateEdit::keyPressEvent(event);
}
