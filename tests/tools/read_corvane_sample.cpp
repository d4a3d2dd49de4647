// Reads each file named on the command line as Corvane's engine reads a
// sample data file, and prints for each one it refuses the reader's message
// on a line of its own. Exits 0 when every file was taken, else 1. Tessalyn's
// tests run it over the component files its export writes: the two programs'
// globals cannot share one test program.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "set_up_fix.h"

int main(int argc, char** argv)
{
    int refused = 0;
    for (int i = 1; i < argc; i++) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::printf("%s: cannot be opened\n", argv[i]);
            refused++;
            continue;
        }
        std::ostringstream text;
        text << in.rdbuf();
        const std::string refusal = SampleTextRefusal(text.str(), argv[i]);
        if (!refusal.empty()) {
            std::printf("%s\n", refusal.c_str());
            refused++;
        }
    }
    return refused == 0 ? 0 : 1;
}
