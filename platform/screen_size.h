#pragma once

#include <QRect>
#include <QSize>

class QScreen;

// The size of the screen the forms are scaled to (the primary screen).
QSize ScreenSize();

// What screen offers the forms: its geometry less the panels of the desktop. A faked screen
// size stands for the primary screen.
QRect AvailableGeometry(const QScreen* screen);

// For tests: while one lives, ScreenSize() answers size, and the primary screen is that large.
class FakeScreenSize {
 public:
  explicit FakeScreenSize(QSize size);
  ~FakeScreenSize();
  FakeScreenSize(const FakeScreenSize&) = delete;
  FakeScreenSize& operator=(const FakeScreenSize&) = delete;

 private:
  QSize m_previous;
};
