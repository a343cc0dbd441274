#include "PluginEditor.h"
#include "../PluginProcessor.h"

namespace orvo
{
OrvoMasterEditor::OrvoMasterEditor (OrvoMasterProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    setResizable (true, true);
    setSize (1300, 800);
    startTimer (33);
}

OrvoMasterEditor::~OrvoMasterEditor()
{
    // A drag cut short by closing the window must not leave undo stuck.
    processor.history.endAllGestures();
}

void OrvoMasterEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff16181c));
    g.setColour (juce::Colours::white);
    g.setFont (18.0f);
    g.drawText ("Norrik Mastering Module", getLocalBounds().removeFromTop (48), juce::Justification::centred);
}

void OrvoMasterEditor::timerCallback() {}
} // namespace orvo
