#include "QuarnHistoryBar.h"

#include "QuarnUi.h"

#include <cmath>

namespace qv
{
namespace
{
constexpr int refreshIntervalMs = 200;
// Below this width the nominal widths shrink in proportion.
constexpr double nominalBarWidth = 214.0;

// The undo keys are Cmd on macOS and Ctrl elsewhere; the tooltips name the one
// this build listens to.
#if JUCE_MAC
constexpr auto commandKey = "Cmd";
#else
constexpr auto commandKey = "Ctrl";
#endif
} // namespace

QuarnHistoryBar::QuarnHistoryBar (QuarnHistory& historyToOperate)
    : history (historyToOperate)
{
    for (auto* button : allButtons())
    {
        addAndMakeVisible (*button);
        button->setLookAndFeel (&look);
    }

    const auto twoSlot = twoSlotLayout();
    slotButtons[2].setVisible (! twoSlot);
    slotButtons[3].setVisible (! twoSlot);
    // Without any slot there is nothing to copy into.
    copyButton.setVisible (twoSlot && ! history.slots.empty());

    undoButton.setTooltip (juce::String ("Undo the last change (") + commandKey + "+Z)");
    redoButton.setTooltip (juce::String ("Redo (") + commandKey + "+Shift+Z)");

    if (twoSlot)
    {
        slotButtons[0].setTooltip ("Compare: settings A");
        slotButtons[1].setTooltip ("Compare: settings B");
    }
    else
    {
        for (auto& slotButton : slotButtons)
            slotButton.setTooltip ("Snapshot: switch to compare. One you have not used yet starts as a copy of what you hear now.");
    }

    copyButton.setTooltip ("Copy the settings you hear now into the other slot");

    undoButton.onClick = [this] { undoOrRedo (true); };
    redoButton.onClick = [this] { undoOrRedo (false); };

    // The index is captured by value, so each handler keeps its own slot after the loop has moved
    // on.
    for (int slot = 0; slot < (int) slotButtons.size(); ++slot)
        slotButtons[(size_t) slot].onClick = [this, slot] { selectSlot (slot); };

    copyButton.onClick = [this] { copyIntoOtherSlot(); };

    // Called once by hand so the bar is right from the first paint, not only after the first tick.
    refresh();
    startTimer (refreshIntervalMs);
}

QuarnHistoryBar::~QuarnHistoryBar()
{
    stopTimer();

    // Detaches the look before the members are destroyed, so no button refers to it during
    // teardown.
    for (auto* button : allButtons())
        button->setLookAndFeel (nullptr);
}

// Includes the buttons hidden in the current layout, so they get and release the look like the
// rest.
std::array<juce::Button*, 7> QuarnHistoryBar::allButtons()
{
    return { &undoButton, &redoButton, &slotButtons[0], &slotButtons[1],
             &slotButtons[2], &slotButtons[3], &copyButton };
}

bool QuarnHistoryBar::twoSlotLayout() const
{
    // True for zero to three slots; a history with three still shows only A and B.
    return history.slots.size() < (size_t) slotButtons.size();
}

void QuarnHistoryBar::undoOrRedo (bool undo)
{
    // A change still waiting for the history's quiet ticks is taken back, not the one before it.
    if (history.dirty && ! history.gestureHeld())
        history.commit();

    if (undo)
        history.step (history.undoStack, history.redoStack);
    else
        history.step (history.redoStack, history.undoStack);

    refresh();
}

void QuarnHistoryBar::selectSlot (int slot)
{
    // The history clamps an index to its fixed range of 0 to 3, not to the size of slots, so this
    // check keeps a shorter vector from being read past its end. A negative slot becomes a huge
    // unsigned value and is refused as well.
    if ((size_t) slot < history.slots.size())
        history.selectSlot (slot);

    refresh();
}

void QuarnHistoryBar::copyIntoOtherSlot()
{
    const auto slotCount = history.slots.size();

    // Like the slot switches, a copy waits for a held drag to end.
    if (slotCount == 0 || history.gestureHeld())
        return;

    history.slots[((size_t) history.currentSlot + 1) % slotCount] = history.capture();

    if (history.onChange)
        history.onChange();

    refresh();
}

void QuarnHistoryBar::refresh()
{
    undoButton.setEnabled (! history.undoStack.empty());
    redoButton.setEnabled (! history.redoStack.empty());

    for (size_t slot = 0; slot < slotButtons.size(); ++slot)
    {
        // With a notification this would run the button's onClick and select a slot from inside a
        // refresh.
        slotButtons[slot].setToggleState (history.currentSlot == (int) slot, juce::dontSendNotification);
        // A history with fewer slots than buttons has nothing behind the extra ones.
        slotButtons[slot].setEnabled (slot < history.slots.size());
    }

    // setButtonText replaces and repaints only a text that differs.
    copyButton.setButtonText (history.currentSlot == 0 ? "A>B" : "B>A");
}

void QuarnHistoryBar::timerCallback()
{
    refresh();
}

void QuarnHistoryBar::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (ui::C::dark.withAlpha ((juce::uint8) 0xD9));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 6.0f);

    g.setColour (ui::C::chromeLo);
    g.fillRect ((float) dividerX, 5.0f, 1.0f, std::max (h - 10.0f, 0.0f));
}

void QuarnHistoryBar::resized()
{
    // A floating-point scale: an integer division would give every button of a bar
    // narrower than the nominal width no width at all.
    const auto scale = std::min ((double) getWidth() / nominalBarWidth, 1.0);
    // Rounds to the nearest whole pixel, by default with ties to even: at scale 0.5 a nominal 46
    // becomes 23 and 5 becomes 2.
    const auto scaled = [scale] (int nominal) { return (int) std::nearbyint (nominal * scale); };

    const auto y = 3;
    const auto height = std::max (getHeight() - 6, 0);
    auto x = 3;
    auto widthLeft = std::max (getWidth() - 6, 0);

    // Each piece takes its nominal width or what is left, left to right.
    const auto take = [&] (int nominal)
    {
        // No piece exceeds what is left, so widthLeft cannot go negative and later pieces shrink
        // to zero instead of running off the bar.
        const auto width = juce::jlimit (0, widthLeft, nominal);
        const auto start = x;
        x += width;
        widthLeft -= width;
        return juce::Rectangle<int> (start, y, width, height);
    };

    undoButton.setBounds (take (scaled (46)));
    // A take() whose result is dropped just leaves a gap.
    take (2);
    redoButton.setBounds (take (scaled (46)));
    take (scaled (5));
    // At width 214 this is 3 + 46 + 2 + 46 + 5 = 102, the left end of the gap that follows.
    dividerX = x;
    take (scaled (6));

    if (! twoSlotLayout())
    {
        // The 6 stands for the three gaps of 2. At width 214, 103 pixels remain and each slot gets
        // 97 / 4 = 24. With under 6 left the result can be negative, which take() turns into 0.
        const auto slotWidth = (widthLeft - 6) / 4;

        for (size_t slot = 0; slot < slotButtons.size(); ++slot)
        {
            if (slot > 0)
                take (2);

            slotButtons[slot].setBounds (take (slotWidth));
        }

        return;
    }

    slotButtons[0].setBounds (take (scaled (26)));
    take (2);
    slotButtons[1].setBounds (take (scaled (26)));
    take (scaled (4));
    // The copy button absorbs the remainder, 45 pixels at width 214, and all the extra width of a
    // wider bar.
    copyButton.setBounds (take (widthLeft));
}

void QuarnHistoryBar::Look::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                  bool isMouseOverButton, bool isButtonDown)
{
    // The lit state is tested first, so the selected slot stays orange while hovered or pressed.
    const auto colour = button.getToggleState() ? ui::C::orange
                      : isButtonDown            ? ui::C::panelHi.brighter (0.2f)
                      : isMouseOverButton       ? ui::C::panelHi
                                                : ui::C::panel;

    g.setColour (colour);
    g.fillRoundedRectangle (0.5f, 0.5f, std::max ((float) button.getWidth() - 1.0f, 0.0f),
                            std::max ((float) button.getHeight() - 1.0f, 0.0f), 4.0f);
}

void QuarnHistoryBar::Look::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // Lit comes before disabled, so text on an orange button stays dark even if the button is
    // disabled.
    const auto colour = button.getToggleState() ? ui::C::dark
                      : ! button.isEnabled()    ? ui::C::textDim.withAlpha ((juce::uint8) 0x80)
                                                : ui::C::text;

    g.setFont (ui::font (11.0f, true));
    g.setColour (colour);
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}
} // namespace qv
