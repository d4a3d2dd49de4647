// The count sheet's plots: the radial plot of its grains and the plot of
// their ages against composition (or age), which is also where the grain
// groups are chosen. The sheet hands its grains to a plot only through the
// file "Radial.txt", which lives while the plot's window is being built.

#include "checked_save_file.h"
#include "countsdialog.h"

#include "countsdialog_globals.h"
#include "myagecompplot.h"
#include "shell_globals.h"
#include "user_prompts.h"
#include "zovez_p.h"

#include <QFile>
#include <QRectF>
#include <QTableWidget>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <vector>
#include <qwt_plot_curve.h>

namespace {

const char *const HandOffName = "/Radial.txt";

ZOVEZ_P *openPlotWindow(CountsDialog *sheet, ZOVEZ_P *previous, int chain)
{
    // The previous window of the kind stays, hidden, a child of the sheet.
    if (previous && !previous->isHidden())
        previous->hide();
    return new ZOVEZ_P(sheet, sheet->SampleID->text(), -1, -1, chain);
}

void bringForward(ZOVEZ_P *window)
{
    window->resize(600, 500);
    window->show();
    window->activateWindow();
    window->raise();
}

// A group's cell colour: the plot's colour of the group, made lighter for
// the first six groups, whose colours are dark enough to hide the text.
QColor groupCellColour(const MyAgeCompPlot &plot, int g)
{
    const QColor colour(plot.MyColours.value(g));
    return g <= 5 ? colour.lighter(120) : colour;
}

void paintCell(QTableWidget *table, int row, int column, const QColor &colour)
{
    if (QTableWidgetItem *cell = table->item(row, column))
        cell->setBackground(colour);
}

} // namespace

// Age (Ma), its error, the grain's value, Ns and Ni.
QString CountsDialog::grainRecord(int row, double value) const
{
    QString line;
    QTextStream out(&line);
    out << SingleGrainAge[row] << ' ' << SingleGrainAgeError[row] << ' ' << value << ' ' << Ns[row] << ' '
        << Ni[row];
    out.flush();
    return line;
}

void CountsDialog::writeSingleGroup(QTextStream &out, bool byComposition)
{
    // A grain without induced tracks has no age of its own to draw.
    std::vector<int> drawn;
    for (int i = 0; i < std::min<int>(N_crystals, MaxGrains); ++i)
        if (std::isfinite(SingleGrainAge[i]))
            drawn.push_back(i);
    out << KinCompMin << ' ' << KinCompMax << '\n' << drawn.size() << '\n';
    for (int i : drawn)
        out << grainRecord(i, byComposition ? KinComp[i] : SingleGrainAge[i]) << '\n';
    out << central_age << ' ' << Pchi << '\n';
    out << zeta << ' ' << rho_d << ' ' << Nd << ' ' << central_age << '\n';
}

// Whether the groups are by composition: the sheet holds compositions (not
// both statistics negative, as before any are entered). Otherwise they are
// age groups.
bool CountsDialog::groupsByComposition() const
{
    return Composition && !(KinAv < 0.0 && KinSD < 0.0);
}

// The value that places a grain in a group: its composition, or its
// single-grain age for age groups.
double CountsDialog::groupValue(int row, bool byComposition) const
{
    return byComposition ? KinComp[row] : SingleGrainAge[row];
}

// Group g holds a value within its bounds, the lower one included and the
// upper one excluded.
bool CountsDialog::groupHolds(int g, double value) const
{
    return compL[g] <= value && value < compU[g];
}

// The rows, in table order, whose value lies in group g. A grain outside
// every group is in none.
std::vector<int> CountsDialog::groupRows(int g, bool byComposition) const
{
    std::vector<int> rows;
    const int n = std::min<int>(N_crystals, MaxGrains);
    for (int i = 0; i < n; ++i)
        if (groupHolds(g, groupValue(i, byComposition)))
            rows.push_back(i);
    return rows;
}

// The central age and P(chi2) of a group's grains, 0 and 0 for an empty
// group; the sheet's own single-grain ages stay as they are.
void CountsDialog::setGroupCentralAge(int g, const std::vector<int> &rows)
{
    ScenAge[g] = Schi[g] = 0.0;
    if (rows.empty())
        return;
    std::vector<double> ns, ni;
    for (int row : rows) {
        ns.push_back(Ns[row]);
        ni.push_back(Ni[row]);
    }
    float err = 0.0f, pChi = 0.0f;
    ScenAge[g] = GetCentral_age(ns.data(), ni.data(), -int(rows.size()), Nd, zeta, rho_d, &err, &pChi);
    Schi[g] = pChi;
}

// Grains that lie in at least one of the groups.
int CountsDialog::groupedGrains(bool byComposition) const
{
    const int n = std::min<int>(N_crystals, MaxGrains);
    const int groups = std::max(0, std::min<int>(Ncompositions, MaxGroups));
    int grouped = 0;
    for (int i = 0; i < n; ++i) {
        const double value = groupValue(i, byComposition);
        int g = 0;
        while (g < groups && !groupHolds(g, value))
            ++g;
        grouped += g < groups;
    }
    return grouped;
}

QString CountsDialog::radialHandOffText()
{
    QString text;
    QTextStream out(&text);
    out << (logRadial ? 1 : 0) << '\n';
    // Each group gets the grains whose value (the one its bounds were drawn
    // on) lies in it, wherever they stand in the table: a grain outside every
    // group (flagged out of range) does not push the later grains into the
    // wrong group or out of the plot.
    const bool byComposition = groupsByComposition();
    // Groups that hold none of the grains (every composition outside the
    // bins) would leave an empty plot: the grains are then plotted as one.
    if (Ncompositions < 2 || (N_crystals > 0 && groupedGrains(byComposition) == 0)) {
        out << 1 << '\n';
        writeSingleGroup(out, Composition && CompBins);
        out.flush();
        return text;
    }
    const int groups = std::min<int>(Ncompositions, MaxGroups);
    out << groups << '\n';
    int written = 0;
    for (int g = 0; g < groups; ++g) {
        const std::vector<int> rows = groupRows(g, byComposition);
        const int size = int(rows.size());
        out << compL[g] << ' ' << compU[g] << " \n" << size << '\n';
        for (int row : rows)
            out << grainRecord(row, groupValue(row, byComposition)) << '\n';
        written += size;
        // The label gives the central age of the grains drawn in the group.
        setGroupCentralAge(g, rows);
        out << ScenAge[g] << ' ' << Schi[g] << ' ' << written - 1 << ' ' << size << '\n';
    }
    out << zeta << ' ' << rho_d << ' ' << Nd << ' ' << central_age << '\n';
    out.flush();
    return text;
}

QString CountsDialog::compositionHandOffText()
{
    QString text;
    QTextStream out(&text);
    const bool byComposition = groupsByComposition();
    out << (logRadial ? 1 : 0) << '\n' << Ncompositions << '\n';
    if (Ncompositions == 1) {
        writeSingleGroup(out, byComposition);
        out.flush();
        return text;
    }
    const int groups = std::max(0, std::min<int>(Ncompositions, MaxGroups));
    for (int g = 0; g < groups; ++g) {
        out << compL[g] << ' ' << compU[g] << '\n' << NArraySize[g] << '\n';
        const std::vector<int> rows = groupRows(g, byComposition);
        for (int row : rows)
            out << grainRecord(row, groupValue(row, byComposition)) << '\n';
        setGroupCentralAge(g, rows);
        out << ScenAge[g] << ' ' << Schi[g] << '\n';
        out << zeta << ' ' << rho_d << ' ' << Nd << ' ' << ScenAge[g] << '\n';
    }
    out.flush();
    return text;
}

// Writes the hand-off file afresh; false after the warning when it cannot be
// written.
bool CountsDialog::writeHandOff(const QString &text)
{
    const QString fileName = MyDir + HandOffName;
    QString problem;
    if (writeFileReplacing(fileName, text.toUtf8(), &problem))
        return true;
    prompts().warning(this, QStringLiteral("Corvane"), problem);
    // A reader after this one must not take an earlier plot's hand-off for this one's.
    QFile::remove(fileName);
    return false;
}

void CountsDialog::adoptPlotGroups(const MyAgeCompPlot *plot)
{
    Ncompositions = std::max(0, std::min(plot->Ncomponents, int(MaxGroups)));
    for (int g = 0; g < Ncompositions; ++g) {
        compL[g] = plot->compL[g];
        compU[g] = plot->compU[g];
        NArraySize[g] = plot->NArraySize[g];
        ScenAge[g] = plot->cenAge[g];
        Schi[g] = plot->chi[g];
    }
}

void CountsDialog::Radial()
{
    if (DoneCompPlot && agecompplot)
        if (const MyAgeCompPlot *plot = agecompplot->ageCompPlot())
            adoptPlotGroups(plot);
    logRadial = LogcheckBox->isChecked();
    if (!writeHandOff(radialHandOffText()))
        return;
    radialplot = openPlotWindow(this, radialplot, -1);
    CompChanged = false;
    bringForward(radialplot);
    DoneRadial = true;
    QFile::remove(MyDir + HandOffName);
}

// Groups dealt from the plot's grains in file order by the stored sizes, each
// with its central age, drawn as age against age.
void CountsDialog::refineAgeGroups(MyAgeCompPlot *plot)
{
    const QFont font(MyFontName, 12, 75);
    int next = 0;
    for (int g = 0; g < plot->Ncomponents; ++g) {
        const int size = std::max(0, std::min(plot->NArraySize[g], plot->ArraySize - next));
        plot->NArraySize[g] = size;
        for (int j = 0; j < size; ++j) {
            plot->Nsp[j] = plot->Ns[next + j];
            plot->Nip[j] = plot->Ni[next + j];
            plot->Ap[j] = plot->age[next + j];
        }
        next += size;
        plot->cenAge[g] = 0.0;
        plot->chi[g] = 1.0;
        if (size > 0) {
            float err = 0.0f, pChi = 0.0f;
            plot->cenAge[g] = agecompplot->GetCentral_age(plot->Nsp, plot->Nip, size, int(plot->Nd),
                                                          float(plot->zeta), float(plot->rhod), &err, &pChi);
            plot->chi[g] = pChi;
        }
        plot->setGroupPoints(g, plot->Ap, plot->Ap, size, font);
        plot->d_dot[g]->attach(plot);
    }
}

void CountsDialog::AgeComp()
{
    SortAscend = false;
    if (AgevAgeCheck)
        PlotAgevAge = 1;
    const int n = std::min<int>(N_crystals, MaxGrains);
    if (!groupsByComposition()) {
        my_sectionClicked(3);
        KinCompMin = n > 0 ? SingleGrainAge[0] : 0.0;
        KinCompMax = n > 0 ? SingleGrainAge[n - 1] : 0.0;
        AgevAgeCheck = true;
    } else {
        my_sectionClicked(2);
    }
    logRadial = LogcheckBox->isChecked();
    if (!writeHandOff(compositionHandOffText()))
        return;

    agecompplot = openPlotWindow(this, agecompplot, -2);
    MyAgeCompPlot *plot = agecompplot->ageCompPlot();
    if (plot && Ncompositions > 1) {
        CompBins = Composition && KinAv > 0.0 && KinSD > 0.0;
        if (FirstTime && CompBins)
            FirstTime = false;
        plot->Ncomponents = std::min<int>(Ncompositions, MaxGroups);
        for (int g = 0; g < plot->Ncomponents; ++g) {
            plot->compL[g] = compL[g];
            plot->compU[g] = compU[g];
            plot->NArraySize[g] = NArraySize[g];
            plot->cenAge[g] = ScenAge[g];
            plot->chi[g] = Schi[g];
        }
        if (!CompBins)
            refineAgeGroups(plot);
        plot->replot();
        CompChanged = true;
    }
    agecompplot->resize(600, 500);
    raise();
    bringForward(agecompplot);
    agecompplot->show();

    // A reloaded sheet's plot regroups its grains by the classes it holds;
    // the sheet takes the groups (and shows their number) only after that.
    if (RELOADDATA && !AgevAgeCheck)
        agecompplot->selectedComp(QRectF(0.0, 0.0, 0.0, 0.0));
    if (plot)
        adoptPlotGroups(plot);
    DoneCompPlot = true;
    QFile::remove(MyDir + HandOffName);
    if (n == 0) {
        Ncompositions = 0;
        DoneCompPlot = false;
        if (plot)
            plot->Ncomponents = 0;
    }
    ComponentsLabel->setText((Composition ? tr("Compositional groups : ") : tr("Age groups : "))
                             + QString::number(Ncompositions));
    if (!RadialcheckBox->isCheckable()) {
        RadialcheckBox->setEnabled(true);
        RadialcheckBox->setText(" Radial plot");
        RadialcheckBox->setCheckable(true);
    }
}

void CountsDialog::tintPlotGroups(const MyAgeCompPlot &plot)
{
    const int groups = std::min<int>(plot.Ncomponents, MaxGroups);
    if (groups <= 0)
        return;
    // A laser-ablation grain's age is the one typed beside its Ns.
    const int ageColumn = readsLaserAges() ? 1 : 3;
    const int compared = plot.AgeOnly ? ageColumn : compositionColumn;
    const int other = plot.AgeOnly ? compositionColumn : ageColumn;
    const int rows = std::min<int>(N_crystals, CountTableWidget->rowCount());
    for (int row = 0; row < rows; ++row) {
        const QTableWidgetItem *cell = CountTableWidget->item(row, compared);
        if (!cell)
            continue;
        const double value = cell->text().toDouble();
        for (int g = 0; g < groups; ++g) {
            if (!(plot.compL[g] <= value && value < plot.compU[g]))
                continue;
            if (groups == 1) {
                paintCell(CountTableWidget, row, compared, Qt::white);
                continue;
            }
            paintCell(CountTableWidget, row, compared, groupCellColour(plot, g));
            paintCell(CountTableWidget, row, other, Qt::white);
        }
        if (compared == compositionColumn)
            paintCell(CountTableWidget, row, ageColumn, Qt::white);
    }
}

void CountsDialog::SetAgeComp()
{
    AgevAgeCheck = true;
    PlotAgevAge = 1;
}
