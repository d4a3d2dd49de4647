// Non-negative least squares for the catchment-weight fit: min ||A w - b||
// over w >= 0, solved exactly by Lawson and Hanson's active-set method
// (Solving Least Squares Problems, 1974, chapter 23). The fit has one column
// per hypsometric elevation (a few, at most 51) and some hundreds of rows, so
// the method's small dense solves cost less than the many matrix products of
// an iterative solver, and its answer does not hang on a stop test.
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

namespace {

// The optimality test w_j <= tol is relative to the problem's own scale
// (largest column norm times ||b||), so that the fit stops at the same
// solution whether the columns sum to 1 or to 1e6; 1e-10 lies far above the
// rounding of A^T (b - A x) and far below any weight that matters.
constexpr double kDualTolerance = 1e-10;
// A pivot below this fraction of the largest diagonal of A^T A marks a
// column that depends on the passive ones.
constexpr double kPivotTolerance = 1e-14;

}  // namespace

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
    for (vector** v : {&x, &z, &ax, &w, &atb, &gram, &work, &rhs, &dense}) {
        delete *v;
        *v = nullptr;
    }
    std::free(passive);
    std::free(refused);
    std::free(order);
    std::free(start);
    passive = refused = nullptr;
    order = nullptr;
    entries = nullptr;
    start = nullptr;
}

double nnls::residualNorm(const vector* v)
{
    A->dot(false, v, ax);
    ax->sub(b);
    return ax->norm2();
}

// From the normal equations: its rounding, about 1e-16 of the largest
// column norm times ||b||, lies far below the stop test's tolerance.
void nnls::dual()
{
    const size_t n = x->length();
    const double* G = gram->getData();
    for (size_t j = 0; j < n; j++) {
        double v = atb->get(j);
        for (size_t k = 0; k < n; k++) v -= G[j * n + k] * x->get(k);
        w->set(j, v);
    }
}

void nnls::initialize()
{
    const size_t n = A->ncols();
    const size_t m = A->nrows();
    x = new vector(n);
    z = new vector(n);
    w = new vector(n);
    atb = new vector(n);
    rhs = new vector(n);
    gram = new vector(n * n);
    work = new vector(n * n);
    ax = new vector(m);
    passive = static_cast<bool*>(std::calloc(n > 0 ? n : 1, sizeof(bool)));
    refused = static_cast<bool*>(std::calloc(n > 0 ? n : 1, sizeof(bool)));
    order = static_cast<size_t*>(std::calloc(n > 0 ? n : 1, sizeof(size_t)));
    if (passive == nullptr || refused == nullptr || order == nullptr) {
        ThrowOutOfMemory("nnls state");
    }
    useEntries();
    A->dot(true, b, atb);
    formGram();
    if (start != nullptr) {
        vector from(n, start);
        out.mI = residualNorm(&from);
    } else {
        out.mI = b->norm2();
    }
}

// The products run over A's entries without a call per entry: in place when
// A keeps them row-major, else in a copy.
void nnls::useEntries()
{
    entries = A->rowMajor();
    if (entries != nullptr) return;
    const size_t n = A->ncols(), m = A->nrows();
    dense = new vector(m * n);
    for (size_t i = 0; i < m; i++)
        for (size_t j = 0; j < n; j++) dense->set(i * n + j, A->get(i, j));
    entries = dense->getData();
}

// G = A^T A, one row of A at a time (the upper triangle, then mirrored).
void nnls::formGram()
{
    const size_t n = A->ncols(), m = A->nrows();
    double* G = gram->getData();
    for (size_t i = 0; i < m; i++) {
        const double* row = entries + i * n;
        for (size_t j = 0; j < n; j++) {
            const double aij = row[j];
            if (aij == 0.0) continue;
            for (size_t k = j; k < n; k++) G[j * n + k] += aij * row[k];
        }
    }
    for (size_t j = 0; j < n; j++)
        for (size_t k = 0; k < j; k++) G[j * n + k] = G[k * n + j];
}

size_t nnls::enteringColumn(double tol) const
{
    const size_t n = x->length();
    size_t best = n;
    double most = tol;
    for (size_t j = 0; j < n; j++) {
        if (passive[j] || refused[j]) continue;
        if (w->get(j) > most) {
            most = w->get(j);
            best = j;
        }
    }
    return best;
}

size_t nnls::collectPassive()
{
    size_t p = 0;
    for (size_t j = 0; j < x->length(); j++)
        if (passive[j]) order[p++] = j;
    return p;
}

bool nnls::factorPassive(size_t p)
{
    const size_t n = x->length();
    const double* G = gram->getData();
    double* L = work->getData();
    double largest = 0.0;
    for (size_t j = 0; j < n; j++) largest = std::max(largest, G[j * n + j]);
    for (size_t r = 0; r < p; r++)
        for (size_t c = 0; c < p; c++) L[r * p + c] = G[order[r] * n + order[c]];
    for (size_t c = 0; c < p; c++) {
        double d = L[c * p + c];
        for (size_t k = 0; k < c; k++) d -= L[c * p + k] * L[c * p + k];
        if (!(d > kPivotTolerance * largest)) return false;
        const double pivot = std::sqrt(d);
        L[c * p + c] = pivot;
        for (size_t r = c + 1; r < p; r++) {
            double v = L[r * p + c];
            for (size_t k = 0; k < c; k++) v -= L[r * p + k] * L[c * p + k];
            L[r * p + c] = v / pivot;
        }
    }
    return true;
}

void nnls::solveFactored(size_t p)
{
    const double* L = work->getData();
    double* y = rhs->getData();
    for (size_t r = 0; r < p; r++) {
        double v = y[r];
        for (size_t k = 0; k < r; k++) v -= L[r * p + k] * y[k];
        y[r] = v / L[r * p + r];
    }
    for (size_t r = p; r-- > 0;) {
        double v = y[r];
        for (size_t k = r + 1; k < p; k++) v -= L[k * p + r] * y[k];
        y[r] = v / L[r * p + r];
    }
}

// The normal equations of the passive columns, then one step of refinement
// on the residual of A itself, which recovers the digits that forming A^T A
// loses on nearly parallel columns.
bool nnls::solvePassive()
{
    const size_t p = collectPassive();
    if (!factorPassive(p)) return false;
    z->zeroOut();
    for (size_t r = 0; r < p; r++) rhs->set(r, atb->get(order[r]));
    solveFactored(p);
    for (size_t r = 0; r < p; r++) z->set(order[r], rhs->get(r));
    refinePassive(p);
    return true;
}

// z_P += (A_P^T A_P)^-1 A_P^T (b - A_P z_P), the residual in one pass over the rows.
void nnls::refinePassive(size_t p)
{
    const size_t n = x->length();
    rhs->zeroOut();
    for (size_t i = 0; i < A->nrows(); i++) {
        const double* row = entries + i * n;
        double ri = b->get(i);
        for (size_t r = 0; r < p; r++) ri -= row[order[r]] * z->get(order[r]);
        for (size_t r = 0; r < p; r++) rhs->set(r, rhs->get(r) + row[order[r]] * ri);
    }
    solveFactored(p);
    for (size_t r = 0; r < p; r++) z->set(order[r], z->get(order[r]) + rhs->get(r));
}

bool nnls::passiveAllPositive() const
{
    for (size_t j = 0; j < x->length(); j++)
        if (passive[j] && !(z->get(j) > 0.0)) return false;
    return true;
}

void nnls::stepTowardsZ()
{
    const size_t n = x->length();
    double alpha = 1.0;
    size_t binding = n;
    for (size_t j = 0; j < n; j++) {
        if (!passive[j] || z->get(j) > 0.0) continue;
        const double a = x->get(j) / (x->get(j) - z->get(j));
        if (a < alpha || binding == n) {
            alpha = a;
            binding = j;
        }
    }
    for (size_t j = 0; j < n; j++) {
        if (!passive[j]) continue;
        const double v = x->get(j) + alpha * (z->get(j) - x->get(j));
        x->set(j, v > 0.0 && j != binding ? v : 0.0);
        if (x->get(j) == 0.0) passive[j] = false;
    }
}

double nnls::stopTolerance() const
{
    const size_t n = x->length();
    double widest = 0.0;
    for (size_t j = 0; j < n; j++) widest = std::max(widest, std::sqrt(gram->get(j * n + j)));
    return kDualTolerance * widest * b->norm2();
}

// Column `entering` joins the passive set; x moves to the least squares over
// that set, stepping back to the boundary (and dropping the columns that
// reach it) while some passive weight would be negative. A column that
// cannot enter (it depends on the passive ones, or rounding leaves it no
// positive weight) is set aside until x moves.
void nnls::enter(size_t entering)
{
    const size_t n = x->length();
    passive[entering] = true;
    for (bool first = true;; first = false) {
        if (!solvePassive() || (first && !(z->get(entering) > 0.0))) {
            passive[entering] = false;
            refused[entering] = true;
            return;
        }
        std::fill(refused, refused + n, false);
        if (passiveAllPositive()) {
            x->copy(z);
            return;
        }
        stepTowardsZ();
    }
}

int nnls::optimize()
{
    if (x == nullptr) initialize();
    const size_t n = x->length();
    const double tol = stopTolerance();
    for (;;) {
        out.iter += 1;
        dual();
        const size_t entering = enteringColumn(tol);
        if (entering == n || out.iter >= maxit) break;
        enter(entering);
    }
    out.mF = residualNorm(x);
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
