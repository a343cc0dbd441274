#include "Theme.h"

#include "framework/QuarnUi.h"

namespace orvo::theme
{
// The framework's font function holds the one rule (and the one call that
// differs between framework versions).
juce::Font font (float height, bool bold) { return qv::ui::font (height, bold); }
} // namespace orvo::theme
