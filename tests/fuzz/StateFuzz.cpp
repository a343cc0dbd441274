#include "PluginProcessor.h"

#include <cstddef>
#include <cstdint>

// libFuzzer entry: any byte string handed to the restore must neither crash nor hang it.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Kept for the whole run and never torn down: the fuzzer exits without
    // returning, and the framework's singletons must not be destroyed twice.
    static auto* juceRuntime = new juce::ScopedJuceInitialiser_GUI();
    static auto* processor = new orvo::OrvoMasterProcessor();
    juce::ignoreUnused (juceRuntime);
    processor->setStateInformation (data, (int) std::min<size_t> (size, 1 << 20));
    return 0;
}
