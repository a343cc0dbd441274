/*
 * Checks the processor's fixed answers to a host, the bus layouts it accepts, and the rules for
 * storing and changing its module order. The tests call the processor directly, with no audio
 * running. Each module-order case builds its own processor, so a refused order or move is compared
 * with the defaults and not with what an earlier case stored.
 */
#include <gtest/gtest.h>
#include "PluginProcessor.h"

using orvo::OrvoMasterProcessor;

TEST (ProcessorCore, HostAnswers)
{
    OrvoMasterProcessor p;
    EXPECT_EQ (p.getName(), "Norrik Mastering Module");
    EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), 0.1);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.singleModule.load(), 0);
    // Each position takes four bits, the first one lowest: the hex digits read from the right are
    // 0, 7, 8, 1, 9, 2, B, A, 3, 4, the same order as defaults below.
    EXPECT_EQ (p.moduleOrder.load(), 0x43AB291870ull);
}

TEST (ProcessorCore, BusLayouts)
{
    OrvoMasterProcessor p;
    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool accepted; };
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::create5point1(), Set::stereo(), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
    // Here the list of input buses is empty, unlike the disabled() row, which has an input bus
    // without channels.
    juce::AudioProcessor::BusesLayout noInput;
    noInput.outputBuses.add (Set::stereo());
    EXPECT_FALSE (p.checkBusesLayoutSupported (noInput));
}

TEST (ProcessorCore, ModuleOrderIsValidatedAndMoved)
{
    using Order = std::array<int, 10>;
    const Order defaults { 0, 7, 8, 1, 9, 2, 11, 10, 3, 4 };
    struct Case { Order order; bool stored; };
    // Each refused row differs from the defaults in one entry, so only one rule can reject it.
    const Case cases[] = {
        { { 0, 7, 8, 1, 9, 2, 11, 10, 3, 5 }, false },   // holds the Clipper
        { { 0, 7, 8, 1, 9, 2, 11, 10, 3, 6 }, false },   // holds the Maximizer
        { { 0, 7, 8, 1, 9, 2, 11, 10, 3, 3 }, false },   // a repeat
        { { 0, 7, 8, 1, 9, 2, 11, 10, 3, 12 }, false },  // outside 0..11
        { { -1, 7, 8, 1, 9, 2, 11, 10, 3, 4 }, false },  // negative
        { { 0, 1, 2, 3, 4, 7, 8, 9, 10, 11 }, true },
    };
    for (const auto& c : cases)
    {
        OrvoMasterProcessor p;
        p.setModuleOrder (c.order);
        EXPECT_EQ (p.getModuleOrder(), c.stored ? c.order : defaults);
    }

    // A move swaps the module with one neighbour: 3 at index 8, moved by -1, trades places with 10
    // at index 7.
    struct Move { int module, direction; Order expected; };
    const Move moves[] = {
        { 0, -1, defaults },                                 // first cannot move earlier
        { 0, 1, { 7, 0, 8, 1, 9, 2, 11, 10, 3, 4 } },
        { 0, 0, { 7, 0, 8, 1, 9, 2, 11, 10, 3, 4 } },         // zero moves later
        { 4, 1, defaults },                                  // last cannot move later
        { 5, 1, defaults },                                  // not in the order
        { 3, -1, { 0, 7, 8, 1, 9, 2, 11, 3, 10, 4 } },
    };
    for (const auto& m : moves)
    {
        OrvoMasterProcessor p;
        p.moveModule (m.module, m.direction);
        EXPECT_EQ (p.getModuleOrder(), m.expected) << "module " << m.module << " direction " << m.direction;
    }
}
