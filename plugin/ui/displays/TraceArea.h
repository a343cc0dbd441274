#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <limits>
#include <vector>

namespace orvo
{
// Where a display's moving traces (spectra, live curves) lie, slab by slab
// across its width, so that a tick repaints only the spans an old or a new
// trace covers instead of the whole display. A fill that runs from a trace
// down to a fixed edge changes only between the old and the new trace, so its
// trace alone marks what it changes.
class TraceArea
{
public:
    static constexpr int slabWidth = 96;

    using Vertices = std::vector<juce::Point<float>>;

    // The path through a trace's vertices (in increasing x, the first on the
    // area's left edge). Closed, it runs from the area's bottom-left corner
    // up to the first vertex and from the last down to the bottom-right
    // corner. Given `left` and `right`, only the vertices that can touch
    // pixels between them are taken, a few pixels beyond on each side: the
    // part then draws the same pixels between them as the whole, for a fill
    // or a stroke up to 2 px thick, at a fraction of the cost. A part that does not reach
    // an end of the trace is closed straight down, out of the way.
    static juce::Path pathThrough (const Vertices& vertices, juce::Rectangle<float> area, bool closed,
                                   float left = -std::numeric_limits<float>::infinity(),
                                   float right = std::numeric_limits<float>::infinity());

    // Starts collecting this tick's traces over a component of these bounds.
    void begin (juce::Rectangle<int> bounds);

    // Fills the part of a trace's closed path that reaches `within`, or
    // strokes the part of its open path there as Graphics::strokePath would.
    static void fillPart (juce::Graphics&, const Vertices&, juce::Rectangle<float> area, juce::Rectangle<int> within);
    static void strokePart (juce::Graphics&, const Vertices&, juce::Rectangle<float> area, juce::Rectangle<int> within,
                            float thickness);

    // Whether a stroke of this thickness along the path can touch `within`:
    // one that cannot need not be built.
    static bool reaches (const juce::Path& path, float thickness, juce::Rectangle<int> within);

    // Adds every segment of a trace, widened by `pad` px on each side for its
    // stroke and antialiasing.
    void add (const juce::Path& trace, float pad);

    // How far a stroke of this thickness reaches from its vertices: JUCE lets
    // a mitred joint stick out three thicknesses beyond the stroke's edge,
    // and antialiasing takes one more pixel. A fill's edge reaches 1 px.
    static constexpr float strokeReach (float thickness) { return 3.5f * thickness + 1.0f; }

    // For each trace that is not exactly as it was, the slabs' spans it
    // covered on the previous tick or covers now (traces are paired in the
    // order they were added).
    juce::RectangleList<int> changed() const;

    // Repaints what changed (all of the component when `everything`), and
    // keeps this tick's traces as the previous ones.
    void repaint (juce::Component& component, bool everything = false);

    // Repaints one more area of the component, which moved for another reason,
    // painted like the traces' areas.
    void repaintArea (juce::Component& component, juce::Rectangle<int> area);

    // Paints the component's clip: each area repaint asked for since the last
    // paint under a clip of that rectangle alone, then whatever else the clip
    // holds. JUCE clips every path and image to a list of rectangles line by
    // line, which would cost more than the pixels the small areas save.
    // paintArea (juce::Rectangle<int> area) paints the component within area.
    template <typename PaintArea>
    void paint (juce::Graphics& g, PaintArea&& paintArea)
    {
        for (const auto& r : pending)
        {
            const juce::Graphics::ScopedSaveState state (g);
            if (g.reduceClipRegion (r))
                paintArea (r);
        }
        for (const auto& r : pending)
            g.excludeClipRegion (r);
        pending.clear();
        if (! g.isClipEmpty())
            paintArea (g.getClipBounds());
    }

private:
    // What a slab's traces cover: a vertical span, and how far across the
    // slab they reach.
    struct Span
    {
        float top = 0.0f, bottom = -1.0f; // empty while bottom < top
        float left = 0.0f, right = 0.0f;

        bool isEmpty() const noexcept { return bottom < top; }
        void include (const Span& other) noexcept;
    };

    struct Trace
    {
        juce::Path path;
        std::vector<Span> spans; // one per slab
    };

    void addSegment (std::vector<Span>& spans, juce::Point<float> a, juce::Point<float> b, float pad) const;

    juce::Rectangle<int> area, previousArea;
    std::vector<Trace> traces, previous;
    static constexpr int maxPending = 256;
    juce::Array<juce::Rectangle<int>> pending; // asked for and not painted yet
};
} // namespace orvo
