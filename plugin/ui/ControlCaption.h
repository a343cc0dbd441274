#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace orvo
{
// The small dim caption above a knob or a choice box.
void styleControlCaption (juce::Label& caption, const juce::String& text);

// The caption's share of a control's height: 15 px, or all of a shorter control.
inline int controlCaptionHeight (int height) { return juce::jmin (height, 15); }
} // namespace orvo
