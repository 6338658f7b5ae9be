/*
 * Test helpers: MakeFifo makes a named pipe and fails the test when it cannot, OpenedDuring runs a
 * callback and collects the names of files opened in the working folder meanwhile, and
 * NativeKeyCode maps a PC scan code.
 */
#include "platform/TestSystem.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

bool MakeFifo(const std::string& name) {
    const bool made = ::mkfifo(name.c_str(), 0644) == 0;
    EXPECT_TRUE(made) << name;
    return made;
}

std::optional<std::set<std::string>> OpenedDuring(const std::function<void()>& run) {
    std::set<std::string> names;
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0 || ::inotify_add_watch(fd, ".", IN_OPEN) < 0) {
        ADD_FAILURE() << "inotify";
        if (fd >= 0) ::close(fd);
        return names;
    }
    run();
    alignas(inotify_event) char buffer[16384];
    // The descriptor does not block, so the loop ends once the queued events are read.
    for (ssize_t size; (size = ::read(fd, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->len) names.insert(event->name);
            // Each event is followed by len bytes of name, so the next event starts after them.
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(fd);
    return names;
}

uint32_t NativeKeyCode(uint32_t pcScanCode) { return pcScanCode + 8; }
