#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

// Where a form was when it last closed on this workstation, kept in a ".WXY" file of the list
// directory: Top, Left, Width, Height and 1 when maximised (else 0), one decimal number per
// line, Windows-1250 with CR LF, through the text-file driver. Top, Left, Width and Height
// are the form's own geometry, inside its frame: the window system is asked to put the form
// there (a frame position would come back moved by the frame wherever the window system takes
// a position before it has framed the window).
struct WindowPlacement {
  int Top = 0;
  int Left = 0;
  int Width = 0;
  int Height = 0;
  bool Maximized = false;
};

// listDir + the program file's name up to its first "." + "_" + formName + ".WXY".
QString PlacementFileName(const QString& listDir, const QString& programFile,
                          const QString& formName);

// nullopt when the file is missing, cannot be read, or a line is not a number (a file with only
// the first four lines is a form that was not maximised).
std::optional<WindowPlacement> ReadPlacement(const QString& fileName);
// Throws EInOutError when the file cannot be written; the old file is then kept.
void WritePlacement(const QString& fileName, const WindowPlacement& placement);

// The geometry a form opens with: the saved position, the saved size only where it is larger
// than the designed one.
QRect ApplyPlacement(const QRect& designed, const WindowPlacement& saved);
// Where a form goes so that its whole frame lies within available (the screen less its panels):
// form is the frame's position with the form's own size, frame the frame's margins around it.
// A form larger than available is made smaller; then it is pulled back over the right and the
// bottom edge, and over the left and the top edge last, so those are never beyond the screen.
QRect FitOnScreen(const QRect& form, const QMargins& frame, const QRect& available);
