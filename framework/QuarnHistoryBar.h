#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace qv
{
class QuarnHistory;

// Undo, redo and the compare slots of a QuarnHistory, as a strip of buttons.
class QuarnHistoryBar : public juce::Component
{
public:
    explicit QuarnHistoryBar (QuarnHistory& historyToUse);
    ~QuarnHistoryBar() override;

    // Brings the buttons' states in line with the history.
    void refresh();

    QuarnHistory& history;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuarnHistoryBar)
};
} // namespace qv
