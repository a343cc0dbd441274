#include "WindowHarness.h"

#include "Identifiers.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <functional>

// Whatever a panel draws from the settings must be on the screen a tick or
// two after any change, however it was made: by the host, by undo or redo, by
// a compare slot or by a program. The panels repaint only parts of themselves
// on their ticks, so a part that forgets a setting keeps its old picture on
// screen while a fresh paint already shows the new one. These tests read what
// the X server shows of the panel, its displays and its controls, and compare
// it with a fresh paint.
namespace orvo::uitest
{
namespace
{
    // The parameters of each module, by the start of their identifiers.
    const std::array<juce::StringArray, 12> moduleParameterPrefixes { {
        { "eq" }, { "le_" }, { "dyn" }, { "exc" }, { "img" }, { "clip_" },
        { "max_", "dither_" }, { "match_" }, { "res_" }, { "tr" }, { "tape_" }, { "vc_" },
    } };

    // The window's pixels as the X server holds them, read through a
    // connection of our own.
    class XScreen
    {
    public:
        XScreen() : display (XOpenDisplay (nullptr)) {}
        ~XScreen()
        {
            if (display != nullptr)
                XCloseDisplay (display);
        }

        juce::Image read (juce::ComponentPeer& peer, juce::Rectangle<int> area) const
        {
            if (display == nullptr)
                return {};
            const auto window = (::Window) (juce::pointer_sized_uint) peer.getNativeHandle();
            XSync (display, False);
            auto* pixels = XGetImage (display, window, area.getX(), area.getY(), (unsigned) area.getWidth(),
                                      (unsigned) area.getHeight(), AllPlanes, ZPixmap);
            if (pixels == nullptr)
                return {};
            juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), false);
            if (pixels->bits_per_pixel == 32 && pixels->red_mask == 0xff0000 && pixels->blue_mask == 0xff)
            {
                // Both hold a pixel as 0x..RRGGBB in one 32-bit word.
                const juce::Image::BitmapData out (image, juce::Image::BitmapData::writeOnly);
                for (int y = 0; y < area.getHeight(); ++y)
                {
                    const auto* from = reinterpret_cast<const juce::uint32*> (pixels->data + y * pixels->bytes_per_line);
                    auto* to = reinterpret_cast<juce::uint32*> (out.getLinePointer (y));
                    for (int x = 0; x < area.getWidth(); ++x)
                        to[x] = from[x] | 0xff000000u;
                }
            }
            else
            {
                ADD_FAILURE() << "a screen of " << pixels->bits_per_pixel << " bits per pixel";
            }
            XDestroyImage (pixels);
            return image;
        }

        Display* const display;
    };

    // Pixels that differ by more than `tolerance` levels in a channel. The
    // renderer places an antialiased edge by where the repainted area starts in
    // the window, so a button with rounded corners repainted alone comes out a
    // dozen levels from a whole paint at its corners, with the same content; a
    // picture that was not repainted differs by far more, over whole lines and
    // texts.
    constexpr int tolerance = 16;

    struct Differences
    {
        int count = 0;
        juce::Rectangle<int> around; // the smallest rectangle holding them all
    };

    Differences differences (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return { a.getWidth() * a.getHeight(), a.getBounds() };
        const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);
        Differences found;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto u = pa.getPixelColour (x, y), v = pb.getPixelColour (x, y);
                const auto apart = [] (juce::uint8 s, juce::uint8 t) { return std::abs ((int) s - (int) t) > tolerance; };
                if (apart (u.getRed(), v.getRed()) || apart (u.getGreen(), v.getGreen()) || apart (u.getBlue(), v.getBlue()))
                {
                    ++found.count;
                    const juce::Rectangle<int> pixel (x, y, 1, 1);
                    found.around = found.around.isEmpty() ? pixel : found.around.getUnion (pixel);
                }
            }
        return found;
    }

    // The image with each pixel the mean of the 3 x 3 around it. Where the
    // renderer places an edge differently, the coverage moves between
    // neighbouring pixels and its sum stays: the pointer dot of a knob turned
    // straight up, repainted alone, has pixels 17 levels from a whole paint,
    // and the means stay within a few levels. A part not repainted differs
    // over pixels side by side, by far more.
    juce::Image neighbourhoodMeans (const juce::Image& image)
    {
        juce::ImageConvolutionKernel kernel (3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                kernel.setKernelValue (x, y, 1.0f);
        kernel.setOverallSum (1.0f);
        juce::Image means (juce::Image::ARGB, image.getWidth(), image.getHeight(), false);
        kernel.applyToImage (means, image.convertedToFormat (juce::Image::ARGB), image.getBounds());
        return means;
    }

    class ScreenFollowsSettings : public WindowTest, public ::testing::WithParamInterface<int>
    {
    protected:
        void SetUp() override
        {
            ASSERT_NE (screen.display, nullptr) << "no X display";
            open();
            showOnDesktop();
            // Away from the window, so that no hover or tooltip comes and goes.
            XWarpPointer (screen.display, None, DefaultRootWindow (screen.display), 0, 0, 0, 0, 1900, 1180);
            editor->selectModule (GetParam());
            settle();
        }

        // A few of the window's ticks, then the screen against a fresh paint of
        // the shown panel: its displays (all of the panel above its strip)
        // pixel by pixel, its controls (the header's and the strip's) by their
        // neighbourhood means. The screen gets a moment to show what was painted.
        void expectScreenShowsAFreshPaint (const juce::String& after)
        {
            editor->runTimerTicksForTest (2);
            auto* peer = hostFrame->getPeer();
            ASSERT_NE (peer, nullptr);
            auto& panel = *editor->panels[(size_t) GetParam()];
            ASSERT_TRUE (panel.isShowing());
            const auto zones = ModulePanel::zonesFor (panel.getWidth(), panel.getHeight());
            struct Part
            {
                const char* name;
                juce::Rectangle<int> area; // in the panel
                bool byMeans;
                juce::Image shown, fresh;
                Differences differing;
            };
            std::array<Part, 3> parts { { { "displays", zones.controls, false },
                                          { "header", zones.header, true },
                                          { "strip", panel.getLocalBounds().withTop (zones.controls.getBottom()), true } } };
            const auto whole = editor->getLocalArea (&panel, panel.getLocalBounds());
            for (int attempt = 0; attempt < 12; ++attempt)
            {
                pumpMessages (15);
                const auto shown = screen.read (*peer, whole);
                const auto fresh = editor->createComponentSnapshot (whole, true, 1.0f);
                bool same = true;
                for (auto& part : parts)
                {
                    part.shown = shown.getClippedImage (part.area);
                    part.fresh = fresh.getClippedImage (part.area);
                    if (part.byMeans)
                    {
                        part.shown = neighbourhoodMeans (part.shown);
                        part.fresh = neighbourhoodMeans (part.fresh);
                    }
                    part.differing = differences (part.shown, part.fresh);
                    same = same && part.differing.count == 0;
                }
                if (same)
                    return;
            }
            const auto name = juce::String (module::names[(size_t) GetParam()]).removeCharacters (" ") + "-" + after.retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789_");
            for (const auto& part : parts)
            {
                if (part.differing.count == 0)
                    continue;
                writeSnapshot (part.shown, "follow-" + name + "-" + part.name + "-screen");
                writeSnapshot (part.fresh, "follow-" + name + "-" + part.name + "-fresh");
                ADD_FAILURE() << part.differing.count << " pixels of the " << part.name << " on screen differ from a fresh paint after "
                              << after << ", within " << part.differing.around.translated (part.area.getX(), part.area.getY()).toString()
                              << " of the panel";
            }
        }

        void settle()
        {
            editor->runTimerTicksForTest (2);
            pumpMessages (60);
        }

        juce::Array<juce::AudioProcessorParameter*> moduleParameters() const
        {
            juce::Array<juce::AudioProcessorParameter*> found;
            for (auto* parameter : processor.getParameters())
                if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
                    for (const auto& prefix : moduleParameterPrefixes[(size_t) GetParam()])
                        if (withId->paramID.startsWith (prefix))
                            found.addIfNotAlreadyThere (parameter);
            return found;
        }

        // As a host's controller sets a value: set it and tell the listeners.
        static void setAsHost (juce::AudioProcessorParameter& parameter, float normalised)
        {
            parameter.setValue (normalised);
            parameter.sendValueChangedMessageToListeners (normalised);
        }

        XScreen screen;
    };
} // namespace

TEST_P (ScreenFollowsSettings, AfterHostChangesUndoRedoSlotsAndPrograms)
{
    auto& history = processor.history;
    // Slot A keeps the defaults; slot B takes the changes.
    history.selectSlot (1);

    const auto parameters = moduleParameters();
    ASSERT_FALSE (parameters.isEmpty());
    for (auto* parameter : parameters)
    {
        const auto value = parameter->getValue();
        setAsHost (*parameter, value < 0.5f ? 0.85f : 0.15f);
        expectScreenShowsAFreshPaint (dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter)->paramID);
    }

    history.commit();
    history.step (history.undoStack, history.redoStack);
    expectScreenShowsAFreshPaint ("undo");
    history.step (history.redoStack, history.undoStack);
    expectScreenShowsAFreshPaint ("redo");
    history.selectSlot (0);
    expectScreenShowsAFreshPaint ("slot A");
    history.selectSlot (1);
    expectScreenShowsAFreshPaint ("slot B");
    processor.setCurrentProgram (3);
    expectScreenShowsAFreshPaint ("program 3");
}

INSTANTIATE_TEST_SUITE_P (EveryPanel, ScreenFollowsSettings, ::testing::Range (0, 12),
                          [] (const auto& test) { return juce::String (module::names[(size_t) test.param]).removeCharacters (" -").toStdString(); });
} // namespace orvo::uitest
