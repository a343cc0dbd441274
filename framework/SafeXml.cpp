/*
 * Screens raw bytes before they go to an XML parser: first the size, then the UTF-8 encoding, then
 * a single scan over the markup that limits nesting depth. The scan only follows where tags,
 * comments and similar sections begin and end. It does not compare tag names or require every
 * element to be closed.
 */
#include "SafeXml.h"

namespace qv
{
namespace
{
bool isWellNested (const std::string& s, int maxNesting)
{
    const auto skipPast = [&s] (size_t& i, const char* terminator, size_t searchFrom)
    {
        const auto end = s.find (terminator, searchFrom);

        if (end == std::string::npos)
            return false;

        // Stops on the terminator's last character because the caller's loop adds one: in
        // "<!--x-->" the end is found at 5 and i becomes 7.
        i = end + std::char_traits<char>::length (terminator) - 1;
        return true;
    };

    int depth = 0;

    for (size_t i = 0; i < s.size(); ++i)
    {
        if (s[i] != '<')
            continue;

        if (s.compare (i, 4, "<!--") == 0)
        {
            if (! skipPast (i, "-->", i + 4))
                return false;
        }
        else if (s.compare (i, 9, "<![CDATA[") == 0)
        {
            if (! skipPast (i, "]]>", i + 9))
                return false;
        }
        else if (s.compare (i, 2, "<!") == 0)
        {
            // Reached only after comments and CDATA have been ruled out, so any other declaration,
            // such as a DOCTYPE, is refused.
            return false;
        }
        else if (s.compare (i, 2, "<?") == 0)
        {
            if (! skipPast (i, "?>", i + 2))
                return false;
        }
        else if (s.compare (i, 2, "</") == 0)
        {
            // Held at zero so that surplus end tags cannot earn extra depth for later elements.
            depth = std::max (0, depth - 1);
        }
        else
        {
            // A start tag ends at the first '>' outside a quoted attribute value.
            char quote = 0;
            size_t j = i + 1;

            for (; j < s.size(); ++j)
            {
                const auto c = s[j];

                if (quote != 0)
                {
                    // Only the same kind of quote closes a value, so an apostrophe inside double
                    // quotes changes nothing.
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                {
                    quote = c;
                }
                else if (c == '>')
                {
                    break;
                }
            }

            if (j >= s.size())
                return false;

            // A self-closing tag adds no depth. With a limit of 64, the 65th open level fails.
            if (s[j - 1] != '/' && ++depth > maxNesting)
                return false;

            i = j;
        }
    }

    return true;
}
} // namespace

bool isSafeXmlText (const char* bytes, size_t size, int maxNesting)
{
    // The validator takes an int length, so a larger size would not survive the cast below.
    if (size > (size_t) std::numeric_limits<int>::max())
        return false;
    if (! juce::CharPointer_UTF8::isValidString (bytes, (int) size))
        return false;
    return isWellNested (std::string (bytes, size), maxNesting);
}
} // namespace qv
