#pragma once

#include <QPointer>
#include <QString>
#include <QTextBrowser>

#include "help_pages.h"
#include "help_viewer.h"

// The program's own help window: the help pages shown with their pictures, style and links, in
// one window that follows the links between the pages; its caption is the page's title.
class HelpWindow : public QTextBrowser {
 public:
  explicit HelpWindow(QWidget* parent = nullptr);
  // Shows the page file, the window brought up to the front.
  void ShowPage(const QString& page);
};

// Help shown in the program's own help window, at the page of the context asked for; the help
// file a request names only says which help was asked for, every request goes to the same
// folder. A page that is missing or cannot be read is told under "FIGYELEM" with its path.
class WindowedHelp : public HelpViewer {
 public:
  explicit WindowedHelp(QString helpDir) : m_pages(std::move(helpDir)) {}
  ~WindowedHelp() override;
  void ShowContext(const QString& helpFile, int context) override;
  // The window, once a page was shown (nullptr before, or when it went with its owner).
  HelpWindow* Window() const { return m_window; }

 private:
  HelpPages m_pages;
  QPointer<HelpWindow> m_window;
};
