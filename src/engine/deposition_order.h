#pragma once
// The deposition times of a run's samples. A sample with a deposition box
// (a box line in its file) is deposited within that box, and after every
// such sample listed below it: the run lists its samples from the highest
// down, so the boxed samples' times grow with the data set's index. A sample
// without a box has no deposition of its own (time 0): it takes no part in
// that order, never bounds another's time and is never given one.
//
// The new run's draw, the start check and the deposition-time move all ask
// here, so that they keep one order.

#include <string>

// Data set s has a deposition box.
bool HasDepositionBox(int s);

// The times data set s's box allows (Ma): centre -+ its error, never
// younger than the present.
double DepositionBoxYoungest(int s);
double DepositionBoxOldest(int s);

// The nearest data set above s (lower index) and below s (higher index)
// with a deposition box; -1 when there is none.
int BoxedSetAbove(int s);
int BoxedSetBelow(int s);

// The boxed set at or below s whose box ends youngest: no deposition time
// of s or of a boxed set between may be older than that box's oldest time
// (-1 when s has no box).
int YoungestEndingBoxFrom(int s);

// The times boxed set s may take with the boxed set above it placed as it
// is: within its box, no younger than the set above, no older than any box
// below lets it be. Empty (lo > hi) only when the boxes cannot be ordered.
void DepositionTimeWindow(int s, double* lo, double* hi);

// Where the box of data set s is written: "<file>, line <n>" ("sample <s+1>"
// for a set the last set-up did not read).
std::string DepositionBoxPlace(int s);

// The first two boxed sets whose boxes no order of their times can satisfy
// (the box above lies wholly older than the box below it): true with their
// indices, false when every pair can be ordered.
bool UnorderableDepositionBoxes(int* above, int* below);

// Why the boxes cannot be ordered, naming both files and lines ("" when
// they can).
std::string UnorderableBoxesText(void);

// A new run's drawn deposition times put in order: the boxed sets' times are
// sorted over the boxed sets by index; a time that its own box or the order
// does not then allow is drawn again (draw gives a uniform on [0, 1)) inside
// the window its box and the times placed before it leave it, no older than
// any box below lets it be. Sets without a box keep time 0. Does nothing
// when the boxes cannot be ordered. Returns one line per time drawn again.
std::string OrderNewRunDepositionTimes(float (*draw)(void));
