// What the POSIX implementations share, each written once.
#pragma once

#include <sys/stat.h>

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

// Removes from folder the temporary files that CreateTemporary made and a
// crash left behind: only the player's own plain files of that name form,
// and none written in the last minute (a writer may still be at work).
void RemoveLeftoverTemporaries(int folder);

// Takes the group's and others' access to the open file fd away. False when
// the file still shows them afterwards: its file system keeps no modes
// (vfat, exFAT, NTFS, a CIFS share, a mount that ignores chmod).
bool MakePrivate(int fd);

// Whether a process of account follower may follow the link described by
// link inside the folder described by folder, as the kernel's
// fs.protected_symlinks allows it for a plain open: a link outside a sticky
// folder that anyone may write into, or one owned by the follower or by the
// folder's owner. Another account's link in the temporary folder is refused,
// so it cannot send the player's writes where it likes.
bool MayFollowLink(const struct stat& link, const struct stat& folder, uid_t follower);

// The same judgement for the link at path, looked at now; false when the link
// or its folder cannot be looked at.
bool MayFollowLinkAt(const std::string& path);
