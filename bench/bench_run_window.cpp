// A whole run from the main window's Run action on the example sample
// (burn-in 2000, post-burn-in 5000, thinning 1), with the progress dialog on
// an offscreen display. Reports the sampler's iterations per second of
// processor time for the whole action, and the share of that time spent
// outside the sampler: the progress hook (dialog updates, event processing)
// and the action's own work before and after the run (set-up, report, run
// file, copies, menus).
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "mainwindow.h"
#include "mcmcdialog.h"
#include "track_mcmc_fix.h"
#include "user_prompts.h"

namespace {

constexpr int kBurnin = 2000;
constexpr int kPostBurnin = 5000;

// Every question of the run (the saved-output notice) is answered at once.
class SilentPrompts : public UserPrompts
{
public:
    Button information(QWidget *, const QString &, const QString &, Buttons, Button) override
    {
        return QMessageBox::Ok;
    }
    Button warning(QWidget *, const QString &, const QString &text, Buttons, Button) override
    {
        std::fprintf(stderr, "warning: %s\n", qPrintable(text));
        return QMessageBox::Ok;
    }
};

double processorSeconds()
{
    return double(std::clock()) / CLOCKS_PER_SEC;
}

double hookSeconds = 0;
int (*windowHook)(int) = nullptr;

// The hook is timed by the steady clock: reading the processor clock costs
// more than the hook itself does at most iterations. The hook does not wait,
// so its elapsed time is its processor time (or more, on a busy machine).
int timedHook(int i)
{
    const auto start = std::chrono::steady_clock::now();
    const int result = windowHook(i);
    hookSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

void callSampler(const SamplerArguments &a)
{
    trackmcmc(a.FixTt, a.RERUN, a.BURN, a.M, a.ITHIN, a.sigtime, a.sigtemp, a.sigoffset, a.TSCALE, a.OFFSCALE,
              a.FTscale, a.MHescale, a.VRscale, a.GaussianProposal, a.RejectComplex);
}

bool copy(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

void BM_RunActionOnExampleSample(benchmark::State &state)
{
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    SilentPrompts prompts;
    setPrompts(&prompts);
    MainWindow w;
    QDir(work.path()).mkpath("data");
    const QString examples = EXAMPLES_DIR;
    if (!copy(examples + "/apatite_ft_sample.txt", work.path() + "/data/apatite_ft_sample.txt") ||
        !copy(examples + "/MTdata.txt", work.path() + "/MTdata.txt")) {
        state.SkipWithError("cannot prepare the run's inputs");
        return;
    }
    QFile list(work.path() + "/TRACKMCMCFILES.txt");
    list.open(QIODevice::WriteOnly);
    list.write("data/apatite_ft_sample.txt\n");
    list.close();

    w.show();
    w.SMCMCDialog();
    w.MyMCMCDialog->BurninlineEdit->setText(QString::number(kBurnin));
    w.MyMCMCDialog->PostBurninlineEdit->setText(QString::number(kPostBurnin));
    w.MyMCMCDialog->ThinninglineEdit->setText("1");

    // The progress hook's own time, taken call by call inside the sampler,
    // and the sampler's time with the hook in it.
    double samplerSeconds = 0;
    w.runSampler = [&samplerSeconds](const SamplerArguments &a) {
        windowHook = fDialog;
        fDialog = timedHook;
        const double start = processorSeconds();
        callSampler(a);
        samplerSeconds += processorSeconds() - start;
    };

    double totalSeconds = 0;
    double setUpAndSaveSeconds = 0;
    hookSeconds = 0;
    for (auto _ : state) {
        const double start = processorSeconds();
        w.RunAction->trigger();
        totalSeconds += processorSeconds() - start;
        setUpAndSaveSeconds += w.lastRunTimings.setUp + w.lastRunTimings.save;
    }
    const double runs = double(state.iterations());
    const double ownSampler = samplerSeconds - hookSeconds;
    state.counters["iterations_per_cpu_second"] = runs * (kBurnin + kPostBurnin) / totalSeconds;
    // Outside the sampler: the progress hook, the windows, the engine's
    // set-up of the run state, the report, the run file and saved copies.
    state.counters["outside_sampler_percent"] = 100.0 * (totalSeconds - ownSampler) / totalSeconds;
    // The window's part of it: the progress hook (bar and event processing),
    // the dialogs, the log and the menus; not the set-up nor the copies.
    state.counters["window_percent"] = 100.0 * (totalSeconds - ownSampler - setUpAndSaveSeconds) / totalSeconds;
    // Of that, the progress hook alone.
    state.counters["progress_hook_percent"] = 100.0 * hookSeconds / totalSeconds;
    setPrompts(nullptr);
}

BENCHMARK(BM_RunActionOnExampleSample)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char **argv)
{
    // The scratch home keeps the user's options and settings out of reach.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
