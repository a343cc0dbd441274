// The host's programs: the factory presets, chosen by number.

#include "PluginProcessor.h"

#include "assistant/Presets.h"

namespace orvo
{

namespace
{
bool isProgramNumber (int index)
{
    // Negative numbers wrap to huge unsigned ones and fall out with the rest.
    return static_cast<size_t> (static_cast<unsigned int> (index)) < getFactoryPresets().size();
}

bool parameterValuesEqual (const juce::AudioProcessor& processor, const std::vector<float>& values)
{
    const auto& parameters = processor.getParameters();

    if (values.size() != static_cast<size_t> (parameters.size()))
        return false;

    for (int i = 0; i < parameters.size(); ++i)
        if (parameters[i]->getValue() != values[static_cast<size_t> (i)])
            return false;

    return true;
}

void setWithoutGesture (juce::RangedAudioParameter& parameter, float normalised)
{
    parameter.setValue (normalised);
    parameter.sendValueChangedMessageToListeners (normalised);
}
} // namespace

int OrvoMasterProcessor::getNumPrograms()
{
    return static_cast<int> (getFactoryPresets().size());
}

int OrvoMasterProcessor::getCurrentProgram()
{
    return currentProgram;
}

const juce::String OrvoMasterProcessor::getProgramName (int index)
{
    if (! isProgramNumber (index))
        return {};

    return getFactoryPresets()[static_cast<size_t> (index)].name;
}

void OrvoMasterProcessor::changeProgramName (int, const juce::String&)
{
    // Factory preset names are fixed.
}

void OrvoMasterProcessor::setCurrentProgram (int index)
{
    // Hosts that re-select the saved program right after restoring a session
    // would otherwise reset the restored settings to the preset. A restore may
    // run on another thread, so the snapshot is read under the state's lock.
    bool isEcho = false;
    std::vector<float> expiredValues; // released after the lock
    {
        const juce::ScopedLock lock (savedStateLock);
        if (restoreEchoAwaited)
        {
            restoreEchoAwaited = false;
            isEcho = index == restoredProgram && parameterValuesEqual (*this, restoredValues);
            std::swap (expiredValues, restoredValues);
        }
    }
    if (isEcho)
        return;

    if (! isProgramNumber (index))
        return;

    {
        const juce::ScopedLock lock (savedStateLock);
        currentProgram = index;
    }

    // A program is a complete setting: everything it does not list returns to
    // its default, except the two gains, which belong to the session.
    for (auto* p : getParameters())
        if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (parameter->paramID != "input_gain" && parameter->paramID != "output_gain")
                setWithoutGesture (*parameter, parameter->getDefaultValue());

    for (const auto& [id, plainValue] : getFactoryPresets()[static_cast<size_t> (index)].values)
        if (auto* parameter = apvts.getParameter (id))
            setWithoutGesture (*parameter, parameter->convertTo0to1 (plainValue)); // limits and snaps
}

void OrvoMasterProcessor::noteStateRestored()
{
    std::vector<float> values;
    values.reserve ((size_t) getParameters().size());
    for (auto* p : getParameters())
        values.push_back (p->getValue());

    const juce::ScopedLock lock (savedStateLock);
    restoreEchoAwaited = true;
    restoredProgram = currentProgram;
    std::swap (restoredValues, values); // the old snapshot goes after the lock
}

} // namespace orvo
