#pragma once
// Resolution of the forward models. At 1 each model runs with its own step
// rules; a larger ForwardStepRefinement divides every time and temperature
// step of the fission-track, He and argon models by it, and a
// ForwardGridRefinement above 1 runs the He grain model on its finest radial
// grid. The He damage cohorts follow the step refinement unless
// ForwardCohortRefinement (0: follow the steps) sets their own, so that a
// check can refine the steps and the cohorts apart. The convergence checks
// (tests and bench_forward) compare a model with itself run finer; a run of
// the sampler leaves them all at their defaults.

extern int ForwardStepRefinement;
extern int ForwardGridRefinement;
extern int ForwardCohortRefinement;

// The refinements as factors of at least 1.
double StepRefinementFactor();
double CohortRefinementFactor();

// Sets the refinement for one scope (a convergence check, a benchmark) and
// puts the models' own resolution back at its end.
struct ScopedForwardRefinement {
    ScopedForwardRefinement(int steps, int grid, int cohorts = 0)
    {
        ForwardStepRefinement = steps;
        ForwardGridRefinement = grid;
        ForwardCohortRefinement = cohorts;
    }
    ~ScopedForwardRefinement()
    {
        ForwardStepRefinement = 1;
        ForwardGridRefinement = 1;
        ForwardCohortRefinement = 0;
    }
    ScopedForwardRefinement(const ScopedForwardRefinement&) = delete;
    ScopedForwardRefinement& operator=(const ScopedForwardRefinement&) = delete;
};
