#include "Knob.h"
#include "ControlCaption.h"
#include "theme/Theme.h"

namespace orvo
{
Knob::Knob (const juce::String& captionText, juce::Colour colour)
{
    styleControlCaption (caption, captionText);
    // Clicks on the caption fall through to whatever lies behind it.
    caption.setInterceptsMouseClicks (false, false);

    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 80, 16);
    slider.setColour (juce::Slider::rotarySliderFillColourId, colour);
    // 270 degrees, from lower left over the top to lower right.
    slider.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f,
                                juce::MathConstants<float>::pi * 2.75f, true);
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    slider.setColour (juce::Slider::textBoxTextColourId, theme::text);
    slider.setColour (juce::Slider::textBoxHighlightColourId, colour.withAlpha ((juce::uint8) 0x66));

    addAndMakeVisible (caption);
    addAndMakeVisible (slider);
}

Knob::~Knob()
{
    finishDrag();
    attachment.reset();
}

void Knob::bind (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId)
{
    finishDrag();
    attachment.reset();

    auto* parameter = state.getParameter (parameterId);
    if (parameter == nullptr)
    {
        slider.setDoubleClickReturnValue (false, 0.0);
        return;
    }

    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterId, slider);
    slider.setDoubleClickReturnValue (true,
                                      parameter->convertFrom0to1 (parameter->getDefaultValue()),
                                      juce::ModifierKeys::altModifier);
}

// The attachment begins its gesture when the slider's drag starts and ends it
// when the drag ends, but a removed attachment hears no end. So a drag still held
// when the knob is re-bound or destroyed is ended here as a release would end it:
// the gesture closes, and the rest of the drag moves neither parameter.
void Knob::finishDrag()
{
    if (slider.getThumbBeingDragged() < 0)
        return;
    const auto now = juce::Time::getCurrentTime();
    slider.mouseUp (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {},
                                      juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                      &slider, &slider, now, {}, now, 1, false));
}

void Knob::resized()
{
    const auto captionHeight = controlCaptionHeight (getHeight());
    caption.setBounds (0, 0, getWidth(), captionHeight);
    slider.setBounds (0, captionHeight, getWidth(), getHeight() - captionHeight);
}
} // namespace orvo
