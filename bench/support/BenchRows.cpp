/*
 * Gathers benchmarks, check results and notes by row id in one process-wide registry, runs the
 * benchmarks through Google Benchmark and prints a Markdown table line for each row. The benchmark
 * name links the two halves: add stores it with a row and a side, and the reporter uses it to file
 * the measured times. printRows then turns those times into medians and ratios. Rows, checks and
 * notes have to be recorded before runMain, which prints them and derives the exit status from
 * them.
 */
#include "support/BenchRows.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <vector>

namespace ZIRBench {

namespace {

const char* sideName(Side side) {
    switch (side) {
    case Side::Ours:
        return "ours";
    case Side::Peer:
        return "peer";
    case Side::Scalar:
        return "scalar";
    case Side::Limit:
        return "limit";
    }
    return "?";
}

struct Measured {
    std::int64_t items = 1;
    std::int64_t bytes = 0;
    std::vector<double> nsPerItem; // one per repetition
};

struct Row {
    RowSpec spec;
    std::map<Side, std::string> benchmarks; // side -> benchmark name
    std::vector<std::string> checks;
    bool failed = false;
    // Kept apart from failed so that a row nobody checked is reported as a mismatch and does not
    // pass silently.
    bool checked = false;
    std::vector<std::string> notes;
};

struct Registry {
    // Ids in the order they were first mentioned, which is the order of the table; the map below
    // sorts by id.
    std::vector<std::string> order;
    std::map<std::string, Row> rows;
    std::map<std::string, Measured> measured; // benchmark name -> figures
    std::vector<std::pair<std::string, std::string>> dropped;
};

Registry& registry() {
    static Registry r;
    return r;
}

// Finds the row or creates it, so defineRow, add, check and note may name a new id in any order.
// The reference stays valid as rows are added, because std::map does not move its elements.
Row& row(const std::string& id) {
    Registry& r = registry();
    auto it = r.rows.find(id);
    if (it == r.rows.end()) {
        r.order.push_back(id);
        it = r.rows.emplace(id, Row{}).first;
        // The id serves as the table text until defineRow replaces the spec.
        it->second.spec.operation = id;
    }
    return it->second;
}

class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // With several repetitions the library also reports aggregates such as the mean.
            // Storing those beside the single runs would distort the median taken later.
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
                continue;
            // function_name is the registered name without suffixes such as "/real_time", so it
            // matches the key that add stored.
            auto it = registry().measured.find(run.run_name.function_name);
            if (it == registry().measured.end())
                continue;
            // The accumulated time is in seconds over all iterations: 0.5 s for 1,000 iterations
            // is 500,000 ns each, or about 122 ns per item at 4,096 items.
            const double nsPerIteration =
                run.real_accumulated_time * 1e9 / static_cast<double>(run.iterations);
            it->second.nsPerItem.push_back(nsPerIteration / static_cast<double>(it->second.items));
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// Takes a copy because sorting would disturb the stored repetitions. With no figures it returns
// NaN, which nsText and ratioText print as an empty cell.
double median(std::vector<double> v) {
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

double nsOf(const Row& r, Side side) {
    auto it = r.benchmarks.find(side);
    if (it == r.benchmarks.end())
        return NAN;
    return median(registry().measured[it->second].nsPerItem);
}

std::string nsText(double ns) {
    if (std::isnan(ns))
        return "";
    if (ns < 10.0)
        return format("%.3f", ns);
    if (ns < 1000.0)
        return format("%.1f", ns);
    return format("%.0f", ns);
}

std::string ratioText(double ratio, double goal) {
    if (std::isnan(ratio))
        return "";
    std::string text = format("%.2f", ratio);
    // For a ratio of 2.5 and a goal of 2 the cell reads "2.50 (goal 2: met)".
    if (goal > 0.0)
        text += format(" (goal %.2g: %s)", goal, ratio >= goal ? "met" : "MISSED");
    return text;
}

std::string gbps(const Measured& m) {
    const double ns = median(m.nsPerItem) * static_cast<double>(m.items);
    // Bytes per nanosecond equal 10^9 bytes per second: 134,217,728 bytes in 10 ms give 13.4 GB/s.
    return format("%.1f GB/s", static_cast<double>(m.bytes) / ns);
}

void printRows(std::ostream& out) {
    Registry& reg = registry();
    for (const std::string& id : reg.order) {
        const Row& r = reg.rows[id];
        const double ours = nsOf(r, Side::Ours);
        const double peer = nsOf(r, Side::Peer);
        const double scalar = nsOf(r, Side::Scalar);
        std::string check;
        if (!r.checked)
            check = "MISMATCH: not checked";
        else
            check = std::string(r.failed ? "MISMATCH: " : "ok: ");
        for (std::size_t i = 0; i < r.checks.size(); ++i)
            check += (i ? "; " : "") + r.checks[i];
        std::string notes;
        if (r.spec.bytesPerSecond) {
            auto o = r.benchmarks.find(Side::Ours);
            auto l = r.benchmarks.find(Side::Limit);
            if (o != r.benchmarks.end())
                notes = "ours " + gbps(reg.measured[o->second]);
            if (l != r.benchmarks.end())
                notes += ", memcpy of the same array " + gbps(reg.measured[l->second]);
        }
        if (!r.spec.perSecond.empty()) {
            const char* unit = r.spec.perSecond.c_str();
            // 1e9 / ours is items per second, so 1e3 / ours is millions of them: 4 ns per item
            // prints as 250.00M.
            if (!std::isnan(ours))
                notes += format("ours %.2fM %s/s", 1e3 / ours, unit);
            if (!std::isnan(peer))
                notes += format(", peer %.2fM %s/s", 1e3 / peer, unit);
        }
        for (const std::string& n : r.notes)
            notes += (notes.empty() ? "" : "; ") + n;
        out << "| " << r.spec.operation << " | " << nsText(ours) << " | " << r.spec.peer << " | "
            << nsText(peer) << " | " << ratioText(peer / ours, r.spec.peerGoal) << " | "
            << ratioText(scalar / ours, r.spec.scalarGoal) << " | " << check << " | " << notes << " |\n";
    }
    // Five empty cells keep the reason in the eighth column, under the same header as the measured
    // rows.
    for (const auto& d : reg.dropped)
        out << "| " << d.first << " | | | | | | dropped | " << d.second << " |\n";
}

} // namespace

void defineRow(const std::string& id, const RowSpec& spec) {
    row(id).spec = spec;
}

benchmark::internal::Benchmark* add(const std::string& id, Side side, std::int64_t items,
                                    std::function<void(benchmark::State&)> body, std::int64_t bytes,
                                    Timing timing) {
    const std::string name = id + " [" + sideName(side) + "]";
    row(id).benchmarks[side] = name;
    Measured& m = registry().measured[name];
    m.items = items;
    m.bytes = bytes;
    benchmark::internal::Benchmark* b =
        benchmark::RegisterBenchmark(name.c_str(), [body, items, bytes](benchmark::State& state) {
            // The body runs the whole timing loop, so the iteration count is final only once it
            // returns.
            body(state);
            state.SetItemsProcessed(state.iterations() * items);
            if (bytes != 0)
                state.SetBytesProcessed(state.iterations() * bytes);
        });
    return timing == Timing::Manual ? b->UseManualTime() : b->UseRealTime();
}

void check(const std::string& id, bool ok, const std::string& detail) {
    Row& r = row(id);
    r.checked = true;
    r.checks.push_back(detail);
    if (!ok) {
        // Never cleared again, so one failed check marks the row even if later ones pass.
        r.failed = true;
        std::fprintf(stderr, "\n*** MISMATCH in row \"%s\": %s ***\n\n", r.spec.operation.c_str(),
                     detail.c_str());
    }
}

void note(const std::string& id, const std::string& text) {
    row(id).notes.push_back(text);
}

void dropped(const std::string& operation, const std::string& reason) {
    registry().dropped.emplace_back(operation, reason);
}

int runMain(int argc, char** argv) {
    bool rowsOnly = false;
    bool repetitionsGiven = false;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        // Our own flag is held back from the library, which would reject it as unrecognized.
        if (std::strcmp(argv[i], "--zir-rows") == 0) {
            rowsOnly = true;
            continue;
        }
        // 23 is the length of "--benchmark_repetitions", so the flag is recognized with any value
        // after it.
        if (std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0)
            repetitionsGiven = true;
        args.push_back(argv[i]);
    }
    // A writable array, since the library takes char* arguments; static so that it outlives the
    // call.
    static char defaultRepetitions[] = "--benchmark_repetitions=3";
    if (!repetitionsGiven)
        args.push_back(defaultRepetitions);
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data()))
        return 2;

    CollectingReporter reporter;
    // Moves the library's report to stderr, leaving only table rows on stdout for the script.
    if (rowsOnly)
        reporter.SetOutputStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    if (!rowsOnly)
        std::cout << "\n| Operation | Ours ns/item | Peer | Peer ns/item | Peer/ours | Scalar/ours | Check | "
                     "Note |\n"
                     "|---|---|---|---|---|---|---|---|\n";
    printRows(std::cout);
    std::cout.flush();

    bool failed = false;
    for (const auto& entry : registry().rows)
        failed = failed || entry.second.failed || !entry.second.checked;
    return failed ? 1 : 0;
}

std::uint64_t Random::next() {
    // The added constant is odd, so the state passes through all 2^64 values before it repeats,
    // whatever the seed.
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

float Random::uniform(float lo, float hi) {
    // The top 24 bits fit a float exactly, so unit runs from 0 to 16777215/16777216 and never
    // reaches 1.
    const float unit = static_cast<float>(next() >> 40) * (1.0f / 16777216.0f);
    return lo + (hi - lo) * unit;
}

std::string format(const char* fmt, ...) {
    char buffer[512];
    va_list ap;
    va_start(ap, fmt);
    // Text beyond 511 characters is cut off, and the buffer stays terminated.
    std::vsnprintf(buffer, sizeof buffer, fmt, ap);
    va_end(ap);
    return buffer;
}

} // namespace ZIRBench
