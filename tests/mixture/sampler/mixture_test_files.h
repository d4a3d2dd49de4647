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
