#include "QuarnLink.h"
#include "SafeXml.h"

#include <string>

namespace qv
{
namespace
{
// A link file holds one small entry per running instance; anything far larger is not ours.
constexpr juce::int64 maxLinkFileBytes = 1 << 20;
// The link format nests two levels; other writers may add a little.
constexpr int maxNesting = 64;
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
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);

        if (isSafeXmlText (static_cast<const char*> (bytes.getData()), bytes.getSize(), maxNesting))
        {
            // Parsed from text, so no external entity is ever fetched.
            const auto text = juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize());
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
