#include "PluginProcessor.h"
#include "ParameterLayout.h"
#include "ui/PluginEditor.h"

namespace orvo
{
namespace
{
    constexpr std::array<int, 10> defaultModuleOrder { 0, 7, 8, 1, 9, 2, 11, 10, 3, 4 };

    juce::String newLinkInstanceId()
    {
        return juce::Uuid().toString().substring (0, 12);
    }
} // namespace

uint64_t packModuleOrder (const std::array<int, 10>& order)
{
    uint64_t packed = 0;
    for (size_t slot = 0; slot < order.size(); ++slot)
        packed |= (uint64_t) (order[slot] & 0xF) << (4 * slot);
    return packed;
}

std::array<int, 10> unpackModuleOrder (uint64_t packed)
{
    std::array<int, 10> order {};
    for (size_t slot = 0; slot < order.size(); ++slot)
        order[slot] = (int) ((packed >> (4 * slot)) & 0xF);
    return order;
}

OrvoMasterProcessor::OrvoMasterProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "OrvoMasterState", createParameterLayout()),
      history (*this),
      link ("Norrik Mastering Module", newLinkInstanceId())
{
    assistantStatus = "Play the loudest section of your track, then press Listen.";
    moduleOrder.store (packModuleOrder (defaultModuleOrder));
    analysisLeft.assign (8192, 0.0f);
    analysisRight.assign (8192, 0.0f);
    apvts.addParameterListener ("match_smooth", this);
}

OrvoMasterProcessor::~OrvoMasterProcessor()
{
    apvts.removeParameterListener ("match_smooth", this);
    cancelPendingUpdate();
    stopTimer();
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

void OrvoMasterProcessor::parameterChanged (const juce::String&, float)
{
    triggerAsyncUpdate();
}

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
    moduleOrder.store (packModuleOrder (order));
}

std::array<int, 10> OrvoMasterProcessor::getModuleOrder() const
{
    return unpackModuleOrder (moduleOrder.load());
}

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
