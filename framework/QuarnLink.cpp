#include "QuarnLink.h"

#include <string>

namespace qv
{
namespace
{
// A link file holds one small entry per running instance; anything far larger is not ours.
constexpr juce::int64 maxLinkFileBytes = 1 << 20;
// The link format nests two levels; other writers may add a little.
constexpr int maxNesting = 64;

// The framework's XML parser recurses once per nesting level and expands entities from a
// document type declaration, so a corrupt file could exhaust the stack. The link format
// uses neither, so a file that nests deeper than maxNesting, declares a document type or
// ends inside markup is treated as foreign before it reaches the parser.
bool looksSafeToParse (const std::string& s)
{
    const auto skipPast = [&s] (size_t& i, const char* terminator, size_t searchFrom)
    {
        const auto end = s.find (terminator, searchFrom);

        if (end == std::string::npos)
            return false;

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
            return false;
        }
        else if (s.compare (i, 2, "<?") == 0)
        {
            if (! skipPast (i, "?>", i + 2))
                return false;
        }
        else if (s.compare (i, 2, "</") == 0)
        {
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

            if (s[j - 1] != '/' && ++depth > maxNesting)
                return false;

            i = j;
        }
    }

    return true;
}
} // namespace

QuarnLink::QuarnLink (const juce::String& name, const juce::String& id)
    : QuarnLink (name, id, Environment())
{
}

QuarnLink::QuarnLink (const juce::String& name, const juce::String& id, Environment environment)
    : instanceName (name),
      instanceId (id),
      linkFile (environment.linkFile == juce::File() ? defaultLinkFile() : environment.linkFile),
      lock (environment.lockName),
      clock (std::move (environment.nowMs))
{
    startTimer (timerIntervalMs);
}

QuarnLink::~QuarnLink()
{
    stopTimer();
    update (true);
}

juce::String QuarnLink::makeInstanceId()
{
    return juce::Uuid().toString().substring (0, 12);
}

juce::File QuarnLink::defaultLinkFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Norrik Techno")
        .getChildFile ("Link.xml");
}

juce::String QuarnLink::keyName (int key)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    return juce::isPositiveAndBelow (key, 12) ? juce::String (names[key]) : juce::String();
}

juce::String QuarnLink::scaleName (int scale)
{
    static const char* const names[] = { "Minor", "Major", "Minor Pent", "Major Pent", "Chromatic" };
    return juce::isPositiveAndBelow (scale, 5) ? juce::String (names[scale]) : juce::String();
}

void QuarnLink::timerCallback()
{
    update (false);
}

juce::int64 QuarnLink::now() const
{
    return clock ? clock() : juce::Time::currentTimeMillis();
}

bool QuarnLink::update (bool closing)
{
    // Bounded: a sibling process that stalls while holding the lock must not freeze the
    // host's message thread. The cycle is simply tried again on the next tick.
    // (When the lock file cannot be created at all, enter() succeeds without a lock.)
    if (! lock.enter (lockWaitMs))
        return false;

    const juce::ScopeGuard releaseLock { [this] { lock.exit(); } };

    linkFile.getParentDirectory().createDirectory();
    auto root = readRoot (linkFile);
    const auto nowMs = now();

    std::vector<Member> others;
    juce::XmlElement* own = nullptr;

    for (auto* child = root->getFirstChildElement(); child != nullptr;)
    {
        auto* next = child->getNextElement();

        if (child->getTagName().equalsIgnoreCase ("Member"))
        {
            const auto seen = child->getStringAttribute ("seen").getLargeIntValue();

            if (child->getStringAttribute ("id") == instanceId)
                own = child;
            else if (seen < nowMs - liveForMs)   // same as now - seen > 5000, without overflow
                root->removeChildElement (child, true);
            else
                others.push_back ({ child->getStringAttribute ("name"), child->getBoolAttribute ("linked") });
        }

        child = next;
    }

    if (closing)
    {
        if (own != nullptr)
            root->removeChildElement (own, true);
    }
    else
    {
        if (own == nullptr)
        {
            own = root->createNewChildElement ("Member");
            own->setAttribute ("id", instanceId);
        }

        own->setAttribute ("name", instanceName);
        own->setAttribute ("linked", 0);   // this edition has no link switch
        own->setAttribute ("seen", juce::String (nowMs));
    }

    writeRoot (*root, linkFile);

    members = std::move (others);
    sharedKey = root->hasAttribute ("key") ? root->getIntAttribute ("key") : -1;
    sharedScale = root->hasAttribute ("scale") ? root->getIntAttribute ("scale") : -1;
    return true;
}

std::unique_ptr<juce::XmlElement> QuarnLink::readRoot (const juce::File& file) const
{
    if (file.existsAsFile() && file.getSize() <= maxLinkFileBytes)
    {
        const auto text = file.loadFileAsString();

        if (looksSafeToParse (text.toStdString()))
        {
            // Parsed from text, so no external entity is ever fetched.
            auto parsed = juce::XmlDocument (text).getDocumentElement();

            if (parsed != nullptr && parsed->getTagName().equalsIgnoreCase ("QuarnLink"))
                return parsed;
        }
    }

    return std::make_unique<juce::XmlElement> ("QuarnLink");
}

void QuarnLink::writeRoot (const juce::XmlElement& root, const juce::File& file) const
{
    // Written beside the link file and moved over it, so no reader sees half a file.
    // The name is this instance's own, so instances never share a temporary file.
    const auto temp = file.getSiblingFile (file.getFileNameWithoutExtension() + "_" + instanceId + ".tmp");
    temp.deleteFile();   // left over from a crash: the stream would append to it
    bool written = false;

    {
        juce::FileOutputStream out (temp, 16384);

        if (out.openedOk())
        {
            root.writeTo (out);
            out.flush();
            written = out.getStatus().wasOk();
        }
    }

    if (written)
        temp.replaceFileIn (file);

    temp.deleteFile();
}
} // namespace qv
