// Preloaded into zelnor-cli by the tests (LD_PRELOAD) to put it, on cue, where a real run
// only passes for an instant:
//
//   ZELNOR_HOLD_RENAME=SUFFIX and ZELNOR_HOLD_FD=N: a rename(2) onto a path ending in
//     SUFFIX writes one byte to descriptor N and then waits for a signal for good, with the
//     output's temporary file in place and the target untouched.
//   ZELNOR_THREADS_ALLOWED=N: pthread_create starts the first N threads and then fails
//     with EAGAIN, as it does when the memory for a thread's stack runs out.
//
// Without these variables every call goes straight through.
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

namespace {

bool endsWith(const char* text, const char* suffix) {
    const std::size_t length = std::strlen(text), tail = std::strlen(suffix);
    return tail <= length && std::strcmp(text + length - tail, suffix) == 0;
}

template <typename Function> Function next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

std::atomic<int> threadsStarted{0};

} // namespace

extern "C" __attribute__((visibility("default"))) int rename(const char* from,
                                                             const char* to) noexcept {
    const char* suffix = std::getenv("ZELNOR_HOLD_RENAME");
    const char* cue = std::getenv("ZELNOR_HOLD_FD");
    if (suffix != nullptr && *suffix != '\0' && cue != nullptr && endsWith(to, suffix)) {
        const char byte = 'h';
        if (::write(std::atoi(cue), &byte, 1) == 1) {
            for (;;) {
                ::pause();
            }
        }
    }
    using Rename = int (*)(const char*, const char*);
    return next<Rename>("rename")(from, to);
}

extern "C" __attribute__((visibility("default"))) int
pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
               void* argument) noexcept {
    const char* allowed = std::getenv("ZELNOR_THREADS_ALLOWED");
    if (allowed != nullptr && *allowed != '\0' &&
        threadsStarted.fetch_add(1) >= std::atoi(allowed)) {
        return EAGAIN;
    }
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    return next<Create>("pthread_create")(thread, attributes, start, argument);
}
