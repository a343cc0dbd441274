#include "ReferenceStrip.h"

namespace orvo
{
ReferenceStrip::ReferenceStrip (OrvoMasterProcessor& p) : processor (p) {}

ReferenceStrip::~ReferenceStrip() = default;
} // namespace orvo
