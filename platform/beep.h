#pragma once

class QWidget;

// The beep of a refused input, seen as well as heard: many desktops sound no bell, so the
// field that refused (when given) flashes for a moment. Nothing else about the field changes.
void Beep(QWidget* field);

// The object name of the flash over a field while it lasts.
inline constexpr char kBeepFlashName[] = "zarnBeepFlash";
