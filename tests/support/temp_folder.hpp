/*
 * Creates an empty directory under the system's temporary folder, and its helpers resolve relative
 * paths against that root. The object owns the tree, so paths it handed out are dead once it is
 * destroyed.
 */
#pragma once
// A scratch folder for one test, removed with everything in it when the test ends.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace vrn::test {

class TempFolder
{
public:
    TempFolder()
    {
        static std::atomic<int> counter{0};
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id separates test processes running side by side, the counter separates
        // folders within one process: the first folder of test Foo in process 42 is vrn_Foo_42_0.
        std::string name = std::string("vrn_") + (info ? info->name() : "test") + "_" +
                           std::to_string(::getpid()) + "_" + std::to_string(counter++);
        // Names of parameterized tests hold slashes ("Foo/0"), which would otherwise make nested
        // folders.
        for (char& c : name) {
            if (c == '/')
                c = '_';
        }
        root = std::filesystem::temp_directory_path() / name;
        // Process ids come round again, so a folder left behind by a killed run may have this
        // name.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
    }
    ~TempFolder()
    {
        // The overload with an error code reports a failed removal there instead of throwing out
        // of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return root; }

    std::filesystem::path makeFolder(const std::filesystem::path& relative) const
    {
        std::filesystem::create_directories(root / relative);
        return root / relative;
    }

    std::filesystem::path write(const std::filesystem::path& relative, std::string_view text) const
    {
        return write(relative, std::vector<uint8_t>(text.begin(), text.end()));
    }

    std::filesystem::path write(const std::filesystem::path& relative,
                                const std::vector<uint8_t>& bytes) const
    {
        const std::filesystem::path file = root / relative;
        // Without the parent folder the stream would not open and the write would be lost
        // silently.
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return file;
    }

    // A file's whole text; empty when it is not there.
    std::string read(const std::filesystem::path& relative) const
    {
        std::ifstream in(root / relative, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::filesystem::path root;
};

inline std::string text(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

} // namespace vrn::test
