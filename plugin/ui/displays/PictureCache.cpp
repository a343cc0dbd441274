#include "PictureCache.h"
#include "framework/QuarnHardware.h"

namespace orvo
{
namespace
{
// The ancestors that paint under a component, from the nearest opaque one
// (or the top) down to its parent.
juce::Array<juce::Component*> ancestorsUnder (juce::Component& component)
{
    juce::Array<juce::Component*> under;
    for (auto* c = component.getParentComponent(); c != nullptr; c = c->getParentComponent())
    {
        under.insert (0, c);
        if (c->isOpaque())
            break;
    }
    return under;
}
} // namespace

void PictureCache::paintBackdrop (juce::Graphics& g, juce::Component& component)
{
    const auto under = ancestorsUnder (component);
    if (under.isEmpty() || ! under.getFirst()->isOpaque())
        g.fillAll (qv::hw::col::body);
    for (auto* ancestor : under)
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.setOrigin (component.getLocalPoint (ancestor, juce::Point<int>()));
        ancestor->paint (g);
    }
}

std::array<int, 6> PictureCache::placeInWindow (juce::Component& component)
{
    const auto under = ancestorsUnder (component);
    if (under.isEmpty())
        return {};
    auto* window = under.getFirst();
    const auto place = window->getLocalArea (&component, component.getLocalBounds());
    return { place.getX(), place.getY(), place.getWidth(), place.getHeight(), window->getWidth(), window->getHeight() };
}
} // namespace orvo
