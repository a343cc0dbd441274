#include "Identifiers.h"

namespace orvo
{
namespace
{
    juce::String bandId (const char* prefix, int band, const char* key)
    {
        return juce::String (prefix) + juce::String (band + 1) + "_" + key;
    }
} // namespace

namespace id
{
    juce::String eq (int band, const char* key) { return bandId ("eq", band, key); }
    juce::String dyn (int band, const char* key) { return bandId ("dyn", band, key); }
    juce::String exc (int band, const char* key) { return bandId ("exc", band, key); }
    juce::String tr (int band, const char* key) { return bandId ("tr", band, key); }
} // namespace id

const juce::String& powerParam (int moduleIndex)
{
    // By module index, not in the declaration order of the constants; the
    // entries refer to the constants themselves.
    static constexpr std::array<const juce::String*, 12> ids {
        &id::eqOn, &id::leOn, &id::dynOn, &id::excOn, &id::imgOn, &id::clipOn,
        &id::maxOn, &id::matchOn, &id::resOn, &id::trOn, &id::tapeOn, &id::vcOn
    };
    return *ids[static_cast<size_t> (moduleIndex)];
}
} // namespace orvo
