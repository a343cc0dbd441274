/*
 * Paints a graph in layers, where order matters: the cached pocket and grids go down first, then
 * the learned lines, the correction and the text on top. Grid, learned lines and correction share
 * one vertical scale of -18 to +18 dB, so heights compare directly. Data held by the processor is
 * taken through try-style copies into members that outlive the paint, so a missed copy costs a
 * repeat paint rather than a gap or a wait.
 */
#include "MatchDisplay.h"

#include "FrequencyAxis.h"
#include "PluginProcessor.h"
#include "dsp/BandAnalyzer.h"
#include "dsp/MatchEq.h"
#include "framework/QuarnHardware.h"
#include "ui/theme/Theme.h"

#include <algorithm>

namespace orvo
{
namespace
{
constexpr float rangeDb = 18.0f;

float levelY (float db, juce::Rectangle<float> area)
{
    // Values beyond the scale flatten against its edge: +25 dB is drawn at +18.
    return axis::levelToY (juce::jlimit (-rangeDb, rangeDb, db), -rangeDb, rangeDb, area);
}

// A set of band levels, less its mean over the middle bands (200 Hz to 3.2 kHz).
juce::Path bandLine (const float* levels, juce::Rectangle<float> area)
{
    float mean = 0.0f;
    // Bands 9 to 21 inclusive are 13 bands, so the divisor below must follow these limits. If they
    // average -30 dB, a band at -24 dB is drawn at +6, which lets recordings of different loudness
    // be compared by shape.
    for (int i = 9; i <= 21; ++i)
        mean += levels[i];
    mean /= 13.0f;

    juce::Path line;
    for (int i = 0; i < bands::Analyzer::numBands; ++i)
    {
        const juce::Point<float> p (axis::frequencyToX (bands::Analyzer::bandCentre (i), area), levelY (levels[i] - mean, area));
        if (i == 0)
            line.startNewSubPath (p);
        else
            line.lineTo (p);
    }
    return line;
}

const juce::PathStrokeType thinLine (1.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

void drawLevelGrid (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setFont (theme::font (10.5f, false));
    for (int db : { -12, -6, 0, 6, 12 })
    {
        // Rounded so the one-unit line starts on a whole coordinate instead of blurring across two
        // rows.
        const float y = (float) juce::roundToInt (axis::levelToY ((float) db, -rangeDb, rangeDb, area));
        if (area.getWidth() > 0.0f)
        {
            g.setColour (db == 0 ? theme::outline : theme::outline.withAlpha ((juce::uint8) 0x73));
            g.fillRect (juce::Rectangle<float> (8.0f, y, area.getRight() - 8.0f, 1.0f));
        }
        g.setColour (theme::textDim);
        g.drawText ((db > 0 ? "+" : "") + juce::String (db), juce::Rectangle<float> (area.getRight() - 26.0f, y - 7.0f, 24.0f, 14.0f),
                    juce::Justification::centredRight, false);
    }
}
} // namespace

// An opaque component must fill its whole area; the backdrop in the cached picture covers what the
// pocket leaves open.
MatchDisplay::MatchDisplay (OrvoMasterProcessor& p) : processor (p) { setOpaque (true); }

MatchDisplay::~MatchDisplay() = default;

// Both flags are tested together first, so each single-flag branch can name the other as missing.
juce::String MatchDisplay::stateText (bool referenceLearned, bool trackLearned)
{
    if (referenceLearned && trackLearned)
        return "grey = reference   dashed = your track   orange = the correction being applied";
    if (referenceLearned)
        return "The reference is learned. Still needed: your track (play it and press Learn My Track).";
    if (trackLearned)
        return "Your track is learned. Still needed: a reference (Learn Reference, or load a reference file).";
    return "Nothing learned yet. Step 1: a reference. Step 2: your track.";
}

juce::Path MatchDisplay::correctionPath (juce::Rectangle<float> area)
{
    {
        // The audio thread holds this lock while it takes new gains; the
        // window never waits for it.
        const juce::SpinLock::ScopedTryLockType lock (processor.matchEq.stagingLock);
        // The lock covers only this copy and is released before the response is computed. Until a
        // first copy succeeds, the gains are all zero.
        if (lock.isLocked())
            std::copy (processor.matchEq.stagedGains, processor.matchEq.stagedGains + MatchEq::numBands, shownGains);
        else
            repaint();
    }
    const float amount = processor.apvts.getRawParameterValue ("match_amount")->load() * 0.01f;
    const auto response = MatchEq::responseFor (shownGains, amount, processor.sampleRate);

    juce::Path path;
    // The last vertex can stop just short of the right edge: a width of 5 gives offsets 0, 2 and
    // 4.
    for (int column = 0;; ++column)
    {
        const float x = area.getX() + 2.0f * (float) column;
        if (x > area.getRight())
            break;
        const float db = (float) response.magnitudeDb (axis::xToFrequency (x, area));
        const juce::Point<float> p (x, levelY (db, area));
        if (column == 0)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }
    return path;
}

void MatchDisplay::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto area = axis::plotArea (bounds);
    // The key is empty, so nothing that depends on parameters or learned data may be drawn in
    // here; it would go stale.
    picture.drawOverBackdrop (g, *this, {}, [&] (juce::Graphics& p) {
        qv::hw::drawPocket (p, bounds);
        axis::drawFrequencyGrid (p, area);
        drawLevelGrid (p, area);
    });

    if (! processor.tryCopyLearnedAnalysis (learned))
        repaint();
    // Read after the copy, so flags and levels belong together.
    const bool referenceLearned = learned.referenceLevelsValid;
    const bool trackLearned = learned.trackLevelsValid;
    if (referenceLearned)
    {
        g.setColour (theme::textDim.withAlpha ((juce::uint8) 0xBF));
        g.strokePath (bandLine (learned.referenceLevels, area), thinLine);
    }
    if (trackLearned)
    {
        juce::Path dashed;
        const float dashes[] = { 5.0f, 4.0f };
        // The dashes, 5 long with gaps of 4, come back as outlines, hence filled rather than
        // stroked.
        thinLine.createDashedStroke (dashed, bandLine (learned.trackLevels, area), dashes, 2);
        g.setColour (theme::text.withAlpha ((juce::uint8) 0xB2));
        g.fillPath (dashed);
    }
    if (referenceLearned && trackLearned)
    {
        const bool on = processor.apvts.getRawParameterValue ("match_on")->load() > 0.5f;
        const auto colour = theme::moduleColours[7];
        // Switched off, the correction stays visible but dimmed.
        g.setColour (on ? colour : colour.withAlpha ((juce::uint8) 0x73));
        g.strokePath (correctionPath (area),
                      juce::PathStrokeType (2.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    g.setFont (theme::font (11.0f, false));
    g.setColour (theme::textDim);
    g.drawText (stateText (referenceLearned, trackLearned),
                juce::Rectangle<float> (14.0f, 12.0f, std::max (area.getWidth() - 12.0f, 0.0f),
                                        std::min (std::max (area.getHeight() - 12.0f, 0.0f), 14.0f)),
                juce::Justification::topLeft, true);
}
} // namespace orvo
