#pragma once
// The user's file of single-grain ages and its reader.
//
// The file is a title line followed by numbers separated by any white space:
// the depth; NConstraints, NLengths, NCounts, zeta, rhod, Nd; one constraint
// of four numbers; one present-day constraint of two numbers; NCounts grain
// records (age, error, Ns, Ni, composition, identifier); NLengths track
// records (length, angle, identifier). Anything after the last record is
// ignored.
//
// The reader fills the samplers' data (R1, xx, err, sorted by age) and the
// export's sample globals (skew_mixture.h), and writes the ages and errors in
// file order to the working copy ".tessalyndata.txt" in the run directory.

#include <vector>

#include "skew_mixture.h"

// Grain ages and errors, sorted by age together with the other grain arrays;
// one entry per grain of the loaded file.
extern std::vector<float> NewAge;
extern std::vector<float> NewAgeError;

// Results of myreader besides the number of grains.
enum {
    MYREADER_MALFORMED = -1,       // the data file is unreadable or malformed
    MYREADER_NO_WORKING_COPY = -2  // the working copy could not be written
};
// Why the last call of myreader failed: for a malformed file the file, the
// line and the item ("<file>, line 7: the age of grain 3 of 10 ..."), for the
// working copy its name and the system's reason. Empty after a successful load.
extern char myreaderMessage[1024];

// Reads data file p (UTF-8 path) and writes the working copy into directory
// (its first dirlength characters, ending in the separator). Returns the
// number of grains, or one of the MYREADER_ codes; after a failure every
// global is as it was before the call. When memory runs out it throws
// std::bad_alloc, the globals then unchanged as well.
int myreader(const char* p, int dirlength, char* directory);

// Exchange sorts by ascending key (array1, a1), applying every exchange to the
// companion arrays; equal keys are never exchanged with each other directly.
void sort_array(double* array1, double* array2, int len);
void sort_array6(float* a1, float* a2, float* a3, float* a4, float* a5, int* a6, int len);
