#pragma once
// Globals of the count sheet's module, read by the length sheet, the sample
// settings dialog and the results window.

#include <QString>

extern int PlotAgevAge;       // 0: the composition plot shows age against composition; 1: age against age
extern int FileOpened;        // 1 once an outside count file with a length file was imported
extern QString OpenedFileName; // the length file the length sheet imports while FileOpened is set
extern int InUCL;             // etchant of the last import: 1 for 5.0 M, 0 for 5.5 M
extern float StratAgeUpper;   // stratigraphic age range of an imported file (Ma); -1 when none
extern float StratAgeLower;

// What an outside count import told of its sample (its etchant, its
// stratigraphic ages) belongs to that sample: a new one starts without it.
void forgetCountImport();
