#pragma once
// The zoned-grain sheet: how U, Th and Sm are spread inside one (U-Th-Sm)/He
// grain treated as a sphere. Each table row is a zone boundary, from the
// centre (radius 0) out to the grain's equivalent-sphere radius (the edge
// row), with the U, Th and Sm contents (ppm) at that radius; between rows
// the contents are constant (the inner row's) or interpolated. Ok writes the
// zoned-grain working file "MCMCHeZ.txt" and works out the grain's
// volume-weighted mean contents, which the helium sheet takes as the
// grain's bulk U, Th and Sm; the helium sheet then copies the zone profile
// into its own working file.
//
// The table's cells keep what was typed while the user types: Ok orders the
// rows by radius (moving whole rows), closes a profile short of the grain's
// radius with an edge row, and saves the rows it then shows, or is held back
// naming the cell that cannot be saved. A grain holds at most MaxZones rows,
// as the run reads them.

#include "data_sheet.h"
#include "sheet_columns.h"
#include "zoned_grain.h"
#if __has_include("ui_hezoneddialog.h")
#include "ui_hezoneddialog.h"
#endif

struct ZoneProfileFile;

class HeZonedDialog : public DataSheet, public Ui::HeZonedDialog
{
    Q_OBJECT

public:
    enum { MaxZones = 14, TableColumns = 4 };

    HeZonedDialog(QWidget *parent, double EqRadius, QString SampleID, QString X, QString Y, QString Z, QString U,
                  QString Th, QString Sm, int TitleDone, bool reload);
    ~HeZonedDialog() override;

    bool LoadFile();
    void GetTitle();
    // The zoning block as the helium working file and the sample data file
    // carry it: N_R (signed), one line per zone, then ZoneFlag, NZoneMin and
    // NZoneMax. Valid once Ok (writeFile) has filled the zone members. The
    // sheet keeps the zoning as entered (ZoneFlag 5, whose zone counts the
    // run takes from N_R); a file that asked the run to vary it keeps its
    // code and zone counts.
    QString zoningBlock() const;

    // The zoning as the run takes it (radii in metres), valid once Ok has
    // filled the zone members: the helium sheet works out the grain's Ft
    // from it.
    GrainZoningRows zoningRows() const;
    // The same from a zoning block as zoningBlock() writes it (no rows when
    // the block cannot be read).
    static GrainZoningRows rowsOfBlock(const QStringList &block);

    bool CANCELLED = false;
    bool OKed = false;
    bool NODATA = false;
    bool Interpolate = false;
    int N_R = 0;
    int ZoneFlag = 0;
    int NZoneMax = MaxZones;
    int NZoneMin = 1;
    float R[MaxZones] = {};
    float U[MaxZones] = {};
    float Th[MaxZones] = {};
    float Sm[MaxZones] = {};
    // The zone rows' radius, U, Th and Sm as the table shows them: the files
    // take them as typed.
    QVector<QStringList> zoneTexts;
    // The grain's mean contents; until Ok they are the bulk contents the
    // sheet was opened with, so a cancelled sheet hands those back.
    float USum = 0.0f, ThSum = 0.0f, SmSum = 0.0f;
    double MyEqRadius = 0.0;
    QString RunName;
    bool ReturnToPrevious = false;

public slots:
    // Cancel, Escape and the close button: values typed here are asked
    // about before they go.
    void reject() override;
    void SetInterpolate();
    void SetCancel();
    void UnsetCancel();
    void textChanged();
    bool writeFile();
    void Mypaste() override;
    void del() override;
    void NoData();
    void RetToPrev();
    void GetAvConcs();

protected:
    void clear() override;
    void rowsSorted() override;

private:
    QPushButton *okButton() const;
    QString refusedField() const;
    void makeConnections();
    void setZoneFlagButtons();
    void moveRowUp(int from, int to);
    QVector<sheet::Column> zoneColumns() const;
    sheet::Records zoneRecords() const;
    QString zoneTableRefusal() const;
    void sortZonesByRadius();
    void closeProfileAtEdge();
    void takeZones(const sheet::Records &zones);
    QString zoneRows(bool trailingBlank) const;
    void applyLoadedFile(const ZoneProfileFile &file);
};
