#pragma once
#include <juce_events/juce_events.h>

#include <functional>
#include <vector>

namespace qv
{
// Announces this instance in the link file shared by all of the maker's plug-ins and
// learns which other instances are alive and which key and scale they share.
// This edition only announces itself ("linked" 0) and reads; it never writes a key or scale.
class QuarnLink : private juce::Timer
{
public:
    struct Member
    {
        juce::String name;
        bool linked = false;
    };

    // Where the link lives and what time it is. The defaults are the real ones; tests
    // point the link at their own folder, lock and clock.
    struct Environment
    {
        juce::File linkFile;                      // empty: the shared default location
        juce::String lockName { "QuarnAudioLink" };
        std::function<juce::int64()> nowMs;       // empty: the system clock
    };

    static constexpr int timerIntervalMs = 500;
    static constexpr juce::int64 liveForMs = 5000;
    // A sibling process holding the lock longer than this makes the cycle skip, never wait.
    static constexpr int lockWaitMs = 50;

    QuarnLink (const juce::String& name, const juce::String& instanceId);
    QuarnLink (const juce::String& name, const juce::String& instanceId, Environment environment);
    ~QuarnLink() override;

    // The first 12 hex digits of a fresh random UUID.
    static juce::String makeInstanceId();
    static juce::File defaultLinkFile();

    static juce::String keyName (int key);
    static juce::String scaleName (int scale);

    // One read-modify-write cycle of the link file. Returns false when the cycle was
    // skipped because another process held the lock.
    bool update (bool closing);

    const juce::String instanceName;
    const juce::String instanceId;

    std::vector<Member> members;   // the other live instances, in file order
    int sharedKey = -1;            // the file's "key", -1 when absent
    int sharedScale = -1;          // the file's "scale", -1 when absent

private:
    void timerCallback() override;
    juce::int64 now() const;
    std::unique_ptr<juce::XmlElement> readRoot (const juce::File& file) const;
    void writeRoot (const juce::XmlElement& root, const juce::File& file) const;

    juce::File linkFile;
    juce::InterProcessLock lock;
    std::function<juce::int64()> clock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuarnLink)
};
} // namespace qv
