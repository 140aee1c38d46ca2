/*
 * Ties a non-editable combo box to one field of a data source through m_dataLink. The link's
 * callbacks show the field's value as the chosen item, lock the list while the data cannot be
 * modified, and write the current item back when the record is updated. A choice the user makes
 * goes through Chosen, which puts the dataset into editing and stores the item at once. m_showing
 * is raised around every programmatic change of the list or index, and Chosen ignores anything
 * that arrives while it is up.
 */
#include "db_combo_box.h"

#include "beep.h"
#include "field.h"

TDBComboBox::TDBComboBox(QWidget* owner) : QComboBox(owner) {
  setEditable(false);
  m_dataLink.OnDataChange = [this] { DataChange(); };
  m_dataLink.OnEditingChange = [this] { UpdateReadOnly(); };
  m_dataLink.OnActiveChange = [this] {
    UpdateReadOnly();
    DataChange();
  };
  m_dataLink.OnUpdateData = [this] { UpdateData(); };
  connect(this, &QComboBox::activated, this, &TDBComboBox::Chosen);
  UpdateReadOnly();
}

// Clears the handlers that capture this, before the members are destroyed.
TDBComboBox::~TDBComboBox() { m_dataLink.ClearHandlers(); }

void TDBComboBox::SetDataSource(TDataSource* dataSource) {
  m_dataLink.SetDataSource(dataSource);
  UpdateReadOnly();
  DataChange();
}

void TDBComboBox::SetReadOnly(bool readOnly) {
  m_dataLink.SetReadOnly(readOnly);
  UpdateReadOnly();
}

void TDBComboBox::SetItems(const QStringList& items) {
  m_showing = true;
  clear();
  addItems(items);
  m_showing = false;
  DataChange();
}

QString TDBComboBox::ItemValue(int index) const {
  if (index < 0 || index >= count()) return {};
  const TField* field = m_dataLink.Field();
  const QString text = itemText(index);
  // The item text is cut to the field's size, so an item 'A - apple' in a one-character field
  // yields 'A'. An out-of-range index such as -1 yields an empty string.
  return field && field->Size() > 0 ? text.left(field->Size()) : text;
}

void TDBComboBox::UpdateReadOnly() {
  // A list that cannot be written shows its value but does not open.
  const bool locked = m_dataLink.ReadOnly() || !m_dataLink.CanModify();
  setProperty("readOnly", locked);
}

void TDBComboBox::DataChange() {
  const TField* field = m_dataLink.Field();
  int index = -1;
  if (field) {
    const QString value = field->AsString();
    // An exact text match wins. Otherwise the first item whose cut value equals a non-empty field
    // value is chosen. With no match the index stays -1 and no item shows.
    index = findText(value, Qt::MatchExactly);
    for (int i = 0; index < 0 && i < count(); ++i)
      if (!value.isEmpty() && ItemValue(i) == value) index = i;
  }
  m_showing = true;
  setCurrentIndex(index);
  m_showing = false;
}

void TDBComboBox::UpdateData() {
  if (TField* field = m_dataLink.Field()) field->SetAsString(ItemValue(currentIndex()));
}

void TDBComboBox::Chosen(int index) {
  if (m_showing) return;
  // A refused choice is undone by showing the field's value again.
  if (m_dataLink.ReadOnly() || !m_dataLink.Edit()) {
    Beep(this);
    DataChange();
    return;
  }
  m_dataLink.Modified();
  if (TField* field = m_dataLink.Field()) field->SetAsString(ItemValue(index));
}
