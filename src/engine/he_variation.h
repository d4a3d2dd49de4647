#pragma once
// What the chain varies of each (U-Th-Sm)/He analysis, by that analysis's
// own choices in the sample file, whatever the other analyses of the run ask.
//
// An analysis takes part in the He move when its file marks it for
// resampling: a minus sign before its error varies its error scale; a minus
// sign before its age varies
//   - its eU, within +- the analysis's eU variation (the mineral line's
//     percentage), when it asks for one;
//   - else the trapping energy Eb of its G2015 damage model, within the
//     analysis's bounds, when its damage code is a negative G2015 code;
//   - else its age,
// whatever other analyses or the vitrinite of the run resample. A minus
// sign before the error alone varies the error scale instead: the reader
// refuses it beside an eU variation or a sampled Eb, which the one value
// the move varies cannot carry too.
// An analysis not marked for resampling, or of a detrital set, is modelled
// as read: an eU variation or Eb range it asks for is not used.
//
// One value per analysis carries its eU variation (%) or its Eb (J/mol):
// MHeVaryeU_P for the model, with the sampler's copies of it.

enum HeVariationKind {
    HE_VARIES_NOTHING = 0,
    HE_VARIES_AGE = 1,
    HE_VARIES_SCALE = 2,
    HE_VARIES_EU = 3,
    HE_VARIES_EB = 4,
};

// The analysis asks, in its file, for an eU variation / a sampled Eb.
bool HeAsksEUVariation(int s, int a);
bool HeAsksEbVariation(int s, int a);

// What the He move varies of analysis a of set s.
int HeVariationOf(int s, int a);
inline bool HeVariesEU(int s, int a) { return HeVariationOf(s, a) == HE_VARIES_EU; }
inline bool HeVariesEb(int s, int a) { return HeVariationOf(s, a) == HE_VARIES_EB; }
// The analysis's value in MHeVaryeU_P is one the chain varies (eU or Eb).
inline bool HeVariesEUOrEb(int s, int a)
{
    const int kind = HeVariationOf(s, a);
    return kind == HE_VARIES_EU || kind == HE_VARIES_EB;
}

// The analysis's value as read, where a chain starts: eU varied by 0 %,
// Eb as given for its G2015 model; 0 for an analysis that varies neither.
float HeVariationStart(int s, int a);

// The code the hierarchical file's end-of-run block writes for the
// analysis: -1 left out of the inversion, else its HeVariationKind.
int HeVariationFlag(int s, int a);

// A resampled vitrinite value varies its error scale when its error is
// marked, else the value itself, whatever the He analyses of the run vary.
bool VitriniteVariesScale(int s);

// A set's 4He/3He error scale varies when its 4He/3He file marks it (the
// sample flag after the scale bounds), whatever the other items ask.
bool He43VariesScale(int s);
// Some set of the run varies its 4He/3He error scale.
bool RunVariesHe43Scale(void);

// Sets the run-wide switches eUvary and Ebvary to whether any He analysis of
// the run varies its eU / its Eb: the switches name the run's quantities in
// file heads, the run summary and the monitors.
void SettleHeVariationSwitches(void);
