#pragma once
// The run's list of data files, "TRACKMCMCFILES.txt": one path a line. The
// window that assembles a run and the engine that sets it up read it through
// this one reader, so both see the same paths: a UTF-8 byte-order mark is
// passed over, blank lines are passed over, line ends are LF or CR LF, and
// bytes that are no text (NUL, UTF-16, lone carriage returns) are refused as
// such, not as an over-long path.

#include <cstddef>
#include <string>
#include <vector>

struct RunFileListEntry {
    std::string path;
    int line = 0;        // where it stands in the list, from 1
};

struct RunFileListProblem {
    int line = 0;        // the line to blame, from 1; 0 for the file as a whole
    std::string what;    // why, without the file's name
};

// Reads the paths of the list at listPath, at most maxFiles of them. True
// with *entries; false with *problem. How long a path may be is the
// caller's to judge, as it may leave that one file out of the run.
bool ReadRunFileList(const std::string& listPath, int maxFiles, std::vector<RunFileListEntry>* entries,
                     RunFileListProblem* problem);
