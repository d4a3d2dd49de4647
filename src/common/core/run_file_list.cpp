#include "run_file_list.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "text_reading.h"

namespace {

bool refuse(RunFileListProblem* problem, int line, const std::string& what)
{
    problem->line = line;
    problem->what = what;
    return false;
}

// The whole file; false with *problem when it cannot be opened or read.
bool readAll(const std::string& listPath, std::string* text, RunFileListProblem* problem)
{
    const char* refused = nullptr;
    std::FILE* f = OpenTextFile(listPath.c_str(), "rb", &refused);
    if (!f) return refuse(problem, 0, refused ? refused : std::string("cannot open the file list (") +
                                                              std::strerror(errno) + ")");
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) text->append(buffer, got);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return refuse(problem, 0, "the file list could not be read to its end");
    return true;
}

}  // namespace

bool ReadRunFileList(const std::string& listPath, int maxFiles, std::vector<RunFileListEntry>* entries,
                     RunFileListProblem* problem)
{
    entries->clear();
    std::string text;
    if (!readAll(listPath, &text, problem)) return false;
    text.erase(0, ByteOrderMarkLength(text.data(), text.size()));
    if (const char* fault = TextBytesFault(text.data(), text.size(), true))
        return refuse(problem, TextFaultLine(text.data(), text.size(), fault), fault);
    std::size_t start = 0;
    for (int line = 1; start < text.size(); ++line) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string path = text.substr(start, end - start);
        start = end + 1;
        if (!path.empty() && path.back() == '\r') path.pop_back();
        if (path.find_first_not_of(" \t") == std::string::npos) continue;
        if (static_cast<int>(entries->size()) == maxFiles)
            return refuse(problem, line, "a run has at most " + std::to_string(maxFiles) + " data files");
        entries->push_back({path, line});
    }
    return true;
}
