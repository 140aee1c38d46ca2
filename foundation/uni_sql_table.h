#pragma once

#include <optional>

#include "unisqldataset.h"

// An editable dataset over one table. It reads the table with a generated SELECT and writes
// every post and delete back at once as an INSERT, UPDATE or DELETE; there is no key and no
// transaction, so a row is identified by the values of all its fields. Changes are shown
// without reading the table again (only Reopen reads it again).
//
// Values and row conditions are built from the field values, never from display texts: texts
// escaped and compared byte for byte (case, accents and trailing blanks count), doubles in
// their shortest exact form, dates as DateToSQL. A posted row is kept as the server stores it
// (a CHAR column without its trailing blanks), so the next write-back finds it. An empty date is
// written as 1900-01-01 and matched as 1900-01-01, 0000-00-00 or NULL; an empty text or a zero
// number also matches NULL. UPDATE and DELETE change at most one row (identical rows may exist).
// One that matches no row (another workstation changed or deleted it) writes nothing and raises
// ERowChanged; the row is read again by its key (KeyFields) and shown as it now stands, and an
// edit goes on over it: what the user typed stays, every other field shows the stored value, and
// the next post is judged against the row as now shown. So no save puts values read before
// another workstation's change over that change.
class TUniSQLTable : public Tunisqldataset {
 public:
  explicit TUniSQLTable(QObject* owner = nullptr);
  ~TUniSQLTable() override;

  bool ReadOnly() const { return m_readOnly; }
  void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
  const QString& Tablename() const { return m_tablename; }
  void SetTablename(const QString& name) { m_tablename = name; }
  // The ORDER BY list; empty for none.
  const QString& IndexFields() const { return m_indexFields; }
  void SetIndexFields(const QString& fields) { m_indexFields = fields; }
  // A WHERE condition, used while Filtered is true. Both take effect at the next open.
  const QString& Filter() const { return m_filter; }
  void SetFilter(const QString& filter) { m_filter = filter; }
  bool Filtered() const { return m_filtered; }
  void SetFiltered(bool filtered) { m_filtered = filtered; }
  // An integer field that a new row gets numbered in: the table's highest value + 1, taken
  // under LOCK TABLES ... WRITE until the INSERT is done; inside a transaction with
  // SELECT ... FOR UPDATE instead, and inside a lock of the caller under that lock, so neither
  // is ended. Empty for none.
  const QString& AutoIncField() const { return m_autoIncField; }
  void SetAutoIncField(const QString& name) { m_autoIncField = name; }
  // The fields that name a row, as a comma-separated list, to read it again as it now stands.
  // Empty: the table's primary key; without one, a table that shows one row names it (the one row
  // its filter selects). A row is found only when exactly one row matches.
  const QString& KeyFields() const { return m_keyFields; }
  void SetKeyFields(const QString& fields) { m_keyFields = fields; }

  // Reads the current row again as it now stands. Browsing, it is shown so; editing, it is
  // taken as after a refused post. false, changing nothing, when the row is not found or there
  // is no stored row to read (inserting, no rows).
  bool ReadRowAgain();

  // What an edit holds: the state, the row as it was when editing began, the values since.
  struct TEditState {
    TDataSetState state = dsBrowse;
    TRecord before, typed;
  };
  TEditState EditState() const;
  // Editing again after a piece of work that posted the row was undone (rolled back): the table
  // is read again; a new row is appended again with what was typed, a changed row is the row as
  // it now stands with the fields the user changed as typed. Nothing when state was no edit;
  // browsing when the changed row is not found.
  void ResumeEdit(const TEditState& state);

 protected:
  bool GetCanModify() const override { return !m_readOnly; }
  void InternalOpen() override;
  void InternalPost(TRecord& record, int row, bool inserting) override;
  void InternalDelete(int row) override;

 private:
  QString RowCondition(const TRecord& record) const;
  QStringList Keys();
  // The stored row named by the key values of record; nullopt when not exactly one matches.
  std::optional<TRecord> StoredRow(const TRecord& record);
  // The position of the shown row named by the key values of record; -1 when not exactly one.
  int ShownRow(const TRecord& record);
  QString ValueText(const TField* field, const QVariant& value) const;
  void StoredForm(TRecord& record) const;
  qint64 NextNumber(const QString& fieldName, bool forUpdate);
  // Sends an UPDATE or DELETE of the row at position row, last read as record; raises
  // ERowChanged, after reading the row again, when it matched none.
  void ExecuteOneRow(const QString& statement, int row, const TRecord& record);

  bool m_readOnly = false;
  QString m_tablename;
  QString m_indexFields;
  QString m_filter;
  bool m_filtered = false;
  QString m_autoIncField;
  QString m_keyFields;
  std::optional<QStringList> m_primaryKey;  // read when first needed, per opening
};
