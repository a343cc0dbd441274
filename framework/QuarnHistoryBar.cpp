#include "QuarnHistoryBar.h"

namespace qv
{
QuarnHistoryBar::QuarnHistoryBar (QuarnHistory& historyToUse) : history (historyToUse) {}

QuarnHistoryBar::~QuarnHistoryBar() = default;

void QuarnHistoryBar::refresh() {}
} // namespace qv
