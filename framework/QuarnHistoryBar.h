#pragma once
#include "QuarnHistory.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace qv
{
// Strip of buttons over a QuarnHistory: UNDO, REDO and the compare slots. A history
// with four or more slots gets snapshot slots A to D; one with fewer gets A and B
// and a button that copies what is heard into the other slot. The bar keeps no
// state of its own: a 200 ms timer follows the history whoever changes it.
class QuarnHistoryBar : public juce::Component,
                        private juce::Timer
{
public:
    explicit QuarnHistoryBar (QuarnHistory& historyToOperate);
    ~QuarnHistoryBar() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Brings the buttons' enabled and lit states in line with the history.
    void refresh();

    // Steps the history back or forward (committing a change still waiting
    // for its quiet ticks first), then refreshes the buttons. The UNDO and
    // REDO buttons and the window's undo keys both come here.
    void undoOrRedo (bool undo);

    class Look : public juce::LookAndFeel_V4
    {
    public:
        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                                   bool isMouseOverButton, bool isButtonDown) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOverButton, bool isButtonDown) override;
    };

private:
    void timerCallback() override;
    std::array<juce::Button*, 7> allButtons();
    bool twoSlotLayout() const;
    void selectSlot (int slot);
    void copyIntoOtherSlot();

    QuarnHistory& history;
    Look look;
    juce::TextButton undoButton { "UNDO" };
    juce::TextButton redoButton { "REDO" };
    std::array<juce::TextButton, 4> slotButtons { juce::TextButton ("A"), juce::TextButton ("B"),
                                                  juce::TextButton ("C"), juce::TextButton ("D") };
    juce::TextButton copyButton { "A>B" };
    int dividerX = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuarnHistoryBar)
};
} // namespace qv
