#include "countsdialog_import.h"

#include <QFile>
#include <QRegularExpression>
#include <cmath>

namespace count_import {

namespace {

const double LaserLambda = 1.5514e-10; // per year, for laser-ablation grain ages

QStringList tokensOf(const QString &line)
{
    return line.split(QLatin1Char(' '));
}

struct Reader
{
    const QStringList &lines;
    int at = 0;
    bool atEnd() const { return at >= lines.size(); }
    QString next() { return atEnd() ? QString() : lines[at++]; }
    // Moves to the first line from here that satisfies test; false at the end.
    template <class Test> bool seek(Test test)
    {
        while (!atEnd()) {
            if (test(lines[at]))
                return true;
            ++at;
        }
        return false;
    }
};

void addComposition(Result &r, double value)
{
    const int n = r.grains.size(); // the grain being added is the last
    const double d = value - r.kinAv;
    r.kinAv += d / n;
    r.kinSD += (value - r.kinAv) * d;
}

bool refuse(Result &r, int line, const QString &why)
{
    r.skipped << QStringLiteral("line %1: %2").arg(line).arg(why);
    return false;
}

// Grains beyond the sheet's capacity are refused.
bool roomFor(Result &r, int line, int capacity)
{
    if (r.grains.size() < capacity)
        return true;
    return refuse(r, line, QStringLiteral("more than %1 grains").arg(capacity));
}

// A grain holding the spontaneous and induced counts of a row's first two
// fields (the callers skip rows of fewer).
Grain grainFromCounts(const QStringList &t)
{
    Grain g;
    g.nsText = t[0];
    g.niText = t[1];
    g.ns = number(t, 0);
    g.ni = number(t, 1);
    return g;
}

void takeComposition(Grain &g, const QStringList &t, int k)
{
    g.hasComposition = true;
    g.compositionText = t[k];
    g.composition = number(t, k);
}

int kineticCode(const QString &name)
{
    if (name == QLatin1String("Dpar")) return 0;
    if (name == QLatin1String("Cl(wt%)")) return 3;
    if (name == QLatin1String("Cl(apfu)")) return 1;
    if (name == QLatin1String("OH(apfu)")) return 2;
    if (name == QLatin1String("rmr0")) return 4;
    return -2;
}

QString companionLengthFile(const QString &fileName)
{
    QString name = fileName;
    name.remove(QStringLiteral("age"));
    return name + QStringLiteral("len");
}

void takeCompanion(Result &r, const QString &fileName)
{
    r.openedFileName = companionLengthFile(fileName);
    r.fileOpened = QFile::exists(r.openedFileName) ? 1 : 0;
}

// --- HeFTy external detector ---

void parseTraditional(Reader &in, Result &r, const QString &fileName)
{
    in.next();
    const QStringList cal = tokensOf(in.next());
    r.hasCalibration = true;
    r.zeta = number(cal, 0);
    r.rhoD = number(cal, 2);
    r.nd = number(cal, 3);
    const QStringList header = tokensOf(in.next());
    r.compositions = header.size() == 3;
    if (r.compositions)
        r.kinPar = kineticCode(header[2]);
    while (!in.atEnd()) {
        const int lineNo = in.at + 1;
        const QStringList t = tokensOf(in.next());
        if (t.size() < 2 || t[0].isEmpty())
            continue;
        if (!roomFor(r, lineNo, MaxGrains))
            break;
        Grain g = grainFromCounts(t);
        if (t.size() >= 3)
            takeComposition(g, t, t.size() == 4 ? 3 : 2);
        r.grains << g;
        if (g.hasComposition && r.compositions)
            addComposition(r, g.composition);
    }
    takeCompanion(r, fileName);
}

// --- HeFTy laser ablation ---

struct Calibration
{
    double zetaU = 0.0;
    double error = 0.0;
};

Calibration readCalibration(const QString &line, bool shortenAtLastPoint)
{
    QString clean = line;
    clean.remove(QLatin1Char('"'));
    const QStringList t = tokensOf(clean);
    QString first = token(t, 0);
    // A thousands comma became a point: keep the value before the last point.
    if (shortenAtLastPoint && first.count(QLatin1Char('.')) > 1)
        first.truncate(first.lastIndexOf(QLatin1Char('.')));
    return {first.trimmed().toDouble(), number(t, 1)};
}

void laserAge(Grain &g, double area, double p, double sigmaP, const Calibration &c, bool withZetaSe)
{
    const double zetaTerm = c.zetaU != 0.0 ? c.error / c.zetaU : 0.0;
    if (g.ns > 0.0) {
        g.age = std::log(1.0 + LaserLambda * c.zetaU * g.ns / (p * area)) / LaserLambda / 1.0e6;
        g.ageError = g.age * std::sqrt(1.0 / g.ns + std::pow(sigmaP / p, 2) + zetaTerm * zetaTerm);
        g.ni = g.age;
    } else if (!withZetaSe) {
        const double n = std::pow(p / sigmaP, 2);
        const double rate = p / (sigmaP * sigmaP * area);
        g.age = 6446.414182111201 * std::log(1.0 + 0.5 * c.zetaU * 1.55125e-10 * rate / (n + 0.5));
        g.ageError = g.age * std::sqrt(2.0 + 1.0 / (n + 0.5) + zetaTerm * zetaTerm);
        g.ni = n;
    } else {
        const double n = p * p / (sigmaP * sigmaP);
        const double rho = p / (sigmaP * sigmaP * area);
        g.age = std::log(1.0 + LaserLambda * c.zetaU * rho * 0.5 / (n + 0.5)) / LaserLambda / 1.0e6;
        g.ageError = g.age * std::sqrt(2.0 + std::pow(sigmaP / p, 2) + zetaTerm * zetaTerm);
        g.ni = n;
    }
    g.niErr = g.ageError;
    g.laserAblation = true;
}

void parseLaser(Reader &in, Result &r, const QString &fileName, bool withZetaSe)
{
    r.kinPar = 0;
    r.compositions = true;
    Calibration c;
    if (withZetaSe) {
        c = readCalibration(in.next(), true);
        in.next();
    } else {
        in.next();
        c = readCalibration(in.next(), false);
        in.next();
    }
    const int capacity = withZetaSe ? MaxGrains : MaxLaGrains;
    while (!in.atEnd()) {
        const int lineNo = in.at + 1;
        const QString line = in.next();
        if (withZetaSe && line.contains(QLatin1String("length")))
            break;
        if (line.isEmpty())
            continue;
        const QStringList t = tokensOf(line);
        const int needed = (!withZetaSe && t.size() >= 6) ? 13 : 5;
        if (t.size() < needed) {
            refuse(r, lineNo, QStringLiteral("%1 fields where %2 are needed").arg(t.size()).arg(needed));
            continue;
        }
        if (!roomFor(r, lineNo, capacity))
            break;
        Grain g;
        g.nsText = t[0];
        g.ns = number(t, 0);
        const double area = number(t, 1), p = number(t, 2), sigmaP = number(t, 3);
        int k = 4;
        if (!withZetaSe && t.size() >= 6) {
            k = 10;
            bool whole = false;
            const int code = token(t, 12).trimmed().toInt(&whole);
            if (whole && code != 0) {
                k = 12;
                r.kinPar = 4;
            }
        }
        g.hasComposition = true;
        g.compositionText = t[k];
        g.composition = number(t, k);
        laserAge(g, area, p, sigmaP, c, withZetaSe);
        r.grains << g;
        addComposition(r, g.composition);
    }
    if (withZetaSe) {
        r.openedFileName = fileName;
        r.fileOpened = 1;
    } else {
        takeCompanion(r, fileName);
    }
}

void parseHeFTy(Reader &in, Result &r, const QString &fileName)
{
    r.runName = in.lines.value(0);
    r.sampleName = r.runName;
    if (!in.seek([](const QString &l) { return l.contains(QLatin1String("Zeta")) || l.contains(QLatin1String("zeta")); })) {
        refuse(r, in.lines.size(), QStringLiteral("no zeta line"));
        return;
    }
    const QString zetaLine = in.next();
    const bool traditional = zetaLine.contains(QLatin1String("Traditional"));
    const bool laser = zetaLine.contains(QLatin1String("LAICPMS"));
    r.marrick = zetaLine.contains(QLatin1String("zeta s.e."));
    if (!traditional && !laser && !r.marrick)
        return; // not a count export this reading knows: ends silently
    r.variant = traditional ? 'E' : (r.marrick ? 'M' : 'L');
    if (traditional)
        parseTraditional(in, r, fileName);
    else
        parseLaser(in, r, fileName, r.marrick);
    r.complete = true;
}

// --- TrackKey ---

void parseTrackKey(Reader &in, Result &r, const QString &fileName)
{
    const QStringList pieces = in.next().split(QLatin1Char('"'));
    const int announced = QRegularExpression(QStringLiteral("\\d+")).match(pieces.value(0)).captured(0).toInt();
    r.sampleName = pieces.value(7);
    r.hasCalibration = true;
    r.zeta = number(tokensOf(in.next()), 1);
    r.rhoD = number(tokensOf(in.next()), 3) * 100000.0;
    r.nd = number(tokensOf(in.next()), 4);
    in.next();
    int chosen = -1;
    for (int i = 0; i < announced && !in.atEnd(); ++i) {
        const int lineNo = in.at + 1;
        const QStringList t = tokensOf(in.next());
        if (t.size() < 3) {
            refuse(r, lineNo, QStringLiteral("%1 fields where at least 3 are needed").arg(t.size()));
            continue;
        }
        if (!roomFor(r, lineNo, MaxGrains))
            break;
        for (int k = 9; k <= 11; ++k) {
            if (!token(t, k).contains(QLatin1Char('.')))
                continue;
            chosen = k;
            if (k == 9) {
                r.compositions = true;
                r.kinPar = 3;
            } else if (k == 11) {
                r.compositions = true;
                r.kinPar = 0;
            }
            break;
        }
        Grain g;
        g.nsText = t[1].trimmed();
        g.niText = t[2].trimmed();
        g.ns = number(t, 1);
        g.ni = number(t, 2);
        if (r.compositions && chosen >= 0) {
            g.hasComposition = true;
            g.compositionText = token(t, chosen).trimmed();
            g.composition = number(t, chosen);
        }
        r.grains << g;
        if (g.hasComposition)
            addComposition(r, g.composition);
    }
    if (r.grains.size() < announced)
        refuse(r, in.at, QStringLiteral("%1 grains announced, %2 read").arg(announced).arg(r.grains.size()));
    r.openedFileName = fileName;
    r.fileOpened = 1;
    r.complete = true;
}

// --- EarthChem ---

double feetOrMetres(const QString &line, double value)
{
    const bool feet = line.contains(QLatin1String("eet")) || line.contains(QLatin1Char('\''));
    return feet ? value * 0.3048 : value;
}

void parseEarthChem(Reader &in, Result &r, const QString &fileName)
{
    r.openedFileName = fileName;
    r.fileOpened = 1;
    auto missing = [&](const char *what) { refuse(r, in.lines.size(), QStringLiteral("no %1 line").arg(QLatin1String(what))); };
    if (!in.seek([](const QString &l) { return l.contains(QLatin1String("Sample Number:")); }))
        return missing("\"Sample Number:\"");
    r.sampleName = token(tokensOf(in.next()), 2);
    bool dataFound = false;
    while (!in.atEnd() && !dataFound) {
        const QString line = in.next();
        const QStringList t = tokensOf(line);
        if (line.contains(QLatin1String("epth:"))) {
            r.hasElevation = true;
            r.elevation = -feetOrMetres(line, number(t, 1));
        } else if (line.contains(QLatin1String("Elev"))) {
            r.hasElevation = true;
            r.elevation = feetOrMetres(line, number(t, 1));
        } else if (line.contains(QLatin1String("Upper strat age:"))) {
            r.hasStratUpper = true;
            r.stratUpper = float(number(t, 3));
        } else if (line.contains(QLatin1String("Lower strat age:"))) {
            r.hasStratLower = true;
            r.stratLower = float(number(t, 3));
        }
        dataFound = line.contains(QLatin1String("*** AFT Data ***"));
    }
    if (!dataFound)
        return missing("\"*** AFT Data ***\"");
    auto noCounts = [&r] {
        r.grains.clear();
        r.compositions = false;
        r.kinAv = 0.0;
        r.kinSD = 0.0;
    };
    if (!in.seek([](const QString &l) { return l.contains(QLatin1String("Etch method:")) || l.contains(QLatin1String("alen:")); }))
        return missing("\"Etch method:\"");
    QString line = in.next();
    if (line.contains(QLatin1String("alen:")))
        return noCounts();
    if (line.contains(QLatin1String("5.0M")))
        r.inUCL = 1;
    else if (line.contains(QLatin1String("5.5M")))
        r.inUCL = 0;
    if (!in.seek([](const QString &l) { return l.contains(QLatin1String("zeta:")) || l.contains(QLatin1String("alen:")); }))
        return missing("\"zeta:\"");
    line = in.next();
    if (line.contains(QLatin1String("alen:")))
        return noCounts();
    r.hasCalibration = true;
    r.zeta = number(tokensOf(line), 1);
    in.next();
    r.rhoD = number(tokensOf(in.next()), 1);
    r.nd = number(tokensOf(in.next()), 1);
    const QString header = in.next();
    for (const char *name : {"Dpar", "Cl(wt%)", "Cl(apfu)", "OH(apfu)", "rmr0"})
        if (header.contains(QLatin1String(name))) {
            r.kinPar = kineticCode(QLatin1String(name));
            break;
        }
    while (!in.atEnd()) {
        const int lineNo = in.at + 1;
        const QString row = in.next();
        if (row.contains(QLatin1String("aLen:")) || row.contains(QLatin1String("%Ro")))
            break;
        const QStringList t = tokensOf(row);
        if (t.size() < 2 || t[0].isEmpty())
            continue;
        if (!roomFor(r, lineNo, MaxGrains))
            break;
        Grain g = grainFromCounts(t);
        takeComposition(g, t, t.size() - 1);
        r.grains << g;
        addComposition(r, g.composition);
    }
    r.complete = true;
}

} // namespace

int kindOf(const QString &fileName)
{
    if (fileName.contains(QLatin1String("-earthchem")))
        return EarthChemKind;
    if (fileName.endsWith(QLatin1String(".GRA")))
        return TrackKeyKind;
    return HeFTyKind;
}

QStringList cleanLines(const QByteArray &bytes, int kind)
{
    QStringList lines;
    for (const QByteArray &raw : bytes.split('\n')) {
        QStringList pieces;
        const int cr = raw.count('\r');
        const int crlf = raw.endsWith('\r') ? 1 : 0;
        if (cr > crlf) {
            for (const QByteArray &piece : raw.split('\r'))
                pieces << QString::fromUtf8(piece);
        } else {
            pieces << QString::fromUtf8(raw);
        }
        for (QString line : pieces) {
            line.replace(QLatin1Char('\t'), QLatin1Char(' '));
            line = line.simplified();
            line.replace(QLatin1Char(','), kind == TrackKeyKind ? QLatin1Char('\t') : QLatin1Char('.'));
            lines << line;
        }
    }
    if (!lines.isEmpty() && lines.last().isEmpty() && bytes.endsWith('\n'))
        lines.removeLast();
    return lines;
}

QString token(const QStringList &tokens, int k)
{
    return k >= 0 && k < tokens.size() ? tokens[k] : QString();
}

double number(const QStringList &tokens, int k)
{
    return token(tokens, k).trimmed().toDouble();
}

Result parse(const QStringList &lines, int kind, const QString &fileName)
{
    Result r;
    r.kind = kind;
    r.openedFileName = fileName;
    Reader in{lines};
    switch (kind) {
    case TrackKeyKind: parseTrackKey(in, r, fileName); break;
    case EarthChemKind: parseEarthChem(in, r, fileName); break;
    default: parseHeFTy(in, r, fileName); break;
    }
    return r;
}

} // namespace count_import
