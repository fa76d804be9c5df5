// A fresh temporary working directory for a test, with helpers to write and read its files.
#pragma once

#include <filesystem>
#include <string>

class WorkDir {
public:
    // Creates the directory; with `enter` the process works in it until the object goes.
    explicit WorkDir(bool enter = true);
    ~WorkDir();
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    void Write(const std::string& name, const std::string& text) const;
    std::string Read(const std::string& name) const;   // empty when missing
    bool Exists(const std::string& name) const;

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
    bool entered_;
};

std::string ReadWholeFile(const std::filesystem::path& p);
