/*
 * Runs depreciation for a date, for every asset or for one inventory number, and then prints the
 * list of that run. BtnOKClick checks the date with DepreciationRun::CheckInput and asks about
 * later write-offs when HasLaterWriteOffs finds any. It then calls Run in a loop: ELaterWriteOffs
 * means later write-offs appeared meanwhile, so the question is asked and the run is tried again
 * with laterSeen true. After a completed run, a run list form is built without being shown and its
 * print handler is called directly. MayHaveChanged tells the opener whether balances must be
 * worked out again.
 */
#include "form_ecsszamito.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "app_globals.h"
#include "date_edit.h"
#include "depreciation_run.h"
#include "dialog_keys.h"
#include "exceptions.h"
#include "form_ecssz_lis.h"
#include "form_setup.h"
#include "ui_services.h"

TFormECSszamito::TFormECSszamito(TUniSQLDatabase& database, QWidget* parent)
    : QDialog(parent), m_database(database) {
  setObjectName(QStringLiteral("FormECSszamito"));
  setWindowTitle(QStringLiteral("ÉCS számitás"));
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Érték csökkenés számítás dátuma:"), this), 0, 0);
  dateEdit1 = new TdateEdit(this);
  dateEdit1->setObjectName(QStringLiteral("dateEdit1"));
  layout->addWidget(dateEdit1, 0, 1);
  layout->addWidget(new QLabel(QStringLiteral("Leltáriszám:"), this), 1, 0);
  EditLsz = new QLineEdit(this);
  EditLsz->setObjectName(QStringLiteral("EditLsz"));
  layout->addWidget(EditLsz, 1, 1);
  layout->addWidget(new QLabel(QStringLiteral("(ha üres akkor mindhez)"), this), 1, 2);
  layout->addWidget(
      new QLabel(QStringLiteral("A számítás a korábban számitott ECS -ket nem számitja ujra."),
                 this),
      2, 0, 1, 3);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->hide();
  layout->addWidget(ProgressBar1, 3, 0, 1, 3);
  BtnOK = new QPushButton(QStringLiteral("&Rendben"), this);
  BtnOK->setObjectName(QStringLiteral("BtnOK"));
  BtnMegsem = new QPushButton(QStringLiteral("&Bezárás"), this);
  BtnMegsem->setObjectName(QStringLiteral("BtnMegsem"));
  layout->addWidget(BtnOK, 4, 1);
  layout->addWidget(BtnMegsem, 4, 2);
  connect(BtnOK, &QPushButton::clicked, this, &TFormECSszamito::BtnOKClick);
  connect(BtnMegsem, &QPushButton::clicked, this, &QDialog::reject);
  // Enter runs the handler only while OK is enabled. The button stays disabled from the start of
  // the run until the run fails, so Enter cannot start a second run meanwhile.
  InstallDialogKeys(this, [this] {
    if (BtnOK->isEnabled()) BtnOKClick();
  });
  FormSetupOwnColors(this);
  SetHelpContexts(this, 3010);
}

void TFormECSszamito::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (IsActivation(event)) RunGuarded([this] { FormActivate(); });
}

void TFormECSszamito::FormActivate() {
  // The caption depends on Globals().CrTabMode: with 1 it names F9 instead of an Alt shortcut.
  BtnOK->setText(Globals().CrTabMode == 1 ? QStringLiteral("F9 Rendben")
                                          : QStringLiteral("&Rendben"));
  // The date defaults to December 31 of the current year.
  dateEdit1->SetValue(QDate(QDate::currentDate().year(), 12, 31));
  dateEdit1->setFocus();
}

void TFormECSszamito::BtnOKClick() {
  const QDate runDate = dateEdit1->Value();
  // As typed: a leading blank is part of a stored number; only blanks mean every asset.
  const QString typed = EditLsz->text();
  // Example: "  " gives an empty selection, meaning every asset, while " 12" is passed on
  // unchanged as " 12".
  const QString leltszam = typed.trimmed().isEmpty() ? QString() : typed;
  const QString refused = DepreciationRun::CheckInput(runDate);
  if (!refused.isEmpty()) {
    Ui().MessageBox(refused, QString(), MsgType::Warning);
    return;
  }
  DepreciationRun run(m_database);
  // laterSeen starts false, so Run raises ELaterWriteOffs if later write-offs appear once it holds
  // its tables. ask sets it true whatever the answer, so the loop below goes round for this reason
  // at most once.
  bool deleteLater = false, laterSeen = false;
  const auto ask = [&] {
    laterSeen = true;
    deleteLater = Ui().MessageBox(ELaterWriteOffs().Message(), QString(), MsgType::Confirmation,
                                  mbYes | mbNo, mbNo) == mbYes;
  };
  try {
    // If the check itself fails, nothing has started and the button is still enabled.
    if (run.HasLaterWriteOffs(runDate, leltszam)) ask();
  } catch (const Exception& e) {
    Ui().MessageBox(e.Message(), QString(), MsgType::Error);
    return;
  }

  BtnOK->setEnabled(false);
  for (;;) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ProgressBar1->show();
    try {
      // The engine hands its messages over after its transaction has ended.
      run.Run(
          runDate, leltszam, deleteLater,
          [](const QString& m) { Ui().MessageBox(m, QString(), MsgType::Information); },
          [this](int position, int maximum) {
            ProgressBar1->setMaximum(maximum);
            ProgressBar1->setValue(position);
          },
          laterSeen);
      // Only a completed run leaves the loop. ELaterWriteOffs is the only exception that leads to
      // another try.
      break;
    } catch (const ELaterWriteOffs&) {
      // Another workstation's run came meanwhile: the question is asked after all.
      ProgressBar1->hide();
      QApplication::restoreOverrideCursor();
      ask();
    } catch (const ECommitUnknown& e) {
      // An unknown commit outcome counts as a possible change. The dialog closes with reject so
      // the opener does not take the run as completed, yet MayHaveChanged still asks for the
      // balances to be worked out again.
      m_mayHaveChanged = true;
      ProgressBar1->hide();
      QApplication::restoreOverrideCursor();
      Ui().MessageBox(e.Message(), QStringLiteral("FIGYELEM"), MsgType::Warning);
      reject();
      return;
    } catch (const Exception& e) {
      ProgressBar1->hide();
      QApplication::restoreOverrideCursor();
      // The run is one transaction: nothing of it was kept.
      Ui().MessageBox(
          QStringLiteral("Az ÉCS számítás nem sikerült, az adatbázis nem változott.\n") +
              e.Message(),
          QString(), MsgType::Error);
      // After an ordinary failure the form stays open with OK enabled for another try, and
      // m_mayHaveChanged keeps its value.
      BtnOK->setEnabled(true);
      return;
    }
  }
  m_mayHaveChanged = true;
  ProgressBar1->hide();
  QApplication::restoreOverrideCursor();

  // The list form is never shown. Its combo box gets only this date, in the yyyy.MM.dd form that
  // WriteRunListReport parses, and its handler writes and displays the report.
  TFormECSSZLis list(m_database, this);
  list.CBdatum->addItem(runDate.toString(QStringLiteral("yyyy.MM.dd")));
  list.CBdatum->setCurrentIndex(list.CBdatum->count() - 1);
  list.EditLSZ->setText(leltszam);
  list.BtnOkClick();
  // accept follows even when the report could not be written, since the run is already committed.
  accept();
}
