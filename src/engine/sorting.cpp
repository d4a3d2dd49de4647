#include "sorting.h"

#include <cstdio>

namespace {

// Classic 1-based heap sort (Williams 1964, Floyd's sift-down). above(x, y)
// says that x belongs nearer the top of the heap than y: a heap with the
// largest on top gives ascending order, one with the smallest descending. Carry moves the companion arrays: hold(i)
// keeps element i aside, move(to, from) copies, put(i) stores what was held.
template <class Key, class Above, class Carry>
void heap_sort(int n, Key* ra, Above above, Carry& carry)
{
    if (n < 2)
        return;
    int l = (n >> 1) + 1;
    int ir = n;
    for (;;) {
        Key rra;
        if (l > 1) {
            // Building the heap.
            --l;
            rra = ra[l];
            carry.hold(l);
        } else {
            // Moving the heap's top to the sorted tail.
            rra = ra[ir];
            carry.hold(ir);
            ra[ir] = ra[1];
            carry.move(ir, 1);
            if (--ir == 1) {
                ra[1] = rra;
                carry.put(1);
                break;
            }
        }
        int i = l;
        int j = l + l;
        while (j <= ir) {
            if (j < ir && above(ra[j + 1], ra[j]))
                j++;
            if (above(ra[j], rra)) {
                ra[i] = ra[j];
                carry.move(i, j);
                i = j;
                j <<= 1;
            } else {
                j = ir + 1;
            }
        }
        ra[i] = rra;
        carry.put(i);
    }
}

struct Larger {
    template <class T>
    bool operator()(T top, T below) const { return below < top; }
};

struct Smaller {
    template <class T>
    bool operator()(T top, T below) const { return top < below; }
};

struct NoCarry {
    void hold(int) {}
    void move(int, int) {}
    void put(int) {}
};

// One carried array; Next chains further ones.
template <class T, class Next = NoCarry>
struct Carried {
    T* a;
    Next next;
    T held;
    void hold(int i)
    {
        held = a[i];
        next.hold(i);
    }
    void move(int to, int from)
    {
        a[to] = a[from];
        next.move(to, from);
    }
    void put(int i)
    {
        a[i] = held;
        next.put(i);
    }
};

template <class T>
Carried<T> carry(T* a)
{
    return Carried<T>{a, NoCarry(), T()};
}

template <class T, class Next>
Carried<T, Next> carry(T* a, Next next)
{
    return Carried<T, Next>{a, next, T()};
}

} // namespace

void sort4D(int n, double* ra, double* rb, float* rc, int* itt)
{
    auto carried = carry(rb, carry(rc, carry(itt)));
    heap_sort(n, ra, Smaller(), carried);
}

void sort4R(int n, double* ra, double* rb, double* rc, double* itt)
{
    auto carried = carry(rb, carry(rc, carry(itt)));
    heap_sort(n, ra, Smaller(), carried);
}

void piksrt(int n, float* arr)
{
    for (int j = 1; j < n; j++) {
        const float a = arr[j];
        int i = j - 1;
        while (i >= 0 && arr[i] > a) {
            arr[i + 1] = arr[i];
            i--;
        }
        arr[i + 1] = a;
    }
}

void sortF(int n, float* ra)
{
    NoCarry none;
    heap_sort(n, ra, Larger(), none);
}

void sort(int n, double* ra)
{
    NoCarry none;
    heap_sort(n, ra, Larger(), none);
}

void sort2(int n, double* ra, int* rb)
{
    auto carried = carry(rb);
    heap_sort(n, ra, Smaller(), carried);
}

void sort2R(int n, double* ra, double* rb)
{
    auto carried = carry(rb);
    heap_sort(n, ra, Smaller(), carried);
}

void sort3D(int n, double* ra, double* rb, double* rc)
{
    for (int i = 1; i <= n; i++)
        std::printf("In %d %lf %lf %f\n", i, ra[i], rb[i], rc[i]);
    auto carried = carry(rb, carry(rc));
    heap_sort(n, ra, Smaller(), carried);
}
