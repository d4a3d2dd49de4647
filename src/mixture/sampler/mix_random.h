#pragma once
// Random numbers and log densities shared by Tessalyn's two mixture samplers.
//
// One uniform stream (Mersenne Twister MT19937, 1998 form) serves both
// samplers for the whole process: it seeds itself with 4357 on its first draw
// and is never reseeded by the samplers, so the first run after start-up is
// reproducible and later runs continue the stream. The spare deviate of
// gasdev() carries over between runs as well. Nothing here is re-entrant.
//
// Every density routine returns a natural logarithm; none checks its
// arguments (a point outside the support gives -inf or NaN from log()).

// --- Generator state (process-wide) -------------------------------------
extern unsigned long mt[624]; // state words, each held to 32 bits
extern int mti;               // next word; 624 = block used up, 625 = never seeded
extern int iset;              // 1 while gasdev() holds a spare deviate
extern float gset;            // the spare deviate, rounded to single precision

// --- Deviates ------------------------------------------------------------
// Reseeds the stream (mt[0] = seed, mt[i] = 69069 * mt[i-1] mod 2^32).
void sgenrand(unsigned long seed);
// Uniform on the open interval (0, 1); never 0 or 1.
double genrand(void);
// Standard normal deviate (polar method; every second value is the
// single-precision rounding of the spare).
double gasdev(void);
// Gamma deviate with density ~ x^(a-1) exp(-b x) (shape a, rate b);
// 0.0 without drawing when a <= 0 or b <= 0.
double rgamma(double a, double b);

// --- Helpers and log densities --------------------------------------------
// exp(x) clamped: 1e300 above 302, 0.0 below -302.
double exponen(double x);
// ln Gamma(xx), xx > 0.
double gammaln(double xx);
// ln(1 / B(alpha, beta)).
double betafn(double alpha, double beta);
// log Beta(alpha, beta) density at pi in (0, 1).
double betapdf(double pi, double alpha, double beta);
// log normal density at dat with mean mu and precision prec (1 / variance);
// uses the constant 0.918938533 for ln(2 pi) / 2. norma1 is the same formula.
double norma(double dat, double mu, double prec);
double norma1(double dat, double mu, double prec);
// log gamma density (shape alpha, rate lambda) at dat.
double gammadens(double dat, double alpha, double lambda);
// log gamma kernel (alpha - 1) ln dat - lambda dat, without normalising terms.
double gammadens1(double dat, double alpha, double lambda);
