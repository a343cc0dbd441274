#pragma once
#include <juce_core/juce_core.h>

#include <string>

namespace qv
{
// The framework's XML parser recurses once per nesting level, expands entities
// from a document type declaration and mishandles text that is not valid UTF-8,
// so documents from outside (saved states, the shared link file) are checked
// first: true when the bytes are valid UTF-8, nest at most maxNesting levels,
// declare no document type and do not end inside markup.
bool isSafeXmlText (const char* bytes, size_t size, int maxNesting);
} // namespace qv
