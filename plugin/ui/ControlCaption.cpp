/*
 * Gives a label the look that control captions share, and sets its text without notifying the
 * label's listeners.
 */
#include "ControlCaption.h"
#include "theme/Theme.h"

namespace orvo
{
void styleControlCaption (juce::Label& caption, const juce::String& text)
{
    caption.setText (text, juce::dontSendNotification);
    caption.setJustificationType (juce::Justification::centred);
    caption.setFont (theme::font (12.0f, false));
    caption.setColour (juce::Label::textColourId, theme::textDim);
}
} // namespace orvo
