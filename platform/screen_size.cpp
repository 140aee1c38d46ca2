#include "screen_size.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "window_placement.h"

namespace {

QSize g_fake;  // invalid: the real screen

bool isWindowOfKind(const QWidget* w) {
  return w->isWindow() && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog ||
                           w->windowType() == Qt::Tool);
}

QMargins ownMargins(const QWidget* w) {
  const QRect frame = w->frameGeometry();
  const QRect inner = w->geometry();
  return QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                  frame.right() - inner.right(), frame.bottom() - inner.bottom());
}

// The screen a window opens on: a dialog that Qt centres on its parent opens on the parent's
// screen, any other where most of it is.
QScreen* screenOf(const QWidget* window) {
  if (!window->testAttribute(Qt::WA_Moved) && window->parentWidget())
    return window->parentWidget()->window()->screen();
  if (QScreen* screen = QGuiApplication::screenAt(window->frameGeometry().center())) return screen;
  return window->screen();
}

// Follows one window: see KeepOnScreenWhenShown.
class ScreenKeeper : public QObject {
 public:
  ScreenKeeper(QWidget* window, std::function<bool()> paused)
      : QObject(window), m_window(window), m_paused(std::move(paused)) {
    setObjectName(QLatin1String(kObjectName));
    window->installEventFilter(this);
  }
  static constexpr char kObjectName[] = "zarnScreenKeeper";

  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched != m_window || Paused()) return false;
    switch (e->type()) {
      case QEvent::Show:
        if (!e->spontaneous()) {
          // Before the window system shows it, and again once the window and Qt placed it.
          // A window system that frames the window around where it stands sends no event for
          // that: the frame is looked at again a while later.
          KeepOnScreen(m_window);
          KeepOnScreenLater();
          for (int ms : {kWindowSystemPlacementMs / 5, kWindowSystemPlacementMs})
            QTimer::singleShot(ms, this, [this] { KeepOnScreenLater(); });
          m_sinceShown.start();
        }
        break;
      case QEvent::Move:
      case QEvent::Resize:
        // The window system's own moves come just after the show (it frames and places the
        // window); later ones are the user's.
        if (m_window->isVisible() &&
            (!e->spontaneous() || m_sinceShown.elapsed() < kWindowSystemPlacementMs))
          KeepOnScreenLater();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  static constexpr int kWindowSystemPlacementMs = 1000;

  bool Paused() const { return m_paused && m_paused(); }

  void KeepOnScreenLater() {
    if (m_queued) return;
    m_queued = true;
    QTimer::singleShot(0, this, [this] {
      m_queued = false;
      if (m_window->isVisible() && !Paused()) KeepOnScreen(m_window);
    });
  }

  QWidget* m_window;
  std::function<bool()> m_paused;
  bool m_queued = false;
  QElapsedTimer m_sinceShown;
};

}  // namespace

QSize ScreenSize() {
  if (g_fake.isValid()) return g_fake;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) return screen->geometry().size();
  return QSize(800, 600);
}

QRect AvailableGeometry(const QScreen* screen) {
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (!screen) screen = primary;
  if (g_fake.isValid() && screen == primary)
    return QRect(primary ? primary->geometry().topLeft() : QPoint(), g_fake);
  return screen ? screen->availableGeometry() : QRect(QPoint(), ScreenSize());
}

FakeScreenSize::FakeScreenSize(QSize size) : m_previous(g_fake) { g_fake = size; }

FakeScreenSize::~FakeScreenSize() { g_fake = m_previous; }

QMargins FrameMargins(const QWidget* window) {
  if (window->windowFlags() & Qt::FramelessWindowHint) return {};
  const QMargins own = ownMargins(window);
  if (!own.isNull() || !window->isVisible()) return own;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != window && w->isVisible() && isWindowOfKind(w) && !ownMargins(w).isNull())
      return ownMargins(w);
  return own;
}

QPoint FrameTopLeft(const QWidget* window) {
  const QMargins frame = FrameMargins(window);
  return window->geometry().topLeft() - QPoint(frame.left(), frame.top());
}

void PlaceFrame(QWidget* window, const QRect& frameTopLeftAndSize) {
  const QMargins frame = FrameMargins(window);
  const QRect own(frameTopLeftAndSize.topLeft() + QPoint(frame.left(), frame.top()),
                  frameTopLeftAndSize.size());
  if (own != window->geometry()) window->setGeometry(own);
}

void KeepOnScreen(QWidget* window) {
  if (window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
    return;
  const QRect available = AvailableGeometry(screenOf(window));
  const QRect form(FrameTopLeft(window), window->size());
  const QRect fitted = FitOnScreen(form, FrameMargins(window), available);
  if (fitted == form) return;
  if (fitted.width() < window->minimumWidth() || fitted.height() < window->minimumHeight())
    window->setMinimumSize(qMin(window->minimumWidth(), fitted.width()),
                           qMin(window->minimumHeight(), fitted.height()));
  const bool ownPosition = window->testAttribute(Qt::WA_Moved);
  PlaceFrame(window, fitted);
  // Not a position of its own: a dialog Qt centres is centred again when shown again.
  window->setAttribute(Qt::WA_Moved, ownPosition);
}

void KeepOnScreenWhenShown(QWidget* window, std::function<bool()> paused) {
  if (!window->findChild<QObject*>(QLatin1String(ScreenKeeper::kObjectName),
                                   Qt::FindDirectChildrenOnly))
    new ScreenKeeper(window, std::move(paused));
}
