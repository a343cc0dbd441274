/*
 * Limits the drawing and repainting of traces to the parts that matter. For painting, pathThrough
 * cuts a row of vertices down to the visible stretch, which is then filled or stroked. For
 * repainting, each round calls begin, then add for each trace, then repaint, which compares the
 * new traces with those of the round before and marks the vertical slabs where they differ. Traces
 * are matched by the order they were added in, so that order has to stay the same from round to
 * round.
 */
#include "TraceArea.h"

#include <cmath>

namespace orvo
{
juce::Path TraceArea::pathThrough (const Vertices& vertices, juce::Rectangle<float> area, bool closed, float left, float right)
{
    // Beyond the reach of a 2 px stroke's widest mitre and its antialiasing.
    constexpr float reach = strokeReach (2.0f);
    juce::Path path;
    const int count = (int) vertices.size();
    // The vertices must run from left to right. One vertex beyond each limit is kept so that the
    // segment crossing it survives: with a limit at 90 and vertices at 80, 84, 88 and 92, the path
    // starts at 88. With no vertices, last is -1 and neither loop reads anything.
    int first = 0, last = count - 1;
    while (first < last && vertices[(size_t) first + 1].x < left - reach)
        ++first;
    while (last > first && vertices[(size_t) last - 1].x > right + reach)
        --last;
    if (count == 0)
        return path;

    const auto& start = vertices[(size_t) first];
    if (closed)
    {
        // An untrimmed end drops to the corner of the area, so the fill reaches its edge. A
        // trimmed end drops straight down from its vertex, which lies outside the visible stretch,
        // so the cut does not show.
        path.startNewSubPath (first == 0 ? area.getX() : start.x, area.getBottom());
        path.lineTo (start);
    }
    else
        path.startNewSubPath (start);
    for (int i = first + 1; i <= last; ++i)
        path.lineTo (vertices[(size_t) i]);
    if (closed)
    {
        path.lineTo (last == count - 1 ? area.getRight() : vertices[(size_t) last].x, area.getBottom());
        path.closeSubPath();
    }
    return path;
}

void TraceArea::fillPart (juce::Graphics& g, const Vertices& vertices, juce::Rectangle<float> area, juce::Rectangle<int> within)
{
    g.fillPath (pathThrough (vertices, area, true, (float) within.getX(), (float) within.getRight()));
}

void TraceArea::strokePart (juce::Graphics& g, const Vertices& vertices, juce::Rectangle<float> area,
                            juce::Rectangle<int> within, float thickness)
{
    const auto part = pathThrough (vertices, area, false, (float) within.getX(), (float) within.getRight());
    // Building the stroke outline costs more than this bounds test, so a part that misses the
    // region stops here.
    if (! reaches (part, thickness, within))
        return;
    juce::Path stroke;
    // Passing the display's scale lets the outline be worked out finely enough for physical
    // pixels.
    juce::PathStrokeType (thickness).createStrokedPath (stroke, part, {}, g.getInternalContext().getPhysicalPixelScaleFactor());
    g.fillPath (stroke);
}

bool TraceArea::reaches (const juce::Path& path, float thickness, juce::Rectangle<int> within)
{
    // The margin also gives a flat, horizontal trace some height; its bare bounds have none and
    // would not count as overlapping.
    return path.getBounds().expanded (strokeReach (thickness)).intersects (within.toFloat());
}

void TraceArea::Span::include (const Span& other) noexcept
{
    if (other.isEmpty())
        return;
    // An empty span is replaced outright, since its stored edges are no real extent and would
    // distort the minimum and maximum.
    if (isEmpty())
    {
        *this = other;
        return;
    }
    top = juce::jmin (top, other.top);
    bottom = juce::jmax (bottom, other.bottom);
    left = juce::jmin (left, other.left);
    right = juce::jmax (right, other.right);
}

void TraceArea::begin (juce::Rectangle<int> bounds)
{
    area = bounds;
    // After a repaint this list holds the round before last, swapped in there, so it must be
    // emptied before traces are added.
    traces.clear();
}

void TraceArea::addSegment (std::vector<Span>& spans, juce::Point<float> a, juce::Point<float> b, float pad) const
{
    // Left and right are measured from the area's left edge, while top and bottom stay in
    // component coordinates; changed relies on this mix.
    const float left = juce::jmin (a.x, b.x) - pad - (float) area.getX();
    const float right = juce::jmax (a.x, b.x) + pad - (float) area.getX();
    const float top = juce::jmin (a.y, b.y) - pad, bottom = juce::jmax (a.y, b.y) + pad;
    // A non-finite vertex would mark nothing it can be trusted for: all of it.
    if (! (std::isfinite (left) && std::isfinite (right) && std::isfinite (top) && std::isfinite (bottom)))
    {
        for (auto& span : spans)
            span.include ({ (float) area.getY(), (float) area.getBottom(), 0.0f, (float) area.getWidth() });
        return;
    }
    const int last = (int) spans.size() - 1;
    // Leaves out segments wholly beside the area; without this the limits below would pull them
    // into the first or last slab.
    if (last < 0 || right < 0.0f || left >= (float) (last + 1) * slabWidth)
        return;
    // With slabs of 8 px, an area at x = 10 and a pad of 2, a segment from x = 30 to 42 covers
    // offsets 18 to 34 and so slabs 2 to 4. Each gets the segment's full height, which may mark
    // too much of a steep line but not too little.
    const int first = juce::jlimit (0, last, (int) std::floor (left / slabWidth));
    const int end = juce::jlimit (0, last, (int) std::floor (right / slabWidth));
    for (int s = first; s <= end; ++s)
        spans[(size_t) s].include ({ top, bottom, left, right });
}

void TraceArea::add (const juce::Path& path, float pad)
{
    auto& trace = traces.emplace_back();
    // The copy is what the next round's trace is compared with.
    trace.path = path;
    auto& spans = trace.spans;
    // Rounds up so that a partial slab at the right edge counts: 100 px in slabs of 8 need 13. An
    // area without width gets none.
    spans.assign ((size_t) juce::jmax (0, (area.getWidth() + slabWidth - 1) / slabWidth), Span {});

    juce::Point<float> current, subPathStart;
    for (juce::Path::Iterator it (path); it.next();)
    {
        switch (it.elementType)
        {
            case juce::Path::Iterator::startNewSubPath:
                // A segment of no length marks the starting point itself, so a lone point is
                // covered too.
                current = subPathStart = { it.x1, it.y1 };
                addSegment (spans, current, current, pad);
                break;
            case juce::Path::Iterator::lineTo:
                addSegment (spans, current, { it.x1, it.y1 }, pad);
                current = { it.x1, it.y1 };
                break;
            case juce::Path::Iterator::closePath:
                // Closing draws a line back to the start of the sub-path, which has to be marked
                // like any other.
                addSegment (spans, current, subPathStart, pad);
                current = subPathStart;
                break;
            case juce::Path::Iterator::quadraticTo:
            case juce::Path::Iterator::cubicTo:
            default:
                // Curved segments lie within their control points' box.
                addSegment (spans, current, { it.x1, it.y1 }, pad);
                addSegment (spans, { it.x1, it.y1 }, { it.x2, it.y2 }, pad);
                if (it.elementType == juce::Path::Iterator::cubicTo)
                    addSegment (spans, { it.x2, it.y2 }, { it.x3, it.y3 }, pad);
                current = it.elementType == juce::Path::Iterator::cubicTo ? juce::Point<float> (it.x3, it.y3)
                                                                          : juce::Point<float> (it.x2, it.y2);
                break;
        }
    }
}

juce::RectangleList<int> TraceArea::changed() const
{
    juce::RectangleList<int> list;
    const auto addSlab = [&] (juce::Rectangle<int> bounds, size_t s, Span span) {
        if (span.isEmpty())
            return;
        // Rounds outwards, so that partly covered pixels are repainted too, after limiting the
        // span to the area's height.
        const int top = (int) std::floor (juce::jmax (span.top, (float) bounds.getY()));
        const int bottom = (int) std::ceil (juce::jmin (span.bottom, (float) bounds.getBottom()));
        // Within the slab, and only as far across as its traces reach.
        const int slabLeft = (int) s * slabWidth;
        const int left = bounds.getX() + juce::jmax (slabLeft, (int) std::floor (span.left));
        const int right = bounds.getX() + juce::jmin (slabLeft + slabWidth, (int) std::ceil (span.right), bounds.getWidth());
        const auto slab = juce::Rectangle<int>::leftTopRightBottom (left, top, right, bottom);
        if (! slab.isEmpty())
            list.add (slab);
    };

    for (size_t i = 0; i < juce::jmax (traces.size(), previous.size()); ++i)
    {
        const auto* now = i < traces.size() ? &traces[i] : nullptr;
        const auto* before = i < previous.size() ? &previous[i] : nullptr;
        // Slabs can be paired only while the area is unchanged; both span lists then have the same
        // length. A moved or resized area, or a trace with no partner, repaints the old and the
        // new extent separately.
        if (now != nullptr && before != nullptr && area == previousArea)
        {
            if (now->path == before->path)
                continue;
            // A fill between a trace and a fixed edge changes everywhere
            // between its old and its new trace, so each slab repaints from
            // the higher of the two to the lower.
            for (size_t s = 0; s < now->spans.size(); ++s)
            {
                // A trace that spanned 40 to 60 in this slab and now spans 100 to 110 repaints 40
                // to 110.
                auto span = now->spans[s];
                span.include (before->spans[s]);
                addSlab (area, s, span);
            }
            continue;
        }
        if (before != nullptr)
            for (size_t s = 0; s < before->spans.size(); ++s)
                addSlab (previousArea, s, before->spans[s]);
        if (now != nullptr)
            for (size_t s = 0; s < now->spans.size(); ++s)
                addSlab (area, s, now->spans[s]);
    }
    return list;
}

void TraceArea::repaint (juce::Component& component, bool everything)
{
    if (everything)
    {
        // A whole repaint covers anything asked for before, so the list starts again.
        pending.clear();
        component.repaint();
    }
    else
    {
        for (const auto& r : changed())
            repaintArea (component, r);
    }
    // Has to follow changed, which still needs the old state. It also runs after a whole repaint,
    // so the next round compares with the traces of this one.
    previousArea = area;
    std::swap (previous, traces);
}

void TraceArea::repaintArea (juce::Component& component, juce::Rectangle<int> r)
{
    // A window that does not paint (hidden, minimised) must not make the
    // list grow: past a few ticks' worth it becomes one whole repaint.
    if (pending.size() >= maxPending)
    {
        pending.clear();
        component.repaint();
        return;
    }
    pending.add (r);
    component.repaint (r);
}
} // namespace orvo
