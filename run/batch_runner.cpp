#include "run/batch_runner.h"

#include "design/zelnor.h"
#include "formats/plain_text.h"

#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/global_control.h>
#include <tbb/info.h>
#include <tbb/parallel_pipeline.h>
#include <tbb/task_arena.h>
#include <utility>
#include <vector>

namespace zelnor::formats {

BatchCounts runBatch(const std::function<std::optional<InputRecord>()>& next,
                     const RecordDesigner& design, InputKind kind, const BatchOptions& options) {
    const unsigned threads = options.threads > 0 ? options.threads : 1;
    tbb::enumerable_thread_specific<DesignScratch> workspaces;
    BatchCounts counts;

    // A record travels through the pipeline on the heap and the tokens carry pointers.
    // Every record in flight is also held here, so that one a cancelled pipeline leaves
    // behind (a stage threw) is freed.
    struct Item {
        InputRecord input;
        DesignedRecord output;
        std::string text;  // the output's text, when a format is given
        int designer = -1; // the arena slot of the thread that designed it, if any
    };
    // A written record goes back to the thread that designed it, which frees it before its
    // next record: malloc then takes its blocks back into that thread's own arena, where
    // the writing thread's frees of them took the arena's lock while its owner allocated
    // (most of the time the threads of a 15-thread run spent blocked). What waits here is
    // at most as many records as the tokens in flight; what is left at the end goes with
    // the batch.
    struct Returned {
        std::mutex mutex;
        std::vector<std::unique_ptr<Item>> items;
    };
    std::vector<Returned> returned(threads);
    std::mutex liveMutex;
    std::vector<std::unique_ptr<Item>> live;
    const auto release = [&](Item* item) {
        std::unique_ptr<Item> done;
        {
            const std::lock_guard lock(liveMutex);
            for (auto& slot : live) {
                if (slot.get() == item) {
                    std::swap(slot, live.back());
                    done = std::move(live.back());
                    live.pop_back();
                    break;
                }
            }
        }
        if (done && done->designer >= 0 && static_cast<std::size_t>(done->designer) < threads) {
            Returned& home = returned[static_cast<std::size_t>(done->designer)];
            const std::lock_guard lock(home.mutex);
            home.items.push_back(std::move(done));
        }
    };
    // Frees what the calling thread designed and the writer is done with.
    const auto freeReturned = [&](int slot) {
        if (slot < 0 || static_cast<std::size_t>(slot) >= threads) {
            return;
        }
        std::vector<std::unique_ptr<Item>> items;
        Returned& home = returned[static_cast<std::size_t>(slot)];
        {
            const std::lock_guard lock(home.mutex);
            items.swap(home.items);
        }
    };

    // The next record, or nullptr at the end of the input or once stop is set.
    const auto read = [&]() -> Item* {
        if (options.stop != nullptr && options.stop->load()) {
            return nullptr;
        }
        std::optional<InputRecord> record = next();
        if (!record) {
            return nullptr;
        }
        auto item = std::make_unique<Item>();
        item->input = std::move(*record);
        Item* raw = item.get();
        const std::lock_guard lock(liveMutex);
        live.push_back(std::move(item));
        return raw;
    };
    // pooled: in the arena's threads, which free what they designed (see Returned).
    const auto work = [&](Item* item, bool pooled) -> Item* {
        if (pooled) {
            item->designer = tbb::this_task_arena::current_thread_index();
            freeReturned(item->designer);
        }
        DesignedRecord& out = item->output;
        out.index = item->input.index;
        out.name = item->input.name;
        out.kind = kind;
        out.location = item->input.location; // copied: the designer reads it too
        out.nearbyVariants = std::move(item->input.nearbyVariants);
        out.masked = std::move(item->input.masked);
        out.maskedVariants = std::move(item->input.maskedVariants);
        if (item->input.skipped) {
            out.skipped = std::move(item->input.skipped);
        } else if (item->input.refused) {
            out.design = std::move(*item->input.refused);
        } else {
            out.design = design(item->input, workspaces.local());
            if (item->input.letterCount != 0) {
                restoreLetterPositions(out.design, item->input.lettersLeftOut,
                                       item->input.letterCount);
            }
        }
        if (options.explain) {
            out.explanation = options.explain(item->input, out.design);
        }
        item->input.sequence = std::string(); // the text is no longer needed
        if (options.format) {
            item->text = options.format(out);
        }
        return item;
    };
    const auto write = [&](Item* item) {
        const DesignedRecord& out = item->output;
        ++counts.records;
        if (out.skipped) {
            ++counts.skipped;
        } else {
            switch (out.design.status) {
            case DesignStatus::Designed:
                ++counts.designed;
                break;
            case DesignStatus::NotFound:
                ++counts.notFound;
                break;
            case DesignStatus::Refused:
                ++counts.refused;
                break;
            }
        }
        if (options.write) {
            options.write(out, item->text);
        }
        release(item);
        if (options.progress) {
            options.progress(counts);
        }
    };

    if (threads == 1) {
        // One record after another on the calling thread: no worker thread is started, so
        // that a run under a tight memory limit (a plain text, --threads 1) never meets a
        // thread that cannot be created, and its stack and heap cost nothing.
        while (Item* item = read()) {
            write(work(item, false));
        }
        return counts;
    }
    // A run of one record (a sequence of its own, the most common run) has nothing to
    // share: it is designed on the calling thread as with one thread, and no worker is
    // started, whose start and waiting cost more than a short record's design (a 601-base
    // record at 4 threads: 15.6 ms of CPU against 11.3 ms on one). The record after it is
    // read first; a reading fault there reaches the caller after the first record is
    // written, as in a run on one thread.
    Item* const first = read();
    if (first == nullptr) {
        return counts;
    }
    Item* second = nullptr;
    try {
        second = read();
    } catch (...) {
        const std::exception_ptr fault = std::current_exception();
        write(work(first, false));
        std::rethrow_exception(fault);
    }
    if (second == nullptr) {
        write(work(first, false));
        return counts;
    }
    // The two records read go first into the pipeline.
    Item* ahead[] = {first, second};
    std::size_t aheadTaken = 0;
    // An arena of its own sized to the run, rather than a global limit alone: when a
    // global limit below the number of cores is lifted at the end, oneTBB starts a worker
    // per core, each with its stack (and, once it allocates, a malloc arena), long after
    // the run needed them. More threads than cores need the global limit raised too; it
    // falls back at the end, which starts no thread.
    std::optional<tbb::global_control> beyondCores;
    if (static_cast<int>(threads) > tbb::info::default_concurrency()) {
        beyondCores.emplace(tbb::global_control::max_allowed_parallelism, threads);
    }
    tbb::task_arena arena(static_cast<int>(threads));
    // Tokens in flight bound the memory: a few records per thread.
    const std::size_t tokens = std::size_t{4} * threads;
    arena.execute([&] {
        tbb::parallel_pipeline(
            tokens,
            tbb::make_filter<void, Item*>(tbb::filter_mode::serial_in_order,
                                          [&](tbb::flow_control& control) -> Item* {
                                              Item* item =
                                                  aheadTaken < 2 ? ahead[aheadTaken++] : read();
                                              if (item == nullptr) {
                                                  control.stop();
                                              }
                                              return item;
                                          }) &
                tbb::make_filter<Item*, Item*>(tbb::filter_mode::parallel,
                                               [&](Item* item) { return work(item, true); }) &
                tbb::make_filter<Item*, void>(tbb::filter_mode::serial_in_order, write));
    });
    return counts;
}

RecordDesigner pipelineDesigner(const DesignRequest& request) {
    return [request](const InputRecord& record, DesignScratch& scratch) {
        if (request.samePositions(record.options)) {
            return runDesign(record.sequence, request, scratch);
        }
        return runDesign(record.sequence, request.withRecordPositions(record.options), scratch);
    };
}

} // namespace zelnor::formats
