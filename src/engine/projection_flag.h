#pragma once
// The projection flag that a sample's lengths carry (the length sheet's
// working file, the sample data file, the run): whether the lengths are to
// be taken as projected onto the c axis, and whether their rows carry the
// c-axis angle. Of the lengths' flags only 1 makes the run project them;
// 1 and -1 say that a second field of a track row is its angle, 2 and 0
// that it is its composition.
//   1  projected, with angles       -1  not projected, with angles
//   2  projected already, no angles  0  not projected, no angles

inline int ProjectionFlag(bool projected, bool angles)
{
    if (angles)
        return projected ? 1 : -1;
    return projected ? 2 : 0;
}

inline bool ProjectionFlagCarriesAngles(int flag) { return flag == 1 || flag == -1; }

// Projection chosen: the box that says so is ticked.
inline bool ProjectionFlagChosen(int flag) { return flag == 1 || flag == 2; }
