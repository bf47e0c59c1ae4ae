// A fresh temporary folder that a test works in; the previous working directory comes back and
// the folder is removed at the end.
#pragma once

#include <string>

class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    // Writes a file under the folder (sub-folders are made as needed).
    void write(const std::string& relative, const std::string& contents) const;
    std::string read(const std::string& relative) const;
    void make_dir(const std::string& relative) const;
    // Makes the folder the working directory until the end.
    void enter();

private:
    std::string path_;
    std::string previous_;
};
