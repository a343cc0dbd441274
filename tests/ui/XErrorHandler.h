#pragma once

namespace orvo::uitest
{
// Installs an X error handler that ignores every error. Call it before any
// window opens.
void installQuietXErrorHandler();
} // namespace orvo::uitest
