/*
 * Shows a choice parameter in a combo box under a caption; bind() may be called again to follow
 * another parameter.
 */
#include "ChoiceBox.h"
#include "ControlCaption.h"

namespace orvo
{
ChoiceBox::ChoiceBox (const juce::String& captionText)
{
    styleControlCaption (caption, captionText);
    addAndMakeVisible (caption);
    addAndMakeVisible (combo);
}

ChoiceBox::~ChoiceBox()
{
    // The attachment refers to combo, so it has to go while combo still exists.
    attachment.reset();
}

void ChoiceBox::bind (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId)
{
    // The old attachment goes first, so that emptying the list cannot touch the parameter it
    // followed.
    attachment.reset();
    combo.clear (juce::dontSendNotification);

    auto* parameter = state.getParameter (parameterId);
    if (parameter == nullptr)
        return;

    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        combo.addItemList (choice->choices, 1);

    // Attached after the items are in, because the attachment selects the parameter's current
    // choice at once.
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (state, parameterId, combo);
}

void ChoiceBox::resized()
{
    auto rest = getLocalBounds();
    if (caption.getText().isNotEmpty())
        caption.setBounds (rest.removeFromTop (controlCaptionHeight (rest.getHeight())));
    else
        caption.setBounds ({});

    const auto comboHeight = juce::jmin (rest.getHeight(), 26);
    combo.setBounds (rest.getX(), rest.getY() + (rest.getHeight() - comboHeight) / 2, rest.getWidth(), comboHeight);
}
} // namespace orvo
