/*
 * Gives a test its own directory: the constructor creates it under a random name, the helpers add
 * folders and files below it, and the destructor deletes the tree, so returned paths are good only
 * while the object lives.
 */
#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it at the end.
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

namespace vrn::test {

class TempFolder
{
public:
    TempFolder()
    {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() / ("vrncore-test-" + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder()
    {
        // The overload with an error code does not throw on a failed removal; an exception leaving
        // a destructor would end the test program.
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    // A copy would remove the same folder a second time, while the other object still uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    std::filesystem::path makeFolder(const std::filesystem::path& relative) const
    {
        std::filesystem::create_directories(path_ / relative);
        return path_ / relative;
    }

    std::filesystem::path writeFile(const std::filesystem::path& relative, std::string_view content) const
    {
        const auto file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

private:
    std::filesystem::path path_;
};

} // namespace vrn::test
