#include "TonalBalanceDisplay.h"

namespace orvo
{
TonalBalanceDisplay::TonalBalanceDisplay (OrvoMasterProcessor& p) : processor (p) {}

TonalBalanceDisplay::~TonalBalanceDisplay() = default;
} // namespace orvo
