#ifndef ZIR_BENCH_SUPPORT_BENCHROWS_H
#define ZIR_BENCH_SUPPORT_BENCHROWS_H

// The rows of the comparison table. Each row names one operation; up to four benchmarks measure
// it: ours, the peer's, our scalar form (for the SIMD rows) and a limit (memcpy for a memory-bound
// row). Every benchmark states how many items one iteration handles, so each side is reported in
// nanoseconds per item, the median over the repetitions. Each row is checked before anything is
// timed: both sides computed on the same input must agree (bit for bit, or within the stated
// difference); a mismatch is printed loudly and makes the program exit with status 1.
//
// runMain prints Google Benchmark's own output and then the table; with --zir-rows it prints only
// the machine-readable rows that bench/run.sh gathers into one table.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace ZIRBench {

enum class Side { Ours, Peer, Scalar, Limit };

struct RowSpec {
    RowSpec() = default;
    RowSpec(std::string operation_, std::string peer_ = "", double peerGoal_ = 0.0, double scalarGoal_ = 0.0,
            bool bytesPerSecond_ = false, std::string perSecond_ = "")
        : operation(std::move(operation_)), peer(std::move(peer_)), peerGoal(peerGoal_),
          scalarGoal(scalarGoal_), bytesPerSecond(bytesPerSecond_), perSecond(std::move(perSecond_)) {}

    std::string operation;       // the text of the table's first column
    std::string peer;            // the peer's name; empty when the row has none
    double peerGoal = 0.0;       // goal for peer time / our time; 0 for none
    double scalarGoal = 0.0;     // goal for scalar time / our time; 0 for none
    bool bytesPerSecond = false; // show the achieved bytes per second of ours and of the limit
    std::string perSecond;       // when set, e.g. "lines": show items per second of both sides
};

void defineRow(const std::string& row, const RowSpec& spec);

// Wall-clock time of the whole loop, or the time each iteration reports with SetIterationTime.
enum class Timing { Real, Manual };

// Registers one side of a row. items is the number of items one iteration handles; bytes, when
// not 0, the number of bytes it moves (for the bytes-per-second note).
benchmark::internal::Benchmark* add(const std::string& row, Side side, std::int64_t items,
                                    std::function<void(benchmark::State&)> body, std::int64_t bytes = 0,
                                    Timing timing = Timing::Real);

// The result of comparing both sides of a row; detail says what was compared.
void check(const std::string& row, bool ok, const std::string& detail);
// A text for the note column, e.g. an allocation count made in the same run.
void note(const std::string& row, const std::string& text);
// A row whose peer is missing from this build: printed with the reason instead of figures.
void dropped(const std::string& operation, const std::string& reason);

// Runs the checks already recorded, then every registered benchmark, then prints the table.
int runMain(int argc, char** argv);

// A fixed-seed generator shared by the programs, so every run sees the same inputs.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    // Uniform in [lo, hi).
    float uniform(float lo, float hi);

private:
    std::uint64_t state_;
};

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

} // namespace ZIRBench

#endif
