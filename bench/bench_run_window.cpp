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

    // The sampler's own time: the same run without a window to serve.
    SamplerArguments lastArguments;
    double samplerSeconds = 0;
    w.runSampler = [&](const SamplerArguments &a) {
        lastArguments = a;
        const double start = processorSeconds();
        callSampler(a);
        samplerSeconds += processorSeconds() - start;
    };

    double totalSeconds = 0;
    double aloneSeconds = 0;
    double setUpAndSaveSeconds = 0;
    for (auto _ : state) {
        const double start = processorSeconds();
        w.RunAction->trigger();
        totalSeconds += processorSeconds() - start;
        setUpAndSaveSeconds += w.lastRunTimings.setUp + w.lastRunTimings.save;
        state.PauseTiming();
        int (*hook)(int) = fDialog;
        fDialog = nullptr;
        const double aloneStart = processorSeconds();
        callSampler(lastArguments);
        aloneSeconds += processorSeconds() - aloneStart;
        fDialog = hook;
        state.ResumeTiming();
    }
    const double runs = double(state.iterations());
    state.counters["iterations_per_cpu_second"] = runs * (kBurnin + kPostBurnin) / totalSeconds;
    // Outside the sampler: the progress hook, the windows, the run's set-up,
    // report, run file and saved copies.
    const double outside = totalSeconds - aloneSeconds;
    state.counters["outside_sampler_percent"] = 100.0 * outside / totalSeconds;
    // The window's part of it: all but the engine's set-up of the run state
    // and the copies of the outputs, that is the progress hook (bar and event
    // processing), the dialogs, the log and the menus.
    state.counters["window_percent"] = 100.0 * (outside - setUpAndSaveSeconds) / totalSeconds;
    // Of that, the progress hook alone.
    state.counters["progress_hook_percent"] = 100.0 * (samplerSeconds - aloneSeconds) / totalSeconds;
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
