#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace qv::ui
{
// How one paint of a rotary control looks.
struct HardwareKnobStyle
{
    juce::Colour accent;        // the value arc
    float sizeRatio = 0.74f;    // track ring diameter over the shorter side of the area
    bool bipolar = false;       // the arc starts at the zero position, which gets a dot
    float zeroPosition = 0.5f;  // where along the travel the zero lies, 0 to 1
    bool enabled = true;        // false greys the knob
};

// The style for one paint of `slider`: a range from below to above zero is
// bipolar around the value 0 (honouring the skew); otherwise the component
// property "bipolar" makes it bipolar around the middle of the travel.
HardwareKnobStyle hardwareKnobStyleFor (juce::Slider& slider, juce::Colour accent);

// A machined knob centred in `area`: track ring, value arc, zero dot, and a
// chrome body with its shadow, side, ringed cap, rim and pointer. Angles are
// radians, 0 up and growing clockwise; `sliderPos` is clamped to 0..1.
// Areas too small for a knob draw nothing.
void drawHardwareKnob (juce::Graphics& g, juce::Rectangle<float> area, float sliderPos,
                       float startAngle, float endAngle, const HardwareKnobStyle& style);
} // namespace qv::ui
