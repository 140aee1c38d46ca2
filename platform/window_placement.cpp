/*
 * Builds the name of a form's ".WXY" placement file, reads and writes a WindowPlacement there one
 * number per line, and turns it into the rectangle the form opens with. ApplyPlacement gives a
 * rectangle that FitOnScreen then pulls back within the available screen area.
 */
#include "window_placement.h"

#include <QFileInfo>

#include "exceptions.h"
#include "text_file.h"

QString PlacementFileName(const QString& listDir, const QString& programFile,
                          const QString& formName) {
  // Only the part before the first dot is kept, so "prog.exe" and "prog.old.exe" both give "prog".
  const QString program = QFileInfo(programFile).fileName().section(QLatin1Char('.'), 0, 0);
  return listDir + program + QLatin1Char('_') + formName + QStringLiteral(".WXY");
}

std::optional<WindowPlacement> ReadPlacement(const QString& fileName) {
  if (!QFileInfo(fileName).isFile()) return std::nullopt;
  int values[5] = {0, 0, 0, 0, 0};
  int count = 0;
  try {
    TextFile f(fileName);
    f.Reset();
    // At most five lines are read; anything after the fifth is ignored.
    while (!f.Eof() && count < 5) {
      bool ok = false;
      values[count] = f.ReadLine().trimmed().toInt(&ok);
      if (!ok) return std::nullopt;
      ++count;
    }
  } catch (const EInOutError&) {
    return std::nullopt;
  }
  // An empty file or one with three numbers gives no placement; with four the form counts as not
  // maximised.
  if (count < 4) return std::nullopt;
  return WindowPlacement{values[0], values[1], values[2], values[3], count == 5 && values[4] != 0};
}

void WritePlacement(const QString& fileName, const WindowPlacement& p) {
  TextFile f(fileName);
  f.Rewrite();
  // Written in the same order ReadPlacement assigns values[0] to values[4].
  for (int v : {p.Top, p.Left, p.Width, p.Height, p.Maximized ? 1 : 0})
    f.WriteLine(QString::number(v));
  f.Close();
}

QRect ApplyPlacement(const QRect& designed, const WindowPlacement& saved) {
  return QRect(saved.Left, saved.Top, qMax(designed.width(), saved.Width),
               qMax(designed.height(), saved.Height));
}

QRect FitOnScreen(const QRect& form, const QMargins& frame, const QRect& available) {
  const int frameWidth = frame.left() + frame.right();
  const int frameHeight = frame.top() + frame.bottom();
  const QSize size(qMin(form.width(), available.width() - frameWidth),
                   qMin(form.height(), available.height() - frameHeight));
  int left = form.x();
  int top = form.y();
  const int right = available.x() + available.width();
  const int bottom = available.y() + available.height();
  // Example: available right edge 1920, size width 800, frame 8+8: left 1200 gives 1200+816 >
  // 1920, so left becomes 1104.
  if (left + size.width() + frameWidth > right) left = right - size.width() - frameWidth;
  if (top + size.height() + frameHeight > bottom) top = bottom - size.height() - frameHeight;
  // The left and top clamps come last, so those edges stay on screen whatever the right and bottom
  // pulls did.
  return QRect(QPoint(qMax(left, available.x()), qMax(top, available.y())), size);
}
