#pragma once
// Reading the files a mixture run leaves behind, and the fixtures it starts from.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline std::string mixture_fixture(const char* name)
{
    return std::string(TEST_DATA_DIR) + "/mixture/" + name;
}

inline std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The numbers of a line of text, as far as they read.
inline std::vector<double> numbers(const std::string& line)
{
    std::vector<double> v;
    std::istringstream in(line);
    double d;
    while (in >> d)
        v.push_back(d);
    return v;
}

#ifdef CORVANE_SAMPLE_READER
#include <cstdio>

// What Corvane's reader says of the files: empty when it takes them all.
// (Corvane's reader runs as a program of its own: the two programs' globals
// cannot share one test program.)
inline std::string corvaneRefusals(const std::vector<std::string>& files)
{
    std::string command = CORVANE_SAMPLE_READER;
    for (const std::string& f : files)
        command += " '" + f + "'";
    std::string said;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return "the reader could not be started";
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p))
        said += buffer;
    const int status = pclose(p);
    if (status != 0 && said.empty())
        said = "the reader failed without a message";
    return said;
}
#endif
