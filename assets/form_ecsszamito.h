#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TdateEdit;
class TUniSQLDatabase;

// "ÉCS számitás": the depreciation run for a date, for every asset or one, followed by the
// printed list of the run. Closes with OK after a completed run, with Cancel after a run whose
// end is not known (the connection lost at its COMMIT), which is told so.
class TFormECSszamito : public QDialog {
 public:
  TFormECSszamito(TUniSQLDatabase& database, QWidget* parent = nullptr);

  TdateEdit* dateEdit1;
  QLineEdit* EditLsz;
  QPushButton* BtnOK;
  QPushButton* BtnMegsem;
  QProgressBar* ProgressBar1;

  void FormActivate();
  void BtnOKClick();
  // Whether a run may have changed the cards: it completed, or its end is not known. The
  // balances are then to be worked out again.
  bool MayHaveChanged() const { return m_mayHaveChanged; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TUniSQLDatabase& m_database;
  bool m_activated = false;
  bool m_mayHaveChanged = false;
};
