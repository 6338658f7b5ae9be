// A folder held open, in which names are looked at, read and written one
// level deep. Writing never follows a link: a link planted under a name the
// launcher writes is replaced, never written through, so nothing outside
// the folder is written or created. Errors come back as text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class TFolder {
public:
    enum class TKind { None, File, Folder, Link, Other };
    struct TEntry {
        TKind kind = TKind::None;
        std::int64_t size = 0;
        std::int64_t modified = 0;  // nanoseconds since the epoch
    };
    enum class TLinks { Keep, Follow };

    TFolder() = default;
    ~TFolder();
    TFolder(TFolder&& other) noexcept;
    TFolder& operator=(TFolder&& other) noexcept;
    TFolder(const TFolder&) = delete;
    TFolder& operator=(const TFolder&) = delete;

    // Opens the folder at an absolute path, making it and its missing
    // parents (private to the player) when make is set. Links on the way
    // are the player's own set-up and are followed.
    bool Open(const std::filesystem::path& path, bool make, std::string& error);
    // Opens the folder name inside parent, making it when missing; a link
    // or anything else under that name is refused.
    bool OpenInside(const TFolder& parent, const std::string& name, std::string& error);
    bool IsOpen() const { return handle_ >= 0; }
    const std::filesystem::path& Path() const { return path_; }

    TEntry Look(const std::string& name, TLinks links = TLinks::Keep) const;
    // The names of the plain files in the folder, sorted.
    std::vector<std::string> Files() const;
    // Reads a regular file whole, at most limit bytes; never blocks on a
    // FIFO or a device.
    bool Read(const std::string& name, std::string& data, std::size_t limit, TLinks links,
              std::string& error) const;
    // Writes data under a fresh unguessable temporary name, flushes it, gives
    // it the modification time when one is asked, and renames it over name.
    bool Replace(const std::string& name, const std::string& data, std::optional<std::int64_t> modified,
                 std::string& error) const;
    // As Replace, but only where name is still free: whatever another
    // process put there in the meantime stays. True once name exists.
    bool Add(const std::string& name, const std::string& data, std::string& error) const;

private:
    long long handle_ = -1;  // the system's handle of the open folder
    std::filesystem::path path_;
};

// A new empty folder only this account can enter, inside base.
std::optional<std::filesystem::path> MakeTemporaryFolder(const std::filesystem::path& base, std::string& error);
