// Non-negative least squares for the catchment-weight fit: min ||A w - b||
// over w >= 0 by projected gradient descent with alternating Barzilai-Borwein
// step lengths and a non-monotone sufficient-decrease test that shrinks the
// step scale (Kim, Sra & Dhillon's projected BB method).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "detrital.h"
#include "out_of_memory.h"

namespace nsNNLS {

// ---- vector ------------------------------------------------------------------------

vector::vector(size_t n)
    : size(n), data(static_cast<double*>(std::calloc(n > 0 ? n : 1, sizeof(double)))), external(false)
{
    if (data == nullptr) {
        ThrowOutOfMemory("nnls vector");
    }
}

vector::vector(size_t n, double* ext) : size(n), data(ext), external(true) {}

vector::~vector()
{
    if (!external) std::free(data);
}

void vector::zeroOut()
{
    std::memset(data, 0, sizeof(double) * size);
}

double vector::ddot(const vector* v) const
{
    double s = 0.0;
    for (size_t i = 0; i < size; i++) s += data[i] * v->data[i];
    return s;
}

double vector::norm2() const
{
    return std::sqrt(ddot(this));
}

void vector::add(const vector* v)
{
    for (size_t i = 0; i < size; i++) data[i] += v->data[i];
}

void vector::sub(const vector* v)
{
    for (size_t i = 0; i < size; i++) data[i] -= v->data[i];
}

void vector::copy(const vector* v)
{
    for (size_t i = 0; i < size; i++) data[i] = v->data[i];
}

void vector::scalePlusAdd(double a, const vector* v)
{
    for (size_t i = 0; i < size; i++) data[i] += a * v->data[i];
}

// ---- denseMatrix -------------------------------------------------------------------

denseMatrix::denseMatrix(size_t m, size_t n)
{
    allocate(m, n);
}

denseMatrix::~denseMatrix()
{
    std::free(data);
}

void denseMatrix::allocate(size_t m, size_t n)
{
    std::free(data);
    setsize(m, n);
    size = m * n;
    memory = size * sizeof(double);
    data = static_cast<double*>(std::calloc(size > 0 ? size : 1, sizeof(double)));
    if (data == nullptr) {
        ThrowOutOfMemory("nnls matrix");
    }
}

int denseMatrix::load(const char*, bool)
{
    const size_t m = In_NdataDet > 0 ? static_cast<size_t>(In_NdataDet) : 0;
    const size_t n = In_N_Hypsometry > 0 ? static_cast<size_t>(In_N_Hypsometry) : 0;
    allocate(m, n);
    if (Ain == nullptr) return 0;
    for (size_t i = 0; i < m; i++)
        for (size_t j = 0; j < n; j++) data[i * n + j] = Ain[i][j];
    return 0;
}

int denseMatrix::apply(double (*fn)(double))
{
    for (size_t k = 0; k < size; k++) data[k] = fn(data[k]);
    return 0;
}

int denseMatrix::scale(double s)
{
    for (size_t k = 0; k < size; k++) data[k] *= s;
    return 0;
}

int denseMatrix::add_const(double c)
{
    for (size_t k = 0; k < size; k++) data[k] += c;
    return 0;
}

int denseMatrix::dot(bool transposed, const vector* x, vector* r) const
{
    r->zeroOut();
    double* out = r->getData();
    for (size_t i = 0; i < M; i++) {
        const double* row = data + i * N;
        if (transposed) {
            const double xi = x->get(i);
            for (size_t j = 0; j < N; j++) out[j] += row[j] * xi;
        } else {
            double s = 0.0;
            for (size_t j = 0; j < N; j++) s += row[j] * x->get(j);
            out[i] = s;
        }
    }
    return 0;
}

// ---- nnls ---------------------------------------------------------------------------

nnls::nnls(matrix* Ain_, vector* b_, int maxit_) : A(Ain_), b(b_), maxit(maxit_) {}

nnls::~nnls()
{
    cleanUp();
}

void nnls::setStart(const double* x0)
{
    const size_t n = A->ncols();
    std::free(start);
    start = static_cast<double*>(std::calloc(n > 0 ? n : 1, sizeof(double)));
    if (start == nullptr) {
        ThrowOutOfMemory("nnls start");
    }
    if (x0 != nullptr) std::memcpy(start, x0, sizeof(double) * n);
}

void nnls::cleanUp()
{
    delete x;
    delete oldx;
    delete g;
    delete oldg;
    delete xdelta;
    delete gdelta;
    delete refx;
    delete ax;
    std::free(fset);
    std::free(out.obj);
    std::free(start);
    x = oldx = g = oldg = xdelta = gdelta = refx = ax = nullptr;
    fset = nullptr;
    out.obj = nullptr;
    start = nullptr;
    fssize = 0;
}

double nnls::computeObjective()
{
    A->dot(false, x, ax);
    ax->sub(b);
    return ax->norm2();
}

void nnls::computeGradient()
{
    A->dot(true, ax, g);
}

void nnls::initialize()
{
    const size_t n = A->ncols();
    const size_t m = A->nrows();
    x = new vector(n);
    g = new vector(n);
    refx = new vector(n);
    oldx = new vector(n);
    oldg = new vector(n);
    xdelta = new vector(n);
    gdelta = new vector(n);
    ax = new vector(m);
    fset = static_cast<size_t*>(std::calloc(n > 0 ? n : 1, sizeof(size_t)));
    out.obj = static_cast<double*>(std::calloc(static_cast<size_t>(std::max(maxit, 0)) + 1, sizeof(double)));
    if (fset == nullptr || out.obj == nullptr) {
        ThrowOutOfMemory("nnls state");
    }
    fssize = 0;
    if (start != nullptr)
        for (size_t i = 0; i < n; i++) x->set(i, start[i]);
    // Gradient at the origin (oldx = 0): -A^T b.
    A->dot(true, b, oldg);
    for (size_t i = 0; i < n; i++) oldg->set(i, -oldg->get(i));
    out.mI = computeObjective();
    out.mF = out.mI;
    computeGradient();
    refx->copy(x);
}

int nnls::checkTermination()
{
    int code = 0;
    if (out.iter >= maxit) code = 1;
    double npg = 0.0;
    size_t f = 0;
    for (size_t i = 0; i < x->length(); i++) {
        if (f < fssize && fset[f] == i) {  // fixed in the previous iteration
            f++;
            continue;
        }
        npg = std::max(npg, std::fabs(g->get(i)));
    }
    out.npg = npg;
    if (npg < pgtol) code = 2;
    return code;
}

void nnls::findFixedSet()
{
    fssize = 0;
    for (size_t i = 0; i < x->length(); i++)
        if (x->get(i) == 0.0 && g->get(i) > 0.0) fset[fssize++] = i;
}

double nnls::stepLength()
{
    double num, den;
    if (out.iter % 2 == 1) {
        num = xdelta->ddot(xdelta);
        den = xdelta->ddot(gdelta);
    } else {
        num = xdelta->ddot(gdelta);
        den = gdelta->ddot(gdelta);
    }
    // A zero numerator means no step; a zero denominator with a non-zero
    // numerator would be an unbounded step, so it takes none either.
    if (num == 0.0 || den == 0.0) return 0.0;
    return beta * num / den;
}

int nnls::optimize()
{
    if (x == nullptr) initialize();
    const size_t n = x->length();
    for (;;) {
        out.iter += 1;
        const int code = checkTermination();
        findFixedSet();

        for (size_t i = 0; i < n; i++) {
            xdelta->set(i, x->get(i) - oldx->get(i));
            gdelta->set(i, g->get(i) - oldg->get(i));
        }
        for (size_t f = 0; f < fssize; f++) {
            xdelta->set(fset[f], 0.0);
            gdelta->set(fset[f], 0.0);
        }
        oldx->copy(x);
        oldg->copy(g);

        const double t = stepLength();
        x->scalePlusAdd(-t, g);
        for (size_t i = 0; i < n; i++)
            if (x->get(i) < 0.0) x->set(i, 0.0);

        const double f = computeObjective();
        out.mF = f;
        if (out.iter <= maxit) out.obj[out.iter] = f;
        computeGradient();

        if (out.iter > 0 && out.iter % M == 0 && out.iter <= maxit) {
            double d = 0.0;
            for (size_t i = 0; i < n; i++) d += g->get(i) * (refx->get(i) - x->get(i));
            d *= sigma;
            if (out.obj[out.iter - M] - out.obj[out.iter] - d < 0.0)
                beta *= decay;
            else
                refx->copy(x);
        }
        if (code != 0) break;
    }
    return 0;
}

}  // namespace nsNNLS

namespace {

nsNNLS::matrix* load(const char* name, char kind)
{
    (void)kind;  // the fit always asks for a dense matrix read as text
    nsNNLS::denseMatrix* A = new nsNNLS::denseMatrix();
    A->load(name, false);
    return A;
}

nsNNLS::vector* load_vector(const char*, size_t m, char)
{
    nsNNLS::vector* b = new nsNNLS::vector(m);
    if (bin != nullptr)
        for (size_t i = 0; i < m; i++) b->set(i, bin[i]);
    return b;
}

}  // namespace

void kmain(int* n, double* answer_, double* mI, double* mF, int* its)
{
    nsNNLS::matrix* A = load("detrital", 'd');
    nsNNLS::vector* b = load_vector("detrital", A->nrows(), 'd');
    nsNNLS::nnls* solver = new nsNNLS::nnls(A, b, 501);
    const size_t cols = A->ncols();
    double start[MAXHYPSO] = {};
    const size_t kept = std::min(cols, static_cast<size_t>(MAXHYPSO));
    if (xinitial != nullptr)
        for (size_t i = 0; i < kept; i++) start[i] = xinitial[i];
    solver->setStart(cols <= static_cast<size_t>(MAXHYPSO) ? start : nullptr);
    solver->optimize();
    *mI = solver->output().mI;
    *mF = solver->output().mF;
    *its = solver->output().iter;
    nsNNLS::vector* x = solver->getSolution();
    *n = static_cast<int>(x->length());
    for (int i = 0; i < *n; i++) answer_[i] = x->get(static_cast<size_t>(i));
    solver->cleanUp();
    delete solver;
    delete A;
    delete b;
}
