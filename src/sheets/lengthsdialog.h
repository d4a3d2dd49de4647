#pragma once
// The track-length sheet: one sample's confined track lengths with their
// c-axis angles, compositions and projected lengths, the sample header (name,
// location) and the etchant, Cf and projection switches. It keeps the sample
// in the working file "MCMCLENGTHS.txt" and is polled by the main window
// through OKed, CANCELLED, NODATA and ReturnToPrevious.

#include "data_sheet.h"
#include "run_state.h"
#include "sheet_columns.h"
// Code outside the window library (its tests) includes the generated form by
// its path from the source tree before this header.
#if __has_include("ui_lengthsdialog.h")
#include "ui_lengthsdialog.h"
#endif

#include <QDialog>
#include <QTableWidgetSelectionRange>
#include <QVector>

class Cell;
class QHeaderView;
class QVBoxLayout;
class ZOVEZ_P;
struct BinnedDrawRule;
struct ImportedTracks;
class NoMTLSD;

class LengthsDialog : public DataSheet, public Ui::LengthsDialog
{
    Q_OBJECT

public:
    enum { MaxLengths = 2000, MaxBins = 20, TableColumns = 4, InitialRows = 100 };

    LengthsDialog(QWidget *parent, int TitleDone, bool RELOAD, bool MultiComp, bool CompCounts,
                  float CountsKinAv);
    ~LengthsDialog() override;

    void clear() override;

    // A track as the table holds it: its row, length, angle and composition
    // (where given) and its length projected on the c axis.
    struct Track
    {
        int row = 0;
        double length = 0.0;
        bool hasAngle = false;
        double angle = 0.0;
        bool hasComposition = false;
        double composition = 0.0;
        double projected = 0.0;
    };
    // The sheet's tracks in the order of its rows: what the projected column
    // and its mean and spread show.
    QVector<Track> tracks() const;
    // The table's columns as a track reads them: length, c-axis angle and
    // composition, each with the bounds the run's set-up holds. Once any
    // track has an angle every track needs one: the working file has no way
    // to write a track without its angle between a length and a composition.
    QVector<sheet::Column> trackColumns(bool anglesRequired) const;
    // The tracks the table holds, or the first cell that cannot stand.
    sheet::Records trackRecords() const;
    void sortL(const SpreadsheetCompare &compare) { sort(compare); }
    bool LoadFile();
    // An entry replacing another recalculates the sheet and reports the change.
    void setFormula(int row, int column, const QString &formula) override;
    void GetTitle();

    bool CANCELLED = false;
    bool OKed = false;
    bool NODATA = false;
    bool SortClicked = false;
    bool SortAscend = false;
    bool SortedByComp = false;
    bool DoneCompPlot = false;
    bool MyCompCounts = false;
    bool CompSet = false;
    bool GeotrackFormat = false;
    bool MyRELOAD = false;
    int HeFTy_TrackKey_EarthChem = 0;
    QString RunName;
    int NLengths = 0;
    int Cftracks = 0;
    int Projtracks = 0;
    int UCLEtch = DEFAULT_ETCHANT;
    float MTL = 0.0f, SD = 0.0f;
    float MTLP = 0.0f, SDP = 0.0f;
    float MTL1 = 0.0f, SD1 = 0.0f;
    float CompMin = 1000000.0f, CompMax = -1000000.0f;
    float CountsKin = 0.0f;
    double Length[MaxLengths] = {};
    double Angle[MaxLengths] = {};
    double KinComp[MaxLengths] = {};
    double age[MaxLengths] = {};
    double LengthProj[MaxLengths] = {};
    double KinAv = -100.0, KinSD = -100.0;
    double KinAv1 = -100.0, KinSD1 = -100.0;
    double KinCompCounts[MaxLengths] = {};
    double KinCompMin = 0.0, KinCompMax = 0.0;
    int Nsort[MaxLengths] = {};
    bool Angles = false;
    bool ReturnToPrevious = false;
    bool Composition = false;
    bool MyMultiComp = false;
    NoMTLSD *MyNoMTLSD = nullptr;
    QHeaderView *my_vertical_header = nullptr;
    double compL[MaxBins] = {}, compU[MaxBins] = {}, compUC[MaxBins] = {}, compLC[MaxBins] = {};
    int Nbins = 0;
    int BinCounts[MaxBins] = {};
    int NbinStore = 0;
    int KinPar = -1;
    int OutsideBinsL = 0;
    ZOVEZ_P *lencompplot = nullptr;
    bool CompChanged = false;
    bool CompBins = false;
    QVBoxLayout *layout = nullptr;

public slots:
    void SetCancel();
    void UnsetCancel();
    void Mypaste() override;
    void del() override;
    void InACell(int row, int column);
    void my_sectionClicked(int logicalIndex);
    void GetComp();
    void HeFTy();
    void textChanged();
    bool writeFile();
    void saveOnLeaving();
    void ReadFile();
    void projset();
    void RetToPrev();
    void Cfset();
    void Etchset();
    void NoData();

private:
    void showCompositionBins(bool sortTracks);
    // The MTL and SD typed without tracks, as a question names them; empty when none.
    QStringList summaryWithoutTracks() const;
    void followProjection();
    bool followingProjection = false;
    void showProjection();
    void clearProjectedColumn();
    void showAlreadyProjected(bool already);
    // What the sheet still needs before OK is first offered (the hint above
    // OK says it): lengths, or the sample's name and place; empty when none.
    QString stillToFill() const;
    QPushButton *okButton() const;
    void makeFirstConnections();
    void makeLastConnections();
    void showLengthCount();
    // Takes the tracks from the table's texts: the count, the per-track
    // arrays (one slot per track, in row order), the statistics and the hint
    // all follow the records, never a row number.
    void takeRecords();
    void takeRecordsAfterDataChange();
    void showCompositionAverage();
    QString trackRefusal() const;
    void showProjectedLengths();
    void warnCannotWrite(const QString &fileName, const QString &reason);
    void rewriteOtherHeaders(const QString &header);
    QString trackLine(const sheet::Record &record) const;
    void warnMalformed(const QString &fileName, int line, const QString &fault);
    bool writeCountGrainsHandOff(const QStringList &countLines);
    void summariseTypedTracks();
    // The composition texts the tracks hold, sorted: a sort of the rows
    // leaves them as they are, an edit, an added or a deleted composition
    // does not.
    QStringList sortedCompositionTexts() const;
    // Marks the composition summary just set (by a load, an import or a
    // paste) as the summary of the compositions the sheet now holds.
    void rememberSummarisedCompositions();
    int loadHeader(const QStringList &lines, const QString &fileName);
    void loadTrack(int row, QStringList pieces, float &sumSquares);

    // Mean and spread of the values added so far: the spread is over the
    // values actually added, never over the tracks that may lack one.
    struct RunningStats
    {
        int count = 0;
        double mean = 0.0, sum = 0.0;
        void add(double x);
        double sd() const;
    };
    void readComposition(int j, const QString &text, RunningStats &comps);
    void movePastedAnglesToCompositions(int top, int rows);
    bool drawPastedHistogram(RunningStats &lengths);
    // Why a pasted block is no tracks (the first of its values, none of
    // which its column takes), or empty.
    QString pasteRefusal(const QVector<QStringList> &rows, int top, int left) const;
    // MTL and SD: the tracks' mean and spread, as saved and as the run takes
    // them, or, in a sheet without tracks, the targets typed for a pasted
    // histogram.
    void showTrackSummary();
    // MTL and SD shown from tracks cannot be typed over; else they can.
    void holdTrackSummary(bool fromTracks);
    void finishPaste();
    void warnCapacity(int dropped, const QString &what);
    void writeDrawnLengths(const QVector<double> &lengths);
    void readTrackTable(const ImportedTracks &table);
    // Whether the table holds a value the user typed or a file brought.
    bool tableHoldsTracks() const;
    // True when the sheet holds no track, or the user agrees that the
    // `incoming` tracks of fileName replace those it holds.
    bool agreeToReplaceTracks(int incoming, const QString &fileName);
    void takeEarthChemNameAndEtchant(const QStringList &lines);
    void writeImportCopy(const QStringList &copy);
    void finishImport(RunningStats &lengths, RunningStats &comps);
    bool readBinLine(const QStringList &fields, int bin, int &tracksSoFar, QVector<double> &allLengths,
                     QVector<double> &allComps);
    void mergeCountSheetBins();
    bool startDrawRule(double mtl, double sd, double unguidedStart, BinnedDrawRule &rule);

    bool inCellChange = false;
    bool inBulkChange = false;  // pasting, sorting or loading: records taken once at the end
    // The compositions the kept composition summary was made from (see
    // rememberSummarisedCompositions).
    QStringList summarisedCompositions;
};
