#pragma once
// Puts every global a test touches back as it found it, byte for byte, when
// the guard goes out of scope (in reverse order of keeping).
#include <cstring>
#include <vector>

class GlobalsGuard {
public:
    template <typename T>
    void Keep(T& v)
    {
        const char* p = reinterpret_cast<const char*>(&v);
        saved_.push_back({reinterpret_cast<char*>(&v), std::vector<char>(p, p + sizeof v)});
    }
    ~GlobalsGuard()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            std::memcpy(it->address, it->bytes.data(), it->bytes.size());
    }

private:
    struct Saved {
        char* address;
        std::vector<char> bytes;
    };
    std::vector<Saved> saved_;
};
