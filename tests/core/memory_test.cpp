// A long pasted text is read where it lies: the design never copies the source text, so
// its memory stays that of the text (held once, by the caller) plus the small tables of
// the bases near the SNP. This program replaces the global operator new to see the
// largest single allocation made during a run.

#include "design/core/records.h"
#include "design/pipeline/pipeline_testing.h"

#include <cstddef>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>
#include <string>

namespace {

bool watching = false;
std::size_t largestAllocation = 0;

} // namespace

namespace {

void* allocate(std::size_t size) {
    if (watching && size > largestAllocation) {
        largestAllocation = size;
    }
    return std::malloc(size == 0 ? 1 : size);
}

} // namespace

// Every plain form is replaced, so that a sanitizer's own forms never meet these.
void* operator new(std::size_t size) {
    if (void* p = allocate(size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = allocate(size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace zelnor {
namespace {

TEST(SourceTextMemory, TenMillionCharactersAreNeverCopied) {
    // Bases in lines of 60 with CR LF, the SNP in the middle.
    std::string line;
    for (int i = 0; i < 15; ++i) {
        line += "acgt";
    }
    line += "\r\n";
    std::string source;
    source.reserve(10'000'100);
    while (source.size() < 5'000'000) {
        source += line;
    }
    source += "Y";
    while (source.size() < 10'000'000) {
        source += line;
    }

    largestAllocation = 0;
    watching = true;
    const ReportOrWarning outcome = designPrimers(source, ParameterTexts{});
    watching = false;

    EXPECT_EQ(outcome.kind, ReportOrWarning::Kind::Report);
    // Nothing near the size of the text: the flanks and tables need a few hundred kB at most.
    EXPECT_LT(largestAllocation, std::size_t{1'000'000});
}

} // namespace
} // namespace zelnor
