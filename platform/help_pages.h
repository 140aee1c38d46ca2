#pragma once

#include <QString>

// The help of the windowed program: a folder of HTML pages ("help" in the program directory),
// one page per context number ("<context>.html") and the contents ("index.html") for context 0,
// linked to each other.
class HelpPages {
 public:
  explicit HelpPages(QString helpDir) : m_helpDir(std::move(helpDir)) {}
  // The page a context opens, as it is named in the folder.
  QString PagePath(int context) const;
  // PagePath as it exists on disk (names compare without regard to case); empty when missing.
  QString PageOf(int context) const;
  // PageOf when that is a file that can be read; empty otherwise.
  QString ReadablePageOf(int context) const;

 private:
  QString m_helpDir;
};
