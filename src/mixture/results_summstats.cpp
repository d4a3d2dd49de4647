#include "results_summstats.h"

#include "results_io.h"

#include <QTextEdit>

#include <cstdio>
#include <vector>

namespace {

const QString EqualsLine(40, '=');

enum Parameter { Mu, Mode, Sigma, Nu, Eta, Pi, ParameterCount };

struct ComponentSummary {
    float value[ParameterCount] = {};
    float lower[ParameterCount] = {};
    float upper[ParameterCount] = {};
};

QString g6(double v)
{
    return QString::number(v, 'g', 6);
}

// Value and limits from three consecutive fields: value, lower, upper.
void takeWithLimits(ComponentSummary& c, Parameter p, const QStringList& f, int first)
{
    c.value[p] = static_cast<float>(fieldNumber(f, first));
    c.lower[p] = static_cast<float>(fieldNumber(f, first + 1));
    c.upper[p] = static_cast<float>(fieldNumber(f, first + 2));
}

void readModelFile(ResultsFile& in, int k, bool norm, std::vector<ComponentSummary>& comps)
{
    QStringList f;
    for (int j = 0; j < k && in.next(f); ++j) {
        comps[j].value[Mode] = comps[j].value[Mu] = static_cast<float>(fieldNumber(f, 1));
        comps[j].value[Sigma] = static_cast<float>(fieldNumber(f, 2));
        comps[j].value[Pi] = static_cast<float>(fieldNumber(f, 3));
    }
    if (norm)
        return;
    for (int j = 0; j < k && in.next(f); ++j) {
        comps[j].value[Mu] = static_cast<float>(fieldNumber(f, 1));
        comps[j].value[Sigma] = static_cast<float>(fieldNumber(f, 2));
        comps[j].value[Pi] = static_cast<float>(fieldNumber(f, 3));
    }
    for (int j = 0; j < k && in.next(f); ++j) {
        comps[j].value[Nu] = static_cast<float>(fieldNumber(f, 0));
        comps[j].value[Eta] = static_cast<float>(fieldNumber(f, 1));
    }
}

void readMonitoredFile(ResultsFile& in, int k, bool norm, std::vector<ComponentSummary>& comps)
{
    QStringList f;
    for (int j = 0; j < k && in.next(f); ++j) {
        ComponentSummary& c = comps[j];
        if (norm) {
            takeWithLimits(c, Mu, f, 0);
            takeWithLimits(c, Mode, f, 0);
            takeWithLimits(c, Sigma, f, 3);
        } else {
            takeWithLimits(c, Mode, f, 0);
            takeWithLimits(c, Mu, f, 3);
        }
        takeWithLimits(c, Pi, f, 6);
    }
    if (norm)
        return;
    for (int j = 0; j < k && in.next(f); ++j) {
        takeWithLimits(comps[j], Sigma, f, 0);
        takeWithLimits(comps[j], Nu, f, 3);
        takeWithLimits(comps[j], Eta, f, 6);
    }
}

// Limits are the 2.5 % and 97.5 % order statistics of each component's
// sampled values, one pass over the chain per component; the values are the
// averages of the file's summary section.
bool readChainFile(ResultsFile& in, const QString& name, bool norm, std::vector<ComponentSummary>& comps)
{
    in.skipThrough("Summary");
    QStringList f;
    in.next(f);
    const int k = checkedComponentCount(in, fieldInt(f, 0));
    comps.assign(k, ComponentSummary());
    const std::vector<int> fields = norm ? std::vector<int>{1, 2, 3} : std::vector<int>{1, 2, 3, 4, 5, 6};
    const Parameter parameterOf[6] = {Mu, Sigma, Pi, Nu, Eta, Mode};
    std::vector<std::vector<double>> columns;
    for (int i = 0; i < k; ++i) {
        if (!collectComponentColumns(name, k, i + 1, fields, columns))
            return false;
        for (size_t c = 0; c < fields.size(); ++c) {
            double lo = 0.0, hi = 0.0;
            credibleLimits(columns[c], lo, hi);
            comps[i].lower[parameterOf[c]] = static_cast<float>(lo);
            comps[i].upper[parameterOf[c]] = static_cast<float>(hi);
        }
        if (norm) {
            comps[i].lower[Mode] = comps[i].lower[Mu];
            comps[i].upper[Mode] = comps[i].upper[Mu];
        }
    }
    for (int j = 0; j < k && in.next(f); ++j) {
        ComponentSummary& c = comps[j];
        c.value[Mu] = c.value[Mode] = static_cast<float>(fieldNumber(f, 0));
        c.value[Sigma] = static_cast<float>(fieldNumber(f, 1));
        c.value[Pi] = static_cast<float>(fieldNumber(f, 2));
        if (!norm) {
            c.value[Nu] = static_cast<float>(fieldNumber(f, 3));
            c.value[Eta] = static_cast<float>(fieldNumber(f, 4));
            c.value[Mode] = static_cast<float>(fieldNumber(f, 5));
        }
    }
    return true;
}

void appendInColour(QTextEdit* log, const QColor& colour, const QString& text)
{
    log->setTextColor(colour);
    log->append(text);
}

void appendComponentLines(QTextEdit* log, bool norm, const std::vector<ComponentSummary>& comps)
{
    for (size_t j = 0; j < comps.size(); ++j) {
        const ComponentSummary& c = comps[j];
        QString line = "Component " + QString::number(j + 1) + ":";
        if (!norm)
            line += " Mode = " + g6(c.value[Mode]);
        line += " Mu = " + g6(c.value[Mu]) + " Sigma = " + g6(c.value[Sigma]);
        if (!norm)
            line += " Nu = " + g6(c.value[Nu]) + " Eta = " + g6(c.value[Eta]);
        line += " Pi = " + g6(c.value[Pi]);
        log->append(line);
    }
}

void appendCredibleIntervals(QTextEdit* log, bool norm, const std::vector<ComponentSummary>& comps)
{
    log->append(" ");
    appendInColour(log, Qt::green, EqualsLine);
    appendInColour(log, Qt::black, "Credible Intervals");
    appendInColour(log, Qt::green, EqualsLine);
    log->setTextColor(Qt::black);
    struct Row {
        Parameter p;
        const char* name;
        bool skewOnly;
    };
    const Row rows[] = {{Mu, "Mu      ", false}, {Mode, "Mode   ", true}, {Sigma, "Sigma  ", false},
                        {Nu, "Nu     ", true},   {Eta, "Eta    ", true},  {Pi, "Pi       ", false}};
    for (size_t j = 0; j < comps.size(); ++j) {
        log->append(" ");
        log->append("Component " + QString::number(j + 1));
        for (const Row& row : rows) {
            if (row.skewOnly && norm)
                continue;
            const ComponentSummary& c = comps[j];
            log->append(row.name + g6(c.value[row.p]) + " (" + g6(c.lower[row.p]) + " " + g6(c.upper[row.p]) + ")");
        }
    }
}

QString headingFor(int Single, int Monitor)
{
    if (Single == -1)
        return "Max. Likelihood Model Results";
    if (Single == 0)
        return "MAP Model Results";
    if (Monitor == 1)
        return "Expected Model Results for " + QString::number(Single) + " Components";
    return "Model Results for " + QString::number(Single) + " Components";
}

void writeSummary(QTextEdit* log, const QString& filename, int NORM, int Single, int Monitor)
{
    log->append(" ");
    appendInColour(log, Qt::red, EqualsLine);
    log->setTextColor(Qt::black);
    log->append(filename);
    log->append(headingFor(Single, Monitor));
    log->append(" ");

    const QString name = modelFileName(NORM, Single, Monitor);
    ResultsFile in(name);
    if (!inputOpened(in))
        return;
    const bool norm = NORM != 0;
    std::vector<ComponentSummary> comps;
    if (Single > 0 && Monitor != 1) {
        if (!readChainFile(in, name, norm, comps)) {
            reportMissingInput();
            return;
        }
    } else {
        QStringList f;
        in.next(f);
        const int k = checkedComponentCount(in, fieldInt(f, 0));
        log->append("No of components = " + f.value(0));
        log->append("Log Likelihood = " + f.value(2));
        log->append("Log Posterior = " + f.value(1));
        comps.assign(k, ComponentSummary());
        if (Single > 0)
            readMonitoredFile(in, k, norm, comps);
        else
            readModelFile(in, k, norm, comps);
    }
    in.skipThrough("Alpha");
    QString scaleLine;
    in.next(scaleLine);
    const float errorScale = static_cast<float>(fieldNumber(splitFields(scaleLine), 0));

    appendComponentLines(log, norm, comps);
    if (Single > 0)
        appendCredibleIntervals(log, norm, comps);
    if (errorScale != 1.0f)
        log->append("Data error scale factor = " + scaleLine);
    log->append(" ");
    appendInColour(log, Qt::red, EqualsLine);
    log->setTextColor(Qt::black);
}

} // namespace

Tessalyn_SummStats::Tessalyn_SummStats(QTextEdit* log, const QString& filename, int NORM, int Single, int Monitor)
{
    if (log)
        writeSummary(log, filename, NORM, Single, Monitor);
}

Tessalyn_SummStats::Tessalyn_SummStats(QWidget* parent, const QString& filename, int NORM, int Single, int Monitor)
    : Tessalyn_SummStats(parent ? parent->findChild<QTextEdit*>() : nullptr, filename, NORM, Single, Monitor)
{
}
