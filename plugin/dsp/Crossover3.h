#pragma once

#include "Biquad.h"

namespace orvo
{

// Stereo three-band Linkwitz-Riley (fourth-order) crossover. The low band is
// passed through an allpass at the upper edge so that low + mid + high has a
// flat magnitude. The upper edge is kept at least 1.25 x the lower one.
class Crossover3
{
public:
    struct Channel
    {
        Biquad lowPass1[2];
        Biquad highPass1[2];
        Biquad lowPass2[2];
        Biquad highPass2[2];
        Biquad compLowPass[2];
        Biquad compHighPass[2];
    };

    double sampleRate = 44100.0;
    float lowEdgeHz = -1.0f;
    float highEdgeHz = -1.0f;
    Channel channels[2];

    // Stores the rate, forgets the designed edges and clears every state.
    void prepare (double newSampleRate);

    // Redesigns only the stages whose edge changed; states are kept.
    void setFrequencies (float f1, float f2);

    // The upper edge the split uses for the edges f1 and f2: f2, but at least
    // 1.25 x f1 (a NaN in the comparison keeps f2 as given).
    static float upperEdgeFor (float f1, float f2) noexcept
    {
        const float minimumUpper = 1.25f * f1;
        return (minimumUpper > f2) ? minimumUpper : f2;
    }

    // channel must be 0 or 1.
    void split (int channel, float x, float& low, float& mid, float& high) noexcept
    {
        auto& ch = channels[channel];
        const float lowRaw = ch.lowPass1[1].process (ch.lowPass1[0].process (x));
        const float rest = ch.highPass1[1].process (ch.highPass1[0].process (x));
        mid = ch.lowPass2[1].process (ch.lowPass2[0].process (rest));
        high = ch.highPass2[1].process (ch.highPass2[0].process (rest));

        const float a = ch.compLowPass[1].process (ch.compLowPass[0].process (lowRaw));
        const float b = ch.compHighPass[1].process (ch.compHighPass[0].process (lowRaw));
        low = b + a;
    }
};

} // namespace orvo
