#pragma once
// A value refused against a bound is printed with as many significant digits
// as it takes for the two to read differently: with six, "1e+09 is above
// 1e+09" would hide why 1000000001 was refused.

// The significant digits (6 to 17) at which value and bound print apart as
// %g does; 6 when they are equal or print apart already.
int DigitsToTellApart(double value, double bound);
