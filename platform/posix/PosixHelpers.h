// What the POSIX implementations share, each written once.
#pragma once

#include <string>
#include <string_view>

// Writes every byte of data to fd, going on after a short or interrupted
// write; false with errno set (EIO where the system wrote nothing).
bool WriteAll(int fd, std::string_view data);

// Makes a new file under a temporary name beside path, which counts from
// folder (AT_FDCWD: the working folder): ".NAME.<random>.tmp" in path's
// folder. Nobody can guess the name to plant a link under it first, and
// O_EXCL with O_NOFOLLOW refuses whatever is there all the same. The file
// gets the permissions the umask (and the folder's default ACL) gives a
// new file, as any other program's new file gets them. Its descriptor, its
// name in temporary; -1 with errno when none can be made.
int CreateTemporary(int folder, const std::string& path, std::string& temporary);
