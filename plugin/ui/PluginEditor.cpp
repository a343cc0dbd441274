/*
 * Builds the plugin window, lays it out and keeps it in step with the processor. The constructor
 * creates the controls and one panel per module plus the tonal-balance panel. After that a timer
 * polls the processor's values on every tick and pushes them into the meters, the visible panel,
 * the listening row and the assistant's buttons. Clicks and host-side changes of module both end
 * in selectModule, which keeps the window's selection and the processor's module equal. resized
 * sets the rectangles that paintBody later draws around, so the two must use the same column and
 * header sizes.
 */
#include "PluginEditor.h"
#include "../Identifiers.h"
#include "../PluginProcessor.h"
#include "../assistant/AssistantPhase.h"
#include "BalancePanel.h"
#include "ClipperPanel.h"
#include "DynamicsPanel.h"
#include "EqPanel.h"
#include "ExciterPanel.h"
#include "ImagerPanel.h"
#include "LowEndPanel.h"
#include "MatchPanel.h"
#include "MaximizerPanel.h"
#include "ResonancePanel.h"
#include "TapePanel.h"
#include "TransientsPanel.h"
#include "VintagePanel.h"
#include "theme/NumberText.h"
#include "../../framework/QuarnHardware.h"

#include <cmath>

namespace orvo
{
namespace
{
    // The numbers are the module indices used for the buttons, the panels and the processor's
    // singleModule. A number outside 0 to 11 gives the balance panel, which is how the last slot
    // of the panel array is filled.
    std::unique_ptr<ModulePanel> makeModulePanel (int module, OrvoMasterProcessor& p)
    {
        switch (module)
        {
            case 0: return std::make_unique<EqPanel> (p);
            case 1: return std::make_unique<LowEndPanel> (p);
            case 2: return std::make_unique<DynamicsPanel> (p);
            case 3: return std::make_unique<ExciterPanel> (p);
            case 4: return std::make_unique<ImagerPanel> (p);
            case 5: return std::make_unique<ClipperPanel> (p);
            case 6: return std::make_unique<MaximizerPanel> (p);
            case 7: return std::make_unique<MatchPanel> (p);
            case 8: return std::make_unique<ResonancePanel> (p);
            case 9: return std::make_unique<TransientsPanel> (p);
            case 10: return std::make_unique<TapePanel> (p);
            case 11: return std::make_unique<VintagePanel> (p);
            default: return std::make_unique<BalancePanel> (p);
        }
    }

    // Used from code that runs on every tick, so a button is touched only when its caption really
    // changes.
    void setTextIfDifferent (juce::Button& button, const juce::String& text)
    {
        if (button.getButtonText() != text)
            button.setButtonText (text);
    }

    // The Clipper and the Maximizer sit outside the movable module order.
    bool isMovable (int module) { return module != 5 && module != 6; }
} // namespace

// The order matters in two places: the panels must exist before selectModule shows one, and before
// setSize, whose call to resized goes through every panel pointer.
OrvoMasterEditor::OrvoMasterEditor (OrvoMasterProcessor& p)
    : juce::AudioProcessorEditor (p),
      processorRef (p),
      historyBar (p.history),
      referenceStrip (p)
{
    setLookAndFeel (&lookAndFeel);

    buildPresetBox();
    buildAssistantControls();

    statusLabel.setFont (theme::font (12.0f, false));
    statusLabel.setMinimumHorizontalScale (0.8f);
    statusLabel.setJustificationType (juce::Justification::centredLeft);
    statusLabel.setColour (juce::Label::textColourId, theme::textDim);
    statusLabel.setText ("One module of Norrik Mastering on its own. Pick it on the left.", juce::dontSendNotification);
    addAndMakeVisible (statusLabel);

    buildProgressBar();

    for (int i = 0; i < moduleCount; ++i)
    {
        auto& button = moduleButtons[(size_t) i];
        button.setButtonText (module::names[(size_t) i]);
        button.setColour (juce::TextButton::buttonOnColourId, theme::moduleColours[(size_t) i].withAlpha ((juce::uint8) 0x47));
        // The lit state is set by selectModule alone, so a second click on the selected module
        // cannot switch its button off.
        button.setClickingTogglesState (false);
        button.onClick = [this, i] { selectModule (i); };
        addAndMakeVisible (button);

        buildPowerToggle (i);
    }

    // The panels are added hidden, and selectModule makes the chosen one visible. All of them live
    // as long as the window, so switching modules builds nothing.
    for (int i = 0; i < panelCount; ++i)
    {
        panels[(size_t) i] = makeModulePanel (i, p);
        // The unchecked cast holds only while makeModulePanel returns a MaximizerPanel for 6;
        // renumbering the modules means changing both. The pointer does not own the panel, and
        // feedMeters uses it on every tick.
        if (i == 6)
            maximizerPanel = static_cast<MaximizerPanel*> (panels[(size_t) i].get());
        addChildComponent (*panels[(size_t) i]);
    }

    buildMoveButtons();

    setUpListeningRow();
    setUpReferenceControls();
    addAndMakeVisible (masterButton);
    addAndMakeVisible (originalButton);
    addAndMakeVisible (referenceListenButton);
    addAndMakeVisible (levelMatchButton);
    addAndMakeVisible (referenceButton);
    addAndMakeVisible (referenceStrip);
    buildTonalBalanceButton();
    buildDitherControls();

    addAndMakeVisible (inputLevelMeter);
    addAndMakeVisible (outputLevelMeter);
    // A click on the readout starts the output measurement afresh.
    loudnessPanel.onReset = [this] { processorRef.outputMeter.resetRequested.exchange (true); };
    addAndMakeVisible (loudnessPanel);
    inputKnob.bind (p.apvts, id::inputGain);
    outputKnob.bind (p.apvts, id::outputGain);
    addAndMakeVisible (inputKnob);
    addAndMakeVisible (outputKnob);
    addAndMakeVisible (historyBar);

    linkLabel.setFont (theme::font (10.0f, true));
    linkLabel.setColour (juce::Label::textColourId, theme::accent.brighter (0.2f));
    linkLabel.setJustificationType (juce::Justification::topLeft);
    linkLabel.setMinimumHorizontalScale (0.6f);
    linkLabel.setTooltip ("Norrik Link: the Norrik plugins open in this project, and the key they share.");
    addAndMakeVisible (linkLabel);
    setUpStreamingPreview();

    addAndMakeVisible (streamingBox);
    addAndMakeVisible (streamingLabel);
    buildWhyButton();

    // This is the order that timerCallback compares with the processor's to notice a change.
    chainOrder = module::unpackOrder (p.moduleOrder.load());
    // Opens on the module the processor is already running. A stored number out of range is
    // clamped and written back.
    selectModule (p.singleModule.load());

    // Keys typed while the window is in front belong to it, not to the host.
    setWantsKeyboardFocus (true);
    // Clicks on any child reach mouseDown, so a click anywhere gives the keys back.
    addMouseListener (this, true);

    setOpaque (true);
    setResizable (true, true);
    setResizeLimits (1240, 760, 1900, 1200);
    setSize (1300, 800);
    // A tick every 33 ms is about 30 a second, so the work timerCallback does on every thirtieth
    // tick runs about once a second.
    startTimer (33);
}

// The processor outlives the window, so its list must not keep a pointer to a member of the
// window. The look-and-feel is detached before the member it points to is destroyed.
OrvoMasterEditor::~OrvoMasterEditor()
{
    stopTimer();
    processorRef.referenceLoadListeners.remove (&referenceLoadEnded);
    removeMouseListener (this);
    setLookAndFeel (nullptr);
    // A drag cut short by closing the window must not leave undo stuck.
    processorRef.history.endAllGestures();
}

//==============================================================================
void OrvoMasterEditor::paint (juce::Graphics& g)
{
    // The body changes only with the size. It is kept as an image, since the
    // meters and panels repaint parts of it on every tick and the grain is
    // costly to lay again.
    background.draw (g, getWidth(), getHeight(), {}, [this] (juce::Graphics& body) { paintBody (body); });

    // Marker beside the selected module's button
    if (! balanceView)
    {
        // The marker depends on the selection, so it is drawn over the cached body and not into
        // it. A faint bar 7 pixels wide surrounds a solid one of 3, leaving 2 pixels of glow on
        // either side.
        const auto b = moduleButtons[(size_t) selectedModule].getBounds();
        g.setColour (theme::accent.withAlpha ((juce::uint8) 0x4C));
        g.fillRoundedRectangle (juce::Rectangle<int> (b.getRight() + 1, b.getY(), 7, b.getHeight()).toFloat(), 3.0f);
        g.setColour (theme::accent);
        g.fillRoundedRectangle (juce::Rectangle<int> (b.getRight() + 3, b.getY(), 3, b.getHeight()).toFloat(), 1.5f);
    }
}

// The result is kept as an image, so whatever is drawn here may depend on the window's size only.
// listenRow meets this rule because resized derives it from the size. Anything that changes
// between resizes belongs in paint.
void OrvoMasterEditor::paintBody (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    // The left column is 230 wide, the header 58 high and the right column 210 wide. resized
    // repeats these numbers, and a change in one place alone would draw the pockets away from
    // their controls.
    const int L = juce::jmin (W, 230);
    const int hh = juce::jmin (H, 58);
    const auto whole = getLocalBounds().toFloat();

    // Body and bevel
    g.setColour (qv::hw::col::body);
    g.fillRect (whole);
    qv::hw::fillGrain (g, whole, 0.35f);
    if (H > 0)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xCC));
        g.fillRect (0.0f, 0.0f, 1.0f, (float) H);
    }
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x2E));
    if (W > 0)
        g.fillRect (0.0f, (float) (H - 1), (float) W, 1.0f);
    if (H > 0)
        g.fillRect ((float) (W - 1), 0.0f, 1.0f, (float) H);

    // Header band with its lines and accent bar
    const juce::Rectangle<float> headerBand (0.0f, 0.0f, (float) W, (float) hh);
    g.setColour (juce::Colour (0xFFECEEF0));
    g.fillRect (headerBand);
    qv::hw::fillGrain (g, headerBand, 0.3f);
    if (W > 0)
    {
        g.setColour (juce::Colours::white);
        g.fillRect (0.0f, 0.0f, (float) W, 1.0f);
        // Tints the white line just drawn at 60 percent, so both colours share the top pixel row.
        g.setColour (theme::chromeHi.withAlpha ((juce::uint8) 0x99));
        g.fillRect (0.0f, 0.0f, (float) W, 1.0f);
        g.setColour (juce::Colours::black);
        g.fillRect (0.0f, (float) (hh - 3), (float) W, 1.0f);
    }
    // The accent bar fills the header's last two rows, directly under the black line: at a height
    // of 58 the line is row 55 and the bar rows 56 and 57.
    g.setGradientFill (juce::ColourGradient (theme::accent.brighter (0.3f), 0.0f, 0.0f,
                                             theme::accent.darker (0.3f), (float) W, 0.0f, false));
    g.fillRect (juce::Rectangle<int> (0, hh - 2, W, 2));

    // Logo: a triangle pointing up
    const juce::Rectangle<int> titleBlock (18, 10, juce::jmax (0, L - 36), juce::jmax (0, hh - 20));
    // The 26-pixel triangle is centred in a slot up to 30 wide. At full size the title block is
    // 194 by 38, so x0 is 18 + 2 = 20 and y0 is 10 + 6 = 16, which puts the tip at (33, 16) and
    // the base at y = 42.
    const int logoWidth = juce::jmin (titleBlock.getWidth(), 30);
    const float x0 = 18.0f + (float) (logoWidth - 26) / 2.0f;
    const float y0 = 10.0f + (float) (titleBlock.getHeight() - 26) / 2.0f;
    juce::Path logo;
    logo.addTriangle (x0, y0 + 26.0f, x0 + 13.0f, y0, x0 + 26.0f, y0 + 26.0f);
    g.setGradientFill (juce::ColourGradient (theme::accent.brighter (0.4f), x0 + 13.0f, y0,
                                             theme::accent.darker (0.4f), x0 + 13.0f, y0 + 26.0f, false));
    g.fillPath (logo);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x99));
    g.strokePath (logo, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    // Title and edition word
    const int tw = juce::jmax (0, titleBlock.getWidth() - logoWidth - 8);
    const int th = juce::jmax (0, titleBlock.getHeight() - 10);
    // The x of logoWidth + 26 is the block's left edge of 18, the logo and a gap of 8, so 56 with
    // the full logo.
    const juce::Rectangle<int> titleArea (logoWidth + 26, 10, tw, th);
    const auto titleFont = theme::font (19.0f, true);
    g.setFont (titleFont);
    // A pale copy one pixel lower goes down first, so the dark text over it looks engraved.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xB2));
    g.drawText ("NORRIK", titleArea.translated (0, 1).toFloat(), juce::Justification::centredLeft, true);
    g.setColour (theme::textInk);
    g.drawText ("NORRIK", titleArea.toFloat(), juce::Justification::centredLeft, true);
    // The word is measured because the next one starts 6 pixels after its end, whatever font is in
    // use.
    const int n = juce::roundToInt (titleFont.getStringWidthFloat ("NORRIK"));
    g.setFont (theme::font (11.0f, true));
    g.setColour (theme::accent);
    g.drawText ("MASTERING", juce::Rectangle<int> (titleArea.getX() + n + 6, 12, juce::jmax (0, tw - n - 6), th).toFloat(),
                juce::Justification::centredLeft, true);
    const int e = juce::jmin (titleBlock.getHeight(), 12);
    g.setFont (theme::font (10.0f, true));
    g.setColour (theme::textInk.withAlpha ((juce::uint8) 0xBF));
    g.drawText ("M O D U L E", juce::Rectangle<int> (titleArea.getX(), 10 + titleBlock.getHeight() - e, tw, e).toFloat(),
                juce::Justification::centredLeft, true);

    // Left column and its caption
    qv::hw::drawPocket (g, juce::Rectangle<int> (10, hh + 10, juce::jmax (0, L - 20), juce::jmax (0, H - hh - 20)).toFloat());
    g.setFont (theme::font (11.0f, true));
    g.setColour (theme::chromeMid);
    g.drawText ("THIS PLUG-IN IS THE",
                juce::Rectangle<int> (22, hh + 10, juce::jmax (0, L - 32), juce::jmin (30, juce::jmax (0, H - hh - 20))).toFloat(),
                juce::Justification::centredLeft, true);

    // Right column and the listening row's caption
    const int rw = juce::jmin (W - L, 210);
    qv::hw::drawPocket (g, juce::Rectangle<int> (W - rw + 10, hh + 10, juce::jmax (0, rw - 20), juce::jmax (0, H - hh - 20)).toFloat());
    g.setFont (theme::font (11.0f, true));
    g.setColour (theme::chromeMid);
    // The caption's 66 pixels fit in the 70 that resized leaves free before the first listening
    // button.
    g.drawText ("LISTEN TO", juce::Rectangle<int> (listenRow.getX(), listenRow.getY(), 66, listenRow.getHeight()).toFloat(),
                juce::Justification::centredLeft, true);
}

//==============================================================================
void OrvoMasterEditor::resized()
{
    // Each area is cut from what the previous cut left, so the order of the removeFrom calls is
    // the layout. The jmax calls keep widths and heights from going negative in a very small
    // window.
    const int W = getWidth(), H = getHeight();
    const int L = juce::jmin (W, 230);
    const int hh = juce::jmin (H, 58);

    // Header, right of the title
    juce::Rectangle<int> header (L + 10, 8, juce::jmax (0, W - L - 20), juce::jmax (0, hh - 14));
    // The progress bar takes the bottom 8 pixels of the header first, and the status line and the
    // button share the 36 above it.
    auto progress = header.removeFromBottom (8);
    progressBar.setBounds (progress.withWidth (juce::jmax (0, header.getWidth() - 4)));
    auto why = header.removeFromRight (52);
    whyButton.setBounds (why.getX() + (why.getWidth() - 52) / 2, why.getY() + (why.getHeight() - 24) / 2, 52, 24);
    header.removeFromRight (6);
    statusLabel.setBounds (header);

    // Left column
    juce::Rectangle<int> left (10, hh + 10, juce::jmax (0, L - 20), juce::jmax (0, H - hh - 20));
    // This row is the one in which paintBody writes the column's caption. The move buttons fill it
    // from the right, so the caption keeps the left part.
    auto top = left.removeFromTop (30);
    juce::Rectangle<int> moveRow (10, top.getY() + 5, juce::jmax (0, left.getWidth() - 10), juce::jmax (0, top.getHeight() - 10));
    moveDownButton.setBounds (moveRow.removeFromRight (48));
    moveRow.removeFromRight (4);
    moveUpButton.setBounds (moveRow.removeFromRight (34));
    // layoutChain reads chainArea, so it has to be set before the call.
    chainArea = left;
    layoutChain();
    // The lowest 62 pixels hold the history bar (26), a gap (4) and the link line (32). They are
    // not taken out of chainArea, so the module buttons coming down from the top must end above
    // them.
    auto bottom = chainArea.withTrimmedTop (juce::jmax (0, chainArea.getHeight() - 62)).withX (20).withWidth (juce::jmax (0, L - 40));
    historyBar.setBounds (bottom.removeFromTop (26));
    linkLabel.setBounds (20, historyBar.getBottom() + 4, bottom.getWidth(), juce::jmax (0, bottom.getHeight() - 4));

    // Right column, from the bottom up
    const int rw = juce::jmin (W - L, 210);
    // The fixed-height controls are stacked from the bottom and the level meters get the rest. At
    // the default height of 800 the column is 710 high, the controls and gaps use 388, and 322
    // remain for the meters.
    juce::Rectangle<int> right (W - rw + 18, hh + 16, juce::jmax (0, rw - 36), juce::jmax (0, H - hh - 32));
    const int half = right.getWidth() / 2;
    auto knobRow = right.removeFromBottom (110);
    inputKnob.setBounds (knobRow.removeFromLeft (half));
    outputKnob.setBounds (knobRow);
    right.removeFromBottom (10);
    loudnessPanel.setBounds (right.removeFromBottom (192));
    right.removeFromBottom (6);
    streamingLabel.setBounds (right.removeFromBottom (32));
    streamingBox.setBounds (right.removeFromBottom (26));
    right.removeFromBottom (12);
    inputLevelMeter.setBounds (right.getX() + 6, right.getY(), juce::jmax (0, half - 12), right.getHeight());
    outputLevelMeter.setBounds (right.getX() + half + 6, right.getY(), juce::jmax (0, right.getWidth() - half - 12), right.getHeight());

    // Centre column: the listening row, then the panels
    juce::Rectangle<int> centre (L, hh + 10, juce::jmax (0, W - L - rw), juce::jmax (0, H - hh - 20));
    // Kept as a member because paintBody places the row's caption by it.
    listenRow = centre.removeFromTop (28);
    auto row = listenRow;
    row.removeFromLeft (70);
    masterButton.setBounds (row.removeFromLeft (84));
    row.removeFromLeft (3);
    originalButton.setBounds (row.removeFromLeft (84));
    row.removeFromLeft (3);
    referenceListenButton.setBounds (row.removeFromLeft (84));
    row.removeFromLeft (3 + 7);
    levelMatchButton.setBounds (row.removeFromLeft (118));
    row.removeFromLeft (10);
    referenceButton.setBounds (row.removeFromLeft (100));
    row.removeFromLeft (6);
    // The reference strip takes what the buttons leave: in the default window the centre is 860
    // wide, the buttons and gaps use 572, and the strip gets 288. At the minimum width of 1240 it
    // gets 228.
    referenceStrip.setBounds (row);
    centre.removeFromTop (6);
    // Hidden panels are sized too, so selecting one needs no new layout.
    for (auto& panel : panels)
        panel->setBounds (centre);
}

// Storing the processor's order here ends the mismatch that timerCallback looks for. Without it
// the layout and a full repaint would run on every tick.
void OrvoMasterEditor::layoutChain()
{
    chainOrder = module::unpackOrder (processorRef.moduleOrder.load());

    auto area = chainArea;
    // The 28 pixels held back are 10 on the left and 18 on the right, where paint draws the
    // selection marker.
    const int width = juce::jmax (0, chainArea.getWidth() - 28);
    for (int module : buttonOrder)
    {
        auto slot = area.removeFromTop (30);
        moduleButtons[(size_t) module].setBounds (chainArea.getX() + 10, slot.getY() + 2, width, juce::jmax (0, slot.getHeight() - 4));
    }
}

//==============================================================================
void OrvoMasterEditor::selectModule (int index)
{
    // Keeps the index valid for the module buttons and off the balance panel: -1 becomes 0, and a
    // number too high becomes the last module. The clamped value is stored below, so
    // followProcessorModule does not find the same mismatch again on the next tick.
    const int sel = juce::jlimit (0, moduleCount - 1, index);
    selectedModule = sel;
    balanceView = false;

    if (processorRef.singleModule.load() != sel)
    {
        processorRef.singleModule.store (sel);
        // The host and the audio thread (which lines the Original signal up
        // with it) both learn the new module's latency.
        processorRef.reportLatency();
    }

    for (int i = 0; i < moduleCount; ++i)
    {
        panels[(size_t) i]->setVisible (i == sel);
        // A notification here would run the button's onClick and so call selectModule again from
        // inside itself.
        moduleButtons[(size_t) i].setToggleState (i == sel, juce::dontSendNotification);
    }
    // The balance panel lies beyond the loop's range, so it is hidden separately. Selecting any
    // module therefore also leaves the balance view.
    panels[balancePanelIndex]->setVisible (false);
    tonalBalanceButton.setToggleState (false, juce::dontSendNotification);

    moveUpButton.setEnabled (isMovable (sel));
    moveDownButton.setEnabled (isMovable (sel));
    // The window draws the marker itself, so it must repaint for the marker to move.
    repaint();
}

//==============================================================================
bool OrvoMasterEditor::keyPressed (const juce::KeyPress& key)
{
    // Letters may arrive in either case, so 'z' is folded to 'Z' before comparing. Codes above 255
    // stand for special keys and are left alone.
    int code = key.getKeyCode();
    if (code <= 255)
        code = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) code);
    // Masking drops the mouse-button flags, so a held button does not spoil the match. The
    // comparisons below are exact, so an extra Alt makes the shortcut not count.
    const auto mods = key.getModifiers().getRawFlags() & juce::ModifierKeys::allKeyboardModifiers;
    const int command = juce::ModifierKeys::commandModifier;
    const int shift = juce::ModifierKeys::shiftModifier;

    const bool undo = code == 'Z' && mods == command;
    const bool redo = (code == 'Z' && mods == (command | shift)) || (code == 'Y' && mods == command);
    // Returning false marks the key as unused, so it can be offered further up.
    if (! undo && ! redo)
        return false;

    historyBar.undoOrRedo (undo);
    return true;
}

// Passing true counts focus on a child, so a focused control inside the window keeps its keys.
// JUCE expects a component to be showing before it grabs the focus.
void OrvoMasterEditor::takeKeyboardFocus()
{
    if (isShowing() && ! hasKeyboardFocus (true))
        grabKeyboardFocus();
}

void OrvoMasterEditor::mouseDown (const juce::MouseEvent& event)
{
    // A text field keeps the keys it is clicked for.
    if (dynamic_cast<juce::TextEditor*> (event.originalComponent) == nullptr)
        takeKeyboardFocus();
}

void OrvoMasterEditor::parentHierarchyChanged()
{
    // The host puts the window on screen after building it; take the keys then.
    juce::Component::SafePointer<OrvoMasterEditor> self (this);
    // The message runs later, and the window may be gone by then; the safe pointer turns null in
    // that case.
    juce::MessageManager::callAsync ([self] {
        if (self != nullptr)
            self->takeKeyboardFocus();
    });
}

//==============================================================================
void OrvoMasterEditor::runTimerTicksForTest (int n)
{
    // Calls the timer's work directly without waiting. The ticks count as real ones, so any 30 in
    // a row include one round of the once-a-second updates.
    for (int i = 0; i < n; ++i)
        timerCallback();
}

void OrvoMasterEditor::timerCallback()
{
    // The count starts at 0, so the first tick also passes the test for every thirtieth and fills
    // the slow lines at once.
    const int t = tickCount++;
    // A reference load that ended while no window was open reports now.
    if (t == 0)
        if (auto result = processorRef.takeUnshownReferenceLoad())
            showReferenceLoadResult (*result);

    if (t % 30 == 0)
    {
        updateLinkLine();
        updateStreamingMessage();
        whyButton.setVisible (false);
    }

    // Runs whichever panel is shown, because the maximizer's history must go on while it is
    // hidden.
    feedMeters();

    // Tonal-balance target: the name only, without its loudness
    {
        const int id = targetBox.getSelectedId();
        // Item ids start at 1 and a box with nothing selected reports 0, so ids 0 and 1 both give
        // target 0, and id 3 gives target 2.
        const int k = (id >= 2 ? id : 1) - 1;
        auto& display = balanceDisplay();
        const auto& analysis = latestLearned();
        // The name is built again only when the target changes, is still empty, or a reference has
        // been captured or dropped. updateAssistantControls acts on that same flag later in the
        // tick, so this test has to come first.
        if (display.targetIndex != k || display.targetName.isEmpty() || cachedRefCaptured != analysis.referenceCaptured)
        {
            const auto name = OrvoMasterProcessor::targetName (k, analysis.referenceCaptured, analysis.capturedLufs);
            // The name ends at the first double space; with none, indexOf returns -1 and the whole
            // text is kept.
            const int cut = name.indexOf ("  ");
            display.targetIndex = k;
            display.targetName = cut >= 0 ? name.substring (0, cut) : name;
        }
    }

    // Comes before the refresh, so that the panel refreshed is already the one for the processor's
    // current module.
    followProcessorModule();
    panels[(size_t) (balanceView ? balancePanelIndex : selectedModule)]->refresh();

    if (module::unpackOrder (processorRef.moduleOrder.load()) != chainOrder)
    {
        layoutChain();
        repaint();
    }

    updateListeningRow();
    referenceStrip.refresh();
    updateAssistantControls();

    // Programs count from 0 and box ids from 1, since 0 means no selection. The change is silent,
    // so following the processor does not count as the user picking a preset.
    if (presetBox.getNumItems() > 0 && presetBox.getSelectedId() != processorRef.getCurrentProgram() + 1)
        presetBox.setSelectedId (processorRef.getCurrentProgram() + 1, juce::dontSendNotification);
}

void OrvoMasterEditor::updateLinkLine()
{
    const auto& link = processorRef.link;
    juce::StringArray names;
    // Several members with the same name are listed once.
    for (const auto& member : link.members)
        names.addIfNotAlreadyThere (member.name);

    juce::String text ("NORRIK LINK");
    // A negative sharedKey means there is no key to show.
    if (link.sharedKey >= 0)
        text << "  " << qv::QuarnLink::keyName (link.sharedKey) << " " << qv::QuarnLink::scaleName (link.sharedScale);
    text << "  -  " << (names.isEmpty() ? juce::String ("no other Norrik plugins in this session") : names.joinIntoString (", "));
    linkLabel.setText (text, juce::dontSendNotification);
}

void OrvoMasterEditor::updateStreamingMessage()
{
    const int s = processorRef.streamingService.load();
    juce::String message;
    if (s < 1)
    {
        const float integrated = processorRef.outputMeter.integrated.load();
        // The difference from -14 is what gets turned down: a reading of -9.5 gives 4.5 dB. At -14
        // or below the line invites a choice instead.
        message = integrated > -14.0f
                      ? "Spotify and YouTube would turn this down about " + text::oneDecimal (integrated + 14.0f) + " dB."
                      : juce::String ("Pick a service to hear how it will play.");
    }
    else
    {
        const auto& services = OrvoMasterProcessor::streamingServices();
        // Service numbers start at 1 because 0 means none: 1 reads the first entry, and a number
        // past the end reads the last. The list must hold at least one entry.
        const juce::String name (services[(size_t) juce::jmin (s, (int) services.size()) - 1].name);
        const float g = processorRef.streamingGainDb.load();
        // A gain under 0.1 dB either way counts as no change.
        if (std::abs (g) < 0.1f)
            message = name + " plays it as it is.";
        else
            message = name + (g < 0.0f ? " turns it down " : " turns it up ") + text::oneDecimal (std::abs (g)) + " dB.";
    }
    streamingLabel.setText (message, juce::dontSendNotification);
}

void OrvoMasterEditor::feedMeters()
{
    float peaks[4];
    // The exchange takes the highest peak since the last tick and starts a new hold at zero. A
    // second reader would steal peaks from the meters, so the values are read once here and the
    // output pair is used again below.
    for (int i = 0; i < 4; ++i)
        peaks[i] = processorRef.peakHolds[i].exchange (0.0f);
    inputLevelMeter.setLevels (peaks[0], peaks[1]);
    outputLevelMeter.setLevels (peaks[2], peaks[3]);

    const auto& meter = processorRef.outputMeter;
    loudnessPanel.setReadings (meter.momentary.load(), meter.shortTerm.load(), meter.integrated.load(), meter.truePeak.load());

    // Also taken and cleared, so each tick's reduction reaches the history once.
    const float gr = processorRef.maximizer.gainReductionDb.exchange (0.0f);
    const float outputPeak = juce::jmax (peaks[2], peaks[3]);
    const float ceilingDb = processorRef.apvts.getRawParameterValue (id::maxCeiling)->load();
    maximizerPanel->feedTick (gr, outputPeak, ceilingDb);
}

void OrvoMasterEditor::followProcessorModule()
{
    // A host that restores a session while the window is open changes the
    // processor's module behind the window's back; follow it. selectModule
    // finds the processor already on that module, so no latency is reported.
    const int running = processorRef.singleModule.load();
    // A click changes both values together, so a difference here means the processor was changed
    // from elsewhere.
    if (running != selectedModule)
        selectModule (running);
}

void OrvoMasterEditor::updateListeningRow()
{
    // The buttons mirror the processor's mode: 0 is the master, 1 the original and 2 the
    // reference. A mode changed elsewhere therefore shows on the next tick.
    const int mode = processorRef.listenMode.load();
    masterButton.setToggleState (mode == 0, juce::dontSendNotification);
    originalButton.setToggleState (mode == 1, juce::dontSendNotification);
    referenceListenButton.setToggleState (mode == 2, juce::dontSendNotification);
    referenceListenButton.setEnabled (processorRef.referenceLoaded.load());

    const bool matching = processorRef.levelMatch.load();
    levelMatchButton.setToggleState (matching, juce::dontSendNotification);
    const float g = processorRef.listenGainDb.load();
    // A gain of 2.3 reads "Matched +2.3 dB". Below 0.1 dB in either direction the plain caption
    // stays, even while matching is on.
    if (matching && std::abs (g) >= 0.1f)
        setTextIfDifferent (levelMatchButton, "Matched " + juce::String (g > 0.0f ? "+" : "") + text::oneDecimal (g) + " dB");
    else
        setTextIfDifferent (levelMatchButton, "Level Match");
}

void OrvoMasterEditor::updateAssistantControls()
{
    using namespace assistant;
    const int a = processorRef.assistantState;
    progressBarValue = processorRef.assistantProgress;
    setTextIfDifferent (listenButton, a == listening || a == fineTuning ? "Cancel" : "Listen");
    setTextIfDifferent (captureButton, a == capturing ? "Cancel" : "Capture Ref");
    // Each running phase can be cancelled only from its own button: while a reference is captured
    // the listen button is off, and while the assistant listens or fine-tunes the capture button
    // is off.
    listenButton.setEnabled (a != capturing && a != learning);
    captureButton.setEnabled (waitsForUser (a) || a == capturing);
    targetBox.setEnabled (waitsForUser (a));

    if (cachedRefCaptured != learned.referenceCaptured)
        refreshTargetBox();

    // The status line follows a running assistant. The text it ends with
    // ("Assistant cancelled.", or the final result) is shown once when it
    // returns to idle; after that other messages keep the line.
    const auto& status = processorRef.assistantStatus;
    // Both flags compare with the state of the previous tick, so they are true for a single tick.
    // Going from listening to idle sets justEnded once and lets the closing text through.
    const bool justEnded = a == idle && lastAssistantState != idle;
    const bool justDone = a == done && lastAssistantState != done;
    const bool following = ! waitsForUser (a);
    if ((following || justDone || justEnded) && statusLabel.getText() != status)
        statusLabel.setText (status, juce::dontSendNotification);
    // Must stay after the comparisons above, or a change of state would never be seen.
    lastAssistantState = a;
}
} // namespace orvo
