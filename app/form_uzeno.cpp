/*
 * A modal dialog that shows lines of text centred in a read-only text area, closed with one button
 * or, for a question, answered with Yes or No. The static helpers build a dialog on the stack,
 * fill it through AddLine, swap the buttons for a question and run it through showModal. showModal
 * records the dialog in a file-level pointer for Current() and puts back the earlier value
 * afterwards, so nested dialogs unwind in order. An event filter on the dialog and on every child
 * sees key presses before the focused control does, which gives answer letters, Space, F9, F10 and
 * F11 their meanings.
 */
#include "form_uzeno.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include "form_setup.h"
#include "program_runner.h"
#include "style_settings.h"
#include "ui_services.h"

namespace {
// The dialog whose exec loop is running, or nullptr; showModal sets and restores it, and the
// destructor clears it only if it still names the dialog being destroyed.
TFormUzeno* g_current = nullptr;
}

TFormUzeno::TFormUzeno(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormUzeno"));
  // A fixed-size dialog with title, system menu, minimize and close buttons but no maximize
  // button.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  Memo1 = new QTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setFocusPolicy(Qt::ClickFocus);  // not in the tab order
  Memo1->setMinimumWidth(420);
  BtnOK = new QPushButton(QStringLiteral("(Szóköz) &Bezárás"), this);
  BtnOK->setObjectName(QStringLiteral("BtnOK"));
  BtnYes = new QPushButton(QStringLiteral("&Igen"), this);
  BtnYes->setObjectName(QStringLiteral("BtnYes"));
  BtnNo = new QPushButton(QStringLiteral("&Nem"), this);
  BtnNo->setObjectName(QStringLiteral("BtnNo"));
  // Default so that Enter in a question answers No; the button stays hidden until AskYesNo shows
  // it.
  BtnNo->setDefault(true);
  BtnClose = new QPushButton(QStringLiteral("&KIlépés a programból"), this);
  BtnClose->setObjectName(QStringLiteral("BtnClose"));
  BtnClose->setFocusPolicy(Qt::ClickFocus);
  BtnYes->hide();
  BtnNo->hide();

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BtnOK);
  buttons->addWidget(BtnYes);
  buttons->addWidget(BtnNo);
  buttons->addStretch();
  buttons->addWidget(BtnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Memo1);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);  // sized to its contents

  // Each button ends the modal loop with its Result value, which showModal returns and AskYesNo
  // compares with mrYes.
  connect(BtnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(BtnYes, &QPushButton::clicked, this, [this] { done(mrYes); });
  connect(BtnNo, &QPushButton::clicked, this, [this] { done(mrNo); });
  connect(BtnClose, &QPushButton::clicked, this, &TFormUzeno::BtnCloseClick);

  // Key preview: the form's keys come before the focused control's.
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
  // Also on the dialog itself, so keys are caught when no child holds the focus.
  installEventFilter(this);

  SetHelpContexts(this, 1100);
  // Sized for few lines before it takes its place: a box of the default window size would be
  // placed as high as that size needs, above where it was closed.
  FitMemo();
  // Activated now so the fixed size follows the fitted text area before FormSetup runs.
  layout->activate();
  FormSetup(this, ColorOf(Style().HibaSzin), ColorOf(Style().HBetuSzin));
}

TFormUzeno::~TFormUzeno() {
  if (g_current == this) g_current = nullptr;
}

TFormUzeno* TFormUzeno::Current() { return g_current; }

// The whole text is rebuilt from every stored line on each call, so the centring is applied again
// to all blocks and the height is refitted; an empty line still counts as a row.
void TFormUzeno::AddLine(const QString& line) {
  m_lines << line;
  Memo1->setPlainText(m_lines.join(QLatin1Char('\n')));
  QTextCursor all(Memo1->document());
  all.select(QTextCursor::Document);
  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  all.mergeBlockFormat(centred);
  FitMemo();
}

void TFormUzeno::FitMemo() {
  const int lineHeight = Memo1->fontMetrics().lineSpacing();
  // One row more than the stored lines, kept between 3 and 20: no lines or two lines give 3 rows,
  // five give 6, twenty-five are capped at 20; the frame on both sides and 8 pixels are added.
  Memo1->setFixedHeight(qBound(3, int(m_lines.size()) + 1, 20) * lineHeight +
                        2 * Memo1->frameWidth() + 8);
}

void TFormUzeno::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // For an information dialog the read-only text area takes the focus, so no button holds it; a
  // question focuses No.
  if (!IsActivation(e)) return;
  if (BtnOK->isVisibleTo(this))
    Memo1->setFocus();
  else if (BtnNo->isVisibleTo(this))
    BtnNo->setFocus();  // a question is answered No by Enter
}

bool TFormUzeno::eventFilter(QObject* watched, QEvent* e) {
  // Only key presses are handled here; every other event goes on to QDialog.
  if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, e);
  const auto* key = static_cast<QKeyEvent*>(e);
  // The keypad flag is dropped so keys from the numeric pad count as unmodified.
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
  // A question takes the underlined letter of its answers with and without Alt.
  if (BtnYes->isVisibleTo(this) && (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier ||
                                    modifiers == Qt::AltModifier))
    for (QPushButton* answer : {BtnYes, BtnNo})
      if (QKeySequence::mnemonic(answer->text())[0].key() == key->key()) {
        answer->click();
        return true;
      }
  // Other modifier combinations, and unmatched letters, reach the focused control unhandled.
  if (modifiers) return false;
  switch (key->key()) {
    // F9 ends either kind of dialog with mrOk, which AskYesNo counts as not Yes.
    case Qt::Key_F9:
      done(mrOk);
      return true;
    case Qt::Key_Space:
      // In a question Space passes through, so it presses the focused answer button.
      if (!BtnOK->isVisibleTo(this)) return false;
      done(mrOk);
      return true;
    case Qt::Key_F10:
      // Started detached with no arguments; the dialog stays open.
      Runner().StartDetached(QStringLiteral("CALC.EXE"), {});
      return true;
    case Qt::Key_F11:
      Runner().StartDetached(QStringLiteral("NAPTAR.EXE"), {});
      return true;
    default:
      return false;
  }
}

// The whole program ends only when the question put through Ui() is answered Yes; otherwise this
// dialog stays open.
void TFormUzeno::BtnCloseClick() {
  if (Ui().AskYesNo(QString(), QStringLiteral("Ki akar lépni a programból?"), QString(), QString()))
    Ui().Terminate(false);
}

int TFormUzeno::showModal() {
  TFormUzeno* previous = g_current;
  g_current = this;
  const int result = exec();
  g_current = previous;
  return result;
}

void TFormUzeno::ShowInfoMessage(const QString& text, const QString& caption) {
  TFormUzeno form;
  form.setWindowTitle(caption);
  QString lines = text;
  // Windows line ends become single breaks first, so splitting on '\n' leaves no '\r' at the end
  // of any line.
  lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  for (const QString& line : lines.split(QLatin1Char('\n'))) form.AddLine(line);
  // Only the text area takes these colours here; the constructor passes the same pair to FormSetup
  // for the whole dialog.
  QPalette p = form.Memo1->palette();
  p.setColor(QPalette::Base, ColorOf(Style().HibaSzin));
  p.setColor(QPalette::Text, ColorOf(Style().HBetuSzin));
  form.Memo1->setPalette(p);
  form.showModal();
}

void TFormUzeno::ShowMessage2(const QString& line1, const QString& line2) {
  TFormUzeno form;
  form.setWindowTitle(QStringLiteral("Üzenet"));
  // Both lines are always added, so an empty first line gives a blank first row.
  form.AddLine(line1);
  form.AddLine(line2);
  form.showModal();
}

bool TFormUzeno::AskYesNo(const QString& line1, const QString& line2, const QString& line3,
                          const QString& caption) {
  TFormUzeno form;
  form.setWindowTitle(caption);
  form.AddLine(line1);
  form.AddLine(line2);
  form.AddLine(line3);
  // Swapping the buttons also changes the key handling in eventFilter and the focus in showEvent,
  // since both check which buttons are visible.
  form.BtnYes->show();
  form.BtnNo->show();
  form.BtnOK->hide();
  form.BtnClose->hide();
  // Any other ending, such as F9 or the window's close button, counts as No.
  return form.showModal() == mrYes;
}
