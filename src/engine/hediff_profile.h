#pragma once
// The "Pr" companion file of a sample: a measured intra-grain profile of one
// (U-Th-Sm)/He grain, one row per measured spot from the centre outwards with
// its radius, observed age and error, and parent concentration and error.
// The layout is described for users in docs/profile-file.md.
//
// The reader fills the profile globals of run_state.h (HaveProfile, Nprofile,
// Rprofile, UCa) and the per-point fields below, which the run summary's
// AGEPROFILE block writes back next to the predicted ages.

#include "run_state.h"

// Points a file may hold: one slot of every profile row stays free because the
// He model appends a point at index Nprofile[s] past the outermost radius.
constexpr int MAXPROFILEPOINTS = MAXPROFILE - 1;

// Per-point fields of the profile, entries 0..Nprofile[s]-1 of set s. The
// driver defines them for now (track.cpp, which declares them the same way in
// track.h); the reader is the only code that writes them.
extern double ProfileAgeObs[MAXSETS][MAXPROFILE]; // observed age at the point (Ma)
extern double ProfileAgeErr[MAXSETS][MAXPROFILE]; // its 1-sigma error (Ma)
extern double UCaSTORE[MAXSETS][MAXPROFILE];      // concentration as read (the file's unit)
extern double UCaErr[MAXSETS][MAXPROFILE];        // its error as read (the file's unit)

constexpr int PROFILE_MESSAGE_SIZE = 2048;
// "<file>, line <N>: <what is wrong>" after a refusal ("<file>: ..." when no
// line is to blame); "" after a file was read.
extern char ProfileFileMessage[PROFILE_MESSAGE_SIZE];

// Reads the profile file at path into data set s (0..MAXSETS-1): radii are
// stored in metres, strictly ascending; UCa holds the concentrations divided
// by the largest one (so its value is 1), UCaSTORE and UCaErr the values and
// errors as read. Returns 0, or 1 when the file is refused; a refused file
// leaves the run state unchanged and the reason is in ProfileFileMessage (also
// printed to standard output).
int Get_ProfileData(const char* path, int s);
// The same for the profile of a grain whose points lie at most
// outermostRadiusUm from its centre (OutermostGrainRadiusUm); a point beyond
// is refused with its line.
int Get_ProfileData(const char* path, int s, double outermostRadiusUm);

// Clears the profile of set s (HaveProfile[s] = Nprofile[s] = 0, rows zeroed).
void ClearProfileData(int s);
