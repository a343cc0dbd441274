/*
 * Builds four module panels in turn on one shared engine and paints each at eight sizes, through a
 * renderer that counts non-finite coordinates. A panel is kept and resized through the whole list,
 * so each layout starts from the state the size before it left behind.
 */
#include "DisplayTestSupport.h"
#include "EngineFixture.h"

#include "ui/EqPanel.h"
#include "ui/LowEndPanel.h"
#include "ui/MatchPanel.h"
#include "ui/MaximizerPanel.h"
#include "ui/theme/LookAndFeel.h"

#include <gtest/gtest.h>

#include <functional>

// Every panel, with its children, at sizes from nothing to large: no shape
// with a coordinate that is not a number, and no child with a negative size.
TEST (PanelSizes, PanelsPaintFiniteShapesAtAnySize)
{
    EngineUnderTest engine;
    orvo::theme::LookAndFeel lookAndFeel;
    // Factories rather than finished panels, so that only one panel exists at a time.
    const std::pair<const char*, std::function<std::unique_ptr<orvo::ModulePanel>()>> makers[] = {
        { "Equalizer", [&] { return std::make_unique<orvo::EqPanel> (*engine); } },
        { "Low End", [&] { return std::make_unique<orvo::LowEndPanel> (*engine); } },
        { "Maximizer", [&] { return std::make_unique<orvo::MaximizerPanel> (*engine); } },
        { "Match EQ", [&] { return std::make_unique<orvo::MatchPanel> (*engine); } },
    };
    const juce::Point<int> sizes[] { { 0, 0 }, { 1, 1 }, { 10, 10 }, { 240, 60 }, { 240, 230 }, { 500, 400 }, { 860, 688 }, { 1600, 1000 } };

    for (const auto& [name, make] : makers)
    {
        auto panel = make();
        panel->setLookAndFeel (&lookAndFeel);
        panel->refresh();
        for (auto size : sizes)
        {
            // Names the panel and the size in a failure, since the checks are the same for all 32
            // combinations.
            SCOPED_TRACE (juce::String (name) + " at " + size.toString());
            panel->setBounds (0, 0, size.x, size.y);
            for (auto* child : panel->getChildren())
                EXPECT_TRUE (child->getWidth() >= 0 && child->getHeight() >= 0);

            // At 0 x 0 the image is still 1 x 1, so there is a surface to paint on.
            juce::Image image (juce::Image::ARGB, juce::jmax (size.x, 1), juce::jmax (size.y, 1), true, juce::SoftwareImageType());
            orvo::test::FiniteCheckingRenderer renderer (image);
            {
                juce::Graphics g (renderer);
                panel->paintEntireComponent (g, false);
            }
            EXPECT_EQ (renderer.nonFinite, 0);
        }
        panel->setLookAndFeel (nullptr);
    }
}
