#pragma once
// Sorting routines. The heap sorts work on elements 1..n of their arrays
// (element 0 is neither read nor written) and do nothing for n < 2; arrays
// named after the key move their elements with the keys. Heap sort is not
// stable: equal keys end in the order the heap leaves them.

// Descending by ra, carrying rb, rc and itt.
void sort4D(int n, double* ra, double* rb, float* rc, int* itt);
// Descending by ra, carrying rb, rc and itt.
void sort4R(int n, double* ra, double* rb, double* rc, double* itt);

// arr[0..n-1] ascending by straight insertion; equal values keep their order.
void piksrt(int n, float* arr);

// Ascending.
void sortF(int n, float* ra);
void sort(int n, double* ra);

// Descending by ra, carrying rb.
void sort2(int n, double* ra, int* rb);
void sort2R(int n, double* ra, double* rb);

// Prints "In i ra rb rc" for i = 1..n to standard output, then sorts
// descending by ra carrying rb and rc.
void sort3D(int n, double* ra, double* rb, double* rc);
