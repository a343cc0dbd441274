/*
 * Builds and tears down the processor, keeps the order of the movable modules and carries changes
 * of match_smooth to the message thread. A change there triggers an async update; from another
 * thread it raises a flag, which takeRequestsFromOtherThreads turns into updateMatchCurve. The
 * order lives in one packed word: moveModule edits an unpacked copy and passes it to
 * setModuleOrder, which checks it before storing.
 */
#include "PluginProcessor.h"
#include "Identifiers.h"
#include "ParameterLayout.h"
#include "ui/PluginEditor.h"

namespace orvo
{
namespace
{
    juce::String newLinkInstanceId()
    {
        // The first 12 of the UUID's 32 hex digits, drawn anew for each processor.
        return juce::Uuid().toString().substring (0, 12);
    }
} // namespace

OrvoMasterProcessor::OrvoMasterProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "OrvoMasterState", createParameterLayout()),
      history (*this),
      link ("Norrik Mastering Module", newLinkInstanceId())
{
    assistantStatus = "Play the loudest section of your track, then press Listen.";
    moduleOrder.store (module::defaultOrderPacked);
    analysisLeft.assign (8192, 0.0f);
    analysisRight.assign (8192, 0.0f);
    publishModuleLatencies();
    apvts.addParameterListener (id::matchSmooth, this);
    requestPoll.startTimer (50);
}

OrvoMasterProcessor::~OrvoMasterProcessor()
{
    // The listener goes before the pending update is cancelled; the other way round, a late change
    // could post a new one.
    requestPoll.stopTimer();
    apvts.removeParameterListener (id::matchSmooth, this);
    cancelPendingUpdate();
    stopTimer();
    // A reference still loading must not outlive the members it would fill.
    referenceLoader.stopAndWait();
}

const juce::String OrvoMasterProcessor::getName() const { return "Norrik Mastering Module"; }
double OrvoMasterProcessor::getTailLengthSeconds() const { return 0.1; }
bool OrvoMasterProcessor::acceptsMidi() const { return false; }
bool OrvoMasterProcessor::producesMidi() const { return false; }
bool OrvoMasterProcessor::isMidiEffect() const { return false; }
bool OrvoMasterProcessor::hasEditor() const { return true; }

juce::AudioProcessorEditor* OrvoMasterProcessor::createEditor()
{
    return new OrvoMasterEditor (*this);
}

bool OrvoMasterProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto stereo = juce::AudioChannelSet::stereo();
    return layouts.getMainOutputChannelSet() == stereo && layouts.getMainInputChannelSet() == stereo;
}

// The arguments can be ignored because the constructor registers this listener for matchSmooth
// alone.
void OrvoMasterProcessor::parameterChanged (const juce::String&, float)
{
    // Hosts automate on the audio thread, which must not post a message: a
    // change there leaves a flag for the message thread's poll.
    if (juce::MessageManager::existsAndIsCurrentThread())
        triggerAsyncUpdate();
    else
        matchCurveRefitRequested.store (true);
}

void OrvoMasterProcessor::takeRequestsFromOtherThreads()
{
    // Clearing the flag before the refit merges earlier changes into one, while a change arriving
    // during the refit raises it again for the next call.
    if (matchCurveRefitRequested.exchange (false))
        updateMatchCurve();
}

// Ten slots without repeats, drawn from the ten indices left without 5 and 6, must hold each
// movable module once. One bad entry rejects the whole order and the stored one stays.
void OrvoMasterProcessor::setModuleOrder (const std::array<int, 10>& order)
{
    for (size_t slot = 0; slot < order.size(); ++slot)
    {
        const int module = order[slot];
        if (module < 0 || module > 11 || module == 5 || module == 6)
            return;
        for (size_t earlier = 0; earlier < slot; ++earlier)
            if (order[earlier] == module)
                return;
    }
    moduleOrder.store (module::packOrder (order));
}

std::array<int, 10> OrvoMasterProcessor::getModuleOrder() const
{
    return module::unpackOrder (moduleOrder.load());
}

// Swaps a module with its neighbour; a direction of 0 counts as later. In the default order,
// module 7 moved by -1 goes from slot 1 to slot 0, so 0x43AB291870 becomes 0x43AB291807. Modules 5
// and 6 are not found, and a move past either end does nothing.
void OrvoMasterProcessor::moveModule (int module, int direction)
{
    auto order = getModuleOrder();
    const auto found = std::find (order.begin(), order.end(), module);
    if (found == order.end())
        return;

    const int slot = (int) std::distance (order.begin(), found);
    const int target = direction < 0 ? slot - 1 : slot + 1;
    if (target < 0 || target > 9)
        return;

    std::swap (order[(size_t) slot], order[(size_t) target]);
    setModuleOrder (order);
}
} // namespace orvo

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new orvo::OrvoMasterProcessor();
}
