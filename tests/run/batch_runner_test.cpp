// The ordered parallel batch with a designer of its own: every record written once, in
// input order, with its own design and text, whatever the number of threads; an exception
// of the designer ends the batch and reaches the caller with every record freed (the
// sanitizer build checks that nothing leaks, including records already written and
// waiting for the thread that designed them).
#include "run/batch_runner.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zelnor::formats {
namespace {

// Records 0 .. count-1; the designer marks record k found when k % 3 != 0 and takes
// longer on every seventh, so that records finish out of order.
struct Batch {
    std::size_t count = 0;
    std::size_t throwAt = static_cast<std::size_t>(-1);
    std::size_t readFaultAt = static_cast<std::size_t>(-1);
    std::size_t nextIndex = 0;
    std::vector<std::thread::id> designers; // the thread of each design, in design order
    std::mutex designersMutex;

    std::function<std::optional<InputRecord>()> reader() {
        return [this]() -> std::optional<InputRecord> {
            if (nextIndex == count) {
                return std::nullopt;
            }
            if (nextIndex == readFaultAt) {
                throw std::runtime_error("read failed");
            }
            InputRecord record;
            record.index = nextIndex;
            record.name = "r" + std::to_string(nextIndex);
            record.sequence = std::string(100 + nextIndex % 50, 'a');
            ++nextIndex;
            return record;
        };
    }
    RecordDesigner designer() {
        return [this](const InputRecord& record, DesignScratch&) {
            {
                const std::lock_guard lock(designersMutex);
                designers.push_back(std::this_thread::get_id());
            }
            if (record.index == throwAt) {
                throw std::runtime_error("designer failed");
            }
            volatile std::size_t spin = 0;
            for (std::size_t k = 0; k < (record.index % 7 == 0 ? 200000u : 1000u); ++k) {
                spin = spin + k;
            }
            Design design;
            design.status = record.index % 3 != 0 ? DesignStatus::Designed : DesignStatus::NotFound;
            design.letterCount = record.sequence.size();
            return design;
        };
    }
};

TEST(Batch, EveryRecordIsWrittenOnceInInputOrderOnAnyNumberOfThreads) {
    for (const unsigned threads : {1u, 2u, 8u}) {
        SCOPED_TRACE(threads);
        Batch batch;
        batch.count = 600;
        std::vector<std::string> written;
        BatchOptions options;
        options.threads = threads;
        options.format = [](const DesignedRecord& record) {
            return record.name + ":" + std::to_string(record.design.letterCount) +
                   std::string(5000, 'x'); // a text that takes the heap
        };
        options.write = [&](const DesignedRecord& record, const std::string& text) {
            EXPECT_EQ(text.substr(0, text.find(':')), record.name);
            written.push_back(record.name + " " + std::to_string(record.design.letterCount));
        };
        const BatchCounts counts =
            runBatch(batch.reader(), batch.designer(), InputKind::Fasta, options);
        ASSERT_EQ(written.size(), batch.count);
        for (std::size_t k = 0; k < batch.count; ++k) {
            ASSERT_EQ(written[k], "r" + std::to_string(k) + " " + std::to_string(100 + k % 50));
        }
        EXPECT_EQ(counts.records, batch.count);
        EXPECT_EQ(counts.notFound, batch.count / 3);
        EXPECT_EQ(counts.designed, batch.count - batch.count / 3);
    }
}

TEST(Batch, ADesignersExceptionEndsTheBatchAndReachesTheCaller) {
    for (const unsigned threads : {1u, 8u}) {
        SCOPED_TRACE(threads);
        Batch batch;
        batch.count = 600;
        batch.throwAt = 300;
        std::size_t written = 0;
        BatchOptions options;
        options.threads = threads;
        options.format = [](const DesignedRecord& record) { return record.name; };
        options.write = [&](const DesignedRecord&, const std::string&) { ++written; };
        EXPECT_THROW(runBatch(batch.reader(), batch.designer(), InputKind::Fasta, options),
                     std::runtime_error);
        EXPECT_LE(written, 300u);
    }
}

// The threads of this process now (Linux lists them in /proc/self/task).
std::size_t threadsOfTheProcess() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/task")) {
        ++count;
    }
    return count;
}

// The short runs, which take the calling thread alone where there is one record: every
// record written in order, a reading fault after the first record reaching the caller
// once that record is written, whatever the number of threads.
TEST(Batch, ShortRunsAndAReadingFaultAfterTheFirstRecordOnAnyNumberOfThreads) {
    const struct {
        std::size_t count;
        std::size_t readFaultAt;
        std::size_t written;
        bool onCallingThread; // every design made on the thread that called runBatch
    } cases[] = {
        // Those on the calling thread alone first: no worker may have started before them.
        {0, static_cast<std::size_t>(-1), 0, true},
        {1, static_cast<std::size_t>(-1), 1, true},
        {5, 1, 1, true},
        {5, 0, 0, true},
        {2, static_cast<std::size_t>(-1), 2, false},
        {3, static_cast<std::size_t>(-1), 3, false},
    };
    for (const auto& c : cases) {
        for (const unsigned threads : {1u, 8u}) {
            SCOPED_TRACE(std::to_string(c.count) + " records, read fault at " +
                         std::to_string(c.readFaultAt) + ", " + std::to_string(threads) +
                         " threads");
            Batch batch;
            batch.count = c.count;
            batch.readFaultAt = c.readFaultAt;
            const std::size_t threadsBefore = threadsOfTheProcess();
            std::vector<std::string> written;
            BatchOptions options;
            options.threads = threads;
            options.format = [](const DesignedRecord& record) { return record.name; };
            options.write = [&](const DesignedRecord&, const std::string& text) {
                written.push_back(text);
            };
            const bool faults = c.readFaultAt < c.count;
            if (faults) {
                EXPECT_THROW(runBatch(batch.reader(), batch.designer(), InputKind::Fasta, options),
                             std::runtime_error);
            } else {
                EXPECT_EQ(
                    runBatch(batch.reader(), batch.designer(), InputKind::Fasta, options).records,
                    c.count);
            }
            ASSERT_EQ(written.size(), c.written);
            for (std::size_t k = 0; k < written.size(); ++k) {
                EXPECT_EQ(written[k], "r" + std::to_string(k));
            }
            if (c.onCallingThread || threads == 1) {
                for (const std::thread::id designer : batch.designers) {
                    EXPECT_EQ(designer, std::this_thread::get_id());
                }
            }
            if (c.onCallingThread) { // (workers started by a later case come and go)
                EXPECT_EQ(threadsOfTheProcess(), threadsBefore) << "a worker was started";
            }
        }
    }
}

} // namespace
} // namespace zelnor::formats
