#include "options_file.h"
#include "text_file_bytes.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include "checked_save_file.h"
#include "plot_font.h"
#include <QWidget>

#include <cmath>
#include <limits>

#include "input_limits.h"
#include "run_state.h"
#include "shell_globals.h"
#include "track_mcmc_fix.h"

namespace {

constexpr int OptionsLineCount = 16;
constexpr float DefaultForwardMax = 150.0f;
constexpr float NoAxisRange = -1.0f;
constexpr float WrittenNoAxisRange = -1000.0f;
// What the file may hold beyond the layout's own rules: the font must leave
// the windows usable, and the drawing window's maxima lie within the Earth's
// age and far above any temperature a thermal history reaches.
constexpr int MinFontSize = 4;
constexpr int MaxFontSize = 72;
constexpr double MaxForwardTime = OLDEST_TIME_MA; // the age of the Earth, as every age check takes it
constexpr int MaxForwardTemperature = 1500;

// Every option the file carries, parsed before any global is touched.
struct Options {
    int plotTscale, plotPlotscale, binaryOutput, graphicsFormat, plottimescale;
    float timeMaxForward, tempMaxForward;
    QString fontName;
    int fontSize, fontStyle, fontWeight;
    int windowsOpen;
    QString currDir;
    float minHeErrorScale, maxHeErrorScale;
    float plotTimeMin, plotTimeMax, plotTempMin, plotTempMax;
    int plotSingleTt, gradient, gaussianProposalStore, rejectComplexStore, marrick;
};

Options currentOptions()
{
    return Options{PlotTscale, PlotPlotscale, BinaryOutput, GraphicsFormat, Plottimescale,
                   TimeMaxForward, TempMaxForward,
                   MyFontName, MyFontSize, MyFontStyle, MyFontWeight,
                   WindowsOpen, currDir,
                   MinHeErrorScale, MaxHeErrorScale,
                   PlotTimeMin, PlotTimeMax, PlotTempMin, PlotTempMax,
                   PlotSingleTt, Gradient, GaussianProposalStore, RejectComplexStore, Marrick};
}

void applyOptions(const Options &o)
{
    PlotTscale = o.plotTscale;
    PlotPlotscale = o.plotPlotscale;
    BinaryOutput = o.binaryOutput;
    GraphicsFormat = o.graphicsFormat;
    Plottimescale = o.plottimescale;
    TimeMaxForward = o.timeMaxForward;
    TempMaxForward = o.tempMaxForward;
    MyFontName = o.fontName;
    MyFontSize = o.fontSize;
    MyFontStyle = o.fontStyle;
    MyFontWeight = o.fontWeight;
    WindowsOpen = o.windowsOpen;
    currDir = o.currDir;
    MinHeErrorScale = o.minHeErrorScale;
    MaxHeErrorScale = o.maxHeErrorScale;
    PlotTimeMin = o.plotTimeMin;
    PlotTimeMax = o.plotTimeMax;
    PlotTempMin = o.plotTempMin;
    PlotTempMax = o.plotTempMax;
    PlotSingleTt = o.plotSingleTt;
    Gradient = o.gradient;
    GaussianProposalStore = o.gaussianProposalStore;
    RejectComplexStore = o.rejectComplexStore;
    Marrick = o.marrick;
}

// Numbers are read with a decimal point whatever the locale; text that is not a
// number reads as 0, as the file has always been read.
int toInt(const QString &text)
{
    return text.trimmed().toInt();
}

float toFloat(const QString &text)
{
    // Hexadecimal, "inf" and "nan" are no numbers either.
    double value = 0;
    if (!parseDecimalText(text, &value) || std::fabs(value) > std::numeric_limits<float>::max()) return 0.0f;
    return static_cast<float>(value);
}

QString number(float value)
{
    return QString::number(static_cast<double>(value), 'g', 6);
}

// The axis directions are kept as 1 (decreasing, a positive value in the
// file) or -1 (increasing, zero or negative), so that the log and the plots,
// which test for 1, agree.
int axisDirection(int value)
{
    return value > 0 ? 1 : -1;
}

float positiveOr150(float value)
{
    return value <= 0.0f ? DefaultForwardMax : value;
}

// What the first three lines, which every options file holds, begin with.
const char *const RequiredLineNames[3] = {"TemperatureScale", "PlotScale", "Binary"};

// Reads the file's lines one at a time and remembers which line a problem is on.
class OptionsParser
{
public:
    OptionsParser(const QStringList &lines, const QString &fileName)
        : lines_(lines), fileName_(fileName) {}

    bool atEnd() const { return next_ >= lines_.size(); }

    // The next line split at `separator`, or false (and the message set) when it
    // has fewer than `needed` fields.
    bool fields(QChar separator, int needed, QStringList *out)
    {
        const int lineNumber = next_ + 1;
        const QString line = atEnd() ? QString() : lines_.at(next_);
        ++next_;
        *out = line.split(separator);
        if (lineNumber > lines_.size()) {
            message_ = QObject::tr("Corvane options file %1, line %2: the file ends after line %3, where the "
                                   "line \"%4\" and its value belong.\nThe default options are used.")
                           .arg(fileName_, QString::number(lineNumber), QString::number(lines_.size()),
                                QString::fromLatin1(RequiredLineNames[qBound(0, lineNumber - 1, 2)]));
            return false;
        }
        if (out->size() < needed) {
            message_ = QObject::tr("Corvane options file %1, line %2: expected %3 field(s) "
                                   "separated by \"%4\" but found \"%5\".\n"
                                   "The default options are used.")
                           .arg(fileName_, QString::number(lineNumber), QString::number(needed),
                                QString(separator), line);
            return false;
        }
        return true;
    }

    QString wholeLine() { return lines_.at(next_++); }

    // Refuses the line read last: what it holds cannot be used.
    bool refuseLastLine(const QString &why)
    {
        message_ = QObject::tr("Corvane options file %1, line %2: %3.\nThe default options are used.")
                       .arg(fileName_, QString::number(next_), why);
        return false;
    }

    QString message() const { return message_; }

private:
    QStringList lines_;
    QString fileName_;
    int next_ = 0;
    QString message_;
};

// A fixed plot range spans times of the Earth and temperatures a rock can
// have; its time minimum may be unset (negative).
bool plotRangeWithinLimits(const Options &o)
{
    return o.plotTimeMax <= OLDEST_TIME_MA && o.plotTimeMin <= OLDEST_TIME_MA && o.plotTempMax <= HIGHEST_TEMPERATURE_C
           && o.plotTempMin >= LOWEST_TEMPERATURE_C;
}

// An axis direction as the writers keep it: 1 decreasing, -1 (or 0, as
// earlier versions wrote it) increasing. Another number is no direction.
bool isAxisDirection(const QString &text)
{
    bool whole = false;
    const int v = text.trimmed().toInt(&whole);
    return whole && v >= -1 && v <= 1;
}

bool parseOptions(const QStringList &lines, const QString &fileName, Options *o, QString *message)
{
    OptionsParser p(lines, fileName);
    QStringList f;
    auto fail = [&]() {
        if (message) *message = p.message();
        return false;
    };

    // Lines 1 to 3 are always written: their keyword is ignored, the value is the
    // second field.
    int *firstThree[] = {&o->plotTscale, &o->plotPlotscale, &o->binaryOutput};
    for (int *target : firstThree) {
        if (!p.fields(' ', 2, &f)) return fail();
        if (target == &o->plotTscale && !isAxisDirection(f.at(1))) {
            p.refuseLastLine(QObject::tr("the temperature axis direction \"%1\" should be 1 or -1").arg(f.at(1)));
            return fail();
        }
        *target = toInt(f.at(1));
    }
    o->plotTscale = axisDirection(o->plotTscale);

    o->graphicsFormat = 0;
    if (!p.atEnd()) {
        if (!p.fields(' ', 2, &f)) return fail();
        o->graphicsFormat = toInt(f.at(1));
    }
    o->plottimescale = 1;
    if (!p.atEnd()) {
        if (!p.fields(' ', 2, &f)) return fail();
        if (!isAxisDirection(f.at(1))) {
            p.refuseLastLine(QObject::tr("the time axis direction \"%1\" should be 1 or -1").arg(f.at(1)));
            return fail();
        }
        o->plottimescale = axisDirection(toInt(f.at(1)));
    }
    o->timeMaxForward = o->tempMaxForward = DefaultForwardMax;
    if (!p.atEnd()) {
        if (!p.fields(' ', 2, &f)) return fail();
        o->timeMaxForward = positiveOr150(toFloat(f.at(0)));
        o->tempMaxForward = positiveOr150(toFloat(f.at(1)));
        if (o->timeMaxForward > MaxForwardTime || o->tempMaxForward > MaxForwardTemperature) {
            p.refuseLastLine(QObject::tr("the drawing window's time maximum %1 Ma and temperature maximum %2 °C "
                                         "must be at most %3 Ma and %4 °C")
                                 .arg(number(o->timeMaxForward), number(o->tempMaxForward))
                                 .arg(MaxForwardTime)
                                 .arg(MaxForwardTemperature));
            return fail();
        }
    }

    o->fontName = QStringLiteral("Helvetica");
    o->fontSize = 16;
    o->fontStyle = 0;
    o->fontWeight = 75;
    if (!p.atEnd()) {
        if (!p.fields('/', 4, &f)) return fail();
        o->fontName = plotFontFamilyOr(f.at(0));
        o->fontSize = toInt(f.at(1));
        o->fontStyle = toInt(f.at(2));
        o->fontWeight = toInt(f.at(3));
    }
    if (o->fontSize == 0) o->fontSize = 16;
    if (o->fontWeight == 0) o->fontWeight = 75;
    // A size of 2000 points left the main window an empty grey area.
    if (o->fontSize < MinFontSize || o->fontSize > MaxFontSize || o->fontWeight < 0 || o->fontWeight > 99) {
        const bool sizeWrong = o->fontSize < MinFontSize || o->fontSize > MaxFontSize;
        p.refuseLastLine(sizeWrong ? QObject::tr("the font size %1 must lie from %2 to %3 points")
                                         .arg(o->fontSize)
                                         .arg(MinFontSize)
                                         .arg(MaxFontSize)
                                   : QObject::tr("the font weight %1 must lie from 0 to 99").arg(o->fontWeight));
        return fail();
    }

    if (!p.atEnd()) o->windowsOpen = toInt(p.wholeLine());
    if (!p.atEnd()) o->currDir = p.wholeLine();

    o->minHeErrorScale = 1.0f;
    o->maxHeErrorScale = 100.0f;
    if (!p.atEnd()) {
        if (!p.fields(' ', 2, &f)) return fail();
        // An empty field reads as 0 and so takes the bound's default.
        o->minHeErrorScale = limitedMinHeErrorScale(toFloat(f.at(0)));
        o->maxHeErrorScale = limitedMaxHeErrorScale(toFloat(f.at(1)));
        if (o->maxHeErrorScale < o->minHeErrorScale) {
            p.refuseLastLine(QObject::tr("the He error-scale maximum %1 lies below its minimum %2")
                                 .arg(number(o->maxHeErrorScale), number(o->minHeErrorScale)));
            return fail();
        }
    }

    o->plotTimeMin = o->plotTimeMax = o->plotTempMin = o->plotTempMax = NoAxisRange;
    if (!p.atEnd()) {
        p.fields(' ', 0, &f);
        if (f.size() == 4) {
            // A value that is no number (a decimal comma typed in) would read
            // as 0 and be told as a range the file never held.
            for (const QString &field : f) {
                double value = 0;
                if (!field.trimmed().isEmpty() && !parseDecimalText(field, &value)) {
                    p.refuseLastLine(QObject::tr("the plot range value \"%1\" is not a number written with a "
                                                 "decimal point")
                                         .arg(field));
                    return fail();
                }
            }
            o->plotTimeMin = toFloat(f.at(0));
            o->plotTimeMax = toFloat(f.at(1));
            o->plotTempMin = toFloat(f.at(2));
            o->plotTempMax = toFloat(f.at(3));
            if (o->plotTimeMax < -999.0f && o->plotTempMax < -999.0f)
                o->plotTimeMin = o->plotTimeMax = o->plotTempMin = o->plotTempMax = NoAxisRange;
            // A fixed range (maxima above 0, as the writers keep it) must run
            // upwards on both axes: one reversed axis is no range either.
            const bool fixed = o->plotTimeMax > 0.0f || o->plotTempMax > 0.0f;
            if (fixed && (o->plotTimeMax <= o->plotTimeMin || o->plotTempMax <= o->plotTempMin)) {
                p.refuseLastLine(QObject::tr("the plot range of time %1 to %2 Ma and temperature %3 to %4 °C "
                                             "must have each maximum above its minimum")
                                     .arg(f.at(0), f.at(1), f.at(2), f.at(3)));
                return fail();
            }
            if (fixed && !plotRangeWithinLimits(*o)) {
                p.refuseLastLine(QObject::tr("the plot range of time %1 to %2 Ma and temperature %3 to %4 °C "
                                             "must lie within 0 to %5 Ma and %6 to %7 °C")
                                     .arg(f.at(0), f.at(1), f.at(2), f.at(3))
                                     .arg(OLDEST_TIME_MA)
                                     .arg(LOWEST_TEMPERATURE_C)
                                     .arg(HIGHEST_TEMPERATURE_C));
                return fail();
            }
        }
    }

    int *lastFive[] = {&o->plotSingleTt, &o->gradient, &o->gaussianProposalStore,
                       &o->rejectComplexStore, &o->marrick};
    for (int *target : lastFive) {
        if (p.atEnd()) break;
        *target = toInt(p.wholeLine());
    }
    // The writers write all sixteen lines; a shorter file (an earlier
    // version's, or one cut short) is read as far as it goes, and the user is
    // told which options it leaves as they were.
    if (message && lines.size() < OptionsLineCount)
        *message = QObject::tr("Corvane options file %1, line %2: the file ends after %3 of its %4 lines: the "
                               "options of lines %2 to %4 are not read from it.")
                       .arg(fileName)
                       .arg(lines.size() + 1)
                       .arg(lines.size())
                       .arg(OptionsLineCount);
    return true;
}

// The file's lines without their line ends; a carriage return left by an editor
// on another platform is not part of a value.
QStringList splitLines(const QByteArray &content)
{
    QStringList lines = QString::fromLocal8Bit(content).split('\n');
    if (content.endsWith('\n')) lines.removeLast();
    for (QString &line : lines)
        if (line.endsWith('\r')) line.chop(1);
    return lines;
}

QStringList formatOptions()
{
    const bool haveAxisRange = PlotTimeMax > 0.0f && PlotTempMax > 0.0f;
    const float axis[4] = {
        haveAxisRange ? PlotTimeMin : WrittenNoAxisRange, haveAxisRange ? PlotTimeMax : WrittenNoAxisRange,
        haveAxisRange ? PlotTempMin : WrittenNoAxisRange, haveAxisRange ? PlotTempMax : WrittenNoAxisRange};
    return {
        QStringLiteral("TemperatureScale %1").arg(PlotTscale),
        QStringLiteral("PlotScale %1").arg(PlotPlotscale),
        QStringLiteral("Binary %1").arg(BinaryOutput),
        QStringLiteral("Graphics %1").arg(GraphicsFormat),
        QStringLiteral("Time %1").arg(Plottimescale),
        number(TimeMaxForward) + ' ' + number(TempMaxForward),
        QStringLiteral("%1/%2/%3/%4").arg(plotFontFamilyOr(MyFontName)).arg(MyFontSize).arg(MyFontStyle).arg(MyFontWeight),
        QString::number(WindowsOpen),
        currDir,
        number(MinHeErrorScale) + ' ' + number(MaxHeErrorScale),
        number(axis[0]) + ' ' + number(axis[1]) + ' ' + number(axis[2]) + ' ' + number(axis[3]),
        QString::number(PlotSingleTt),
        QString::number(Gradient),
        QString::number(GaussianProposalStore),
        QString::number(RejectComplexStore),
        QString::number(Marrick),
    };
}

} // namespace

QString optionsFileName()
{
    return MyHomeDir + QStringLiteral("/.CorvaneOptions.txt");
}

float limitedMinHeErrorScale(float value)
{
    if (value == 0.0f) return 1.0f;
    if (value < 0.001f) return 0.001f;
    return value;
}

float limitedMaxHeErrorScale(float value)
{
    if (value == 0.0f) return 100.0f;
    if (value > 1000.0f) return 1000.0f;
    return value;
}

OptionsRead readOptionsFile(const QString &fileName, QString *message)
{
    const QFileInfo info(fileName);
    // Only an empty regular file is absent: a pipe or a device shows size 0
    // too, and is refused below, naming it.
    if (!info.exists() || (info.isFile() && info.size() == 0)) return OptionsRead::Absent;
    QFile file(fileName);
    QString why;
    if (!openTextFileForReading(&file, &why)) {
        if (message)
            *message = QObject::tr("Cannot read file %1:\n%2.").arg(fileName, why);
        return OptionsRead::Unreadable;
    }
    QByteArray content = file.readAll();
    file.close();
    QString notText;
    if (!checkTextFileBytes(&content, &notText)) {
        if (message)
            *message = QObject::tr("Corvane options file %1, %2\nThe default options are used.").arg(fileName, notText);
        return OptionsRead::Malformed;
    }
    const QStringList lines = splitLines(content);

    Options options = currentOptions();
    if (!parseOptions(lines, fileName, &options, message)) return OptionsRead::Malformed;
    applyOptions(options);
    return OptionsRead::Read;
}

bool writeOptionsFile(const QString &fileName, QString *errorText)
{
    MinHeErrorScale = limitedMinHeErrorScale(MinHeErrorScale);
    MaxHeErrorScale = limitedMaxHeErrorScale(MaxHeErrorScale);

    QByteArray content;
    const QStringList lines = formatOptions();
    Q_ASSERT(lines.size() == OptionsLineCount);
    for (const QString &line : lines) content += line.toLocal8Bit() + '\n';

    CheckedSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
        if (errorText) *errorText = file.errorString();
        return false;
    }
    return true;
}

QStringList optionsReportLines()
{
    return {
        GraphicsFormat ? "Using SVG for plot format" : "Using pdf for plot format",
        BinaryOutput ? "Using Binary output" : "Using Text output",
        PlotTscale < 0 ? "Increasing Temperature Scale" : "Decreasing Temperature Scale",
        Plottimescale < 0 ? "Increasing time Scale" : "Decreasing time Scale",
        PlotPlotscale ? "Plot scales do not use excluded data" : "Plot scales use all data",
        WindowsOpen ? "Multiple graphics windows open" : "One graphics window open",
        PlotSingleTt ? "Allow plotting of single thermal histories"
                     : "Do not allow plotting of single thermal histories",
        Gradient ? "Using temperature gradient for profiles" : "Using temperature offset for profiles",
        Marrick ? "Allow negative compositions" : "Do not allow negative compositions",
    };
}

QString fontStyleWord(int style)
{
    switch (style) {
    case 0: return QStringLiteral("Normal");
    case 1: return QStringLiteral("Italic");
    case 2: return QStringLiteral("Oblique");
    default: return QString();
    }
}

QString fontWeightWord(int weight)
{
    if (weight == 0) return QStringLiteral("Thin");
    if (weight <= 12) return QStringLiteral("ExtraLight");
    if (weight <= 25) return QStringLiteral("Light");
    if (weight >= 50 && weight <= 57) return QStringLiteral("Medium");
    if (weight <= 63) return QStringLiteral("DemiBold");
    if (weight <= 75) return QStringLiteral("Bold");
    if (weight <= 81) return QStringLiteral("ExtraBold");
    return QStringLiteral("Black");
}

QString applicationFontDeclaration()
{
    return QStringLiteral("font: %1 %2 %3pt \"%4\";")
        .arg(fontStyleWord(MyFontStyle), fontWeightWord(MyFontWeight))
        .arg(MyFontSize)
        .arg(MyFontName);
}

void applyApplicationFont()
{
    const QString declaration = applicationFontDeclaration();
    for (QWidget *widget : QApplication::allWidgets()) {
        widget->setStyleSheet(declaration);
        widget->update();
    }
}
