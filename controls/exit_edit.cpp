#include "exit_edit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>

#include "dialog_keys.h"

TExitEdit::TExitEdit(QWidget* owner) : QLineEdit(owner) {}

namespace {
bool windowSwitch(Qt::FocusReason reason) {
  return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

// Eats the click whose press took the focus away from an edit that refused to be left: the
// press is being delivered when the leave is refused, so the button under it must not act.
// A button that closes the form without saving acts all the same (the edit keeps its text
// and stores nothing). Any other input first (a key, a wheel turn) ends it.
class RefusedClick : public QObject {
 public:
  static void Eat() {
    static QPointer<RefusedClick> active;
    if (!active || active->m_done) active = new RefusedClick;
  }

 protected:
  bool eventFilter(QObject* receiver, QEvent* e) override {
    // The window gets the events first and passes them to its widgets: those are eaten.
    if (m_done || !receiver->isWidgetType()) return false;
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        if (ClosesWithoutSaving(receiver)) {
          Done();
          return false;
        }
        m_pressed = true;
        // A box the refusal showed took the release meanwhile: no release of this press comes.
        if (QGuiApplication::mouseButtons() == Qt::NoButton) Done();
        return true;
      case QEvent::MouseMove:
        return m_pressed;
      case QEvent::MouseButtonRelease:
        if (m_pressed) Done();
        return m_pressed;
      case QEvent::KeyPress:
      case QEvent::Wheel:
        Done();
        return false;
      default:
        return false;
    }
  }

 private:
  RefusedClick() : QObject(qApp) { qApp->installEventFilter(this); }
  void Done() {
    m_done = true;
    deleteLater();
  }
  bool m_pressed = false;
  bool m_done = false;
};

}  // namespace

void TExitEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  if (m_focused && windowSwitch(event->reason())) return;
  // Focus sent back by a refused leave keeps what was typed.
  if (!m_focused) {
    m_focused = true;
    Entered();
  }
  selectAll();
}

void TExitEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (!m_focused || windowSwitch(event->reason())) return;
  const Leave leave = Leaving();
  if (leave == Leave::Refuse) {
    if (event->reason() == Qt::MouseFocusReason) RefusedClick::Eat();
    setFocus(Qt::OtherFocusReason);
    return;
  }
  m_focused = false;
  Left();
  if (leave == Leave::Pass) emit exited();
}

bool ChangesText(const QKeyEvent* event) {
  const QString text = event->text();
  return (!text.isEmpty() && text[0].isPrint()) || event->key() == Qt::Key_Backspace ||
         event->key() == Qt::Key_Delete || event->matches(QKeySequence::Paste) ||
         event->matches(QKeySequence::Cut);
}
