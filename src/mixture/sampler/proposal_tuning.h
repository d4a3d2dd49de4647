#pragma once
// Proposal scales that find their own reach during burn-in.
//
// A random-walk move whose step is far too wide (or too narrow) for the
// posterior freezes the chain, and how wide is right depends on the data, not
// only on what the parameter dialog starts from. During burn-in each move's
// scale is nudged after every batch of proposals towards an acceptance of
// about 30 %, by steps that shrink batch by batch; from the first kept
// iteration on the scale is fixed, so the kept chain is an ordinary
// Metropolis-Hastings chain with the tuned scale.
struct ProposalTuner {
    double* scale = nullptr; // the move's scale, changed in place
    double lowest = 0.0, highest = 0.0;
    int tried = 0, accepted = 0, batches = 0;
};

// Tunes *scale between lowest and highest. A scale that is not positive is a
// move the user switched off: it is left alone.
void tuner_attach(ProposalTuner* t, double* scale, double lowest, double highest);
// Counts one proposal made during burn-in and adjusts the scale after each
// full batch.
void tuner_record(ProposalTuner* t, bool accepted);

// The acceptance rate of a move for the run log: "not sampled" when it was
// never proposed, else the rate with six decimals.
const char* acceptance_text(double accepted, double tried, char* buf, int len);
