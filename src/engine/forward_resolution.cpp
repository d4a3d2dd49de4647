#include "forward_resolution.h"

int ForwardStepRefinement = 1;
int ForwardGridRefinement = 1;

double StepRefinementFactor() { return ForwardStepRefinement > 1 ? static_cast<double>(ForwardStepRefinement) : 1.0; }
