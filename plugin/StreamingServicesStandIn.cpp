#include "PluginProcessor.h"

namespace orvo
{
// Stand-in until the targets table lands; delete this file then.
namespace
{
    const std::vector<OrvoMasterProcessor::StreamingService> standInServices {
        { "Spotify", -14.0f, true },
        { "Apple Music", -16.0f, true },
        { "YouTube", -14.0f, false },
        { "Tidal", -14.0f, false },
        { "Amazon Music", -14.0f, false },
        { "Deezer", -15.0f, false },
    };
} // namespace

const std::vector<OrvoMasterProcessor::StreamingService>& OrvoMasterProcessor::streamingServices()
{
    return standInServices;
}
} // namespace orvo
