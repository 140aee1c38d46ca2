#include "beep.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace {

// A tinted pane over the field, blinking twice; clicks and keys go past it to the field.
class BeepFlash : public QWidget {
 public:
  explicit BeepFlash(QWidget* field) : QWidget(field) {
    setObjectName(QLatin1String(kBeepFlashName));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // No event filter on the field: one installed while the field's event is being filtered
    // would hand that event to the field's other filters a second time.
    m_timer.setInterval(kStepMs);
    connect(&m_timer, &QTimer::timeout, this, &BeepFlash::Step);
    Restart();
  }

  void Restart() {
    m_step = 0;
    setGeometry(parentWidget()->rect());
    raise();
    show();
    m_timer.start();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(255, 60, 0, 110));
    p.setPen(QPen(QColor(220, 0, 0), 2));
    p.drawRect(rect().adjusted(1, 1, -1, -1));
  }

 private:
  static constexpr int kStepMs = 120;
  static constexpr int kSteps = 4;  // on, off, on, gone

  void Step() {
    ++m_step;
    if (m_step >= kSteps - 1) {
      m_timer.stop();
      hide();
      setObjectName(QString());  // a beep meanwhile starts a flash of its own
      deleteLater();
      return;
    }
    setGeometry(parentWidget()->rect());
    setVisible(m_step % 2 == 0);
  }

  QTimer m_timer;
  int m_step = 0;
};

}  // namespace

void Beep(QWidget* field) {
  QApplication::beep();
  if (!field) return;
  if (auto* flash =
          field->findChild<QWidget*>(QLatin1String(kBeepFlashName), Qt::FindDirectChildrenOnly))
    static_cast<BeepFlash*>(flash)->Restart();
  else
    new BeepFlash(field);
}
