#pragma once
// The state a chain starts from, new or continued, checked against the prior
// and the samples as they are now by the same rules that bound every
// proposal: the history's points (the general box, each constraint box and
// fixed point held by exactly one point, the order in time, the largest
// heating or cooling rate and the no-reheating rule), the present-day
// temperature, the offsets of a profile, each set's deposition time and
// temperature, pre-depositional time and temperature and the order of the
// deposition times, and a sampled zonation's zone count, radii and zone U.
//
// A new run starts where the prior and samples put it (its deposition times
// drawn in the samples' order, deposition_order.h). A continued run starts
// from its chain's state; each part of it that fails is put where a new run
// starts it, with a line of the run's log naming the part and both values
// (ContinuedRunNotes). A start that still fails, new or continued, is
// refused before anything is scored (RestartFileMessage), naming the line of
// the prior or the sample that leaves no valid start; so are deposition
// boxes that cannot lie in the samples' order, naming both samples.

#include <string>

// Keeps the start a new run would take from the prior as read (its history,
// with the offsets a new run gives it). Called before a continuation installs
// its chain's state.
void KeepNewRunStart(void);

// Why the state of the run as it stands now breaks the prior or the samples
// ("" when it passes). The same test for every start.
std::string StartStateBreach(void);

// Checks the start (continued: a continuation's carried state) and, for a
// continuation, puts every failing part where a new run starts it, noting
// each; the history is then held in the single precision the records and
// the restart file write, so that the first likelihood scores what they
// show. Returns 0, or 1 when the start cannot lie inside the prior and
// samples (RestartFileMessage says why; nothing has been scored).
int SettleStartState(int continued);

// The name the refusal gives the prior: "the prior" unless the run control
// names the user's own file (empty: back to "the prior").
void SetPriorShownName(const char* name);
