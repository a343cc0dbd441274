/*
 * Runs QuarnLink against a real XML file in a temporary folder and checks what update() writes to
 * it and reads back from it. The fixture gives its links one file, one lock name and one fake
 * clock, so several links in a test behave like separate plug-in instances sharing a file. A
 * typical test writes a starting file, calls update (false), then compares the link's members,
 * sharedKey and sharedScale with the file parsed again. A link learns about others at its own
 * update, so the order of updates decides who sees whom. Destroying a link also changes the file.
 */
#include "../framework/QuarnLink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#if JUCE_LINUX
 #include <fcntl.h>
 #include <unistd.h>
#endif

namespace
{
// Start of the fake clock. A fixed value lets a test state an age exactly, for example startMs -
// 5001 for an entry one millisecond too old.
constexpr juce::int64 startMs = 1700000000000;

class QuarnLinkTest : public ::testing::Test
{
protected:
    // Declared first, so JUCE is up before the other members are built and is shut down after they
    // are gone.
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    // The folder and the lock name are both built from this tag, so it must stay above them. Being
    // random, it keeps test processes that run side by side apart.
    juce::String tag = juce::Uuid().toString().substring (0, 8);
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("quarn-link-test-" + tag);
    // Two levels below the temporary folder and not created here, so a first update starts with
    // neither file nor parent folder.
    juce::File linkFile = folder.getChildFile ("Norrik Techno").getChildFile ("Link.xml");
    juce::String lockName = "QuarnAudioLinkTest-" + tag;
    // Links read this through a callback, so a test can advance time after a link has been made.
    juce::int64 nowMs = startMs;

    void TearDown() override
    {
        // Deleting the folder is not enough, because the lock file lives in the system's temporary
        // directory.
        folder.deleteRecursively();
        lockFile().deleteFile();
    }

    // Links from one fixture differ just in id and name. The clock callback captures the fixture,
    // so a link must not outlive the test that made it.
    std::unique_ptr<qv::QuarnLink> makeLink (const juce::String& id, const juce::String& name = "Norrik Mastering Module")
    {
        qv::QuarnLink::Environment environment;
        environment.linkFile = linkFile;
        environment.lockName = lockName;
        environment.nowMs = [this] { return nowMs; };
        return std::make_unique<qv::QuarnLink> (name, id, std::move (environment));
    }

    // Where the framework keeps the lock file of an inter-process lock on Linux.
    juce::File lockFile() const
    {
        const juce::File varTmp ("/var/tmp");
        return (varTmp.isDirectory() ? varTmp : juce::File ("/tmp")).getChildFile (lockName);
    }

    // The assertion inside leaves this helper but not the calling test, and it needs the void
    // return type.
    void writeLinkFile (const juce::String& text)
    {
        linkFile.getParentDirectory().createDirectory();
        ASSERT_TRUE (linkFile.replaceWithText (text));
    }

    // Gives null when the file is missing or does not parse.
    std::unique_ptr<juce::XmlElement> readLinkFile() const
    {
        return juce::XmlDocument::parse (linkFile);
    }

    // Keeps document order, so comparisons with this list check the position of the entries as
    // well as their presence.
    static juce::StringArray memberIds (const juce::XmlElement& root)
    {
        juce::StringArray ids;
        for (auto* member : root.getChildWithTagNameIterator ("Member"))
            ids.add (member->getStringAttribute ("id"));
        return ids;
    }

    // Builds a linked sibling entry whose age is set by seen. The id goes in unescaped, so it must
    // hold no XML special characters.
    juce::String memberXml (const juce::String& id, juce::int64 seen) const
    {
        return "<Member id=\"" + id + "\" name=\"Other " + id + "\" linked=\"1\" seen=\"" + juce::String (seen) + "\"/>";
    }
};

TEST_F (QuarnLinkTest, FirstUpdateCreatesFolderAndFileWithTheOwnEntry)
{
    auto link = makeLink ("a1b2c3d4e5f6");
    ASSERT_TRUE (link->update (false));

    const auto text = linkFile.loadFileAsString();
    // Checked on the raw text because the parsed tree no longer shows the declaration or its line
    // ending.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));

    auto root = readLinkFile();
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "QuarnLink");
    EXPECT_EQ (root->getNumAttributes(), 0);
    ASSERT_EQ (root->getNumChildElements(), 1);

    const auto* own = root->getFirstChildElement();
    EXPECT_EQ (own->getTagName(), "Member");
    // Positions 0 and 3 pin the order in which the attributes are written, not just their
    // presence.
    EXPECT_EQ (own->getAttributeName (0), "id");
    EXPECT_EQ (own->getAttributeName (3), "seen");
    EXPECT_EQ (own->getStringAttribute ("id"), "a1b2c3d4e5f6");
    EXPECT_EQ (own->getStringAttribute ("name"), "Norrik Mastering Module");
    EXPECT_EQ (own->getStringAttribute ("linked"), "0");
    EXPECT_EQ (own->getStringAttribute ("seen"), juce::String (startMs));

    // The own entry is in the file but is not listed among the members; -1 below stands for a key
    // or scale the file does not give.
    EXPECT_TRUE (link->members.empty());
    EXPECT_EQ (link->sharedKey, -1);
    EXPECT_EQ (link->sharedScale, -1);
    EXPECT_EQ (linkFile.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);   // no temporary left
}

TEST_F (QuarnLinkTest, TwoInstancesSeeEachOther)
{
    auto first = makeLink ("aaaaaaaaaaaa", "First");
    auto second = makeLink ("bbbbbbbbbbbb", "Second");

    first->update (false);
    second->update (false);
    // Half a second is well inside the five-second limit, so the second link's entry survives
    // while the first link's new time can be told from its old one.
    nowMs += 500;
    first->update (false);

    ASSERT_EQ (first->members.size(), 1u);
    EXPECT_EQ (first->members[0].name, "Second");
    EXPECT_FALSE (first->members[0].linked);
    ASSERT_EQ (second->members.size(), 1u);
    EXPECT_EQ (second->members[0].name, "First");

    auto root = readLinkFile();
    // Refreshing an entry leaves it in its place: the first link wrote last and still comes first.
    EXPECT_EQ (memberIds (*root), juce::StringArray ({ "aaaaaaaaaaaa", "bbbbbbbbbbbb" }));
    EXPECT_EQ (root->getChildByAttribute ("id", "aaaaaaaaaaaa")->getStringAttribute ("seen"), juce::String (startMs + 500));
}

TEST_F (QuarnLinkTest, MembersOlderThanFiveSecondsArePruned)
{
    // The limit is inclusive: an age of 5000 ms stays and 5001 ms goes. A time in the future
    // stays, while a missing or non-numeric one is dropped.
    writeLinkFile ("<QuarnLink>"
                   + memberXml ("edge00000000", startMs - 5000)
                   + memberXml ("stale0000000", startMs - 5001)
                   + memberXml ("future000000", startMs + 60000)
                   + "<Member id=\"noseen000000\" name=\"x\"/>"
                   + "<Member id=\"badseen00000\" name=\"y\" seen=\"soon\"/>"
                   + "</QuarnLink>");

    auto link = makeLink ("own000000000");
    link->update (false);

    EXPECT_EQ (memberIds (*readLinkFile()), juce::StringArray ({ "edge00000000", "future000000", "own000000000" }));
    ASSERT_EQ (link->members.size(), 2u);
    EXPECT_EQ (link->members[0].name, "Other edge00000000");
    EXPECT_TRUE (link->members[0].linked);
}

TEST_F (QuarnLinkTest, ForeignOrCorruptFileIsReplaced)
{
    // 300,000 characters of opening tags, none of them closed.
    const auto deep = juce::String::repeatedString ("<a>", 100000);
    juce::String huge ("<QuarnLink>" + memberXml ("other0000000", startMs) + "<!--");
    // Well formed and with a fresh member, but its comment alone is 2,097,152 characters, so the
    // size is what makes the link discard it.
    huge << juce::String::repeatedString ("x", 2 << 20) << "--></QuarnLink>";

    const juce::String cases[] = {
        "<Other>" + memberXml ("other0000000", startMs) + "</Other>",
        "this is not xml",
        "<QuarnLink>" + memberXml ("other0000000", startMs),   // cut off
        "",
        deep,   // would exhaust the stack of a recursive parser
        "<!DOCTYPE QuarnLink [<!ENTITY a \"&a;&a;\">]><QuarnLink k=\"&a;\">" + memberXml ("other0000000", startMs) + "</QuarnLink>",
        huge,
    };

    for (const auto& content : cases)
    {
        SCOPED_TRACE (content.substring (0, 60));
        writeLinkFile (content);

        auto link = makeLink ("own000000000");
        ASSERT_TRUE (link->update (false));

        auto root = readLinkFile();
        ASSERT_NE (root, nullptr);
        EXPECT_EQ (root->getTagName(), "QuarnLink");
        EXPECT_EQ (root->getNumAttributes(), 0);
        // The sibling entry placed in most of these inputs must be gone too: nothing is salvaged
        // from a rejected file.
        EXPECT_EQ (memberIds (*root), juce::StringArray ({ "own000000000" }));
        EXPECT_EQ (root->getNumChildElements(), 1);
        EXPECT_TRUE (link->members.empty());
    }

    // A folder in the file's place cannot be read or replaced; the cycle still ends cleanly.
    linkFile.deleteFile();
    // Creating the child makes a folder at the link file's own path. Having content, it cannot
    // simply be deleted or replaced by a file.
    ASSERT_TRUE (linkFile.getChildFile ("keep").create());
    auto link = makeLink ("own000000000");
    link->update (false);
    EXPECT_TRUE (linkFile.getChildFile ("keep").existsAsFile());
    EXPECT_TRUE (link->members.empty());
    EXPECT_EQ (linkFile.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 0);   // no temporary left
}

TEST_F (QuarnLinkTest, UnknownContentIsKeptAndKeyAndScaleAreRead)
{
    // Tag names in another case and a linked value with a leading space must still be understood.
    writeLinkFile ("<QUARNLINK key=\"7\" scale=\"1\" stamp=\"123\" from=\"other0000000\" extra=\"x\">"
                   "<Settings colour=\"blue\"/>"
                   "<member id=\"other0000000\" name=\"Sibling\" linked=\" yes\" seen=\"" + juce::String (startMs - 100) + "\" custom=\"7\"/>"
                   "</QUARNLINK>");

    auto link = makeLink ("own000000000");
    link->update (false);

    EXPECT_EQ (link->sharedKey, 7);
    EXPECT_EQ (link->sharedScale, 1);
    EXPECT_EQ (qv::QuarnLink::keyName (link->sharedKey), "G");
    EXPECT_EQ (qv::QuarnLink::scaleName (link->sharedScale), "Major");
    ASSERT_EQ (link->members.size(), 1u);
    EXPECT_EQ (link->members[0].name, "Sibling");
    EXPECT_TRUE (link->members[0].linked);

    // The file was rewritten by the update, so what is still here was carried over from the parsed
    // tree, including the root's spelling.
    auto root = readLinkFile();
    EXPECT_EQ (root->getTagName(), "QUARNLINK");
    EXPECT_EQ (root->getStringAttribute ("stamp"), "123");   // never rewritten by this plug-in
    EXPECT_EQ (root->getStringAttribute ("from"), "other0000000");
    EXPECT_EQ (root->getStringAttribute ("extra"), "x");
    ASSERT_NE (root->getChildByName ("Settings"), nullptr);
    EXPECT_EQ (root->getChildByName ("Settings")->getStringAttribute ("colour"), "blue");
    EXPECT_EQ (root->getChildByName ("member")->getStringAttribute ("custom"), "7");
}

TEST_F (QuarnLinkTest, NameTables)
{
    EXPECT_EQ (qv::QuarnLink::keyName (0), "C");
    EXPECT_EQ (qv::QuarnLink::keyName (11), "B");
    // Numbers outside the tables, such as the -1 of an absent value, give an empty name.
    EXPECT_EQ (qv::QuarnLink::keyName (12), "");
    EXPECT_EQ (qv::QuarnLink::keyName (-1), "");
    EXPECT_EQ (qv::QuarnLink::scaleName (4), "Chromatic");
    EXPECT_EQ (qv::QuarnLink::scaleName (5), "");
    EXPECT_EQ (qv::QuarnLink::makeInstanceId().length(), 12);
    EXPECT_TRUE (qv::QuarnLink::makeInstanceId().containsOnly ("0123456789abcdef"));
}

TEST_F (QuarnLinkTest, DestructionRemovesExactlyTheOwnEntry)
{
    writeLinkFile ("<QuarnLink>" + memberXml ("other0000000", startMs) + "<Settings/></QuarnLink>");
    auto first = makeLink ("aaaaaaaaaaaa");
    auto second = makeLink ("bbbbbbbbbbbb");
    // Both links must have written their entries before one is destroyed, or there would be
    // nothing to remove.
    first->update (false);
    second->update (false);

    first.reset();

    auto root = readLinkFile();
    EXPECT_EQ (memberIds (*root), juce::StringArray ({ "other0000000", "bbbbbbbbbbbb" }));
    EXPECT_NE (root->getChildByName ("Settings"), nullptr);
}

#if JUCE_LINUX && defined(F_OFD_SETLK)
// Holds the link's lock the way a stalled sibling process would. An open-file-description
// lock conflicts with the framework's process lock even inside this one process.
struct HeldLock
{
    explicit HeldLock (const juce::File& file)
    {
        // The open below does not create the file, so it has to exist first.
        file.create();
        fd = ::open (file.getFullPathName().toRawUTF8(), O_RDWR);
        // Zeroed fields matter: start 0 with length 0 covers the whole file, and this kind of lock
        // requires a process id of 0.
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        // F_OFD_SETLK returns at once instead of waiting, so held stays false if the file could
        // not be opened or locked.
        held = fd >= 0 && ::fcntl (fd, F_OFD_SETLK, &fl) == 0;
    }

    ~HeldLock() { release(); }

    // Closing the descriptor drops the lock. Setting fd to -1 makes a second call harmless, which
    // the destructor relies on after an early release.
    void release()
    {
        if (fd >= 0)
            ::close (fd);
        fd = -1;
    }

    int fd = -1;
    bool held = false;
};

TEST_F (QuarnLinkTest, HeldLockSkipsTheCycleInsteadOfBlocking)
{
    auto link = makeLink ("own000000000");
    HeldLock sibling (lockFile());
    ASSERT_TRUE (sibling.held);

    // The deadline only guards against a hang; the wait itself is bounded far below it.
    auto skipped = std::async (std::launch::async, [&] { return link->update (false); });
    const auto finished = skipped.wait_for (std::chrono::seconds (5)) == std::future_status::ready;
    if (! finished)
        sibling.release();   // let a blocked update go, so the test can end
    ASSERT_TRUE (finished);
    EXPECT_FALSE (skipped.get());
    // A skipped cycle writes nothing, not even a first file.
    EXPECT_FALSE (linkFile.exists());

    // Destruction removes the own entry and so meets the same lock; it must give up in bounded
    // time as well.
    auto closing = std::async (std::launch::async, [&] { link.reset(); });
    const auto closed = closing.wait_for (std::chrono::seconds (5)) == std::future_status::ready;
    if (! closed)
        sibling.release();
    EXPECT_TRUE (closed);

    sibling.release();
    auto next = makeLink ("next00000000");
    EXPECT_TRUE (next->update (false));   // the next tick goes through once the lock is free
}
#endif
} // namespace
