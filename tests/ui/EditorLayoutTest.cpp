/*
 * Checks where the editor places its parts, against rectangles worked out beforehand. One table
 * holds the expected bounds for the smallest, default and largest window, and further tests cover
 * the size limits, the fixed column of module buttons and sizes down to zero. The tests open the
 * window through the harness and resize it directly, then read the bounds of its child components.
 * The column is checked through one shared helper, both after resizing and after changes of the
 * module order.
 */
#include "WindowHarness.h"

#include "Identifiers.h"

namespace orvo::uitest
{
namespace
{
    using R = juce::Rectangle<int>;

    // Expected rectangles as x, y, width, height in the editor's coordinates. Parts that stay put
    // at the three sizes are checked against literals in the test instead. The panels take what
    // the side columns leave: 1300 - 440 = 860 wide and 800 - 112 = 688 high, and at 1240 by 760
    // that gives 800 by 648.
    struct SizeCase
    {
        int width, height;
        R status, why, progress, chain, historyBar, link, listenRow, strip, panels;
        R inMeter, outMeter, streamingBox, streamingLabel, loudness, inKnob, outKnob;
    };

    // Worked out by hand from the window's layout rules.
    const SizeCase sizeCases[] = {
        { 1300, 800, { 240, 8, 992, 36 }, { 1238, 14, 52, 24 }, { 240, 44, 1046, 8 }, { 10, 98, 210, 692 },
          { 20, 728, 190, 26 }, { 20, 758, 190, 32 }, { 230, 68, 860, 28 }, { 802, 68, 288, 28 }, { 230, 102, 860, 688 },
          { 1114, 74, 75, 322 }, { 1201, 74, 75, 322 }, { 1108, 408, 174, 26 }, { 1108, 434, 174, 32 },
          { 1108, 472, 174, 192 }, { 1108, 674, 87, 110 }, { 1195, 674, 87, 110 } },
        { 1240, 760, { 240, 8, 932, 36 }, { 1178, 14, 52, 24 }, { 240, 44, 986, 8 }, { 10, 98, 210, 652 },
          { 20, 688, 190, 26 }, { 20, 718, 190, 32 }, { 230, 68, 800, 28 }, { 802, 68, 228, 28 }, { 230, 102, 800, 648 },
          { 1054, 74, 75, 282 }, { 1141, 74, 75, 282 }, { 1048, 368, 174, 26 }, { 1048, 394, 174, 32 },
          { 1048, 432, 174, 192 }, { 1048, 634, 87, 110 }, { 1135, 634, 87, 110 } },
        { 1900, 1200, { 240, 8, 1592, 36 }, { 1838, 14, 52, 24 }, { 240, 44, 1646, 8 }, { 10, 98, 210, 1092 },
          { 20, 1128, 190, 26 }, { 20, 1158, 190, 32 }, { 230, 68, 1460, 28 }, { 802, 68, 888, 28 }, { 230, 102, 1460, 1088 },
          { 1714, 74, 75, 722 }, { 1801, 74, 75, 722 }, { 1708, 808, 174, 26 }, { 1708, 834, 174, 32 },
          { 1708, 872, 174, 192 }, { 1708, 1074, 87, 110 }, { 1795, 1074, 87, 110 } },
    };

    // Module indices from the top of the column down.
    constexpr int fixedButtonOrder[12] { 0, 7, 8, 1, 9, 2, 11, 10, 3, 4, 5, 6 };

    // Rows are 30 apart and 26 high, which leaves a gap of 4. Module 7 is second in the fixed
    // order, so its button sits at y 130; the twelfth row starts at 430.
    void expectButtonsInPlace (const OrvoMasterEditor& e)
    {
        for (int k = 0; k < 12; ++k)
            EXPECT_EQ (e.moduleButtons[(size_t) fixedButtonOrder[k]].getBounds(), R (20, 100 + 30 * k, 182, 26))
                << module::names[(size_t) fixedButtonOrder[k]];
    }
} // namespace

using EditorLayout = WindowTest;

TEST_F (EditorLayout, OpensAt1300By800WithinItsLimits)
{
    auto& e = open();
    EXPECT_EQ (e.getWidth(), 1300);
    EXPECT_EQ (e.getHeight(), 800);
    EXPECT_TRUE (e.isResizable());
    auto* limits = e.getConstrainer();
    // Must be fatal, because the lines below dereference the pointer.
    ASSERT_NE (limits, nullptr);
    EXPECT_EQ (limits->getMinimumWidth(), 1240);
    EXPECT_EQ (limits->getMinimumHeight(), 760);
    EXPECT_EQ (limits->getMaximumWidth(), 1900);
    EXPECT_EQ (limits->getMaximumHeight(), 1200);
}

// The same window goes through the sizes in turn, so a bound that resizing fails to update keeps
// its old value and shows up in the next case.
TEST_F (EditorLayout, BoundsAtTheSmallestDefaultAndLargestSize)
{
    auto& e = open();
    for (const auto& c : sizeCases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        e.setSize (c.width, c.height);
        EXPECT_EQ (e.statusLabel.getBounds(), c.status);
        EXPECT_EQ (e.whyButton.getBounds(), c.why);
        EXPECT_EQ (e.progressBar.getBounds(), c.progress);
        EXPECT_EQ (e.moveUpButton.getBounds(), R (124, 73, 34, 20));
        EXPECT_EQ (e.moveDownButton.getBounds(), R (162, 73, 48, 20));
        EXPECT_EQ (e.chainArea, c.chain);
        EXPECT_EQ (e.historyBar.getBounds(), c.historyBar);
        EXPECT_EQ (e.linkLabel.getBounds(), c.link);
        EXPECT_EQ (e.listenRow, c.listenRow);
        EXPECT_EQ (e.masterButton.getBounds(), R (300, 68, 84, 28));
        EXPECT_EQ (e.originalButton.getBounds(), R (387, 68, 84, 28));
        EXPECT_EQ (e.referenceListenButton.getBounds(), R (474, 68, 84, 28));
        EXPECT_EQ (e.levelMatchButton.getBounds(), R (568, 68, 118, 28));
        EXPECT_EQ (e.referenceButton.getBounds(), R (696, 68, 100, 28));
        EXPECT_EQ (e.referenceStrip.getBounds(), c.strip);
        for (auto& panel : e.panels)
            EXPECT_EQ (panel->getBounds(), c.panels) << panel->getName();
        EXPECT_EQ (e.inputLevelMeter.getBounds(), c.inMeter);
        EXPECT_EQ (e.outputLevelMeter.getBounds(), c.outMeter);
        EXPECT_EQ (e.streamingBox.getBounds(), c.streamingBox);
        EXPECT_EQ (e.streamingLabel.getBounds(), c.streamingLabel);
        EXPECT_EQ (e.loudnessPanel.getBounds(), c.loudness);
        EXPECT_EQ (e.inputKnob.getBounds(), c.inKnob);
        EXPECT_EQ (e.outputKnob.getBounds(), c.outKnob);
        expectButtonsInPlace (e);
    }
}

// The orders hold ten modules while the column has twelve buttons; 5 and 6 appear in neither
// order. The first is the start of the fixed column reversed, the second moves module 11 to the
// front.
TEST_F (EditorLayout, ModuleButtonsNeverFollowTheModuleOrder)
{
    auto& e = open();
    const std::array<int, 10> orders[] = {
        { 4, 3, 10, 11, 2, 9, 1, 8, 7, 0 },
        { 11, 0, 7, 8, 1, 9, 2, 10, 3, 4 },
    };
    for (const auto& order : orders)
    {
        processor.setModuleOrder (order);
        // The order is set on the processor, so the editor learns of it on its next timer tick.
        // The resizing below then lays the window out with the new order in force.
        e.runTimerTicksForTest (1);
        EXPECT_EQ (e.chainOrder, order) << "the timer notices the new order";
        for (auto size : { juce::Point<int> (1240, 760), juce::Point<int> (1900, 1200) })
        {
            e.setSize (size.x, size.y);
            expectButtonsInPlace (e);
        }
    }
    // The hidden move buttons take the same path.
    e.selectModule (0);
    // Module 0 is second in the last order set above, so there is a later place for the down
    // button to move it to.
    const auto before = processor.getModuleOrder();
    e.moveDownButton.triggerClick();
    // triggerClick only posts the click, so the order does not change until messages are pumped.
    pumpMessages (50);
    EXPECT_NE (processor.getModuleOrder(), before);
    EXPECT_EQ (e.chainOrder, processor.getModuleOrder());
    expectButtonsInPlace (e);
}

// setSize does not consult the constrainer, so sizes far below the minimum reach the layout code.
// There, subtracting margins from a small width could go below zero.
TEST_F (EditorLayout, ZeroAndTinySizesGiveNoNegativeBoundsAndPaint)
{
    auto& e = open();
    for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (1, 1), juce::Point<int> (0, 800),
                       juce::Point<int> (1300, 0), juce::Point<int> (229, 57), juce::Point<int> (300, 40) })
    {
        SCOPED_TRACE (juce::String (size.x) + " x " + juce::String (size.y));
        e.setSize (size.x, size.y);
        for (auto* child : e.getChildren())
        {
            EXPECT_GE (child->getWidth(), 0);
            EXPECT_GE (child->getHeight(), 0);
        }
        // An image needs at least one pixel each way, while the window itself may be 0 by 0.
        juce::Image image (juce::Image::ARGB, juce::jmax (1, size.x), juce::jmax (1, size.y), true);
        juce::Graphics g (image);
        e.paintEntireComponent (g, true);
    }
}
} // namespace orvo::uitest
