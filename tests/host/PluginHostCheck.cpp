/*
 * Loads the built VST3 and LV2 bundles through JUCE's hosting classes and checks them from the
 * host's side: name, buses, parameters, programs, audio and saved state. The fixture makes a new
 * plug-in instance in SetUp through load(), so each test starts from a fresh one and runs once per
 * format. Where the two formats behave differently, the tests branch on the format's name. The
 * restored gain is the main such case: VST3 is asked through its parameter, LV2 through its saved
 * state.
 */
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

// What a host sees when it loads the built bundles.
namespace
{
struct Bundle
{
    const char* formatName;
    juce::String identifier;
};

// Returns null when the format is not registered, the bundle holds no plug-in type or creation
// fails. The error text is dropped, so SetUp can name only the identifier.
std::unique_ptr<juce::AudioPluginInstance> load (const Bundle& bundle, juce::AudioPluginFormatManager& formats)
{
    for (auto* format : formats.getFormats())
    {
        if (format->getName() != bundle.formatName)
            continue;
        // The LV2 identifier is not a file path, so the format first scans the artefact folder to
        // learn which bundle the identifier belongs to.
        if (juce::String (bundle.formatName) == "LV2")
            format->searchPathsForPlugins (juce::FileSearchPath (ORVO_ARTEFACTS "/LV2"), false, false);
        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, bundle.identifier);
        if (found.isEmpty())
            return nullptr;
        juce::String error;
        return format->createInstanceFromDescription (*found[0], 48000.0, 512, error);
    }
    return nullptr;
}

// Exact match on the full name, first hit wins, null if there is none. The limit of 1024
// characters keeps long names from being cut before the comparison.
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (1024) == name)
            return p;
    return nullptr;
}

// The host's LV2 parameter cache only follows the plug-in while it runs, so the
// restored value is read from the plug-in's own state, which the LV2 host wraps
// as a base64 string inside its preset text.
double savedInputGainDb (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock saved;
    plugin.getStateInformation (saved);
    const auto text = saved.toString();
    // Cuts out what stands between the quote after the StateString marker and the next quote.
    const auto encoded = text.fromFirstOccurrenceOf (":StateString> \"", false, false).upToFirstOccurrenceOf ("\"", false, false);
    juce::MemoryBlock block;
    // -1000 means the value was not found. It lies far outside the -24 to +24 dB range, so the
    // comparison with 14.4 must fail.
    if (! block.fromBase64Encoding (encoded))
        return -1000.0;
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    if (xml == nullptr)
        return -1000.0;
    for (auto* child : xml->getChildIterator())
        if (child->getStringAttribute ("id") == "input_gain")
            return child->getDoubleAttribute ("value");
    return -1000.0;
}

class HostedPlugin : public ::testing::TestWithParam<Bundle>
{
protected:
    void SetUp() override
    {
        formats.addDefaultFormats();
        plugin = load (GetParam(), formats);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // plugin pointer without checking it.
        ASSERT_NE (plugin, nullptr) << "could not load " << GetParam().identifier;
    }

    // Declared first so that it is built before the format manager and the plug-in and destroyed
    // after them, since both need JUCE's message thread set up.
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    juce::AudioPluginFormatManager formats;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
} // namespace

TEST_P (HostedPlugin, PresentsItselfWithStereoBusesAndItsParameters)
{
    EXPECT_EQ (plugin->getName(), "Norrik Mastering Module");
    EXPECT_EQ (plugin->getPluginDescription().manufacturerName, "Norrik Techno");
    EXPECT_EQ (plugin->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (plugin->getMainBusNumOutputChannels(), 2);
    EXPECT_FALSE (plugin->acceptsMidi());

    int hostParameters = 0;
    for (auto* p : plugin->getParameters())
        hostParameters += p->isAutomatable() ? 1 : 0;
    // A lower bound, so automatable parameters that a format adds do not fail the test.
    EXPECT_GE (hostParameters, 177);

    auto* gain = findParameter (*plugin, "Input Gain");
    auto* freq = findParameter (*plugin, "EQ 7 Freq");
    ASSERT_NE (gain, nullptr);
    ASSERT_NE (freq, nullptr);

    // LV2 carries no text functions: the host prints the plain value itself.
    const bool lv2 = juce::String (GetParam().formatName) == "LV2";
    EXPECT_EQ (gain->getText (gain->getDefaultValue(), 1024), lv2 ? "0" : "0.0 dB");
    EXPECT_EQ (freq->getText (freq->getDefaultValue(), 1024), lv2 ? "12000" : "12.00 kHz");
}

TEST_P (HostedPlugin, ListsTheFactoryPresetsAsPrograms)
{
    ASSERT_EQ (plugin->getNumPrograms(), 29);
    juce::StringArray names;
    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        names.add (plugin->getProgramName (i));
    EXPECT_TRUE (names.contains ("Raw Techno"));
    EXPECT_TRUE (names.contains ("Hard Techno"));
    EXPECT_EQ (names.size(), 29);
}

TEST_P (HostedPlugin, ProcessesAudioAndRestoresItsState)
{
    plugin->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 20; ++block)
    {
        for (int i = 0; i < 512; ++i)
        {
            // The phase counts on across blocks, so the tone has no jump at the block edges.
            const float x = 0.25f * std::sin ((float) (block * 512 + i) * 0.05f);
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
        }
        plugin->processBlock (buffer, midi);
    }
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));

    auto* gain = findParameter (*plugin, "Input Gain");
    ASSERT_NE (gain, nullptr);
    // LV2 hands parameter changes to the plug-in while it runs, so each step processes a block.
    gain->setValueNotifyingHost (0.8f);
    plugin->processBlock (buffer, midi);
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    // Moves the gain away from the saved value. Without this a restore that did nothing would
    // pass; 0.2 would read as -14.4 dB instead of 14.4.
    gain->setValueNotifyingHost (0.2f);
    plugin->processBlock (buffer, midi);
    plugin->setStateInformation (state.getData(), (int) state.getSize());
    plugin->processBlock (buffer, midi);
    if (juce::String (GetParam().formatName) == "VST3")
        EXPECT_NEAR (gain->getValue(), 0.8f, 1e-4f);
    else
        EXPECT_NEAR (savedInputGainDb (*plugin), 14.4, 1e-3); // 0.8 of -24..+24 dB

    plugin->releaseResources();
}

// The last argument names each run after its format, so a failure shows at once which bundle is
// meant.
INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin,
                          ::testing::Values (Bundle { "VST3", ORVO_ARTEFACTS "/VST3/NorrikMasteringModule.vst3" },
                                             Bundle { "LV2", ORVO_LV2_URI }),
                          [] (const auto& info) { return std::string (info.param.formatName); });

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
