#pragma once

#include <QDate>
#include <QDialog>
#include <functional>

#include "asset_rules.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TDataSource;
class TDBBrowser;
class TDBDateEdit;
class TDBEdit;
class TDBFTEDit;
class TUniSQLDatabase;
class TUniSQLTable;

// "Tétel adatok": one card item (KARTTET) of one asset, and the item list DBBrowser2. The type
// decides which amounts may be typed and what a new item starts with; the balances after the
// item follow from the previous ones. OK checks the item and posts it together with the card's
// recalculation as one piece of work under table locks.
class TFormkarttet : public QDialog {
 public:
  TFormkarttet(TUniSQLDatabase& database, QWidget* parent = nullptr);
  ~TFormkarttet() override;

  QString AssetNumber;
  QChar ItemType = QLatin1Char(' ');
  // "M" list of an asset being changed, "L" query, or the launcher's action code.
  QChar ActionCode = QLatin1Char(' ');
  // The card's balances after a post or delete, for the asset of that number.
  std::function<void(const QString&)> Recalc;
  // The receiving asset of a transfer, after the form closed.
  QString ReceivingNumber, ReceivingName;
  // The item as posted, for the receiving half.
  ItemAmounts Posted;
  QDate PostedDate;
  double PostedQuantity = 0;

  TUniSQLTable* TableTETEL;
  TDataSource* DataSource1;
  TDBBrowser* DBBrowser2;
  TDBEdit* DBELELTSZAM;
  TDBDateEdit* DBEDATUM;
  TDBEdit* DBEBIZSZAM;
  TDBEdit* DBESZOVEG;
  TDBFTEDit* DBEMENNYISEG;
  TDBFTEDit* DBEBRUTTONOV;
  TDBFTEDit* DBEBRUTTOCSOK;
  TDBFTEDit* DBEBRUTTO;
  TDBFTEDit* DBEECSNOV;
  TDBFTEDit* DBEECSCSOKK;
  TDBFTEDit* DBEECS;
  TDBFTEDit* DBEECSNSZ;
  TDBFTEDit* DBEECSCSSZ;
  TDBFTEDit* DBEECSSZ;
  TDBFTEDit* DBENETTO;
  TDBFTEDit* DBENETTOSZ;
  QLabel* LabelTipus;
  QLabel* LabelNev;
  QLabel* Lleltszam2;
  QLineEdit* Editleltszam2;
  QLabel* LabelNev2;
  QLineEdit* EditSumMennyiseg;
  QWidget* PanelEdit;
  QPushButton* BtnOk;
  QPushButton* BtnBezar;
  QPushButton* BtnSugo;

  // Filters the item table to the asset and opens it.
  void OpenItems(const QString& number);
  // Appends a new item: SORSZAM after the card's rows, type, number, date and text.
  void AppendItem(QChar type, const QDate& date, const QString& text);

  void FormActivate();
  void Recompute();
  void BtnOkClick();
  // The list's "&Törlés".
  void DeleteItem();
  // The quantity step, run on leaving the quantity box.
  void QuantityLeft();

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The item's checks against the card and the asset as the database now holds them (the
  // previous balances read again, the row recomputed): the messages of the failing ones, in
  // order, each with the control to focus (or none).
  struct Failure {
    QString text;
    QWidget* focus = nullptr;
  };
  QList<Failure> CheckItem();
  // Shows failures as the checks do (every message, the focus on the last control named).
  void Show(const QList<Failure>& failures);
  bool PostItem();
  // A post or delete and the card's recalculation as one piece of work under the item locks.
  // Failed: the error shown, nothing changed. Unknown: the connection was lost during the
  // commit and it cannot be told whether the change is stored (said to the user).
  enum class Change { Done, Failed, Unknown };
  // undone: what was not done when the card's locks could not be had.
  Change ChangeCard(const std::function<void()>& change, const QString& storedText,
                    const QString& undone);
  void QuantityStep();
  void DeleteCurrent();
  void RefreshQuantity();
  void Reposition(int position);
  ItemAmounts Amounts() const;
  void SetAmounts(const ItemAmounts& a);

  TUniSQLDatabase& m_database;
  PreviousBalances m_previous;
  QDate m_previousDate;             // the date the previous balances are read before
  QList<Failure> m_lockedFailures;  // what the checks under the post's lock found
  bool m_activated = false;
  double m_quantityOnEntry = 0;
  double m_quantitySum = 0;
};
