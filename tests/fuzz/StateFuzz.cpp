#include "PluginProcessor.h"

#include <cstddef>
#include <cstdint>

// libFuzzer entry: any byte string handed to the restore must neither crash nor hang it.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static juce::ScopedJuceInitialiser_GUI juceRuntime;
    static orvo::OrvoMasterProcessor processor;
    processor.setStateInformation (data, (int) std::min<size_t> (size, 1 << 20));
    return 0;
}
