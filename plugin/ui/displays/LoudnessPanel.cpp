#include "LoudnessPanel.h"

namespace orvo
{
LoudnessPanel::LoudnessPanel() = default;

LoudnessPanel::~LoudnessPanel() = default;
} // namespace orvo
