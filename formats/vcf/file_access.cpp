/*
 * Small helpers over stat, access and std::filesystem that test a path and word the outcome for
 * messages.
 */
#include "formats/vcf/file_access.h"

#include "formats/fault.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace zelnor::formats {

std::string quoted(const std::string& path) {
    return "'" + path + "'";
}

std::string systemReason(int error) {
    return error != 0 ? std::strerror(error) : "unknown error";
}

bool pathExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

void requireReadable(const std::string& path, const std::string& what) {
    // Always throws, so the checks below go on only when the one before has passed.
    const auto refuse = [&](int error) {
        throw Fault(FaultKind::Unreadable,
                    "cannot read " + what + quoted(path) + ": " + systemReason(error));
    };
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        refuse(errno);
    }
    // Tested apart because a folder can pass the access check for reading.
    if (S_ISDIR(info.st_mode)) {
        refuse(EISDIR);
    }
    if (::access(path.c_str(), R_OK) != 0) {
        refuse(errno);
    }
}

std::string folderOf(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // "calls.vcf" gives "." and "data/calls.vcf" gives "data".
    return parent.empty() ? std::string(".") : parent.string();
}

} // namespace zelnor::formats
