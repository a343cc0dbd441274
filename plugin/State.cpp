#include "PluginProcessor.h"
#include "Identifiers.h"
#include "StateText.h"
#include "../framework/SafeXml.h"
#include "assistant/Targets.h"

#include <cstdlib>
#include <cstring>

namespace orvo
{
namespace
{
    const juce::Identifier extraRootAttributes[] = { "referenceCurve", "referenceLufs", "moduleOrder", "singleModule",
                                                     "matchReference", "matchSource", "referenceFile" };

    // Parameter children whose value is not a finite number are dropped, so the
    // parameter keeps its current value instead of taking NaN or infinity.
    void dropNonFiniteParameterValues (juce::ValueTree& tree)
    {
        for (int i = tree.getNumChildren(); --i >= 0;)
        {
            const auto child = tree.getChild (i);
            float value = 0.0f;
            if (child.hasProperty ("value") && ! parseFiniteFloat (child.getProperty ("value").toString(), value))
                tree.removeChild (i, nullptr);
        }
    }

    // The framework resets a parameter without a child to its default; a
    // restored document that lacks a parameter keeps its current value instead.
    void keepCurrentValuesOfMissingParameters (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& apvts)
    {
        for (auto* parameter : apvts.processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            if (ranged == nullptr)
                continue;
            auto child = tree.getChildWithProperty ("id", ranged->paramID);
            if (child.isValid() && child.hasProperty ("value"))
                continue;
            if (! child.isValid())
            {
                child = juce::ValueTree ("PARAM");
                child.setProperty ("id", ranged->paramID, nullptr);
                tree.appendChild (child, nullptr);
            }
            child.setProperty ("value", ranged->convertFrom0to1 (ranged->getValue()), nullptr);
        }
    }
    // The saved document is two levels deep; a block whose text could upset the
    // XML parser (invalid UTF-8, deep nesting, a document type) is refused whole.
    bool isParsableStateBlock (const void* data, int sizeInBytes)
    {
        if (data == nullptr || sizeInBytes < 9)
            return false;
        const auto* bytes = static_cast<const char*> (data);
        int32_t length = 0;
        std::memcpy (&length, bytes + 4, sizeof (length));
        length = (int32_t) juce::ByteOrder::swapIfBigEndian ((uint32_t) length);
        if (length <= 0)
            return true; // the framework refuses it itself
        const auto textBytes = std::min ((size_t) length, (size_t) sizeInBytes - 8);
        const auto* text = bytes + 8;
        const auto end = std::find (text, text + textBytes, '\0');
        return qv::isSafeXmlText (text, (size_t) (end - text), 8);
    }
} // namespace

void OrvoMasterProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = apvts.copyState();
    {
        const juce::ScopedLock lock (savedStateLock);
        state.setProperty ("assistantTarget", assistantTarget, nullptr);
        state.setProperty ("program", currentProgram.load(), nullptr);
        if (referenceCaptured)
        {
            juce::StringArray curve;
            for (float v : capturedCurve)
                curve.add (juce::String (v, 2));
            state.setProperty ("referenceCurve", curve.joinIntoString (","), nullptr);
            state.setProperty ("referenceLufs", (double) capturedLufs, nullptr);
        }

        juce::StringArray order;
        for (int module : getModuleOrder())
            order.add (juce::String (module));
        state.setProperty ("moduleOrder", order.joinIntoString (","), nullptr);
        state.setProperty ("singleModule", singleModule.load(), nullptr);

        if (refBandLevelsValid)
            state.setProperty ("matchReference", levelsToString (refBandLevels), nullptr);
        if (srcBandLevelsValid)
            state.setProperty ("matchSource", levelsToString (srcBandLevels), nullptr);
        if (referencePath.isNotEmpty())
            state.setProperty ("referenceFile", referencePath, nullptr);
    }

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void OrvoMasterProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (! isParsableStateBlock (data, sizeInBytes))
        return;
    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (apvts.state.getType().toString()))
        return;

    auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return;

    {
        const juce::ScopedLock lock (savedStateLock);
        ++restoreCount;

        // A program number the preset list does not hold keeps the current one.
        const int program = (int) tree.getProperty ("program", 0);
        if (program >= 0 && program < getNumPrograms())
            currentProgram = program;

        // The captured reference: exactly ten finite values and a finite loudness.
        const auto curveTokens = splitAtCommas (tree.getProperty ("referenceCurve").toString());
        float curve[10] {};
        bool curveValid = curveTokens.size() == 10;
        for (int i = 0; curveValid && i < 10; ++i)
            curveValid = parseFiniteFloat (curveTokens[i], curve[i]);
        float lufs = -9.0f;
        if (curveValid && tree.hasProperty ("referenceLufs"))
            curveValid = parseFiniteFloat (tree.getProperty ("referenceLufs").toString(), lufs);
        referenceCaptured = curveValid;
        if (curveValid)
        {
            std::copy (curve, curve + 10, capturedCurve);
            capturedLufs = lufs;
        }

        const int profiles = (int) getTechnoProfiles().size();
        const int target = (int) tree.getProperty ("assistantTarget", 0);
        assistantTarget = juce::jlimit (0, referenceCaptured ? profiles : profiles - 1, target);

        // A missing or refused order leaves the default in force.
        auto order = module::defaultOrder;
        const auto orderTokens = splitAtCommas (tree.getProperty ("moduleOrder").toString());
        if (orderTokens.size() == 10)
            for (int i = 0; i < 10; ++i)
                order[(size_t) i] = std::atoi (orderTokens[i].toRawUTF8());
        moduleOrder.store (module::defaultOrderPacked);
        setModuleOrder (order);

        singleModule.store (juce::jlimit (0, 11, (int) tree.getProperty ("singleModule", 0)));

        refBandLevelsValid = levelsFromString (tree.getProperty ("matchReference").toString(), refBandLevels);
        srcBandLevelsValid = levelsFromString (tree.getProperty ("matchSource").toString(), srcBandLevels);
        pendingReferencePath = tree.getProperty ("referenceFile").toString();
    }
    // The host may render before it dispatches the asynchronous update: the
    // restored module's latency holds for it and for Original at once.
    reportLatency();

    for (const auto& attribute : extraRootAttributes)
        tree.removeProperty (attribute, nullptr);
    dropNonFiniteParameterValues (tree);
    keepCurrentValuesOfMissingParameters (tree, apvts);

    apvts.replaceState (tree);
    triggerAsyncUpdate();
    noteStateRestored();

    if (juce::MessageManager::existsAndIsCurrentThread())
        history.doReset();
    else
        history.resetPending = true;
}
} // namespace orvo
