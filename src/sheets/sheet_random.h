#pragma once
// Pseudo-random integers 0 .. 32767 (the range of the C runtime's rand) for
// the sheets' searches and draws. Each operation starts its own generator
// from a fixed seed, so repeating an operation on the same data gives the
// same result.

#include <random>

class SheetRandom
{
public:
    explicit SheetRandom(unsigned seed = 20011u) : engine(seed) {}
    int next() { return int(engine() % 32768u); }
    // next() / 32767: a uniform number in [0, 1].
    double unit() { return next() / 32767.0; }

private:
    std::minstd_rand engine;
};
