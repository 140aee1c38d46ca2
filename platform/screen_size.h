#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>

class QScreen;
class QWidget;

// The size of the screen the forms are scaled to (the primary screen).
QSize ScreenSize();

// What screen offers the forms: its geometry less the panels of the desktop. A faked screen
// size stands for the primary screen.
QRect AvailableGeometry(const QScreen* screen);

// The frame's margins around a window. A window the window manager has not yet framed (it
// frames it once it is shown) is taken to get the frame the other windows have.
QMargins FrameMargins(const QWidget* window);

// Where the window's frame stands (its own frame, or the one FrameMargins takes it to get).
QPoint FrameTopLeft(const QWidget* window);
// Puts the window's frame at the rectangle's top left, the window itself of the rectangle's
// size. The window system is given the window's own position, which every window system takes
// alike, framed or not yet.
void PlaceFrame(QWidget* window, const QRect& frameTopLeftAndSize);

// The window's whole frame within the available geometry of its screen (FitOnScreen): made
// smaller where it is larger (below the least size its layout asks for when it must), then moved
// in. A maximised, full-screen or minimised window is the window system's to place.
void KeepOnScreen(QWidget* window);

// Keeps window on the screen (KeepOnScreen) when it is shown and whenever the program moves or
// resizes it, or the window system does as it shows it; the user's own moves are left alone.
// Nothing is done while paused() says so. A second call for the same window does nothing.
void KeepOnScreenWhenShown(QWidget* window, std::function<bool()> paused = {});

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
