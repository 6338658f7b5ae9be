// Whole-file reads and writes for the files the player cares about. Paths
// are UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

// Reads at most limit bytes; false when the file cannot be read or is longer.
bool ReadWholeFile(const std::string& path, std::string& text, std::size_t limit);

// Writes to a temporary file in the same folder and renames it over path
// only once it was written whole, so a failure never loses the old file.
// The entry path itself is replaced, even a link. A file it replaces keeps
// its permissions (the owner's reading and writing always); a new one gets
// those the umask leaves of 0666.
bool WriteFileAtomically(const std::string& path, const std::string& text);

// The file a write to path is meant for: path itself, or where its chain of
// symbolic links ends (which need not exist yet), so that a file the player
// shares through a link stays shared. Nothing for a loop, an unreadable link,
// or a link the system itself would not follow for another account's safety
// (on Linux: one of another account in a sticky folder anyone may write to).
std::optional<std::string> ResolveLinks(const std::string& path);

enum class TKeepResult { Kept, Missing, Taken, Failed };

// Gives the file at from the further name to, never replacing anything that
// to names already (Taken), so the file survives whatever then replaces
// from. Kept as well when to is that very file already; Missing when there
// is no from. Where the file system has no second names, from is moved.
TKeepResult KeepUnderName(const std::string& from, const std::string& to);

// True when path names a plain file (not a folder, a device or a pipe).
bool IsRegularFile(const std::string& path);
