/*
 * Maps a help context number to its page file in the help folder, the name found without regard to
 * case and checked to be a readable file.
 */
#include "help_pages.h"

#include <QFile>
#include <QFileInfo>

#include "file_lookup.h"

QString HelpPages::PagePath(int context) const {
  // Context 0 gives m_helpDir + "/index.html", context 42 gives m_helpDir + "/42.html".
  return m_helpDir +
         (context == 0 ? QStringLiteral("/index.html") : QStringLiteral("/%1.html").arg(context));
}

QString HelpPages::PageOf(int context) const {
  return m_helpDir.isEmpty() ? QString() : FindExistingPath(PagePath(context));
}

QString HelpPages::ReadablePageOf(int context) const {
  const QString page = PageOf(context);
  if (page.isEmpty() || !QFileInfo(page).isFile()) return QString();
  QFile file(page);
  return file.open(QIODevice::ReadOnly) ? page : QString();
}
