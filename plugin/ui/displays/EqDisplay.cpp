/*
 * Draws the equalizer's bands as draggable nodes and response curves over the input and output
 * spectra. Mouse handlers change only parameters and selectedBand; the picture follows by reading
 * the parameters back. refresh() compares a settings snapshot to decide how much to repaint, and
 * paint() compares another, held in `curves`, to decide whether the curves must be rebuilt.
 * paintSettings() draws from that stored snapshot, so currentCurvesChanged() has to run before the
 * overlay is drawn.
 */
#include "EqDisplay.h"
#include "FrequencyAxis.h"
#include "../../Identifiers.h"
#include "../../PluginProcessor.h"
#include "../../dsp/BiquadCoeffs.h"
#include "../theme/Theme.h"
#include "../../../framework/QuarnHardware.h"

#include <cmath>

namespace orvo
{
namespace
{
constexpr float lowDb = -18.0f, highDb = 18.0f;
// Curves may run a quarter of the plot beyond its edges, then stay flat.
constexpr double curveLimitDb = 27.0;
// Wider than the drawn nodes, whose radius is 9 px at most, so a near miss still grabs one.
constexpr float nodeReach = 14.0f;
constexpr float outputStroke = 1.2f;

// Types 0 to 2 use the gain value. The node of another type sits at the plot's centre, the 0 dB
// line, and a drag moves only its frequency.
bool hasGain (int type) { return type >= 0 && type <= 2; }

// A band's response as the equalizer applies it: the DSP's own design, with
// the cut filters run as two identical sections.
struct BandResponse
{
    BiquadCoeffs coeffs;
    double sections = 1.0;

    // Sections in series multiply their magnitudes, so their dB values add: a cut with -3 dB per
    // section gives -6 dB.
    double db (double frequency, double rate) const { return sections * coeffs.magnitudeDb (frequency, rate); }
};

BandResponse responseOf (const EqDisplay::Band& band, double rate)
{
    const bool cut = band.type == (int) EqType::lowCut || band.type == (int) EqType::highCut;
    return { BiquadCoeffs::make ((EqType) band.type, rate, band.freq, band.q, band.gain), cut ? 2.0 : 1.0 };
}

// A curve with a vertex every `step` px across the area, from the response in
// dB at each vertex's frequency.
template <typename ResponseDb>
juce::Path curveAcross (juce::Rectangle<float> area, float step, ResponseDb&& responseDb)
{
    juce::Path path;
    // x is computed from the index, so rounding does not build up. Over 100 px a step of 2 gives
    // 51 vertices, the last on the right edge; a step of 1.5 ends at 99 px. An area without width
    // gives one vertex. The step must be above 0, or the loop would not end.
    for (int i = 0;; ++i)
    {
        const float x = area.getX() + step * (float) i;
        if (x > area.getRight())
            break;
        // Limiting also keeps a very deep cut on a usable coordinate: -80 dB is drawn at -27.
        const double db = juce::jlimit (-curveLimitDb, curveLimitDb, responseDb ((double) axis::xToFrequency (x, area)));
        const float y = axis::levelToY ((float) db, lowDb, highDb, area);
        if (i == 0)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
    }
    return path;
}
} // namespace

EqDisplay::EqDisplay (OrvoMasterProcessor& p) : processor (p)
{
    setOpaque (true);
    for (int b = 0; b < numBands; ++b)
    {
        int i = 0;
        // readBand() reads these by position, so the order here and its indices 0 to 5 must change
        // together. Keeping the pointers spares building an id and looking it up at each read.
        for (const char* key : { "on", "type", "chan", "freq", "gain", "q" })
            bandValues[(size_t) b][(size_t) i++] = processor.apvts.getRawParameterValue (id::eq (b, key));
    }
    moduleOnValue = processor.apvts.getRawParameterValue (id::eqOn);
}

EqDisplay::~EqDisplay() = default;

juce::Rectangle<float> EqDisplay::plot() const { return axis::plotArea (getLocalBounds().toFloat()); }

juce::RangedAudioParameter& EqDisplay::parameter (int band, const char* key) const
{
    // Gives the parameter object, which gestures need, rather than the raw value. The band and key
    // must form an existing id, as the result is a reference.
    return *processor.apvts.getParameter (id::eq (band, key));
}

EqDisplay::Band EqDisplay::readBand (int band) const
{
    const auto& values = bandValues[(size_t) band];
    Band b;
    // Raw values are floats, also for switches and choices: on is anything above 0.5, and type and
    // channel are cut to their whole index.
    b.on = values[0]->load() > 0.5f;
    b.type = (int) values[1]->load();
    b.channel = (int) values[2]->load();
    b.freq = values[3]->load();
    b.gain = values[4]->load();
    b.q = values[5]->load();
    return b;
}

bool EqDisplay::Band::operator== (const Band& other) const
{
    // Decides whether curves and nodes are redrawn, so a field added to Band must be compared here
    // too, or changing it would leave the old picture. Exact float comparison fits, as the values
    // are copied, not calculated.
    return on == other.on && type == other.type && channel == other.channel && freq == other.freq
        && gain == other.gain && q == other.q;
}

bool EqDisplay::Settings::operator== (const Settings& other) const
{
    // The sample rate belongs here because the filter design depends on it: a new rate bends the
    // curves with no parameter touched.
    return bands == other.bands && selected == other.selected && moduleOn == other.moduleOn && rate == other.rate;
}

EqDisplay::Settings EqDisplay::readSettings() const
{
    Settings s;
    for (int b = 0; b < numBands; ++b)
        s.bands[(size_t) b] = readBand (b);
    s.selected = selectedBand;
    s.moduleOn = moduleOnValue->load() > 0.5f;
    s.rate = processor.sampleRate;
    return s;
}

void EqDisplay::refresh()
{
    const auto area = plot();
    traces.begin (getLocalBounds());
    // The input spectrum is only filled, so a pixel of margin is given; the output one is stroked
    // and needs the stroke's reach.
    traces.add (inputAnalyzer.createPath (area, -90.0f, 0.0f, false), 1.0f);
    traces.add (outputAnalyzer.createPath (area, -90.0f, 0.0f, false), TraceArea::strokeReach (outputStroke));
    const auto settings = readSettings();
    traces.repaint (*this, settings != refreshedSettings);
    refreshedSettings = settings;
}

bool EqDisplay::currentCurvesChanged()
{
    const auto settings = readSettings();
    // The plot is compared as well, since the stored paths are in pixels and a resize makes them
    // wrong even with equal settings.
    if (settings == curves.settings && plot() == curves.area)
        return false;
    curves.settings = settings;
    curves.area = plot();
    curves.selectedBand = createSelectedBandCurve();
    curves.summed = createSummedCurve();
    return true;
}

juce::Point<float> EqDisplay::nodeCentre (int band) const { return centreOf (readBand (band), plot()); }

juce::Point<float> EqDisplay::centreOf (const Band& b, juce::Rectangle<float> area)
{
    // Taking the band as an argument lets hit testing use the live values and paintSettings() the
    // stored ones, with the same geometry.
    const float y = hasGain (b.type) ? axis::levelToY (b.gain, lowDb, highDb, area) : area.getCentreY();
    return { axis::frequencyToX (b.freq, area), y };
}

int EqDisplay::hitTestNode (juce::Point<float> p) const
{
    int nearest = -1;
    float nearestDistance = nodeReach;
    for (int b = 0; b < numBands; ++b)
    {
        const float distance = p.getDistanceFrom (nodeCentre (b));
        // Only a strictly smaller distance replaces the best so far. With one node 10 px away and
        // another 6 px away the nearer wins; at equal distance the lower band does. Bands that are
        // off can be hit too, which is how a double-click turns them on again.
        if (distance < nearestDistance)
        {
            nearest = b;
            nearestDistance = distance;
        }
    }
    return nearest;
}

void EqDisplay::mouseDown (const juce::MouseEvent& e)
{
    // A press on empty plot keeps the selection and starts nothing.
    const int b = hitTestNode (e.position);
    if (b < 0)
        return;

    if (b != selectedBand)
    {
        selectedBand = b;
        if (onBandSelected)
            onBandSelected (b);
        repaint();
    }

    // Whatever an earlier pointer still holds ends here, the gain too, so it
    // cannot keep moving a band this press did not pick.
    dragFreqParam.end();
    dragGainParam.end();
    dragFreqParam.begin (&parameter (b, "freq"));
    // For a type without gain no gain gesture is begun, so the gain call in mouseDrag() has no
    // parameter to move.
    if (hasGain (readBand (b).type))
        dragGainParam.begin (&parameter (b, "gain"));
}

void EqDisplay::mouseDrag (const juce::MouseEvent& e)
{
    // The frequency gesture is begun for each node picked, so it tells whether a drag is under
    // way.
    if (dragFreqParam.parameter() == nullptr)
        return;

    // An axis without extent has no position to read, so it moves nothing.
    const auto area = plot();
    if (area.getWidth() > 0.0f)
    {
        // Limiting x first keeps the band at the axis end while the pointer is outside the plot.
        const float x = juce::jlimit (area.getX(), area.getRight(), e.position.x);
        dragFreqParam.setPlainValue (juce::jlimit (axis::minFrequency, axis::maxFrequency, axis::xToFrequency (x, area)));
    }
    // Here the level is limited after the conversion: a pointer above the plot holds the gain at
    // +18 dB.
    if (area.getHeight() > 0.0f)
        dragGainParam.setPlainValue (juce::jlimit (lowDb, highDb, axis::yToLevel (e.position.y, lowDb, highDb, area)));
    repaint();
}

void EqDisplay::mouseUp (const juce::MouseEvent&)
{
    dragFreqParam.end();
    dragGainParam.end();
}

void EqDisplay::mouseDoubleClick (const juce::MouseEvent& e)
{
    const int b = hitTestNode (e.position);
    if (b < 0)
        return;
    auto& on = parameter (b, "on");
    // A gesture of its own, begun and ended here, makes the toggle one complete change.
    HeldGesture click;
    click.begin (&on);
    click.setPlainValue (on.getValue() > 0.5f ? 0.0f : 1.0f);
    click.end();
}

void EqDisplay::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const int hit = hitTestNode (e.position);
    // Away from the nodes the wheel acts on the selected band. Over a node it changes that band's
    // Q without selecting it.
    auto& q = parameter (hit >= 0 ? hit : selectedBand, "q");
    const float current = q.convertFrom0to1 (q.getValue());
    HeldGesture step;
    step.begin (&q);
    // The step is a ratio, so it feels alike at low and high Q: a deltaY of 0.125 makes the
    // exponent 1 and takes Q from 1.0 to 1.15, and -0.125 takes it to about 0.87.
    step.setPlainValue (juce::jlimit (0.1f, 18.0f, current * std::pow (1.15f, 8.0f * wheel.deltaY)));
    step.end();
}

juce::Path EqDisplay::createSelectedBandCurve() const
{
    const auto band = readBand (selectedBand);
    const double rate = processor.sampleRate;
    const auto response = responseOf (band, rate);
    // A band that is off gives a flat line at 0 dB, not an empty path.
    return curveAcross (plot(), 2.0f, [&] (double f) { return band.on ? response.db (f, rate) : 0.0; });
}

juce::Path EqDisplay::createSummedCurve() const
{
    const double rate = processor.sampleRate;
    // Filters are designed once per band, before the sweep, rather than at each vertex. Bands that
    // are off are left out.
    BandResponse active[numBands];
    int count = 0;
    for (int b = 0; b < numBands; ++b)
        if (const auto band = readBand (b); band.on)
            active[count++] = responseOf (band, rate);

    return curveAcross (plot(), 1.5f, [&] (double f) {
        // The bands' dB values add up, and curveAcross() limits only the total: +12 and -12 dB
        // cancel to 0, while two bands of +18 dB make 36 and are drawn at 27. With no band on, the
        // line is flat at 0 dB.
        double total = 0.0;
        for (int i = 0; i < count; ++i)
            total += active[i].db (f, rate);
        return total;
    });
}

void EqDisplay::paint (juce::Graphics& g)
{
    const auto area = plot();
    // The curves, the nodes and the hint over the spectra change only with
    // the settings, so they are kept as a transparent picture.
    if (currentCurvesChanged())
        overlay.invalidate();
    // Both traces are made before the callback, so each part it draws uses the same spectra.
    const auto input = inputAnalyzer.createTrace (area, -90.0f, 0.0f);
    const auto output = outputAnalyzer.createTrace (area, -90.0f, 0.0f);

    traces.paint (g, [&] (juce::Rectangle<int> within) {
        picture.drawOverBackdrop (g, *this, {}, [&] (juce::Graphics& p) {
            qv::hw::drawPocket (p, getLocalBounds().toFloat());
            axis::drawFrequencyGrid (p, area);
            axis::drawGainGrid (p, area);
        }, within);
        g.setColour (theme::textDim.withAlpha ((juce::uint8) 0x2E));
        TraceArea::fillPart (g, input, area, within);
        g.setColour (theme::moduleColours[0].withAlpha ((juce::uint8) 0x8C));
        TraceArea::strokePart (g, output, area, within, outputStroke);
        // Drawn last, with transparent ground, so curves and nodes stay above the spectra.
        overlay.draw (g, getWidth(), getHeight(), {}, [&] (juce::Graphics& o) { paintSettings (o); }, within);
    });
}

void EqDisplay::paintSettings (juce::Graphics& g) const
{
    const auto area = plot();
    const int selected = curves.settings.selected;
    g.setColour (theme::bandColours[(size_t) selected].withAlpha ((juce::uint8) 0x80));
    g.strokePath (curves.selectedBand, juce::PathStrokeType (1.2f));
    // Switching the module off only dims the summed curve; its shape still shows what the bands
    // would do.
    g.setColour (curves.settings.moduleOn ? theme::text : theme::textDim);
    g.strokePath (curves.summed, juce::PathStrokeType (2.0f));

    // Nodes are drawn in band order, so where two overlap the higher band lies on top, selected or
    // not.
    for (int b = 0; b < numBands; ++b)
    {
        const auto& band = curves.settings.bands[(size_t) b];
        const auto centre = centreOf (band, area);
        const float r = b == selected ? 9.0f : 7.5f;
        const auto colour = theme::bandColours[(size_t) b];
        g.setColour (band.on ? colour : colour.withAlpha ((juce::uint8) 0x4C));
        g.fillEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre));
        if (b == selected)
        {
            g.setColour (theme::text);
            g.drawEllipse (juce::Rectangle<float> (2.0f * r + 4.0f, 2.0f * r + 4.0f).withCentre (centre), 1.5f);
        }
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xCC));
        g.setFont (theme::font (11.0f, true));
        g.drawText (juce::String (b + 1), juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre),
                    juce::Justification::centred, true);
        // Channel 1 is tagged "M" and 2 "S"; other channels and bands that are off get no tag. The
        // box ends 3 px above the node's circle, just clear of the selection ring, whose outer
        // edge is 2.75 px out.
        if (band.on && (band.channel == 1 || band.channel == 2))
        {
            g.setColour (colour);
            g.setFont (theme::font (10.0f, true));
            g.drawText (band.channel == 1 ? "M" : "S",
                        juce::Rectangle<float> (centre.x - 10.0f, centre.y - r - 15.0f, 20.0f, 12.0f),
                        juce::Justification::centred, true);
        }
    }

    g.setColour (theme::textDim);
    g.setFont (theme::font (11.0f, false));
    g.drawText ("Drag nodes  |  wheel = Q  |  double-click = on/off", area.reduced (6.0f).removeFromTop (14.0f),
                juce::Justification::centredLeft, true);
}
} // namespace orvo
