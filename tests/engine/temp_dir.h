#pragma once
// A fresh directory under /tmp that is the engine's run-file prefix (myfoo)
// while it lives; it goes, with all the engine wrote into it, when it dies.
#include "run_state.h"

#include <gtest/gtest.h>

#include <stdlib.h>  // mkdtemp

#include <filesystem>
#include <string>

class RunDirectory {
public:
    explicit RunDirectory(const char* stem = "corvane_run")
    {
        std::string pattern = std::string("/tmp/") + stem + "XXXXXX";
        made_ = mkdtemp(&pattern[0]) != nullptr;
        EXPECT_TRUE(made_) << "cannot make " << pattern;
        // Without a directory of its own the run writes to /tmp, and nothing
        // is removed afterwards.
        dir_ = (made_ ? pattern : std::string("/tmp")) + "/";
        saved_ = myfoo;
        myfoo = &dir_[0];
    }
    ~RunDirectory()
    {
        myfoo = saved_;
        std::error_code ignored;
        if (made_) std::filesystem::remove_all(dir_, ignored);
    }
    RunDirectory(const RunDirectory&) = delete;
    RunDirectory& operator=(const RunDirectory&) = delete;

    bool made() const { return made_; }
    const std::string& dir() const { return dir_; }  // ends in '/'
    std::string path(const char* name) const { return dir_ + name; }
    std::string path(const std::string& name) const { return dir_ + name; }

private:
    std::string dir_;
    char* saved_ = nullptr;
    bool made_ = false;
};
