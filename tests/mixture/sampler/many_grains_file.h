#pragma once
// Data files of as many grains as a test asks for, the sizes detrital samples
// reach: two age populations (about 50 and 120 Ma, one grain in three the
// older), each grain with counts, composition and identifier of its own, and
// track lengths that belong to grains spread over the whole file. The values
// follow fixed patterns, so a file is the same on every machine, and are
// multiples of 1/16, which the file's four decimals give exactly.
#include <cstdio>
#include <string>
#include <vector>

struct GrainRecord {
    float age, error, ns, ni, comp;
    int id;
};

inline GrainRecord many_grains_record(int i)
{
    const bool old = i % 3 == 0;
    const float step = static_cast<float>((i * 37) % 101 - 50); // -50 to 50
    GrainRecord g;
    g.age = old ? 120.0f + 0.1875f * step : 50.0f + 0.0625f * step;
    g.error = (old ? 8.0f : 3.5f) + 0.25f * static_cast<float>(i % 4);
    g.ni = static_cast<float>(40 + i % 41);
    g.ns = static_cast<float>((old ? 50 : 20) + i % 17);
    g.comp = 1.5f + 0.25f * static_cast<float>(i % 5);
    g.id = i + 1;
    return g;
}

inline std::vector<GrainRecord> many_grains_records(int grains)
{
    std::vector<GrainRecord> all;
    for (int i = 0; i < grains; i++)
        all.push_back(many_grains_record(i));
    return all;
}

// The grain identifier of track l of a file of the given grains.
inline int many_grains_track_owner(int l, int grains) { return 1 + static_cast<int>((l * 7919L) % grains); }

// The file's text; declared holds the count its counts line gives (the
// grains written when negative).
inline std::string many_grains_text(int grains, int lengths, int declared = -1)
{
    std::string text = "Many grains\n100.0\n";
    char line[160];
    std::snprintf(line, sizeof line, "2 %d %d 350.0 1200000.0 5000\n120.0 20.0 100.0 40.0\n0.0 10.0\n", lengths,
                  declared < 0 ? grains : declared);
    text += line;
    for (const GrainRecord& g : many_grains_records(grains)) {
        std::snprintf(line, sizeof line, "%.4f %.4f %d %d %.4f %d\n", g.age, g.error, static_cast<int>(g.ns),
                      static_cast<int>(g.ni), g.comp, g.id);
        text += line;
    }
    for (int l = 0; l < lengths; l++) {
        std::snprintf(line, sizeof line, "%.1f %.1f %d\n", 12.0 + 0.1 * (l % 30), 10.0 + l % 80,
                      many_grains_track_owner(l, grains));
        text += line;
    }
    return text;
}
