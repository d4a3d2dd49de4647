#pragma once
// Resolution of the forward models. At 1 each model runs with its own step
// rules; a larger ForwardStepRefinement divides every time and temperature
// step of the fission-track, He and argon models by it, and a
// ForwardGridRefinement above 1 runs the He grain model on its finest radial
// grid. The convergence checks (tests and bench_forward) compare a model with
// itself run finer; a run of the sampler leaves both at 1.

extern int ForwardStepRefinement;
extern int ForwardGridRefinement;

// The refinement as a factor of at least 1.
double StepRefinementFactor();

// Sets the refinement for one scope (a convergence check, a benchmark) and
// puts the models' own resolution back at its end.
struct ScopedForwardRefinement {
    ScopedForwardRefinement(int steps, int grid)
    {
        ForwardStepRefinement = steps;
        ForwardGridRefinement = grid;
    }
    ~ScopedForwardRefinement()
    {
        ForwardStepRefinement = 1;
        ForwardGridRefinement = 1;
    }
    ScopedForwardRefinement(const ScopedForwardRefinement&) = delete;
    ScopedForwardRefinement& operator=(const ScopedForwardRefinement&) = delete;
};
