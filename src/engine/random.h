#pragma once
// The engine's random numbers: the Wichmann-Hill generator of the sampler,
// the subtractive generator of the forward models, a multi-stream generator
// for the detrital model, and the deviates built on them.

// One Wichmann-Hill (AS 183) uniform deviate in [1e-10, 1] into *U; advances
// the three seeds in place.
void UNIF(float* U, int* JX, int* JY, int* JZ);

// Fills Z[0..N-1] with standard normal deviates, each from two UNIF draws on
// the same seeds (Box-Muller).
void NORMAL(int N, int* JX, int* JY, int* JZ, float* Z);

// Subtractive generator: a double in [0, 1) in steps of 1e-9. A negative
// *idum, or the first call of the process, seeds the one shared table and
// sets *idum to 1.
double ran3(long* idum);

// Binomial deviate: successes in n trials of probability pp, as a whole
// number in a float; uniforms from ran3(idum).
float bnldev(float pp, int n, long* idum);

// Number of independent streams of Random.
const int RANDOM_STREAMS = 64;

// Uniform deviate in (0, 1) from the current stream of the multi-stream
// generator (stream 0 unless another is selected).
double Random(void);

// Makes stream s (0 .. RANDOM_STREAMS-1) the current stream of Random.
// Returns 1, or 0 (and changes nothing) for a stream out of range.
int SelectStream(int s);

// Puts every stream of Random back to its start and selects stream 0.
void ResetRandom(void);

// Normal deviate of mean m and standard deviation s: the inverse normal
// distribution function at one draw of Random.
double Normal(double m, double s);
