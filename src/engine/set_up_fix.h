#pragma once
// The run set-up: reads the run's file list and every sample data file into
// the global run state (run_state.h), derives the per-sample and profile
// values and writes "CentralAges.txt".
//
// Failure reporting: the engine has no exceptions. A refused file makes
// MGet_Data1 return non-zero and setup return a negative value; SetupMessage
// (run_state.h) then holds "<file>, line <N>: <what is wrong>", which is also
// printed to standard output. Nothing is read past an array, and whatever was
// allocated stays owned by the run state (freeAllSetupMemory releases it).

#include "run_state.h"

#include <string>
#include <vector>

// Reads the N data files listed in directory + "TRACKMCMCFILES.txt" (one path
// per line) into data sets 0..N-1. directory ends with "/" and dirlength is its
// length in bytes; it becomes the engine's path prefix myfoo. Allocates the
// run state when MemorySet is 0. Stores the history span in *TimeMaxRet and
// the hierarchical flag in *Hierachical. Returns the oldest observed age (Ma),
// or -1 when a file was refused (see SetupMessage).
float setup(int N, double* TimeMaxRet, int* Hierachical, int dirlength, char* directory);

// Releases every array the set-up and the reader allocated (the detrital
// model's among them); MemorySet = 0.
int freeAllSetupMemory();

// Forgets every data set as a new set-up starts from: what the reader keeps
// of each set, as it clears it before reading the set's file, and what
// ForgetDataSet forgets. For whoever fills the run state otherwise than by
// reading files, so that nothing an earlier set-up read is taken for its own.
void ForgetAllDataSets();

// Reads one sample data file into data set NDATA (0..49). Returns 0, or 1
// when the file is refused (SetupMessage names the file and line). A sample
// with a "Hy" (hypsometry) companion file is the run's detrital sample: it
// must be the last of several data files (docs/sample-data-file.md).
int MGet_Data1(const char* path, int NDATA);

// What the reader would say of text as the sample data file name, before it
// is written: "" when it takes it, else its message "<name>, line <N>: ...".
// Only the sample's own lines are read (no companion files). The reading
// happens in a child process, so the run state of this one stays as it was;
// when no child can be started the text is taken (the set-up reads the file
// again before any run).
std::string SampleTextRefusal(const std::string& text, const std::string& name);

// What the reader would say of one He analysis as a sample file carries it
// (its data line, zoning block, mineral line and damage-parameter line),
// read as analysis number analysis (from 0) of a sample whose damage line
// says sampleCode: the line of text it refuses (from 1; 0 when none is to
// blame) and what it says ("He analysis 2: ..."), an empty what when it
// takes the analysis. Read in a child process, as SampleTextRefusal reads.
struct HeAnalysisRefusal {
    int line = 0;
    std::string what;
};
HeAnalysisRefusal HeAnalysisTextRefusal(const std::string& text, int analysis, int sampleCode);

// The shell's SetUpDummyFiles: asks the user how many placeholder samples to
// spread over the catchment's elevations zmin..zmax (i is not used) and
// returns the count (0 when the user cancels). Null in the engine alone.
// When it is set and the only data file of a run is a detrital sample, the
// reader writes that many placeholder sample files beside it (stem + "Dummy"
// + elevation + ".txt", with stem + elevation + "_BASE.txt" / "_TOP.txt"
// 100 m beyond the lowest and highest) and the set-up stops with -1, so that
// the user opens them together with the sample; a count below 2 writes
// nothing. Without it such a run is refused with a notice.
extern int (*SetUpDummyFilesHook)(int i, float zmin, float zmax);

// A placeholder sample file and its whole content.
struct PlaceholderFile {
    std::string path;
    std::string text;
};
enum { PLACEHOLDERS_WRITTEN = 0, PLACEHOLDERS_DECLINED = 1, PLACEHOLDERS_FAILED = 2 };
// The shell's writer of the placeholder files: asks before any file of the
// user's is replaced and writes all of them or none; returns one of the
// PLACEHOLDERS_ codes, with *problem saying why a write failed. Without it
// the reader writes them only when none of their names is taken.
extern int (*WritePlaceholderFilesHook)(const std::vector<PlaceholderFile>& files, std::string* problem);
// The placeholder files the last set-up wrote, base first.
const std::vector<std::string>& PlaceholderProfileFiles();

// The file name (without its folder) of data set s as the last set-up read
// it; "" for a set it did not read.
const char* DataSetFileName(int s);

// Set by each set-up: the data file (0..N-1) it refused, or -1 when it
// refused none (or stopped for something that is no file's fault).
extern int SetupRefusedFile;
// Set by each set-up: the placeholder count the user answered, -1 when the
// set-up did not ask; and 1 when the placeholder files were all written.
extern int PlaceholderProfileAsked;
extern int PlaceholderProfileWritten;

// The profile's reference samples (from nzr1R and nzr2R when set), its
// elevation spans ElevationDiff and ElevationDiffModel (km) and the
// present-day difference, derived again over data sets 0..N-1 as the set-up
// derives them: for a shell that changed the references after the set-up.
void DeriveProfileReferences(int N);

// The name of a sample file's companion file: infix inserted before the last
// "." of the path (a "." in a folder name counts), or appended when the path
// has none. Writes at most
// size bytes; returns 0, or 1 when the name does not fit.
int companionFileName(const char* path, const char* infix, char* out, int size);

// Which constraint lines each data set's file held: a stratigraphic (box)
// line, a present-day temperature line (1 each, else 0).
extern int hasBoxLine[MAXSETS];
extern int hasPresentDayLine[MAXSETS];
// The line of each data set's file that holds its deposition box (0: none).
extern int depositionBoxLine[MAXSETS];

// Writes myfoo + "CentralAges.txt" for data sets 0..ndata_sets-1. Returns 0,
// or 1 when the file cannot be created.
int writeCentralAges();
