#pragma once
// The luminescence kinetic draws that scored a run's best models, kept with
// the run ("OSLDraws.txt" in the working folder, saved as <run>_OSLDraws.txt)
// so that a forward run of one of those histories scores it as the run did.

#include "osl.h"

// Records the history rtime/rtemp[0..ntime] now installed as best model
// `model` (0 Max Like, 1 Max Post) with the draws that scored it.
void RememberLuminescenceBestModel(int model, const OslDraws draws[MAXSETS]);
// Writes the remembered models to "OSLDraws.txt" (nothing without
// luminescence data); an inversion's start removes an earlier run's file.
void WriteLuminescenceDrawsFile(void);
void ForgetLuminescenceDrawsFile(void);

// Before a forward run: when the run's history matches a best model of the
// file (each time and temperature within a relative 1e-5) with the same
// analyses, every luminescence set is held to that model's draws. Otherwise
// the kinetics are drawn afresh, and `scoreOnce` (one evaluation of the
// history, returning its log-likelihood) is called 20 times to say how far
// the likelihood moves. Either way ForwardLuminescenceNote says which.
void ChooseForwardLuminescenceDraws(double (*scoreOnce)(void));
extern char ForwardLuminescenceNote[512];
// After the forward run: draws held from the file are let go, so that the
// next forward run chooses afresh (draws held by the caller stay held).
void EndForwardLuminescenceDraws(void);
