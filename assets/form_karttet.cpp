/*
 * Edits one item row (KARTTET) of an asset's card, above a list of that asset's items. The creator
 * sets AssetNumber and ActionCode, calls OpenItems, then AppendItem for a new row or leaves the
 * table on an existing one, and shows the dialog. On each activation FormActivate reads the
 * balances before the item, locks the amount boxes the item type does not allow, and recomputes
 * the item's derived balances. OK runs done, which calls PostItem. PostItem re-runs CheckItem and
 * posts inside ChangeCard's locked card change, then reopens the list.
 */
#include "form_karttet.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "asset_store.h"
#include "card_item_order.h"
#include "data_source.h"
#include "db_browser.h"
#include "db_date_edit.h"
#include "db_ftedit.h"
#include "dialog_keys.h"
#include "exceptions.h"
#include "form_setup.h"
#include "ui_services.h"
#include "uni_sql_database.h"
#include "uni_sql_table.h"

namespace {

// Reads a named column of the current row as a floating value; SetAmount writes one the same way.
double Amount(const TUniSQLTable* t, const char* name) {
  return t->FieldByName(QString::fromLatin1(name))->AsFloat();
}
void SetAmount(TUniSQLTable* t, const char* name, double value) {
  t->FieldByName(QString::fromLatin1(name))->SetAsFloat(value);
}
// A date at or before this one counts as not set in CheckItem's `set` test, as an invalid date
// does.
const QDate kDateSet(1901, 1, 1);

// The item's checks failed under the post's lock; the form shows their messages.
class EChecksFailed : public Exception {
 public:
  // Carries no text of its own. ChangeCard catches it before the general Exception handler and
  // shows m_lockedFailures instead, so that catch clause must stay first.
  EChecksFailed() : Exception(QString()) {}
};

}  // namespace

// Builds the table, list, edit panel and keys but does not open the table; OpenItems does that.
TFormkarttet::TFormkarttet(TUniSQLDatabase& database, QWidget* parent)
    : QDialog(parent), m_database(database) {
  setObjectName(QStringLiteral("Formkarttet"));
  setWindowTitle(QStringLiteral("Tétel adatok"));
  TableTETEL = new TUniSQLTable(this);
  TableTETEL->SetTablename(QStringLiteral("KARTTET"));
  TableTETEL->SetIndexFields(CardItemOrder());
  TableTETEL->SetDatabase(&m_database);
  // An item is named by what was entered in it; its balances and number follow from the card.
  TableTETEL->SetKeyFields(
      QStringLiteral("LELTSZAM, DATUM, TIPUS, BIZSZAM, SZOVEG, BRUTTONOV, BRUTTOCSOK, ECSNOV, "
                     "ECSCSOKK, ECSNSZ, ECSCSSZ, MENNYISEG"));
  // FindField skips columns the table lacks, so the labels and currency formats apply only to the
  // columns present.
  TableTETEL->AfterOpen = [this](TDataSet*) {
    const struct {
      const char* field;
      const char* label;
    } labels[] = {{"LELTSZAM", "Leltári szám"},
                  {"DATUM", "Dátum"},
                  {"BIZSZAM", "Biz.szám"},
                  {"SZOVEG", "Szöveg"},
                  {"TIPUS", "Tipus"},
                  {"BRUTTONOV", "Bruttó+"},
                  {"BRUTTOCSOK", "Brutto-"},
                  {"BRUTTO", "Bruttó"},
                  {"ECSNOV", "ECS+ Adó tv.srt."},
                  {"ECSCSOKK", "ECS- Adó tv.szrt."},
                  {"ECS", "ECS Adó tv.szrt."},
                  {"ECSNSZ", "ECS+ szt.szrt."},
                  {"ECSCSSZ", "ECS- szt.szrt."},
                  {"ECSSZ", "ECS szt.szrt."},
                  {"NETTO", "Nettó Adó tv.szrt."},
                  {"NETTOSZ", "Nettó szt.szrt."},
                  {"MENNYISEG", "Menny.változás"}};
    for (const auto& l : labels)
      if (TField* f = TableTETEL->FindField(QString::fromLatin1(l.field)))
        f->SetDisplayLabel(QString::fromUtf8(l.label));
    if (TField* f = TableTETEL->FindField(QStringLiteral("SZOVEG"))) f->SetDisplayWidth(20);
    for (const char* name : {"BRUTTONOV", "BRUTTOCSOK", "BRUTTO", "ECSNOV", "ECSCSOKK", "ECS",
                             "ECSNSZ", "ECSCSSZ", "ECSSZ", "NETTO", "NETTOSZ"})
      if (TField* f = TableTETEL->FindField(QString::fromLatin1(name))) {
        f->SetCurrency(true);
        f->SetDisplayWidth(15);
      }
  };
  // An empty TIPUS is looked up as ' ', so the caption lookup always gets a character.
  TableTETEL->AfterScroll = [this](TDataSet*) {
    if (ActionCode == QLatin1Char('M')) DBBrowser2->SetUpdateEnabled(true);
    // Below the item list the form names the type of the row the list stands on.
    const QString type = TableTETEL->FieldByName("TIPUS")->AsString();
    LabelTipus->setText(ItemTypeRuleOf(type.isEmpty() ? QLatin1Char(' ') : type.at(0)).caption);
  };
  DataSource1 = new TDataSource(this);
  DataSource1->SetDataSet(TableTETEL);

  DBBrowser2 = new TDBBrowser(this);
  DBBrowser2->DataForm = this;
  DBBrowser2->DataSource = DataSource1;
  DBBrowser2->InsertEnabled = false;
  DBBrowser2->DeleteEnabled = false;
  DBBrowser2->PrintEnabled = false;
  DBBrowser2->SelectEnabled = false;
  DBBrowser2->Extra1 = QStringLiteral("&Törlés");
  // The browser's own insert and delete are switched off, so a deletion always passes DeleteItem's
  // type check, confirmation and card lock.
  DBBrowser2->onExtra1 = [this](TFormDBBrowser*) { DeleteItem(); };
  DBBrowser2->DeleteDialog = false;

  auto* top = new QGridLayout(this);
  LabelTipus = new QLabel(this);
  LabelTipus->setObjectName(QStringLiteral("LabelTipus"));
  LabelTipus->setStyleSheet(QStringLiteral("color: white; background: blue; font-weight: bold;"));
  LabelNev = new QLabel(this);
  LabelNev->setObjectName(QStringLiteral("LabelNev"));
  top->addWidget(LabelTipus, 0, 0);
  top->addWidget(LabelNev, 0, 1);
  PanelEdit = new QWidget(this);
  auto* g = new QGridLayout(PanelEdit);
  // Creates an editor of the type of the member it is given, stores it in that member, and binds
  // it to the named column of DataSource1.
  const auto edit = [&]<class Edit>(Edit*& e, const char* name, const char* field) {
    e = new Edit(PanelEdit);
    e->setObjectName(QString::fromLatin1(name));
    e->SetDataSource(DataSource1);
    e->SetDataField(QString::fromLatin1(field));
    return e;
  };
  int row = 0;
  g->addWidget(edit(DBELELTSZAM, "DBELELTSZAM", "LELTSZAM"), row++, 1);
  DBELELTSZAM->SetReadOnly(true);
  DBELELTSZAM->setStyleSheet(QStringLiteral("background: lime;"));
  DBEDATUM = new TDBDateEdit(PanelEdit);
  DBEDATUM->setObjectName(QStringLiteral("DBEDATUM"));
  DBEDATUM->SetDataSource(DataSource1);
  DBEDATUM->SetDataField(QStringLiteral("DATUM"));
  g->addWidget(new QLabel(QStringLiteral("Dátum:"), PanelEdit), row, 0);
  g->addWidget(DBEDATUM, row++, 1);
  g->addWidget(new QLabel(QStringLiteral("Biz.szám:"), PanelEdit), row, 0);
  g->addWidget(edit(DBEBIZSZAM, "DBEBIZSZAM", "BIZSZAM"), row++, 1);
  g->addWidget(new QLabel(QStringLiteral("Szöveg:"), PanelEdit), row, 0);
  g->addWidget(edit(DBESZOVEG, "DBESZOVEG", "SZOVEG"), row++, 1);
  g->addWidget(new QLabel(QStringLiteral("Mennyiség változás (+/-)"), PanelEdit), row, 0);
  g->addWidget(edit(DBEMENNYISEG, "DBEMENNYISEG", "MENNYISEG"), row++, 1);
  // The amounts stand beside the item's data, so that the form is low enough to sit below the
  // item list on a small screen.
  const auto group = [&](int at, const QString& title, TDBFTEDit*& inc, const char* incName,
                         const char* incField, TDBFTEDit*& dec, const char* decName,
                         const char* decField, TDBFTEDit*& bal, const char* balName,
                         const char* balField) {
    auto* box = new QGroupBox(title, PanelEdit);
    auto* bg = new QGridLayout(box);
    bg->addWidget(new QLabel(QStringLiteral("Növekedés"), box), 0, 0);
    bg->addWidget(new QLabel(QStringLiteral("Csökkenés"), box), 0, 1);
    bg->addWidget(new QLabel(QStringLiteral("Egyenleg"), box), 0, 2);
    bg->addWidget(edit(inc, incName, incField), 1, 0);
    bg->addWidget(edit(dec, decName, decField), 1, 1);
    bg->addWidget(edit(bal, balName, balField), 1, 2);
    // The balance is derived by Recompute, never typed.
    bal->SetReadOnly(true);
    g->addWidget(box, at, 2, 3, 1);
  };
  group(0, QStringLiteral("Bruttó érték"), DBEBRUTTONOV, "DBEBRUTTONOV", "BRUTTONOV", DBEBRUTTOCSOK,
        "DBEBRUTTOCSOK", "BRUTTOCSOK", DBEBRUTTO, "DBEBRUTTO", "BRUTTO");
  group(3, QStringLiteral("Érték csökkenés Adó tv. szerint"), DBEECSNOV, "DBEECSNOV", "ECSNOV",
        DBEECSCSOKK, "DBEECSCSOKK", "ECSCSOKK", DBEECS, "DBEECS", "ECS");
  group(6, QStringLiteral("Érték csökkenés Számviteli tv. szrt."), DBEECSNSZ, "DBEECSNSZ", "ECSNSZ",
        DBEECSCSSZ, "DBEECSCSSZ", "ECSCSSZ", DBEECSSZ, "DBEECSSZ", "ECSSZ");
  g->addWidget(new QLabel(QStringLiteral("Nettó érték Adó tv. szrt.:"), PanelEdit), row, 0);
  g->addWidget(edit(DBENETTO, "DBENETTO", "NETTO"), row++, 1);
  g->addWidget(new QLabel(QStringLiteral("Nettó érték Számviteli tv.szrt.:"), PanelEdit), row, 0);
  g->addWidget(edit(DBENETTOSZ, "DBENETTOSZ", "NETTOSZ"), row++, 1);
  DBENETTO->SetReadOnly(true);
  DBENETTOSZ->SetReadOnly(true);
  Lleltszam2 = new QLabel(QStringLiteral("Leltári szám (ami novekszik):"), PanelEdit);
  Editleltszam2 = new QLineEdit(PanelEdit);
  Editleltszam2->setObjectName(QStringLiteral("Editleltszam2"));
  LabelNev2 = new QLabel(PanelEdit);
  LabelNev2->setObjectName(QStringLiteral("LabelNev2"));
  g->addWidget(Lleltszam2, row, 0);
  g->addWidget(Editleltszam2, row++, 1);
  g->addWidget(LabelNev2, row++, 1);
  // Hidden; RefreshQuantity keeps the asset's quantity sum in it.
  EditSumMennyiseg = new QLineEdit(PanelEdit);
  EditSumMennyiseg->setObjectName(QStringLiteral("EditSumMennyiseg"));
  EditSumMennyiseg->hide();
  top->addWidget(PanelEdit, 1, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  BtnOk = new QPushButton(QStringLiteral("&Rendben"), this);
  BtnOk->setObjectName(QStringLiteral("BtnOk"));
  BtnBezar = new QPushButton(QStringLiteral("&Bezárás"), this);
  BtnBezar->setObjectName(QStringLiteral("BtnBezar"));
  BtnSugo = new QPushButton(QStringLiteral("&Súgó"), this);
  BtnSugo->setProperty(kHelpButtonProperty, true);
  for (QPushButton* b : {BtnOk, BtnBezar, BtnSugo}) buttons->addWidget(b);
  top->addLayout(buttons, 2, 0, 1, 2);
  connect(BtnOk, &QPushButton::clicked, this, &TFormkarttet::BtnOkClick);
  connect(BtnBezar, &QPushButton::clicked, this, &QDialog::reject);
  // Looks the name up on every keystroke. RunGuarded handles a failed lookup, so typing can
  // continue.
  connect(Editleltszam2, &QLineEdit::textChanged, this, [this](const QString& text) {
    RunGuarded([&] { LabelNev2->setText(AssetName(m_database, text.trimmed())); });
  });
  // Leaving any increase or decrease box recomputes the balances from the new figure.
  for (TDBFTEDit* e : {DBEBRUTTONOV, DBEBRUTTOCSOK, DBEECSNOV, DBEECSCSOKK, DBEECSNSZ, DBEECSCSSZ})
    connect(e, &TExitEdit::exited, this, [this] { RunGuarded([this] { Recompute(); }); });
  connect(DBEMENNYISEG, &TExitEdit::exited, this, &TFormkarttet::QuantityLeft);
  // The filter records the quantity on focus-in, and QuantityStep scales from that value.
  DBEMENNYISEG->installEventFilter(this);
  // F9 runs the OK steps without closing; Enter, where it confirms, is the OK button.
  InstallDialogKeys(
      this,
      [this] {
        // UpdateRecord moves the editors' text into the fields before the recompute reads them. A
        // type "2" item counts as activated from here on.
        RunGuarded([this] {
          BtnOk->setFocus();
          TableTETEL->UpdateRecord();
          if (TableTETEL->FieldByName("TIPUS")->AsString() == QLatin1String("2"))
            m_activated = true;
          Recompute();
        });
      },
      [this] { BtnOkClick(); });
  FormSetupOwnColors(this);
  // An item is recorded for the operation its opener serves: that operation's page is its help.
  if (parent) {
    // Both the dialog and its list take the help page of the window that opened it.
    SetHelpContexts(this, HelpContextOf(parent->window()));
    DBBrowser2->HelpContext = HelpContextOf(this);
  }
}

TFormkarttet::~TFormkarttet() = default;

// Narrows the table to one asset's items; the number is escaped before it goes into the filter
// text. Closing first makes the new filter apply on reopen.
void TFormkarttet::OpenItems(const QString& number) {
  TableTETEL->Close();
  TableTETEL->SetFilter(QStringLiteral("LELTSZAM = '%1'").arg(m_database.EscapeString(number)));
  TableTETEL->SetFiltered(true);
  TableTETEL->Open();
}

// The count is taken before Append, so with 4 items shown the new row gets SORSZAM 5. The table
// must be open on AssetNumber's items, as OpenItems leaves it.
void TFormkarttet::AppendItem(QChar type, const QDate& date, const QString& text) {
  const int count = TableTETEL->RecordCount();
  TableTETEL->Append();
  TableTETEL->FieldByName("SORSZAM")->SetAsInteger(count + 1);
  TableTETEL->FieldByName("TIPUS")->SetAsString(QString(type));
  TableTETEL->FieldByName("LELTSZAM")->SetAsString(AssetNumber);
  TableTETEL->FieldByName("DATUM")->SetAsDate(date);
  TableTETEL->FieldByName("SZOVEG")->SetAsString(text);
}

// Only the six typed increases and decreases are read; the balance members of the result are left
// as ItemAmounts sets them.
ItemAmounts TFormkarttet::Amounts() const {
  ItemAmounts a;
  a.BRUTTONOV = Amount(TableTETEL, "BRUTTONOV");
  a.BRUTTOCSOK = Amount(TableTETEL, "BRUTTOCSOK");
  a.ECSNOV = Amount(TableTETEL, "ECSNOV");
  a.ECSCSOKK = Amount(TableTETEL, "ECSCSOKK");
  a.ECSNSZ = Amount(TableTETEL, "ECSNSZ");
  a.ECSCSSZ = Amount(TableTETEL, "ECSCSSZ");
  return a;
}

// Writes back only the five derived columns, leaving the typed amounts untouched.
void TFormkarttet::SetAmounts(const ItemAmounts& a) {
  SetAmount(TableTETEL, "BRUTTO", a.BRUTTO);
  SetAmount(TableTETEL, "ECS", a.ECS);
  SetAmount(TableTETEL, "ECSSZ", a.ECSSZ);
  SetAmount(TableTETEL, "NETTO", a.NETTO);
  SetAmount(TableTETEL, "NETTOSZ", a.NETTOSZ);
}

// Nothing is written in browse state, so a recompute triggered by a focus change on a shown row
// never edits it.
void TFormkarttet::Recompute() {
  if (TableTETEL->State() != dsInsert && TableTETEL->State() != dsEdit) return;
  ItemAmounts a = Amounts();
  RecomputeItem(a, m_previous, m_activated);
  SetAmounts(a);
}

void TFormkarttet::RefreshQuantity() {
  m_quantitySum = QuantitySum(m_database, AssetNumber);
  // The shortest form is shown, so a sum of 2.5 reads "2.5".
  EditSumMennyiseg->setText(QString::number(m_quantitySum, 'g', QLocale::FloatingPointShortest));
}

void TFormkarttet::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Runs FormActivate only for show events that IsActivation accepts.
  if (IsActivation(event)) RunGuarded([this] { FormActivate(); });
}

void TFormkarttet::FormActivate() {
  LabelNev2->clear();
  const TDataSetState state = TableTETEL->State();
  const bool inserting = state == dsInsert;
  PanelEdit->setEnabled(state == dsInsert || state == dsEdit);
  const QString type = TableTETEL->FieldByName("TIPUS")->AsString();
  ItemType = type.isEmpty() ? QLatin1Char(' ') : type.at(0);
  m_previousDate = TableTETEL->FieldByName("DATUM")->AsDate();
  // The balances up to this item's date and number; `inserting` tells the read that the row is not
  // yet stored.
  m_previous =
      ReadPreviousBalances(m_database, AssetNumber, m_previousDate, ItemType,
                           int(TableTETEL->FieldByName("SORSZAM")->AsInteger()), inserting);
  m_activated = m_previous.activated;
  Recompute();
  RefreshQuantity();
  const ItemTypeRule rule = ItemTypeRuleOf(ItemType);
  LabelTipus->setText(rule.caption);
  const struct {
    TDBFTEDit* box;
    unsigned flag;
  } boxes[] = {{DBEMENNYISEG, ItemBox::Quantity},    {DBEBRUTTONOV, ItemBox::BruttoNov},
               {DBEBRUTTOCSOK, ItemBox::BruttoCsok}, {DBEECSNOV, ItemBox::EcsNov},
               {DBEECSCSOKK, ItemBox::EcsCsokk},     {DBEECSNSZ, ItemBox::EcsNsz},
               {DBEECSCSSZ, ItemBox::EcsCssz}};
  for (const auto& b : boxes) {
    // A box whose flag is set in the type's rule is disabled and shown lime, the same colour as
    // the read-only asset number.
    const bool locked = rule.locked & b.flag;
    b.box->setEnabled(!locked);
    b.box->setStyleSheet(locked ? QStringLiteral("background: lime;")
                                : QStringLiteral("background: white;"));
  }
  // A closing type, new, starts by taking off the whole previous balance. For example, a previous
  // BRUTTO of 1000 and a quantity sum of 3 give BRUTTOCSOK 1000 and MENNYISEG -3.
  if (inserting && rule.closing) {
    SetAmount(TableTETEL, "BRUTTOCSOK", m_previous.BRUTTO);
    SetAmount(TableTETEL, "ECSCSOKK", m_previous.ECS);
    SetAmount(TableTETEL, "ECSCSSZ", m_previous.ECSSZ);
    SetAmount(TableTETEL, "MENNYISEG", -m_quantitySum);
    Recompute();
  }
  // The receiving asset's number is asked for only when the item type and the action code are both
  // 'C'.
  const bool receiving = ItemType == QLatin1Char('C') && ActionCode == QLatin1Char('C');
  Lleltszam2->setVisible(receiving);
  Editleltszam2->setVisible(receiving);
  LabelNev2->setVisible(receiving);
  // A new item's text defaults to its type's caption; an existing item keeps its own.
  if (inserting) TableTETEL->FieldByName("SZOVEG")->SetAsString(rule.caption);
  DBEDATUM->setFocus();
}

bool TFormkarttet::eventFilter(QObject* watched, QEvent* event) {
  // Recorded only while the table is open, since the field cannot be read otherwise.
  if (watched == DBEMENNYISEG && event->type() == QEvent::FocusIn && TableTETEL->Active())
    m_quantityOnEntry = Amount(TableTETEL, "MENNYISEG");
  return QDialog::eventFilter(watched, event);
}

void TFormkarttet::QuantityLeft() {
  RunGuarded([this] { QuantityStep(); });
}

// The sum is refreshed even in browse state. When the quantity did not change or was zero on
// entry, the amounts stay as they are. Otherwise both gross amounts are scaled from the entry
// quantity to the new one. The new quantity becomes the base for the next leave.
void TFormkarttet::QuantityStep() {
  RefreshQuantity();
  if (TableTETEL->State() != dsInsert && TableTETEL->State() != dsEdit) return;
  const double now = Amount(TableTETEL, "MENNYISEG");
  if (now == m_quantityOnEntry || m_quantityOnEntry == 0) return;
  SetAmount(TableTETEL, "BRUTTOCSOK",
            ScaleByQuantity(Amount(TableTETEL, "BRUTTOCSOK"), m_quantityOnEntry, now));
  SetAmount(TableTETEL, "BRUTTONOV",
            ScaleByQuantity(Amount(TableTETEL, "BRUTTONOV"), m_quantityOnEntry, now));
  m_quantityOnEntry = now;
  Recompute();
}

// Only gathers the typed values. done(Accepted) runs the checks and the post, and an error in the
// guarded part keeps the form open without calling done.
void TFormkarttet::BtnOkClick() {
  const bool ready = RunGuarded([this] {
    BtnOk->setFocus();
    if (TableTETEL->Active()) TableTETEL->UpdateRecord();
    ReceivingNumber = Editleltszam2->text().trimmed();
    if (TableTETEL->Active() && TableTETEL->FieldByName("TIPUS")->AsString() == QLatin1String("2"))
      m_activated = true;
  });
  if (ready) done(QDialog::Accepted);
}

// Collects every failure rather than stopping at the first. Previous balances are read again
// because PostItem calls this under the card's lock, where the card may differ from when the form
// opened. ReceivingName is set as a side effect.
QList<TFormkarttet::Failure> TFormkarttet::CheckItem() {
  QList<Failure> failures;
  const auto fail = [&failures](const QString& text, QWidget* focus = nullptr) {
    failures << Failure{text, focus};
  };
  const bool inserting = TableTETEL->State() == dsInsert;
  m_previous =
      ReadPreviousBalances(m_database, AssetNumber, m_previousDate, ItemType,
                           int(TableTETEL->FieldByName("SORSZAM")->AsInteger()), inserting);
  m_activated = m_previous.activated || ItemType == QLatin1Char('2');
  Recompute();
  const QDate date = TableTETEL->FieldByName("DATUM")->AsDate();
  const QChar type = ItemType;
  const AssetDates asset = ReadAssetDates(m_database, AssetNumber);
  // A date counts as set only when it is valid and later than kDateSet.
  const auto set = [](const QDate& d) { return d.isValid() && d > kDateSet; };
  // The launcher's guards, for its own new item: the asset may have changed since they ran.
  if (inserting && type == ActionCode && asset.found) {
    if (type == QLatin1Char('2') && set(asset.AKTKELT)) fail(QStringLiteral("Már aktiválva van!"));
    if (QStringLiteral("2653C").contains(type)) {
      if (set(asset.ELADAS)) fail(QStringLiteral("El van adva!"));
      if (set(asset.SLEJTEZ)) fail(QStringLiteral("Selejtezve van!"));
    }
  }
  if (Amount(TableTETEL, "BRUTTO") < 0) fail(QStringLiteral("A Bruttó érték nem lehet negativ!"));
  if (Amount(TableTETEL, "NETTO") < 0)
    fail(QStringLiteral("A Nettó érték (adó tv.szrt) nem lehet negativ!"));
  if (Amount(TableTETEL, "NETTOSZ") < 0)
    fail(QStringLiteral("A Nettó érték (szvt.szrt.) nem lehet negativ!"));
  QDate min, max;
  // Types 0 and 1 may not be dated after the earliest existing item of that type. Types 5, 6, 7
  // and C may not be dated before the latest one. Any other type must fall within the asset's
  // life.
  if (type == QLatin1Char('0') || type == QLatin1Char('1')) {
    if (ItemDateRange(m_database, AssetNumber, type, &min, &max) && date > min)
      fail(QStringLiteral("Korábbi dátummal is szerepelnek már adatok!"));
  } else if (QStringLiteral("567C").contains(type)) {
    if (ItemDateRange(m_database, AssetNumber, type, &min, &max) && date < max)
      fail(QStringLiteral("Késöbbi dátummal is szerepelnek már adatok!"));
  } else if (asset.found) {
    if (date < asset.BESZKELT)
      fail(QStringLiteral("Ekkor még nem volt meg ez az eszköz/immat.jav!"));
    if (set(asset.ELADAS) && date > asset.ELADAS)
      fail(QStringLiteral("Ekkor már nincs meg ez az eszköz/immat.jav!"));
    if (set(asset.SLEJTEZ) && date > asset.SLEJTEZ)
      fail(QStringLiteral("Ekkor már selejtezve van ez az eszköz/immat.jav!"));
  }
  // Also checked when the box is hidden, as long as the type and the action are both 'C'.
  if (Editleltszam2->isVisible() ||
      (ItemType == QLatin1Char('C') && ActionCode == QLatin1Char('C'))) {
    if (ReceivingNumber.isEmpty()) {
      fail(QStringLiteral("Növekedő értékü leltári számot meg kell adni!"), Editleltszam2);
    } else {
      const AssetDates receiving = ReadAssetDates(m_database, ReceivingNumber);
      if (!receiving.found)
        fail(QStringLiteral("Nincs ilyen leltári szám!"), Editleltszam2);
      else
        ReceivingName = receiving.name;
    }
  }
  // A 'C' item must lower the quantity: 0 or any positive value fails.
  if (type == QLatin1Char('C') && TableTETEL->FieldByName("MENNYISEG")->AsInteger() >= 0)
    fail(QStringLiteral("A mennyiség csak negatív szám lehet!"), DBEMENNYISEG);
  return failures;
}

// Each message is shown in turn, and each failure that names a widget moves the focus to it, so
// the last such widget keeps the focus.
void TFormkarttet::Show(const QList<Failure>& failures) {
  for (const Failure& f : failures) {
    Ui().ShowMessage2(QString(), f.text);
    if (f.focus) f.focus->setFocus();
  }
}

// Reopening makes the list show what the database holds. The same record number then comes back,
// which may be a different row when rows were added or removed.
void TFormkarttet::Reposition(int position) {
  TableTETEL->Close();
  TableTETEL->Open();
  TableTETEL->SetRecNo(position);
}

bool TFormkarttet::PostItem() {
  // The row's position is taken before posting so that Reposition can return to it.
  const int position = TableTETEL->RecNo();
  TableTETEL->FieldByName("LELTSZAM")->SetAsString(AssetNumber);
  // Posted, PostedDate and PostedQuantity keep the values as typed, before the post and the reopen
  // move the table.
  Posted = Amounts();
  PostedDate = TableTETEL->FieldByName("DATUM")->AsDate();
  PostedQuantity = Amount(TableTETEL, "MENNYISEG");
  // The edit state is kept so that a failed change can put the row back into it.
  const TUniSQLTable::TEditState typed = TableTETEL->EditState();
  const Change change = ChangeCard(
      [this] {
        // Checked against the card as it stands under the lock: another workstation may have
        // changed it since the form read it.
        m_lockedFailures = CheckItem();
        if (!m_lockedFailures.isEmpty()) throw EChecksFailed();
        TableTETEL->Post();
      },
      QStringLiteral("Megszakadt a kapcsolat az adatbázissal; az ellenőrzés szerint a tétel "
                     "rögzítve lett."),
      kItemNotSaved);
  if (change == Change::Unknown) {
    // Perhaps stored: the item is not kept for a second OK, which could store it twice. The
    // form closes and the card shows what the database holds.
    if (TableTETEL->State() != dsBrowse) TableTETEL->Cancel();
    QDialog::done(QDialog::Rejected);
    return false;
  }
  if (change == Change::Failed) {
    // Nothing was stored: the item stays as typed (taken again when the post itself went
    // through and the card's recalculation failed), for the user to mend or cancel.
    if (TableTETEL->State() == dsBrowse) TableTETEL->ResumeEdit(typed);
    return false;
  }
  // Only reached on Change::Done.
  Reposition(position);
  RefreshQuantity();
  // A negative sum only warns; the item stays stored and the result is true.
  if (m_quantitySum < 0)
    Ui().ShowMessage2(QStringLiteral("FIGYELEM! A mennyiség negativ lett!"), QString());
  return true;
}

void TFormkarttet::done(int result) {
  const TDataSetState state = TableTETEL->State();
  const bool editing = state == dsInsert || state == dsEdit;
  // When PostItem returns false the form stays open. After Change::Unknown, PostItem has already
  // closed the dialog through QDialog::done, so this return does not close it a second time.
  if (result == QDialog::Accepted && editing) {
    // A failed check or post keeps the form open with the item as typed. The checks run under
    // the post's lock, on the card as it then stands; a wait for that lock shows.
    bool posted = false;
    RunGuarded([&] { posted = PostItem(); });
    if (!posted) return;
  } else if (result != QDialog::Accepted && state == dsInsert &&
             TableTETEL->FieldByName("TIPUS")->AsString() == QLatin1String("D")) {
    Ui().ShowMessage2(
        QStringLiteral("FIGYELEM AZ ÁTVEZETÉS MÁSIK FELÉT (ahol csökkenés van) KÉZZEL "
                       "TÖRÖLNI KELL!"),
        QString());
  }
  QDialog::done(result);
}

void TFormkarttet::DeleteItem() {
  RunGuarded([this] { DeleteCurrent(); });
}

// Does nothing on a closed or empty table. Types 0 and 1 are refused before the user is asked to
// confirm.
void TFormkarttet::DeleteCurrent() {
  if (!TableTETEL->Active() || TableTETEL->IsEmpty()) return;
  const QString type = TableTETEL->FieldByName("TIPUS")->AsString();
  if (type == QLatin1String("0") || type == QLatin1String("1")) {
    Ui().MessageBox(QStringLiteral("Ez a tétel nem törölhető!"), QString(), MsgType::Warning);
    return;
  }
  if (!Ui().AskYesNo(QStringLiteral("Törölni akarja ezt a tételt?"), QString(), QString(),
                     QStringLiteral("Törlés megerősítés")))
    return;
  // The position is taken before the delete so that Reposition can return near it.
  const int position = TableTETEL->RecNo();
  ChangeCard([this] { TableTETEL->Delete(); },
             QStringLiteral("Megszakadt a kapcsolat az adatbázissal; az ellenőrzés szerint a "
                            "tétel törölve lett."),
             QStringLiteral("A tétel nem lett törölve."));
  // What the table shows is what the database holds, after a failure too.
  Reposition(position);
}

// Maps the locked change to an outcome. A change stored after a lost connection still counts as
// Done, after a warning. ECommitUnknown gives Unknown, the item's own check failures give Failed,
// and any other Exception gives Failed after an error message. EChecksFailed and ECommitUnknown
// are caught before the general Exception.
TFormkarttet::Change TFormkarttet::ChangeCard(const std::function<void()>& change,
                                              const QString& storedText, const QString& undone) {
  try {
    if (ChangeCardUnderLock(m_database, AssetNumber, change, Recalc, undone) ==
        CardChange::StoredAfterLostConnection)
      Ui().MessageBox(storedText, QStringLiteral("FIGYELEM"), MsgType::Warning, mbOK, mbOK);
  } catch (const EChecksFailed&) {
    Show(m_lockedFailures);
    return Change::Failed;
  } catch (const ECommitUnknown& e) {
    Ui().MessageBox(e.Message(), QStringLiteral("FIGYELEM"), MsgType::Warning, mbOK, mbOK);
    return Change::Unknown;
  } catch (const Exception& e) {
    ShowError(e.Message());
    return Change::Failed;
  }
  return Change::Done;
}
