#pragma once
// The thermal-history prior: the globals in which the sampler keeps its
// history points and the prior's fixed points, rate limit and offsets, and
// the two readers of the prior file "MTdata.txt" in the working directory.
//
// The history has ntime + 1 points, index 0 the oldest and index ntime the
// present-day point at time 0.

// Capacities.
// Fixed points: the general box, five constraint boxes and the present day can
// all be fixed at once (the prior dialog writes five boxes and a fixed
// present-day temperature as a matter of course).
constexpr int PRIOR_MAX_FIXED = 7;        // fixed points (rtime_fixed ...)
constexpr int PRIOR_BASE_POINTS = 55;     // entries of the history arrays as first allocated
constexpr int PRIOR_REALLOC_COUNT = 50;   // a point count above this grows the arrays ...
constexpr int PRIOR_REALLOC_EXTRA = 55;   // ... to count + this many entries

// History points (entries 0..ntime).
extern int ntime;       // index of the present-day (last) point
extern double* timee;   // time of each point (Ma)
extern double* etime;   // its half-range; zero or negative marks a fixed point
extern double* temp;    // temperature of each point (deg C)
extern double* etemp;   // its half-range; zero or negative marks a fixed point
extern int* ttfixed;    // index into the fixed-point tables, or -1 for a free box
extern int prior_capacity;  // entries currently allocated in the arrays above

// The run state's per-point temperature offsets (float*, defined with the run
// state). The prior readers write offset[0..ntime] and grow it together with
// the arrays above, so it must come from calloc/realloc and be released with
// ReleasePriorArrays (never on its own).
extern float* offset;

// Fixed constraint points (entries 0..rnfixed-1).
extern int rnfixed;
extern float rtime_fixed[PRIOR_MAX_FIXED];      // centre time (Ma)
extern float rtime_err_fixed[PRIOR_MAX_FIXED];  // time half-width (absolute value)
extern float rtemp_fixed[PRIOR_MAX_FIXED];      // centre temperature (deg C)
extern float rtemp_err_fixed[PRIOR_MAX_FIXED];  // temperature half-width (absolute value)

// Offsets between the samples of a profile.
extern float offmin, offmax;    // offset range of the points before the present
extern float poffmin, poffmax;  // offset range of the present-day point
extern int joffset;             // offset switch as read (1 = one offset shared by all points)
extern int NFIX;                // copy of joffset; the sampler turns it into -1 or ntime

// Rate limit of the box form.
extern double MaxdTdt;       // largest heating or cooling rate (deg C/Ma)
extern int NoReheat;         // 1 forbids reheating
extern float RateTolerance;  // temperature step (deg C) a rate breach must exceed; 0 = off

// 1: the present-day temperature is the history's last point, drawn from the
// prior's present-day range; 0: the sample files fix each sample's present-day
// temperature and the prior's present-day range is taken as 0. 0 before any set-up.
extern int FixPresTemp;

// Span of the thermal-history model (Ma). The box reader sets it to the
// general box's time centre plus twice its half-width, truncated and rounded
// up to a multiple of 5.
extern double TimeMax;

// Allocates the history arrays (timee, etime, temp, etemp, ttfixed and the run
// state's offset, rtime, rtemp, rtime_store, rtemp_store, offset_store) with
// `entries` zeroed entries each (at least
// PRIOR_BASE_POINTS), or grows them to that size keeping their contents; it
// never shrinks them. The set-up calls it with PRIOR_BASE_POINTS when it
// allocates the run state; the readers call it themselves when the file's
// count needs more room or nothing is allocated yet. Returns 0; when memory
// cannot be had it prints " Out of memory : " and the array's name and throws
// std::bad_alloc, as every engine allocation does (out_of_memory.h).
// The forward models' own buffers (hetime, hetemp, ketchtime, ketchtemp) keep
// their own size.
int AllocatePriorArrays(int entries);

// Frees the history arrays (offset and the working history included) and sets
// them to null; safe to
// call when nothing is allocated.
void ReleasePriorArrays();

// Reads the box form of myfoo + "MTdata.txt" into the globals above (uses
// ndata_sets and FixPresTemp). Prints its values to standard output.
// Returns 0 on success; on a missing, truncated or malformed file, or a count
// past the capacity, returns 1 with PriorFileMessage naming the file and line
// (also printed), and nothing is written past an array.
int Get_TTData();

// Reads the single-path form of myfoo + "MTdata.txt" (uses ndata_sets); the
// points come back in decreasing time, the last at time 0. Same status and
// message as Get_TTData.
int Get_TTDataSYN();

// The message of the last failed read, "" after a successful one.
extern char PriorFileMessage[1200];
