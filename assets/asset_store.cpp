/*
 * Reads and writes an asset's rows in KARTFEJ, KARTTET, KULCSOK and SZAMITAS. Each query is built
 * by Query on the given database, with the inventory number LELTSZAM put into a quoted placeholder
 * through SetParamEscaped. SaveAsset is the main path: under kAssetLocks it refuses a duplicate
 * new number and rates changed elsewhere, posts the master row, writes the acquisition item '0',
 * saves the rates and recalculates balances before committing. ChangeCardUnderLock runs other card
 * work under kItemLocks. When a commit's outcome is unknown, it compares text snapshots of the
 * card taken before and after the work to tell whether the work was stored.
 */
#include "asset_store.h"

#include <QLocale>
#include <QVariant>
#include <memory>
#include <utility>

#include "balance_recalc.h"
#include "card_item_order.h"
#include "exceptions.h"
#include "transaction.h"
#include "uni_sql_database.h"
#include "uni_sql_query.h"
#include "uni_sql_table.h"

namespace {

// Returns an owned query that is bound to db and holds sql but is not yet opened.
std::unique_ptr<TUniSQLQuery> Query(TUniSQLDatabase& db, const QString& sql) {
  auto q = std::make_unique<TUniSQLQuery>();
  q->SetDatabase(&db);
  q->SetSQL(sql);
  return q;
}

QString Field(const TUniSQLTable& t, const char* name) {
  return t.FieldByName(QString::fromLatin1(name))->AsString();
}

void SetFloat(TUniSQLTable& t, const char* name, double value) {
  t.FieldByName(QString::fromLatin1(name))->SetAsFloat(value);
}

// A life typed as -1 or -2 is stored as 1 or 2.
void StoreLife(TUniSQLTable& master, const char* name) {
  TField* f = master.FieldByName(QString::fromLatin1(name));
  // Any other text is left as typed.
  const QString text = f->AsString().trimmed();
  if (text == QLatin1String("-1")) f->SetAsString(QStringLiteral("1"));
  if (text == QLatin1String("-2")) f->SetAsString(QStringLiteral("2"));
}

// The asset's master row and card rows as text, in a fixed order: what a piece of work on the
// card left, to be compared after a lost connection.
QStringList CardSnapshot(TUniSQLDatabase& db, const QString& number) {
  QStringList rows;
  // Each row becomes its table name followed by every field as text, joined with '|'. Sorting the
  // whole list makes the result independent of the order in which the server returns rows.
  for (const char* name : {"KARTFEJ", "KARTTET"}) {
    const QString table = QString::fromLatin1(name);
    auto q = Query(db, QStringLiteral("select * from %1 where LELTSZAM = ':PLELTSZAM'").arg(table));
    q->SetParamEscaped(QStringLiteral("PLELTSZAM"), number);
    q->Open();
    for (q->First(); !q->Eof(); q->Next()) {
      QStringList fields{table};
      for (int i = 0; i < q->FieldCount(); ++i) fields << q->Fields(i)->AsString();
      rows << fields.join(u'|');
    }
  }
  rows.sort();
  return rows;
}

}  // namespace

QString NextInventoryNumber(TUniSQLDatabase& db) {
  auto q =
      Query(db, QStringLiteral("select LELTSZAM from KARTFEJ where LELTSZAM REGEXP '^[0-9]+$'"));
  q->Open();
  QStringList numbers;
  for (q->First(); !q->Eof(); q->Next()) numbers << q->Fields(0)->AsString();
  return NextInventoryNumber(numbers);
}

bool InventoryNumberExists(TUniSQLDatabase& db, const QString& number) {
  auto q = Query(db, QStringLiteral("select LELTSZAM from KARTFEJ where LELTSZAM = ':PLELTSZAM'"));
  q->SetParamEscaped(QStringLiteral("PLELTSZAM"), number);
  q->Open();
  return !q->IsEmpty();
}

QString AssetName(TUniSQLDatabase& db, const QString& number) {
  auto q = Query(db, QStringLiteral("select MEGNEV from KARTFEJ where LELTSZAM = ':PLELTSZAM'"));
  q->SetParamEscaped(QStringLiteral("PLELTSZAM"), number);
  q->Open();
  // Empty when no asset has the number.
  return q->IsEmpty() ? QString() : q->Fields(0)->AsString();
}

double QuantitySum(TUniSQLDatabase& db, const QString& number) {
  auto q = Query(db, QStringLiteral("select sum(MENNYISEG) MENNYISEG from KARTTET where LELTSZAM = "
                                    "':PLELTSZAM'"));
  q->SetParamEscaped(QStringLiteral("PLELTSZAM"), number);
  q->Open();
  // 0 only when the query returns no row at all.
  return q->IsEmpty() ? 0 : q->Fields(0)->AsFloat();
}

QString AcquisitionDocument(TUniSQLDatabase& db, const QString& number) {
  auto q = Query(db, QStringLiteral("select BIZSZAM from KARTTET where LELTSZAM = ':PLELTSZAM' and "
                                    "TIPUS = '0'"));
  q->SetParamEscaped(QStringLiteral("PLELTSZAM"), number);
  q->Open();
  // The BIZSZAM of the first type '0' item returned; empty when the card has none.
  return q->IsEmpty() ? QString() : q->Fields(0)->AsString();
}

QList<RateRow> LoadRates(TUniSQLDatabase& db, const QString& number) {
  auto q = Query(db, QStringLiteral("select EV, KULCS, KULCSSZ from KULCSOK where LELTSZAM = "
                                    "':PLELTSZAM' order by EV"));
  q->SetParamEscaped(QStringLiteral("PLELTSZAM"), number);
  q->Open();
  QList<RateRow> rows;
  for (q->First(); !q->Eof(); q->Next())
    rows << RateRow{int(q->Fields(0)->AsInteger()), q->Fields(1)->AsFloat(),
                    q->Fields(2)->AsFloat()};
  return rows;
}

namespace {

QString SqlNumber(const QString& text) {
  // Text that is not a number is written as 0. "12,5" is written as 12.5, with '.' whatever the
  // locale.
  return QString::number(CellNumber(text).value_or(0), 'g', QLocale::FloatingPointShortest);
}

}  // namespace

void SaveRates(TUniSQLDatabase& db, const QString& number, const QList<RateCells>& rows) {
  // All old rates are deleted and rewritten inside one transaction, which commits after the last
  // insert.
  TTransaction work(db);
  auto del = Query(db, QStringLiteral("DELETE FROM KULCSOK WHERE LELTSZAM = ':PLELTSZAM'"));
  del->SetParamEscaped(QStringLiteral("PLELTSZAM"), number);
  del->ExecSQL();
  for (const RateCells& row : rows) {
    // Rows with a blank year are not stored. A year that is not a number, such as "ab", passes
    // this test and is stored as 0 by toInt.
    if (row.year.trimmed().isEmpty()) continue;
    auto ins = Query(db, QStringLiteral("INSERT INTO KULCSOK (LELTSZAM, EV, KULCS, KULCSSZ) VALUES "
                                        "(':PLELTSZAM', :PEV, :PKULCS, :PSZ)"));
    ins->SetParamEscaped(QStringLiteral("PLELTSZAM"), number);
    ins->SetParam(QStringLiteral("PEV"), QString::number(row.year.trimmed().toInt()));
    ins->SetParam(QStringLiteral("PKULCS"), SqlNumber(row.tax));
    ins->SetParam(QStringLiteral("PSZ"), SqlNumber(row.acc));
    ins->ExecSQL();
  }
  work.Commit();
}

bool ParseQuantity(const QString& text, double* quantity) {
  const std::optional<double> v = CellNumber(text);
  // *quantity is left untouched when the text is not a number.
  if (v) *quantity = *v;
  return v.has_value();
}

namespace {

// Rewrites the asset's single type '0' card item from the master row. cards is closed and
// reopened, filtered to that item; the item is edited when it exists and appended otherwise.
void WriteAcquisitionItem(TUniSQLTable& master, TUniSQLTable& cards, const AssetSave& save) {
  TUniSQLDatabase& db = *master.Database();
  const QString number = Field(master, "LELTSZAM");
  cards.Close();
  cards.SetDatabase(&db);
  cards.SetTablename(QStringLiteral("KARTTET"));
  cards.SetIndexFields(CardItemOrder());
  cards.SetFilter(QStringLiteral("LELTSZAM = '%1' and TIPUS = '0'").arg(db.EscapeString(number)));
  cards.SetFiltered(true);
  cards.Open();
  const bool appended = cards.IsEmpty();
  if (appended) {
    const int count = cards.RecordCount();
    cards.Append();
    cards.FieldByName(QStringLiteral("SORSZAM"))->SetAsInteger(count + 1);
  } else {
    cards.First();
    cards.Edit();
  }
  cards.FieldByName(QStringLiteral("LELTSZAM"))->SetAsString(number);
  cards.FieldByName(QStringLiteral("DATUM"))
      ->SetAsDate(master.FieldByName(QStringLiteral("BESZKELT"))->AsDate());
  cards.FieldByName(QStringLiteral("BIZSZAM"))->SetAsString(save.documentNumber);
  cards.FieldByName(QStringLiteral("TIPUS"))->SetAsString(QStringLiteral("0"));
  TField* text = cards.FieldByName(QStringLiteral("SZOVEG"));
  // Text the user already gave is kept; only a blank one gets the default, which differs for
  // action '1'.
  if (text->AsString().trimmed().isEmpty())
    text->SetAsString(save.action == QLatin1Char('1') ? QStringLiteral("Kapott apport")
                                                      : QStringLiteral("beszerzés"));
  // The purchase value becomes both the increase and the gross balance, and every depreciation and
  // net amount is zeroed.
  const double value = master.FieldByName(QStringLiteral("BESZERTEK"))->AsFloat();
  SetFloat(cards, "BRUTTONOV", value);
  SetFloat(cards, "BRUTTOCSOK", 0);
  SetFloat(cards, "BRUTTO", value);
  for (const char* name :
       {"ECSCSOKK", "ECSNOV", "ECS", "NETTO", "NETTOSZ", "ECSCSSZ", "ECSNSZ", "ECSSZ"})
    SetFloat(cards, name, 0);
  // Only a new asset sets the quantity: a changed one keeps its card's quantities.
  if (save.isNew || appended) SetFloat(cards, "MENNYISEG", save.isNew ? save.quantity : 1);
  // When the item is appended for an existing asset, it gets quantity 1; a new asset's item gets
  // the entered quantity.
  cards.Post();
  cards.Close();
}

}  // namespace

AssetSaveResult SaveAsset(TUniSQLTable& master, TUniSQLTable& cards, const AssetSave& save,
                          QList<RateRow>* ratesNow) {
  TUniSQLDatabase& db = *master.Database();
  // The edit state as typed, taken before anything is posted, so the catch below can restore it.
  const TUniSQLTable::TEditState typed = master.EditState();
  try {
    TLockedWork work(db, kAssetLocks, QStringLiteral("Az eszköz adatai nem kerültek mentésre."));
    const QString number = Field(master, "LELTSZAM");
    // Returning here skips the Commit.
    if (save.isNew && InventoryNumberExists(db, number)) return AssetSaveResult::AlreadyExists;
    if (save.saveRates) {
      // Rates another workstation changed since the form read them are not written over.
      const QList<RateRow> now = LoadRates(db, number);
      if (!SameRates(now, save.ratesRead)) {
        if (ratesNow) *ratesNow = now;
        master.ReadRowAgain();
        throw ERowChanged();
      }
    }
    // Lives typed as -1 or -2 are stored as 1 or 2 before the row is posted.
    StoreLife(master, "ELHASZN");
    StoreLife(master, "ELHASZNA");
    // The master row is posted before its card item and rates are written. RecalcBalances may
    // leave it being edited again, and the second Post below stores that.
    if (master.State() == dsInsert || master.State() == dsEdit) master.Post();
    WriteAcquisitionItem(master, cards, save);
    if (save.saveRates) SaveRates(db, number, save.rates);
    RecalcBalances(master, cards);
    if (master.State() != dsBrowse) master.Post();
    work.Commit();
    return AssetSaveResult::Saved;
  } catch (...) {
    // Rolled back: a master row that was posted is edited again with what was typed.
    if (master.State() == dsBrowse) {
      try {
        master.ResumeEdit(typed);
      } catch (...) {
        // The first error is the one to report.
      }
    }
    // The exception is rethrown unchanged.
    throw;
  }
}

// Deletes the rates, card items and SZAMITAS rows of one number in one transaction; the KARTFEJ
// row itself stays.
void DeleteAssetDependents(TUniSQLDatabase& db, const QString& number) {
  TTransaction work(db);
  for (const char* table : {"KULCSOK", "KARTTET", "SZAMITAS"}) {
    auto q = Query(db, QStringLiteral("DELETE FROM %1 WHERE LELTSZAM = ':PLELTSZAM'")
                           .arg(QString::fromLatin1(table)));
    q->SetParamEscaped(QStringLiteral("PLELTSZAM"), number);
    q->ExecSQL();
  }
  work.Commit();
}

// Loads the single KARTFEJ row of the number and recalculates it through RecalcBalances, with an
// unopened cards table bound to db. A number without a master row changes nothing.
void RecalcAssetBalances(TUniSQLDatabase& db, const QString& number) {
  TUniSQLTable master, cards;
  master.SetDatabase(&db);
  master.SetTablename(QStringLiteral("KARTFEJ"));
  master.SetFilter(QStringLiteral("LELTSZAM = '%1'").arg(db.EscapeString(number)));
  master.SetFiltered(true);
  master.Open();
  cards.SetDatabase(&db);
  if (!master.IsEmpty()) RecalcBalances(master, cards);
  master.Close();
}

CardChange ChangeCardUnderLock(TUniSQLDatabase& db, const QString& number,
                               const std::function<void()>& change,
                               const std::function<void(const QString&)>& recalc,
                               const QString& undone) {
  QStringList before, after;
  try {
    TLockedWork work(db, kItemLocks, undone);
    // Both snapshots are taken inside the locked work, so after is what the commit would store.
    before = CardSnapshot(db, number);
    if (change) change();
    if (recalc)
      recalc(number);
    else
      RecalcAssetBalances(db, number);
    after = CardSnapshot(db, number);
    work.Commit();
  } catch (const ECommitUnknown& unknown) {
    // The guard has connected again: the card tells whether the work is stored.
    QStringList now;
    try {
      now = CardSnapshot(db, number);
    } catch (const Exception&) {
      // throw unknown throws a copy of the caught ECommitUnknown.
      throw unknown;  // no connection to look with
    }
    // Matching after means the commit went through. Matching before means it did not, which is
    // reported as a checked connection loss. Any other state leaves the outcome unknown, and the
    // exception is rethrown.
    if (now == after) return CardChange::StoredAfterLostConnection;
    if (now == before) throw EDatabaseError(EConnectionLost::CheckedText());
    throw;
  }
  return CardChange::Stored;
}

// Reads the balances of the items that come before a position in card order: an earlier date, the
// same date with a lower type, or the same date and type with a lower SORSZAM.
PreviousBalances ReadPreviousBalances(TUniSQLDatabase& db, const QString& number, const QDate& date,
                                      QChar type, int sorszam, bool inserting) {
  auto q = Query(db, QStringLiteral("select * from KARTTET where LELTSZAM = ':PLELTSZAM' and "
                                    "((DATUM < :PDATUM) or (DATUM = :PDATUM and TIPUS < ':PTIPUS') "
                                    "or (DATUM = :PDATUM and TIPUS = ':PTIPUS' and SORSZAM < "
                                    ":PSORSZAM)) order by ") +
                         CardItemOrder());
  q->SetParamEscaped(QStringLiteral("PLELTSZAM"), number);
  // PDATUM stands unquoted in the SQL, so the value brings its own quotes. When inserting,
  // 2200-12-31 and '~', which sorts above the digits and capital letters in ASCII, put the stored
  // items dated earlier than 2200-12-31 before the new one.
  q->SetParam(QStringLiteral("PDATUM"),
              inserting ? QStringLiteral("'2200-12-31'") : DateToSQL(date));
  q->SetParamEscaped(QStringLiteral("PTIPUS"), inserting ? QStringLiteral("~") : QString(type));
  q->SetParam(QStringLiteral("PSORSZAM"), QString::number(sorszam));
  q->Open();
  PreviousBalances prev;
  // Rows come in card order, so the last row's balances stand, and activated is set if any earlier
  // item has type "2". No rows gives zeros and not activated.
  for (q->First(); !q->Eof(); q->Next()) {
    if (q->FieldByName(QStringLiteral("TIPUS"))->AsString() == QLatin1String("2"))
      prev.activated = true;
    prev.BRUTTO = q->FieldByName(QStringLiteral("BRUTTO"))->AsFloat();
    prev.ECS = q->FieldByName(QStringLiteral("ECS"))->AsFloat();
    prev.ECSSZ = q->FieldByName(QStringLiteral("ECSSZ"))->AsFloat();
  }
  return prev;
}

bool ItemDateRange(TUniSQLDatabase& db, const QString& number, QChar type, QDate* min, QDate* max) {
  auto q = Query(db, QStringLiteral("select MIN(DATUM), MAX(DATUM), COUNT(*) from KARTTET where "
                                    "LELTSZAM = ':PLELTSZAM' and TIPUS <> ':PTIPUS'"));
  q->SetParamEscaped(QStringLiteral("PLELTSZAM"), number);
  q->SetParamEscaped(QStringLiteral("PTIPUS"), QString(type));
  q->Open();
  // MIN and MAX return one row even when nothing matches, so COUNT tells whether any item of
  // another type exists; *min and *max are written only then.
  if (q->IsEmpty() || q->Fields(2)->AsInteger() == 0) return false;
  *min = q->Fields(0)->AsDate();
  *max = q->Fields(1)->AsDate();
  return true;
}

AssetDates ReadAssetDates(TUniSQLDatabase& db, const QString& number) {
  auto q = Query(db, QStringLiteral("select * from KARTFEJ where LELTSZAM = ':PLELTSZAM'"));
  q->SetParamEscaped(QStringLiteral("PLELTSZAM"), number);
  q->Open();
  AssetDates d;
  // found stays false, and the dates keep their defaults, when the number is unknown.
  if (q->IsEmpty()) return d;
  d.found = true;
  d.name = q->FieldByName(QStringLiteral("MEGNEV"))->AsString();
  d.BESZKELT = q->FieldByName(QStringLiteral("BESZKELT"))->AsDate();
  d.AKTKELT = q->FieldByName(QStringLiteral("AKTKELT"))->AsDate();
  d.ELADAS = q->FieldByName(QStringLiteral("ELADAS"))->AsDate();
  d.SLEJTEZ = q->FieldByName(QStringLiteral("SLEJTEZ"))->AsDate();
  return d;
}
