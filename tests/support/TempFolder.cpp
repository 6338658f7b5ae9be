/*
 * Makes uniquely named test folders and converts paths to and from UTF-8.
 */
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <random>

std::filesystem::path MakeTempFolder(const std::string& prefix) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path memory = "/dev/shm";
    // If temp_directory_path fails, base is empty and the loop is skipped, so the test fails.
    const fs::path base = fs::is_directory(memory, error) ? memory : fs::temp_directory_path(error);
    std::random_device seed;
    std::mt19937_64 random(seed());
    // A folder name can clash with one that already exists, so up to 100 random names are tried.
    for (int attempt = 0; attempt < 100 && !base.empty(); ++attempt) {
        const fs::path folder = base / (prefix + std::to_string(random() % 1000000000));
        // create_directory answers false for a name that is already taken.
        if (fs::create_directory(folder, error)) return folder;
    }
    ADD_FAILURE() << "no temporary folder under " << base << ": " << error.message();
    return {};
}

std::string Utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    // The UTF-8 bytes are copied unchanged into a plain std::string.
    return std::string(text.begin(), text.end());
}

std::filesystem::path FromUtf8(const std::string& utf8) { return std::u8string(utf8.begin(), utf8.end()); }
