// The forward-only run: the one history of the prior file is evaluated once
// in the driver's output mode and stands as the run's maximum-likelihood
// model; the detrital summary takes the layout of an inversion's.
#include <cstdio>
#include <cstring>

#include "track_mcmc_fix.h"
#include "track_mcmc_summary.h"
#include "osl_draws_file.h"

namespace {

// Placeholder likelihood of the lines written before the evaluation.
constexpr double FORWARD_PLACEHOLDER_LIK = 1000.0;

void WriteForwardModel(void)
{
    WriteSummary(" Initial LIKE = %lf \n", lik);
    WriteSummary("CHAIN %d %d %d\n", M, BURN, ITHIN);
    WriteSummary("CHAIN END\n");
    WriteSummary("Max Like\n");
    WriteSummary("LL = %lf Posterior %lf\n", lik, lik);
    WriteSummary("%d\n", N + 1);
    for (int k = 0; k <= N; k++) {
        WriteSummary("%d %lf %lf %lf\n", k, rtime[k], rtemp[k], (double)offset[k]);
        std::printf("DFS %d %lf %lf %lf\n", k, rtime[k], rtemp[k], (double)offset[k]);
    }
}

// One 201-line table of "Detrital.txt": the grid value, the ML density, the
// two catchment sums and six further columns, then the observed density.
struct DetritalColumns {
    const float* x;          // null: 0.1 + 0.1 j
    const float* ml;
    const float* sum;
    const float* sumA;
    const float* sd;         // null: 0
    const float* mean;       // null: the ML density
    const float* obs;
};

void WriteDetritalTable(FILE* fp, const char* head, const char* xFormat, const DetritalColumns& c)
{
    std::fprintf(fp, "%s", head);
    for (int j = 0; j < DETRITAL_NPDF; j++) {
        const double x = c.x ? (double)c.x[j] : 0.1 + 0.1 * j;
        const double ml = c.ml[j];
        const double sd = c.sd ? c.sd[j] : 0.0;
        const double mean = c.mean ? c.mean[j] : ml;
        std::fprintf(fp, xFormat, x);
        std::fprintf(fp, "%f\t%f\t%f\t%f\t%f\t%f\t%f\t%f\t%f\n", ml, (double)c.sum[j], (double)c.sumA[j], sd, mean,
                     mean, ml, ml, (double)c.obs[j]);
    }
}

void WriteDetritalDistributions(FILE* fp)
{
    static const char* ageHeader = "Age\tML\tMP\tMean\tSD\tMean+2SD\tMean-2SD\tExp\tMode\tObs\n";
    char head[256];
    std::snprintf(head, sizeof head, "FTA\t%d\t%d\n%s", DETRITAL_NPDF, NDetritalAFT, ageHeader);
    WriteDetritalTable(fp, head, "%f\t",
                       {Detrital_pdfx, Detrital_pdf_ML, DetritalHypPDFSum, DetritalHypPDFSumA, Detrital_pdf_sd,
                        Detrital_pdf_mean, DetritalAFTHypObs});
    std::snprintf(head, sizeof head, "FTL\t%d\t%d\nLength\tML\tMP\tMean\tSD\tMean+2SD\tMean-2SD\tExp\tMode\tObs\n",
                  DETRITAL_NPDF - 1, NDetritalLength);
    WriteDetritalTable(fp, head, "%f\t",
                       {nullptr, Detrital_pdf_Length_ML, DetritalHypLenPDFSum, DetritalHypLenPDFSumA, nullptr,
                        nullptr, DetritalLenHypObs});
    std::snprintf(head, sizeof head, "AHe\t%d\t%d\n%s", DETRITAL_NPDF, NDetritalAHe, ageHeader);
    WriteDetritalTable(fp, head, "%lf\t",
                       {DetritalAHe_pdfx, Detrital_pdf_AHe_ML, DetritalHypAHePDFSum, DetritalHypAHePDFSumA, nullptr,
                        nullptr, DetritalAHeHypObs});
    std::snprintf(head, sizeof head, "ZHe\t%d\t%d\n%s", DETRITAL_NPDF, NDetritalZHe, ageHeader);
    WriteDetritalTable(fp, head, "%lf\t",
                       {DetritalZHe_pdfx, Detrital_pdf_ZHe_ML, DetritalHypZHePDFSum, DetritalHypZHePDFSumA, nullptr,
                        nullptr, DetritalZHeHypObs});
}

void WriteHypsometryOfSingleModel(FILE* fp)
{
    int n = NHypsometry < 0 ? 0 : NHypsometry;
    if (n > MCMC_MAXHYPSO) n = MCMC_MAXHYPSO;
    float cumulative[MCMC_MAXHYPSO] = {};
    Convert_Weight_to_Hypsometry(n, DetritalWProb, cumulative);
    std::fprintf(fp, "Hypsometric Distribution Estimate\n");
    std::fprintf(fp, "Elevation\tInput \tMax. Like\tMax. Post.\tMean\tStd Dev\tLower\tCentral\tUpper\tMode\tExpected\n");
    for (int e = 0; e < n; e++) {
        const double w = DetritalWProb[e];
        std::fprintf(fp, "%lf\t%lf\t%lf\t%lf\t%lf\t%lf\t%lf\t%lf\t%lf\t%lf\t%lf\n", DetritalWElev[e],
                     HypsoPPoInitial ? HypsoPPoInitial[e] : 0.0, w, w, w, w, w, w, w, w, w);
    }
    std::fprintf(fp, "\n");
    std::fprintf(fp, "Hypsometric Distribution Estimate\n");
    std::fprintf(fp, "Elevation\tInput\tMax. Like\tMax. Post.\tLower\tCentral\tUpper\tMode\tExpected\n");
    for (int e = 0; e < n; e++) {
        const double c = cumulative[e];
        std::fprintf(fp, "%lf\t%lf\t%lf\t%lf\t%lf\t%lf\t%lf\t%lf\t%lf\n", DetritalWElev[e],
                     HypsoProb ? HypsoProb[e] : 0.0, c, c, c, c, c, c, c);
    }
    std::fprintf(fp, "\nMaxLikeSamp %lf %lf\n", lik, NoDetritalLL);
    std::fprintf(fp, "MaxPostSamp %lf %lf\n", DetritalLike, NoDetritalLL);
    std::fprintf(fp, "ModeSamp %lf %lf\n", DetritalLike, NoDetritalLL);
    std::fprintf(fp, "ExpSamp %lf %lf\n", DetritalLike, NoDetritalLL);
}

}  // namespace

void WriteForwardDetritalSummary(void)
{
    std::memcpy(Detrital_pdf_ML, DetritalAFT_pdf, sizeof Detrital_pdf_ML);
    std::memcpy(Detrital_pdf_AHe_ML, DetritalAHe_pdf, sizeof Detrital_pdf_AHe_ML);
    std::memcpy(Detrital_pdf_ZHe_ML, DetritalZHe_pdf, sizeof Detrital_pdf_ZHe_ML);
    std::memcpy(Detrital_pdf_Length_ML, DetritalHypLenPDFSum, sizeof Detrital_pdf_Length_ML);
    FILE* fp = DetritalStream;
    if (fp == nullptr) return;
    std::fprintf(fp, "\nMax Like Detrital = %lf %lf\n", DetritalLike, NoDetritalLL);
    std::fprintf(fp, "Max Post Detrital = %lf %lf\n", DetritalLike, NoDetritalLL);
    std::fprintf(fp, "Expected Model Detrital = %lf %lf\n", DetritalLike, NoDetritalLL);
    std::fprintf(fp, "Max Mode Detrital = %lf %lf\n", DetritalLike, NoDetritalLL);
    WriteDetritalDistributions(fp);
    if (DoHyp != 0) WriteHypsometryOfSingleModel(fp);
    WriteDetritalElevationTables(-1);
}

void RunForwardOnly(void)
{
    lik = FORWARD_PLACEHOLDER_LIK;
    WriteForwardModel();
    ChooseForwardLuminescenceDraws([] {
        double one = 0.0;
        tracks(&one, 0, 0, ndata_sets, -1);
        return one;
    });
    if (ForwardLuminescenceNote[0]) std::printf("%s\n", ForwardLuminescenceNote);
    tracks(&lik, 1, 0, ndata_sets, -1);
    EndForwardLuminescenceDraws();
    WriteSummary("ActualLIKE = %lf\n", lik);
    FreeLengthEnvelopes();
    if (HaveDetrital) WriteForwardDetritalSummary();
    // Every file of the run is closed here: the branch is the whole run, and
    // a handle left open would hold its file until the next run replaced it.
    CloseRunOutputFiles();
    FreeDetritalRun();
    FreeStartStateRows();
}
