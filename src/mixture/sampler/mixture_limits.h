#pragma once
// Limits of what a sampler's parameter file may set. A value past them is a
// slip of the pen, and it would not fail at once: an infinite error-scale
// bound makes the chain's first proposal draw for ever, a scale of 1e308
// turns every density into NaN.

#include <cmath>

#include "normal_shared.h"  // MIX_MAX_COMPONENTS

// Error scales, their bounds, component sigma bounds (Ma) and proposal
// widths: a million already lies far beyond any age's spread.
constexpr double MIX_LARGEST_SCALE = 1e6;

// The Poisson mean of the number of components: the chain never holds more
// than MIX_MAX_COMPONENTS.
constexpr double MIX_LARGEST_POISSON_MEAN = MIX_MAX_COMPONENTS;

// Draws of a bounded proposal before the move gives up and keeps the current
// value: far more than a proposal inside reasonable bounds ever needs, few
// enough that a run stays responsive to Cancel.
constexpr int MIX_MAX_PROPOSAL_DRAWS = 10000;

inline bool MixPositiveScale(double v) { return v > 0.0 && v <= MIX_LARGEST_SCALE; }
// An error-scale proposal of 0 is the dialog's default: the scale then stays
// where it starts and the log says it was not sampled.
inline bool MixErrorScaleProposal(double v) { return v == 0.0 || MixPositiveScale(v); }
inline bool MixProposalWidth(double v) { return v >= -MIX_LARGEST_SCALE && v <= MIX_LARGEST_SCALE; }

// Draws current + width * normal() until the value lies strictly inside
// (lo, hi); false when MIX_MAX_PROPOSAL_DRAWS draws found none (the move is
// then not made). The draws are those of an unbounded loop whenever it ends.
template <class Normal>
bool MixDrawInsideBounds(double current, double width, double lo, double hi, Normal normal, double* out)
{
    for (int draw = 0; draw < MIX_MAX_PROPOSAL_DRAWS; draw++) {
        *out = current + width * normal();
        if (*out > lo && *out < hi) return true;
    }
    return false;
}

// ln of the chance that one draw of MixDrawInsideBounds from current lands
// inside (lo, hi). Drawing again until it does makes the proposal's density
// the normal's over this chance, which differs from state to state, so a
// Metropolis ratio must carry it: without it the value keeps away from its
// bounds.
inline double MixInsideBoundsLogMass(double current, double width, double lo, double hi)
{
    const double s = width * std::sqrt(2.0);
    return std::log(0.5 * (std::erfc((lo - current) / s) - std::erfc((hi - current) / s)));
}
