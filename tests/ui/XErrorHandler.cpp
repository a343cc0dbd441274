#include "XErrorHandler.h"

#include <X11/Xlib.h>

namespace orvo::uitest
{
namespace
{
    // Without a window manager (Xvfb) JUCE's window code meets X errors that
    // it expects to be ignored, as its own applications do.
    int ignoreXError (Display*, XErrorEvent*) { return 0; }
} // namespace

void installQuietXErrorHandler()
{
    XSetErrorHandler (ignoreXError);
}
} // namespace orvo::uitest
