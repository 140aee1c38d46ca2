/*
 * Shows help pages in one reused browser window: WindowedHelp turns a context into a readable
 * page, warns with the page's path when there is none, and gives the window to the current modal
 * form before showing it.
 */
#include "help_window.h"

#include <QApplication>
#include <QUrl>

#include "screen_size.h"
#include "ui_services.h"

HelpWindow::HelpWindow(QWidget* parent) : QTextBrowser(parent) {
  setObjectName(QStringLiteral("HelpWindow"));
  setWindowFlags(Qt::Window);
  setOpenExternalLinks(true);
  resize(720, 560);
  KeepOnScreenWhenShown(this);
  connect(this, &QTextBrowser::sourceChanged, this, [this] {
    setWindowTitle(documentTitle().isEmpty() ? QStringLiteral("Súgó") : documentTitle());
  });
}

void HelpWindow::ShowPage(const QString& page) {
  setSource(QUrl::fromLocalFile(page));
  show();
  raise();
  activateWindow();
}

// The QPointer is null once the window went with its owner, and deleting null does nothing then.
WindowedHelp::~WindowedHelp() { delete m_window.data(); }

void WindowedHelp::ShowContext(const QString&, int context) {
  const QString page = m_pages.ReadablePageOf(context);
  if (page.isEmpty()) {
    Ui().MessageBox(QStringLiteral("A súgó nem érhető el: ") + m_pages.PagePath(context),
                    QStringLiteral("FIGYELEM"), MsgType::Warning, mbOK, mbOK);
    return;
  }
  // A window beside an open modal form would take no input: it belongs to that form then.
  QWidget* owner = QApplication::activeModalWidget();
  if (m_window && m_window->parentWidget() != owner) {
    // Geometry is saved before and restored after re-parenting, so the window keeps its place and
    // size.
    const QRect geometry = m_window->geometry();
    m_window->setParent(owner, Qt::Window);
    m_window->setGeometry(geometry);
  }
  if (!m_window) m_window = new HelpWindow(owner);
  m_window->ShowPage(page);
}
