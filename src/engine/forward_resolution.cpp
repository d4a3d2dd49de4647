#include "forward_resolution.h"

int ForwardStepRefinement = 1;
int ForwardGridRefinement = 1;
int ForwardCohortRefinement = 0;

double StepRefinementFactor() { return ForwardStepRefinement > 1 ? static_cast<double>(ForwardStepRefinement) : 1.0; }

double CohortRefinementFactor()
{
    return ForwardCohortRefinement > 0 ? static_cast<double>(ForwardCohortRefinement) : StepRefinementFactor();
}
