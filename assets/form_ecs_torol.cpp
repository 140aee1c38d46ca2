/*
 * Lists the dates that have write-off items (type "4" rows of KARTTET) and deletes the run of the
 * chosen date through DepreciationRun::DeleteRun. FillDateList, which the run list form also uses,
 * fills a combo box from the first column of a query under a wait cursor. The form fills its list
 * each time it is activated and asks for confirmation before deleting. It closes with accept when
 * nothing was deleted or the delete went through, and with reject when the delete failed or its
 * commit outcome is unknown.
 */
#include "form_ecs_torol.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "depreciation_run.h"
#include "dialog_keys.h"
#include "exceptions.h"
#include "form_setup.h"
#include "ui_services.h"
#include "uni_sql_query.h"

// Rows are added in query order, so with "order by 1" the last entry is the latest date, and
// selecting it makes the newest run the default. On a query error the list is left cleared or
// partly filled and the exception goes to the caller.
void FillDateList(QComboBox* list, TUniSQLDatabase& database, const QString& sql) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  list->clear();
  try {
    TUniSQLQuery q;
    q.SetDatabase(&database);
    q.SetSQL(sql);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) list->addItem(q.Fields(0)->Text());
  } catch (...) {
    // Without this the wait cursor would stay on the application after the error leaves the
    // function.
    QApplication::restoreOverrideCursor();
    throw;
  }
  // An empty result leaves no current item, so currentText is empty and the callers' date parse
  // gives an invalid date.
  if (list->count() > 0) list->setCurrentIndex(list->count() - 1);
  // Filled after the form was laid out: the form widens so that the dates show whole.
  list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  list->setMinimumWidth(list->sizeHint().width());
  QApplication::restoreOverrideCursor();
}

TFormECSTorol::TFormECSTorol(TUniSQLDatabase& database, QWidget* parent)
    : QDialog(parent), m_database(database) {
  setObjectName(QStringLiteral("FormECSTorol"));
  setWindowTitle(QStringLiteral("ECS-k törlése"));
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Törlendő ÉCS-k:"), this), 0, 0);
  CBdatum = new QComboBox(this);
  CBdatum->setObjectName(QStringLiteral("CBdatum"));
  layout->addWidget(CBdatum, 0, 1);
  BtnTorol = new QPushButton(QStringLiteral("&Törlés"), this);
  BtnTorol->setObjectName(QStringLiteral("BtnTorol"));
  layout->addWidget(BtnTorol, 1, 1);
  connect(BtnTorol, &QPushButton::clicked, this, &TFormECSTorol::BtnTorolClick);
  InstallDialogKeys(this, [this] { BtnTorol->click(); });
  FormSetupOwnColors(this);
  SetHelpContexts(this, 3040);
}

void TFormECSTorol::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (IsActivation(event)) RunGuarded([this] { FormActivate(); });
}

void TFormECSTorol::FormActivate() {
  FillDateList(CBdatum, m_database,
               QStringLiteral("select distinct DATUM from KARTTET where TIPUS = '4' order by 1"));
  CBdatum->setFocus();
}

void TFormECSTorol::BtnTorolClick() {
  const MsgButton answer =
      Ui().MessageBox(QStringLiteral("Törli az adott dátumra számolt ÉCS-ket?"),
                      QStringLiteral("FIGYELEM"), MsgType::Confirmation, mbYes | mbNo, mbNo);
  if (answer == mbYes) {
    // An empty list deletes nothing.
    const QDate date = QDate::fromString(CBdatum->currentText(), QStringLiteral("yyyy.MM.dd"));
    if (date.isValid()) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      try {
        DepreciationRun(m_database).DeleteRun(date);
      } catch (const ECommitUnknown& e) {
        QApplication::restoreOverrideCursor();
        Ui().MessageBox(e.Message(), QStringLiteral("FIGYELEM"), MsgType::Warning);
        reject();
        return;
      } catch (const Exception& e) {
        QApplication::restoreOverrideCursor();
        Ui().MessageBox(
            QStringLiteral("Az ÉCS-k törlése nem sikerült, semmi sem változott.\n") + e.Message(),
            QString(), MsgType::Error);
        reject();
        return;
      }
      QApplication::restoreOverrideCursor();
    }
  }
  // Reached when the answer is No, when the list gave no valid date, or after a delete that went
  // through; each of these closes the dialog as accepted.
  accept();
}
