/*
 * Builds the fixed operations behind the work menu, the depreciation menu and the search, and runs
 * them. RunAssetList opens a TFormFej on the database and sets its browser's title, filter, help
 * and enabled actions from an AssetOperation before executing it modally. NewAssetLoop and
 * ContributionReceived enter new assets through the same form by way of EnterAsset. The loop can
 * add an activation item '2' to a new card, then recalculates the card's balances under the item
 * locks through ChangeCardUnderLock. Errors of type Exception are shown to the user and not passed
 * on, and the form's table is closed on every path.
 */
#include "asset_commands.h"

#include <QLabel>

#include "asset_store.h"
#include "database_maintenance.h"
#include "db_browser.h"
#include "exceptions.h"
#include "form_fej.h"
#include "form_karttet.h"
#include "form_setup.h"
#include "ui_services.h"
#include "uni_sql_table.h"

namespace {

// The base filter of every list but the search: rows whose ELADAS and SLEJTEZ dates both lie
// before 1901-01-01. kNotActive and kActive are appended to it and narrow it further by AKTKELT,
// so for action '2' the whole filter is kCommon followed by kNotActive.
const QString kCommon = QStringLiteral("ELADAS < '1901-01-01' and SLEJTEZ < '1901-01-01'");
const QString kNotActive = QStringLiteral(" and AKTKELT < '1901-01-01'");
const QString kActive = QStringLiteral(" and AKTKELT > '1901-01-01'");

// The flag after extra1 is set to true and the five after it all equal saleLike. RunAssetList
// reads these as noInsert, noUpdate, noDelete, noPrint, noSay and noExport, so a sale-like
// operation switches every list action off. The menu builders below overwrite noInsert.
AssetOperation Op(const char* menu, char action, const char* caption, const QString& filter,
                  bool applied, int help, const char* extra1, bool saleLike) {
  return AssetOperation{QString::fromUtf8(menu),
                        QLatin1Char(action),
                        QString::fromUtf8(caption),
                        filter,
                        applied,
                        help,
                        QString::fromUtf8(extra1),
                        true,
                        saleLike,
                        saleLike,
                        saleLike,
                        saleLike,
                        saleLike};
}

}  // namespace

const QList<AssetOperation>& WorkMenuOperations() {
  // Built once on the first call and kept for the program's life, so callers may hold on to the
  // returned reference.
  static const QList<AssetOperation> ops = [] {
    QList<AssetOperation> l{
        Op("&Aktiválás", '2', "Aktiválás", kNotActive, true, 1020, "&Aktiválás", false),
        Op("&Eladás", '6', "Eladás", {}, true, 1030, "&Eladás", true),
        Op("&Részleges eladás", 'R', "Részleges Eladás", {}, false, 1040, "&Részleges Eladás",
           false),
        Op("&Selejtezés", '5', "Selejtezés", {}, true, 1050, "&Selejtezés", true),
        Op("Részleges selejtezés", '3', "Részleges selejtezés", {}, true, 1060, "&Rész.selejtezés",
           false),
        Op("&Érték növelés", '3', "Érték növelés", {}, true, 1060, "&Érték.növelés", false),
        Op("&Adott apport", '7', "Adott apport", {}, true, 1080, "&Adott apport", false),
        Op("É&CS szüneteltetés", 'A', "ÉCS szüneteltetés", kActive, true, 1090, "&ÉCS szünet",
           false),
        Op("ÉCS ú&jra inditás", 'B', "ÉCS újra inditás", kActive, true, 1100, "&ÉCS újraind.",
           false),
        Op("Átvezetés", 'C', "Átvezetés - válassza ki azt ahol CSÖKKEN az érték", kNotActive, true,
           1040, "&Átvezetés", false),
    };
    // Only these take no insert; the others keep every flag.
    for (AssetOperation& o : l)
      o.noInsert = o.action == QLatin1Char('2') || o.action == QLatin1Char('6') ||
                   o.action == QLatin1Char('5');
    return l;
  }();
  return ops;
}

const QList<AssetOperation>& DepreciationMenuOperations() {
  static const QList<AssetOperation> ops = [] {
    QList<AssetOperation> l{
        Op("&Érték vesztés", '8', "Érték vesztés", {}, false, 0, "&Érték vesztés", false),
        Op("&Visszaírás", '9', "Visdszaírás", {}, false, 0, "&Visszaírás", false),
    };
    // Both depreciation operations allow insert, and saleLike is false for them, so every list
    // action stays enabled.
    for (AssetOperation& o : l) o.noInsert = false;
    return l;
  }();
  return ops;
}

// Action ' ' is what RunAssetList takes for the search: the list gets no title and no filter.
const AssetOperation& SearchOperation() {
  static const AssetOperation op =
      Op("Kere&sés", ' ', "Tárgyi eszköz / Immat.jav fő adatai", {}, false, 2010, "", false);
  return op;
}

// Runs one operation's list modally on a TFormFej that is built here and destroyed on return.
void RunAssetList(TUniSQLDatabase& database, const AssetOperation& operation, QWidget* owner) {
  TFormFej form(database, owner);
  form.ActionCode = operation.action;
  form.setWindowTitle(operation.caption);
  form.HelpContext = operation.helpContext;
  SetHelpContexts(&form, operation.helpContext);
  TDBBrowser& list = *form.DBBrowser1;
  const bool search = operation.action == QLatin1Char(' ');
  if (!search) {
    list.Title = operation.caption;
    // For 'R', applied is false, so the filter is stored but SetFiltered(false) leaves it off.
    form.Table1->SetFilter(kCommon + operation.filter);
    form.Table1->SetFiltered(operation.applied);
  }
  list.HelpContext = operation.helpContext;
  list.Extra1 = operation.extra1;
  // Each flag can only switch its action off; a false flag leaves the browser's own setting as it
  // is.
  if (operation.noInsert) list.InsertEnabled = false;
  if (operation.noUpdate) list.UpdateEnabled = false;
  if (operation.noDelete) list.DeleteEnabled = false;
  if (operation.noPrint) list.PrintEnabled = false;
  if (operation.noSay) list.SayEnabled = false;
  if (operation.noExport) list.ExportEnabled = false;
  bool opened = false;
  try {
    // The list's table, not the form's: the form shown for a row leaves it open.
    form.Table1->Open();
    // Set only after Open succeeds, so an error in Open also skips the follow-up below.
    opened = true;
    list.Execute();
  } catch (const Exception& e) {
    ShowError(e.Message());
  }
  // Reached on both paths, after a shown error too.
  form.Table1->Close();
  // A list that never opened changed nothing to close.
  if (opened && (operation.action == QLatin1Char('6') || operation.action == QLatin1Char('5'))) {
    // After the sale ('6') and scrapping ('5') lists, QESjavit runs on the database; its error is
    // shown separately from the list's.
    try {
      QESjavit(database);
    } catch (const Exception& e) {
      ShowError(e.Message());
    }
  }
}

namespace {

// A new asset through the asset form; true when it was saved. Table1 stays on it.
bool EnterAsset(TFormFej& form, TUniSQLDatabase& database) {
  // The table is bound to the database and opened here; its new row gets MENNYISEG 1 as the
  // default quantity before the form is shown.
  form.Table1->SetDatabase(&database);
  form.Table1->Open();
  form.Table1->Append();
  form.Table1->FieldByName(QStringLiteral("MENNYISEG"))->SetAsFloat(1.0);
  return form.exec() == QDialog::Accepted;
}

// Passes no change callback, so only the form's RecalcAsset runs inside ChangeCardUnderLock; the
// given text is the message for work left undone.
void RecalcUnderLock(TFormFej& form, TUniSQLDatabase& database, const QString& number) {
  ChangeCardUnderLock(
      database, number, {}, [&form](const QString& n) { form.RecalcAsset(n); },
      QStringLiteral("A karton egyenlegei nem lettek újraszámolva."));
}

}  // namespace

// Uses a fresh form for each asset and repeats until the entry is cancelled or fails, or until the
// user declines another.
void NewAssetLoop(TUniSQLDatabase& database, QWidget* owner) {
  for (;;) {
    TFormFej form(database, owner);
    form.ActionCode = QLatin1Char('F');
    form.HelpContext = 1010;
    SetHelpContexts(&form, 1010);
    // ok stays false when EnterAsset throws, which ends the loop once the error has been shown.
    bool ok = false;
    try {
      ok = EnterAsset(form, database);
      if (ok) {
        // The asset, its "0" item and its balances were saved together by the form.
        const QString number = form.Table1->FieldByName(QStringLiteral("LELTSZAM"))->AsString();
        if (Ui().AskYesNo(QStringLiteral("Akarja most aktiválni?"), QString(), QString(),
                          QStringLiteral("Aktiválás"))) {
          const QDate bought = form.Table1->FieldByName(QStringLiteral("BESZKELT"))->AsDate();
          // A purchase date that is invalid or not after 1901-01-01 counts as not recorded, so no
          // activation item is added. For example, an empty BESZKELT gives an invalid QDate.
          if (!bought.isValid() || bought <= QDate(1901, 1, 1)) {
            Ui().MessageBox(QStringLiteral("Nincs rögzítve a beszerzés, nem aktiválható!"),
                            QString(), MsgType::Information);
          } else {
            TFormkarttet item(database, &form);
            item.AssetNumber = number;
            item.LabelNev->setText(form.Table1->FieldByName(QStringLiteral("MEGNEV"))->AsString());
            item.Recalc = [&form](const QString& n) { form.RecalcAsset(n); };
            item.OpenItems(number);
            // The activation item has type '2', takes the purchase date and is numbered 1.
            item.AppendItem(QLatin1Char('2'), bought, QStringLiteral("Aktiválás"));
            item.TableTETEL->FieldByName(QStringLiteral("SORSZAM"))->SetAsInteger(1);
            // If the item form is left without Accepted while its new row is still being inserted
            // or edited, that pending row is dropped before the table closes.
            if (item.exec() != QDialog::Accepted && item.TableTETEL->State() != dsBrowse)
              item.TableTETEL->Cancel();
            item.TableTETEL->Close();
          }
        }
        // Balances are recalculated for every saved asset, whether it was activated or not.
        RecalcUnderLock(form, database, number);
      }
    } catch (const Exception& e) {
      ShowError(e.Message());
    }
    form.Table1->Close();
    if (!ok) break;
    if (Ui().MessageBox(QStringLiteral("Kíván újabb tételt rögzíteni?"), QStringLiteral("ÜZENET"),
                        MsgType::Confirmation, mbYes | mbNo, mbYes) != mbYes)
      break;
  }
}

// Handles one received contribution (action '1'). saved is called only when the form was accepted,
// with the table still on the new row and before the table is closed.
void ContributionReceived(TUniSQLDatabase& database, QWidget* owner,
                          const std::function<void(TDataSet&)>& saved) {
  TFormFej form(database, owner);
  form.ActionCode = QLatin1Char('1');
  form.HelpContext = 1070;
  SetHelpContexts(&form, 1070);
  form.setWindowTitle(QStringLiteral("Kapott apport"));
  try {
    if (EnterAsset(form, database) && saved) saved(*form.Table1);
  } catch (const Exception& e) {
    ShowError(e.Message());
  }
  form.Table1->Close();
}
