// Checks and message pieces the VCF reader and the reference share: whether a path can be
// read, and how a path and a system error appear in a message. Internal to the VCF route.
#pragma once

#include <string>

namespace zelnor::formats {

// 'path', as messages name a file.
std::string quoted(const std::string& path);

// The text of an errno value; "unknown error" for 0.
std::string systemReason(int error);

bool pathExists(const std::string& path);

// A file that can be opened for reading and is not a folder; else throws Fault (Unreadable)
// with the system's reason. `what` leads the path in the message ("the reference ").
void requireReadable(const std::string& path, const std::string& what);

// The folder a path lies in; "." for a bare file name.
std::string folderOf(const std::string& path);

} // namespace zelnor::formats
