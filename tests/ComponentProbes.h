#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

// Seams for component tests that run without a window on screen: read back the texts
// a paint wrote, count the repaints a component asks for, send it mouse clicks and
// keep a picture of it.
namespace orvo::test
{
// One text as a paint drew it. Whitespace draws no glyph, so `text` has no spaces.
struct DrawnText
{
    juce::String text;
    float fontHeight = 0.0f;
    bool bold = false;
    juce::Colour colour;
    juce::Point<float> start; // baseline origin of the first glyph
};

// Renders like the window does and also notes each glyph with the font and colour
// it was drawn in. Glyphs of one drawText call stay together: a new text starts
// where the font, the colour or the baseline changes, x moves back, or the state is
// saved or restored (as around each child component).
class TextRecorder : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    explicit TextRecorder (const juce::Image& image) : juce::LowLevelGraphicsSoftwareRenderer (image) {}

    void setFill (const juce::FillType& fill) override
    {
        colour = fill.isColour() ? fill.colour : juce::Colour();
        juce::LowLevelGraphicsSoftwareRenderer::setFill (fill);
    }

    void saveState() override
    {
        saved.push_back ({ colour, font });
        startNewText = true;
        juce::LowLevelGraphicsSoftwareRenderer::saveState();
    }

    void restoreState() override
    {
        if (! saved.empty())
        {
            std::tie (colour, font) = saved.back();
            saved.pop_back();
        }

        startNewText = true;
        juce::LowLevelGraphicsSoftwareRenderer::restoreState();
    }

    void setFont (const juce::Font& newFont) override
    {
        font = newFont;
        juce::LowLevelGraphicsSoftwareRenderer::setFont (newFont);
    }

    void drawGlyph (int glyph, const juce::AffineTransform& transform) override
    {
        const auto x = transform.getTranslationX();
        const auto y = transform.getTranslationY();
        const auto character = characterOf (glyph);

        if (startNewText || texts.empty() || x <= lastX || y != lastY || ! sameLook (texts.back()))
            texts.push_back ({ {}, font.getHeight(), font.isBold(), colour, { x, y } });

        startNewText = false;
        texts.back().text += juce::String::charToString (character);
        lastX = x;
        lastY = y;
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyph, transform);
    }

    const DrawnText* find (const juce::String& text) const
    {
        for (const auto& drawn : texts)
            if (drawn.text == text)
                return &drawn;

        return nullptr;
    }

    juce::StringArray allTexts() const
    {
        juce::StringArray all;

        for (const auto& drawn : texts)
            all.add (drawn.text);

        return all;
    }

    std::vector<DrawnText> texts;

private:
    bool sameLook (const DrawnText& drawn) const
    {
        return drawn.fontHeight == font.getHeight() && drawn.bold == font.isBold() && drawn.colour == colour;
    }

    // Maps a glyph back to its character through the typeface's own table of the
    // printable ASCII range.
    juce::juce_wchar characterOf (int glyph)
    {
        const auto key = font.getTypefaceName() + "/" + font.getTypefaceStyle();
        auto& table = glyphTables[key];

        if (table.empty())
        {
            for (juce::juce_wchar c = 33; c < 127; ++c)
            {
                juce::Array<int> glyphs;
                juce::Array<float> offsets;
                font.getGlyphPositions (juce::String::charToString (c), glyphs, offsets);

                if (glyphs.size() == 1)
                    table.emplace (glyphs[0], c);
            }
        }

        const auto found = table.find (glyph);
        return found != table.end() ? found->second : juce::juce_wchar ('?');
    }

    juce::Font font;
    juce::Colour colour;
    float lastX = 0.0f, lastY = 0.0f;
    bool startNewText = true;
    std::vector<std::pair<juce::Colour, juce::Font>> saved;
    std::map<juce::String, std::map<int, juce::juce_wchar>> glyphTables;
};

// Paints one component (and its children) into an image and records its texts.
struct PaintedComponent
{
    explicit PaintedComponent (juce::Component& component, juce::Colour background = juce::Colours::white)
        : image (juce::Image::ARGB, std::max (component.getWidth(), 1), std::max (component.getHeight(), 1), true),
          recorder (image)
    {
        juce::Graphics g (recorder);
        g.fillAll (background);
        component.paintEntireComponent (g, true);
    }

    juce::Colour pixel (int x, int y) const { return image.getPixelAt (x, y); }

    juce::Image image;
    TextRecorder recorder;
};

// The repaints asked of a component: how many, and the smallest rectangle
// (in the component's own coordinates) around all the areas they covered.
struct Repaints
{
    int count = 0;
    juce::Rectangle<int> area;
};

// Notes the repaints asked of a visible component through its cached-image
// hook, which every repaint passes before it would reach a window.
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    RepaintRecorder (juce::Component& owner, std::shared_ptr<Repaints> log) : component (owner), repaints (std::move (log)) {}

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return invalidate (component.getLocalBounds()); }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        ++repaints->count;
        repaints->area = repaints->area.isEmpty() ? area : repaints->area.getUnion (area);
        return false;
    }
    void releaseResources() override {}

private:
    juce::Component& component;
    std::shared_ptr<Repaints> repaints;
};

// The component owns the recorder; the returned log stays readable after it
// goes. Remove it with setCachedComponentImage (nullptr) before painting the
// component.
inline std::shared_ptr<Repaints> recordRepaints (juce::Component& component)
{
    auto repaints = std::make_shared<Repaints>();
    component.setVisible (true);
    component.setCachedComponentImage (new RepaintRecorder (component, repaints));
    *repaints = {}; // showing the component and installing the hook repaint it once
    return repaints;
}

// Only the number of repaints, from the same log.
inline std::shared_ptr<int> countRepaints (juce::Component& component)
{
    auto repaints = recordRepaints (component);
    return { repaints, &repaints->count };
}

// Notes the areas a visible component asks to repaint, as RepaintCounter counts them.
class RepaintAreas : public juce::CachedComponentImage
{
public:
    RepaintAreas (std::shared_ptr<juce::RectangleList<int>> list, juce::Rectangle<int> whole)
        : areas (std::move (list)), bounds (whole) {}

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { areas->add (bounds); return false; }
    bool invalidate (const juce::Rectangle<int>& area) override { areas->add (area); return false; }
    void releaseResources() override {}

private:
    std::shared_ptr<juce::RectangleList<int>> areas;
    juce::Rectangle<int> bounds;
};

inline std::shared_ptr<juce::RectangleList<int>> recordRepaintedAreas (juce::Component& component)
{
    auto areas = std::make_shared<juce::RectangleList<int>>();
    component.setVisible (true);
    component.setCachedComponentImage (new RepaintAreas (areas, component.getLocalBounds()));
    areas->clear();
    return areas;
}

inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position,
             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, 1, false };
}

// A press and release at the component's centre, as a user's click delivers them.
inline void click (juce::Component& component)
{
    const auto event = mouseEventAt (component, component.getLocalBounds().getCentre().toFloat());
    component.mouseDown (event);
    component.mouseUp (event);
}

// Writes a picture of the component next to the test executable, enlarged so its
// details can be looked at.
inline juce::File writePicture (juce::Component& component, const juce::String& fileName, float scale = 2.0f)
{
    const auto file = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                          .getSiblingFile (fileName);
    const auto picture = component.createComponentSnapshot (component.getLocalBounds(), true, scale);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (picture, out);
    return file;
}
} // namespace orvo::test
