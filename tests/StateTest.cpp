/*
 * Checks that the processor's saved state survives a trip through its binary form and that damaged
 * or odd input does no harm. Helpers turn a processor into a block or an XML document and back
 * again through the same two calls a host uses, so each document edited here passes the real
 * wrapper and parser. Comparisons come in two halves: the parameter values, and a snapshot of the
 * plain fields saved beside them. One helper moves both halves to new values, so that a field left
 * out of saving or restoring shows up as a difference.
 */
#include <gtest/gtest.h>
#include "PluginProcessor.h"

#include <random>

using orvo::OrvoMasterProcessor;

namespace
{
juce::MemoryBlock save (OrvoMasterProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

std::unique_ptr<juce::XmlElement> savedXml (OrvoMasterProcessor& p)
{
    const auto block = save (p);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

// Wraps the document the way JUCE does for hosts, so the processor has to unwrap and parse it
// again; an edited document takes no shortcut past the checks on the block.
void restoreXml (OrvoMasterProcessor& p, const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    p.setStateInformation (block.getData(), (int) block.getSize());
}

// Values are read from the tree's raw atomics, thus in each parameter's own units rather than
// normalised to 0..1. The order is that of getParameters(), which lets two processors be compared
// index by index.
std::vector<float> parameterValues (OrvoMasterProcessor& p)
{
    std::vector<float> values;
    // The lookup goes by ID, so each parameter has to be a RangedAudioParameter registered in the
    // tree.
    for (auto* param : p.getParameters())
        values.push_back (p.apvts.getRawParameterValue (dynamic_cast<juce::RangedAudioParameter*> (param)->paramID)->load());
    return values;
}

// Everything the state carries besides the parameters, for comparisons.
struct Extras
{
    // The order of the members matters: `of` fills them by position with a braced list, so a new
    // member has to be added at the same place in both, and in the comparison as well.
    int program, target, single;
    uint64_t order;
    bool captured, refValid, srcValid;
    std::vector<float> curve, ref, src;
    float lufs;
    juce::String pendingPath;

    static Extras of (const OrvoMasterProcessor& p)
    {
        // The plain arrays are copied into vectors through pointer pairs, 10 zones for the curve
        // and 30 bands for each spectrum, so the snapshot stays as it was when the processor
        // changes later.
        return { p.currentProgram, p.assistantTarget, p.singleModule.load(), p.moduleOrder.load(),
                 p.referenceCaptured, p.refBandLevelsValid, p.srcBandLevelsValid,
                 { p.capturedCurve, p.capturedCurve + 10 }, { p.refBandLevels, p.refBandLevels + 30 },
                 { p.srcBandLevels, p.srcBandLevels + 30 }, p.capturedLufs, p.pendingReferencePath };
    }
    // Floats are compared exactly. That works for the round trip because the edited values are
    // short decimals that come back from text unchanged; a value such as 0.1f / 3 could fail here
    // without any real fault.
    bool operator== (const Extras& o) const
    {
        return program == o.program && target == o.target && single == o.single && order == o.order
               && captured == o.captured && refValid == o.refValid && srcValid == o.srcValid && curve == o.curve
               && ref == o.ref && src == o.src && lufs == o.lufs && pendingPath == o.pendingPath;
    }
};

void editEverything (OrvoMasterProcessor& p)
{
    // The fixed seed gives the same parameter values on each run, so a failure can be repeated.
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    for (auto* param : p.getParameters())
        param->setValueNotifyingHost (unit (rng));
    p.currentProgram = 3;
    p.referenceCaptured = true;
    for (int i = 0; i < 10; ++i)
        p.capturedCurve[i] = (float) i * 0.25f - 1.0f; // two decimals survive exactly
    p.capturedLufs = -8.5f;
    // Index 10 stands for the captured reference and needs `referenceCaptured`, set above. Without
    // a capture a restore limits the index to 9, and the round trip would not return what was
    // saved.
    p.assistantTarget = 10;
    // An order names ten modules, each once, from 0 to 4 and 7 to 11; 5 and 6 have no place in it.
    // This one differs from the default order at every position.
    p.setModuleOrder ({ 4, 3, 10, 11, 2, 9, 1, 8, 7, 0 });
    p.singleModule = 8;
    for (int i = 0; i < 30; ++i)
    {
        p.refBandLevels[i] = -30.0f + (float) i * 0.5f;
        p.srcBandLevels[i] = -40.0f + (float) i * 0.25f;
    }
    // The flags decide whether the two spectra count as learned; a fresh processor, with nothing
    // learned, writes neither attribute.
    p.refBandLevelsValid = p.srcBandLevelsValid = true;
    p.referencePath = "/music/reference track.wav";
}
} // namespace

// Pins the byte layout that existing sessions depend on: four bytes of magic, a four-byte length,
// the text and one closing zero. The fixed part is thus 4 + 4 + 1 = 9 bytes, and the length counts
// the text alone.
TEST (SavedState, FreshProcessorDocumentAndWrapper)
{
    OrvoMasterProcessor p;
    const auto block = save (p);
    ASSERT_GT (block.getSize(), 9u);
    const auto* bytes = static_cast<const char*> (block.getData());
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    uint32_t length = 0;
    // Copied rather than read through a cast pointer, which would break the aliasing rules and
    // might be misaligned.
    std::memcpy (&length, bytes + 4, 4);
    EXPECT_EQ (block.getSize(), (size_t) length + 9);
    EXPECT_EQ (bytes[8 + length], 0);
    // The length counts UTF-8 bytes, not characters. Decoding exactly that many and measuring
    // again gives the same number only if the text is whole and holds no early zero.
    EXPECT_EQ ((size_t) juce::String::fromUTF8 (bytes + 8, (int) length).getNumBytesAsUTF8(), (size_t) length);

    const auto xml = savedXml (p);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "OrvoMasterState");
    EXPECT_EQ (xml->getStringAttribute ("assistantTarget"), "0");
    EXPECT_EQ (xml->getStringAttribute ("program"), "0");
    EXPECT_EQ (xml->getStringAttribute ("moduleOrder"), "0,7,8,1,9,2,11,10,3,4");
    EXPECT_EQ (xml->getStringAttribute ("singleModule"), "0");
    // What has not been captured or learned is left out altogether, not written as zeros, so a
    // restore can tell "none" from a flat curve.
    for (auto* absent : { "referenceCurve", "referenceLufs", "matchReference", "matchSource", "referenceFile" })
        EXPECT_FALSE (xml->hasAttribute (absent)) << absent;
    EXPECT_EQ (xml->getNumChildElements(), (int) p.getParameters().size());
}

TEST (SavedState, RoundTripOfFreshAndFullyEditedProcessors)
{
    for (bool edited : { false, true })
    {
        OrvoMasterProcessor source;
        if (edited)
            editEverything (source);
        const auto block = save (source);

        OrvoMasterProcessor restored;
        restored.setStateInformation (block.getData(), (int) block.getSize());
        const auto expectedValues = parameterValues (source), restoredValues = parameterValues (restored);
        // The tolerance grows with the value, since decimal text loses relative precision: 1e-5
        // for values up to 1, but 0.2 for a frequency of 20000.
        for (size_t i = 0; i < expectedValues.size(); ++i)
            EXPECT_NEAR (restoredValues[i], expectedValues[i], 1e-5f * std::max (1.0f, std::abs (expectedValues[i]))) << i;

        auto expected = Extras::of (source);
        // A restore leaves the path of the reference file pending instead of taking it over as the
        // current one, so the source's `referencePath` is expected in the restored processor's
        // `pendingReferencePath`.
        expected.pendingPath = source.referencePath;
        EXPECT_TRUE (Extras::of (restored) == expected) << (edited ? "edited" : "fresh");
    }
}

TEST (SavedState, RejectedBlocksChangeNothing)
{
    OrvoMasterProcessor p;
    editEverything (p);
    const auto good = save (p);
    const auto* bytes = static_cast<const char*> (good.getData());

    // Changes only the length field at offset 4 and leaves the text intact, so the length alone
    // has to cause the rejection.
    auto withLength = [&] (int32_t length)
    {
        juce::MemoryBlock b (good);
        std::memcpy (static_cast<char*> (b.getData()) + 4, &length, 4);
        return b;
    };
    // Builds a correct wrapper around any text, closing zero included. Such a block gets past the
    // magic and length checks, and the refusal has to come from the parser or the look at the root
    // element.
    auto withText = [] (const char* text)
    {
        juce::MemoryBlock b;
        b.append ("VC2!", 4);
        const auto length = (uint32_t) std::strlen (text);
        b.append (&length, 4);
        b.append (text, length + 1);
        return b;
    };
    juce::MemoryBlock wrongMagic (good);
    static_cast<char*> (wrongMagic.getData())[3] = '?';

    // The first six cases break the wrapper, the others the text inside it. "eight bytes" is a
    // header with no text, one byte short of the smallest possible block; "truncated" still claims
    // the full length; "foreign root" is sound XML whose parameter ID exists here but whose root
    // is not ours.
    const std::vector<std::pair<const char*, juce::MemoryBlock>> cases = {
        { "empty", juce::MemoryBlock() },
        { "eight bytes", juce::MemoryBlock (bytes, 8) },
        { "truncated", juce::MemoryBlock (bytes, good.getSize() / 2) },
        { "wrong magic", wrongMagic },
        { "zero length", withLength (0) },
        { "negative length", withLength (-5) },
        { "not xml", withText ("this is not xml at all") },
        { "foreign root", withText ("<SomeOtherState><PARAM id=\"input_gain\" value=\"3\"/></SomeOtherState>") },
        { "invalid utf-8", withText ("<OrvoMasterState program=\"\xff\xfe,\xc3\"/>") },
        { "deep nesting", withText ((juce::String ("<OrvoMasterState>") + juce::String::repeatedString ("<a>", 5000)).toRawUTF8()) },
        { "document type", withText ("<!DOCTYPE x [<!ENTITY a \"aaaa\">]><OrvoMasterState program=\"&a;\"/>") },
    };

    // A processor that differs from everything in the blocks, so any change shows.
    OrvoMasterProcessor target;
    target.getParameters()[0]->setValueNotifyingHost (0.9f);
    target.currentProgram = 2;
    // Both snapshots are compared without tolerance, since a refused block must not write
    // anything, not even the same value rounded. One target serves all the cases, so a change
    // would also show in those that follow.
    const auto valuesBefore = parameterValues (target);
    const auto extrasBefore = Extras::of (target);
    for (const auto& [name, block] : cases)
    {
        target.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (parameterValues (target), valuesBefore) << name;
        EXPECT_TRUE (Extras::of (target) == extrasBefore) << name;
        // A queued asynchronous update would alter the processor only later, after the comparisons
        // above had passed.
        EXPECT_FALSE (target.isUpdatePending()) << name;
    }
}

TEST (SavedState, ClampedAndMalformedAttributes)
{
    struct Case
    {
        const char* attribute;
        const char* text;
        std::function<void (const OrvoMasterProcessor&)> check;
    };
    // Four ways of treating bad text: the module and target indices are limited to their range, a
    // bad program is ignored, a bad module order gives the default order, and a curve with a wrong
    // count or a non-finite number is refused whole. The order is packed four bits a module, first
    // module lowest: 0x43AB291870 read from the right is 0,7,8,1,9,2,11,10,3,4. 1e39 is finite as
    // a double but beyond the range of a float.
    const std::vector<Case> cases = {
        { "singleModule", "14", [] (auto& p) { EXPECT_EQ (p.singleModule.load(), 11); } },
        { "singleModule", "-3", [] (auto& p) { EXPECT_EQ (p.singleModule.load(), 0); } },
        { "assistantTarget", "10", [] (auto& p) { EXPECT_EQ (p.assistantTarget, 9); } },
        { "assistantTarget", "-1", [] (auto& p) { EXPECT_EQ (p.assistantTarget, 0); } },
        { "program", "57", [] (auto& p) { EXPECT_EQ (p.currentProgram, 5); } },  // outside the presets: kept
        { "program", "-2", [] (auto& p) { EXPECT_EQ (p.currentProgram, 5); } },
        { "program", "7", [] (auto& p) { EXPECT_EQ (p.currentProgram, 7); } },
        { "moduleOrder", "0,7,8,1,9,2,11,10,3,5", [] (auto& p) { EXPECT_EQ (p.moduleOrder.load(), 0x43AB291870ull); } },
        { "moduleOrder", "1,2,3", [] (auto& p) { EXPECT_EQ (p.moduleOrder.load(), 0x43AB291870ull); } },
        { "moduleOrder", "11,10,9,8,7,4,3,2,1,0",
          [] (auto& p) { EXPECT_EQ (p.getModuleOrder(), (std::array<int, 10> { 11, 10, 9, 8, 7, 4, 3, 2, 1, 0 })); } },
        { "referenceCurve", "1,2,3,4,5,6,7,8,9,10",
          [] (auto& p) { EXPECT_TRUE (p.referenceCaptured); EXPECT_EQ (p.capturedLufs, -9.0f); EXPECT_EQ (p.capturedCurve[9], 10.0f); } },
        { "referenceCurve", "1,2,3,4,5,6,7,8,9", [] (auto& p) { EXPECT_FALSE (p.referenceCaptured); EXPECT_EQ (p.capturedCurve[0], 0.5f); } },
        { "referenceCurve", "1,2,3,nan,5,6,7,8,9,10", [] (auto& p) { EXPECT_FALSE (p.referenceCaptured); EXPECT_EQ (p.capturedCurve[3], 0.5f); } },
        { "referenceCurve", "1,2,3,inf,5,6,7,8,9,10", [] (auto& p) { EXPECT_FALSE (p.referenceCaptured); } },
        { "referenceCurve", "1,2,3,1e39,5,6,7,8,9,10", [] (auto& p) { EXPECT_FALSE (p.referenceCaptured); } },
        { "matchSource", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29",
          [] (auto& p) { EXPECT_FALSE (p.srcBandLevelsValid); EXPECT_EQ (p.srcBandLevels[0], -1.0f); } },
        { "matchReference", "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,nan",
          [] (auto& p) { EXPECT_FALSE (p.refBandLevelsValid); EXPECT_EQ (p.refBandLevels[0], -1.0f); } },
        // One band more than the thirty the analyser has: as unlearned as one too few.
        { "matchReference", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31",
          [] (auto& p) { EXPECT_FALSE (p.refBandLevelsValid); EXPECT_EQ (p.refBandLevels[0], -1.0f); } },
    };

    for (const auto& c : cases)
    {
        OrvoMasterProcessor p;
        p.currentProgram = 5;
        p.setModuleOrder ({ 0, 1, 2, 3, 4, 7, 8, 9, 10, 11 }); // a restore never keeps the order that held before
        // The fills are marks: nothing is flagged as captured or learned, so they do not reach the
        // saved document, and finding them after the restore proves that a refused list was not
        // written even in part.
        std::fill (std::begin (p.capturedCurve), std::end (p.capturedCurve), 0.5f);
        std::fill (std::begin (p.srcBandLevels), std::end (p.srcBandLevels), -1.0f);
        std::fill (std::begin (p.refBandLevels), std::end (p.refBandLevels), -1.0f);

        auto xml = savedXml (p);
        xml->removeAttribute ("program");
        xml->setAttribute (c.attribute, c.text);
        restoreXml (p, *xml);
        c.check (p);
        SCOPED_TRACE (juce::String (c.attribute) + "=" + c.text);
    }
}

TEST (SavedState, NonFiniteParameterValuesKeepTheCurrentValue)
{
    OrvoMasterProcessor p;
    auto* gain = p.apvts.getParameter ("input_gain");
    // Set before saving, and away from the ends of the range, so neither a NaN nor a limit put in
    // its place could pass for the kept value.
    gain->setValueNotifyingHost (0.75f);
    auto xml = savedXml (p);
    for (auto* child : xml->getChildIterator())
        if (child->getStringAttribute ("id") == "input_gain")
            child->setAttribute ("value", "nan");
    restoreXml (p, *xml);
    EXPECT_FLOAT_EQ (gain->getValue(), 0.75f);
    for (auto* param : p.getParameters())
        EXPECT_TRUE (std::isfinite (param->getValue()));
}

TEST (SavedState, ParametersMissingFromTheDocumentKeepTheirValues)
{
    OrvoMasterProcessor p;
    // Saved before the gain is changed: the document never knew 0.75, so the value can only
    // survive by being left alone.
    auto xml = savedXml (p);
    auto* gain = p.apvts.getParameter ("input_gain");
    gain->setValueNotifyingHost (0.75f);
    xml->deleteAllChildElementsWithTagName ("PARAM");
    restoreXml (p, *xml);
    EXPECT_FLOAT_EQ (gain->getValue(), 0.75f);
}

TEST (SavedState, CapitalisedRootIsAccepted)
{
    OrvoMasterProcessor p;
    auto xml = savedXml (p);
    xml->setTagName ("ORVOMASTERSTATE");
    // A value other than the default 0 proves that the document was really applied and not just
    // tolerated.
    xml->setAttribute ("singleModule", "6");
    restoreXml (p, *xml);
    EXPECT_EQ (p.singleModule.load(), 6);
}

// Mutated blocks may still parse and be applied, so the values are free to change; what counts is
// that nothing crashes and each parameter ends up finite. One processor takes all the rounds, so
// the effects add up.
TEST (SavedState, RandomAndMutatedBlocksNeverCrash)
{
    OrvoMasterProcessor source;
    editEverything (source);
    const auto good = save (source);
    std::mt19937 rng (1234);
    OrvoMasterProcessor p;
    for (int round = 0; round < 3000; ++round)
    {
        juce::MemoryBlock b (good);
        auto* bytes = static_cast<uint8_t*> (b.getData());
        const int mutations = 1 + (int) (rng() % 8);
        for (int m = 0; m < mutations; ++m)
            bytes[rng() % b.getSize()] = (uint8_t) rng();
        // Every third round also cuts the block at a random length, possibly zero, which leaves
        // the length field claiming more than there is.
        const size_t size = round % 3 == 0 ? rng() % b.getSize() : b.getSize();
        p.setStateInformation (b.getData(), (int) size);
        if (round % 500 == 0)
        {
            // Up to 63 bytes of pure noise; an empty vector may hand over a null pointer with size
            // 0.
            std::vector<uint8_t> random (rng() % 64);
            for (auto& x : random)
                x = (uint8_t) rng();
            p.setStateInformation (random.data(), (int) random.size());
        }
    }
    for (auto* param : p.getParameters())
        EXPECT_TRUE (std::isfinite (param->getValue()));
}
