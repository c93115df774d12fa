#pragma once

class QWidget;

namespace twinbane::similar_images {

inline constexpr int kMaxDistanceLowest = 0;
inline constexpr int kMaxDistanceHighest = 32;
inline constexpr int kMaxDistanceDefault = 10;

// The plug-in's settings dialog: how many of the 64 hash bits two pictures may differ
// in and still count as similar. Shows value, and returns the new value when the user
// confirms with OK, or -1 when the dialog is cancelled. Its captions are Russian when
// the locale is Russian, otherwise English: the plug-in cannot see the program's
// language, and the locale is the user's own choice.
int AskMaxDistance(int value, QWidget* parent);

}  // namespace twinbane::similar_images
