// Folders and paths of the tests, alike on both systems.
#pragma once

#include <filesystem>
#include <string>

// Makes a folder named prefix plus a random suffix under the system's
// temporary folder (in memory where the system has one, since every accepted
// move syncs a file); fails the test and returns an empty path when it cannot.
std::filesystem::path MakeTempFolder(const std::string& prefix);

// The game takes paths as UTF-8 on both systems; these convert a path to and
// from that form whatever the system's own encoding of names.
std::string Utf8(const std::filesystem::path& path);
std::filesystem::path FromUtf8(const std::string& utf8);
