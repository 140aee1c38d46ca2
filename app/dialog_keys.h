#pragma once

#include <functional>

class QDialog;
class QObject;
class QWidget;

// A control that can show a text not fit to be confirmed as it stands (a date edit holding
// no date). The confirming keys ask every such control of the window first.
class TConfirmCheck {
 public:
  virtual ~TConfirmCheck() = default;
  // false while what the control shows cannot be confirmed.
  virtual bool ConfirmableText() const = 0;
};

// true when every control of window shows what can be confirmed; otherwise a beep, the focus
// goes to the first control that cannot, and false.
bool ReadyToConfirm(QWidget* window);

// Whether w is a button that closes its form without saving whatever a field holds, as Esc
// does: one captioned "&Bezárás", "&Mégsem" or "&Kilépés". A field that refuses to be left
// does not stop a click on it.
bool ClosesWithoutSaving(const QObject* w);

// The keys the dialogs share: F9 confirms; Enter moves to the next control when CrTabMode is
// 1 and confirms when it is 2, but on a focused button presses that button in either mode; a
// text that cannot be confirmed stops the confirming keys (ReadyToConfirm); Esc closes (as
// every QDialog does). A dialog whose F9 does less than its OK button (it keeps the dialog
// open) gives the OK button's action as enter. Controls added later are covered too.
void InstallDialogKeys(QDialog* dialog, std::function<void()> confirm,
                       std::function<void()> enter = {});

// The keys of a window that is not a dialog (the main form): Enter on a focused button presses
// it; otherwise, when CrTabMode is 1, Enter moves to the next control and F9 acts as Enter;
// when it is 2 the keys are left alone. Controls added later are covered too.
void InstallFormKeys(QWidget* form);
