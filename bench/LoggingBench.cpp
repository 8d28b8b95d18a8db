// Logging against spdlog's synchronous file logger, with the "threadid;datetime" prefix (spdlog:
// the same pattern) to a file:
// - lines with numbers, "frame 123456 tile (7, 33) status ok value 0.123456 and some padding text"
//   (three integers and a double, fixed, precision 6), written the documented way (isEnabled,
//   getLogStream, a locker, the line), from 1, 4 and 8 threads; the same with ZIR_LOG; the same
//   with every line written out (N_FLUSH; spdlog: flush_on(info));
// - a line of constant text (80 characters), from 1 and 4 threads;
// - the registry query of a configured log that is off, and of one that is on, as a client writes
//   it (LogManager::instance().isEnabled(log), inline), beside a held spdlog logger's should_log;
//   and a whole ZIR_LOG statement on a log that is off.

#include "support/BenchRows.h"

#include <zir/core/CoreLibrary.h>
#include <zir/core/logging/LogLine.h>
#include <zir/core/logging/LogManager.h>
#include <zir/core/logging/LogStream.h>
#include <zir/core/logging/LogStreamLocker.h>

#ifdef ZIR_BENCH_HAVE_SPDLOG
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using ZIR::Logging::LogManager;
using ZIRBench::Side;

// The line counts divide evenly by 1, 4 and 8 threads. Each thread writes lines / threads, so a
// remainder would go unwritten, and evenlySpread would reject the file.
constexpr long kLines = 1000000;
constexpr long kFlushLines = 200000;
// Enough for the checks, which read the whole file back and sort its lines: 2,500 lines a thread
// with 8 threads.
constexpr long kCheckLines = 20000;
// 80 characters.
constexpr std::string_view kText =
    "frame 000042 tile (17, 42): 4096 pixels resampled, 3 passes, cache hits 0.913 ok";

// The name is the prefix of the environment variables that configure the log: oursRun sets
// ZIRBENCH_LOG, ZIRBENCH_PREFIX, ZIRBENCH_LEVEL and ZIRBENCH_FLUSH.
const LogManager::LogIndex kWriteLog = {0, "ZIRBENCH"};
// Stays off because main removes ZIRBENCHOFF_LOG from the environment before anything else.
const LogManager::LogIndex kOffLog = {1, "ZIRBENCHOFF"};

// What a thread writes on a line: its numbers, the same for both sides.
enum class Form { Text, Numbers, Macro };

struct LineNumbers {
    long frame;
    int x, y;
    double value;
};

LineNumbers numbersOf(int thread, long i) {
    return {thread * 10000000L + i, static_cast<int>(i % 64), static_cast<int>((i * 7) % 37),
            static_cast<double>((i * 7919) % 1000003) / 1000003.0};
}

// Creates one temporary directory on the first call and returns the same path afterwards, so the
// two log files and the cleanup in main agree on it.
std::string directory() {
    static const std::string d = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/zir-bench-logXXXXXX";
        // mkdtemp replaces the six X in place, so it needs a writable buffer that ends in a null
        // character.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (::mkdtemp(buffer.data()) == nullptr)
            std::abort();
        return std::string(buffer.data());
    }();
    return d;
}

std::string oursPath() {
    return directory() + "/ours.log";
}
std::string peerPath() {
    return directory() + "/spdlog.log";
}

// ---- ours --------------------------------------------------------------------------------------

void oursLines(Form form, int thread, long count) {
    LogManager& manager = LogManager::instance();
    for (long i = 0; i < count; ++i) {
        // Decided per line inside the timed loop, in the same way for each form. The statement has
        // no newline of its own, where the two forms below write theirs.
        if (form == Form::Macro) {
            const LineNumbers n = numbersOf(thread, i);
            ZIR_LOG(kWriteLog, 0) << "frame " << n.frame << " tile (" << n.x << ", " << n.y
                                  << ") status ok value " << std::fixed << std::setprecision(6) << n.value
                                  << " and some padding text";
            continue;
        }
        // Asked again for every line, as client code does, so the query is part of the time per
        // line.
        if (manager.isEnabled(kWriteLog)) {
            ZIR::Logging::LogStream& stream = manager.getLogStream(kWriteLog);
            // Lives until the end of this block and so spans the whole line. Without it the pieces
            // of lines from several threads could mix, and the check of the file would fail.
            ZIR::Logging::LogStreamLocker locker(&stream);
            if (form == Form::Text) {
                stream.ostr() << kText << '\n';
            } else {
                const LineNumbers n = numbersOf(thread, i);
                // Fixed notation with six digits matches spdlog's {:.6f}; any other format would
                // make the texts of the two files differ.
                stream.ostr() << "frame " << n.frame << " tile (" << n.x << ", " << n.y
                              << ") status ok value " << std::fixed << std::setprecision(6) << n.value
                              << " and some padding text\n";
            }
        }
    }
}

// One manager life: configure the log (opens and truncates the file) outside the timing, then
// write, then terminate, which writes out the file's buffer and closes it.
double oursRun(Form form, long lines, int threads, bool flush) {
    ::setenv("ZIRBENCH_LOG", oursPath().c_str(), 1);
    ::setenv("ZIRBENCH_PREFIX", "threadid;datetime", 1);
    ::setenv("ZIRBENCH_LEVEL", "0", 1);
    // The environment outlasts a run, so the variable has to be removed as well as set: otherwise
    // a run without flushing that follows one with it would flush every line too.
    if (flush)
        ::setenv("ZIRBENCH_FLUSH", "1", 1);
    else
        ::unsetenv("ZIRBENCH_FLUSH");
    // Comes after the variables are set, so that the log is configured from the values of this
    // run.
    ZIR::Core::Library::initialize();
    // This query configures the log, which keeps the opening of the file out of the timing. A log
    // that is off here would make the run measure loops that write nothing.
    if (!LogManager::instance().isEnabled(kWriteLog))
        std::abort();
    // The clock starts before the threads do, on both sides, so the cost of starting and joining
    // them is included in each.
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([form, t, lines, threads] { oursLines(form, t, lines / threads); });
    for (std::thread& w : workers)
        w.join();
    // Has to come before the clock is read, since lines still in the buffer are not yet written.
    // It also leaves the file complete for shapeOf to read.
    ZIR::Core::Library::terminate();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

#ifdef ZIR_BENCH_HAVE_SPDLOG
// The same lines: thread id, date and time, one space of indentation, the text.
double peerRun(Form form, long lines, int threads, bool flush) {
    // The last argument truncates the file, so a run leaves only its own lines. spdlog throws if
    // the name is already registered, which is why the logger is dropped at the end of each run.
    auto logger = spdlog::basic_logger_mt("zirbench", peerPath(), true);
    logger->set_pattern("%t %Y/%m/%d %H:%M:%S  %v");
    logger->set_level(spdlog::level::info);
    if (flush)
        logger->flush_on(spdlog::level::info);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    // The logger is captured by reference; that holds because the threads are joined before this
    // function drops it or returns.
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&logger, form, t, lines, threads] {
            for (long i = 0; i < lines / threads; ++i) {
                if (form == Form::Text) {
                    logger->info(kText);
                } else {
                    const LineNumbers n = numbersOf(t, i);
                    // Wording, order and digits have to follow those of oursLines, because the
                    // texts of the two files are compared.
                    logger->info("frame {} tile ({}, {}) status ok value {:.6f} and some padding text",
                                 n.frame, n.x, n.y, n.value);
                }
            }
        });
    for (std::thread& w : workers)
        w.join();
    // The counterpart of terminate on our side: buffered lines are written out before the clock
    // stops. The file itself is closed only when the last reference to the logger goes, after the
    // time has been taken.
    logger->flush();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    spdlog::drop("zirbench");
    return seconds;
}
#endif

// ---- checks: the files hold the same lines ----------------------------------------------------

struct FileShape {
    long lines = 0;
    long wellFormed = 0; // thread id, "YYYY/MM/DD hh:mm:ss", two spaces, a text
    // Well-formed lines counted by the thread id printed at their start.
    std::map<std::string, long> perThread;
    std::vector<std::string> texts; // sorted
};

// False when the line ends before the n digits do. The chain in shapeOf relies on this: once
// digits are found up to a position, the next index is at most the size of the string, where
// reading gives a null character.
bool digitsAt(const std::string& s, std::size_t at, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k)
        if (at + k >= s.size() || s[at + k] < '0' || s[at + k] > '9')
            return false;
    return true;
}

// Counts each line but keeps only those with the full prefix, so a broken or mixed line shows as a
// difference between lines and wellFormed.
FileShape shapeOf(const std::string& path) {
    FileShape shape;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        ++shape.lines;
        const std::size_t space = line.find(' ');
        if (space == std::string::npos || space == 0)
            continue;
        const std::size_t d = space + 1;
        // Offsets from the start of the date: year 0, month 5, day 8, hour 11, minute 14, second
        // 17, text 21. With a thread id of five characters the date starts at index 6 and the text
        // at 27.
        const bool date = digitsAt(line, d, 4) && line[d + 4] == '/' && digitsAt(line, d + 5, 2) &&
                          line[d + 7] == '/' && digitsAt(line, d + 8, 2) && line[d + 10] == ' ' &&
                          digitsAt(line, d + 11, 2) && line[d + 13] == ':' && digitsAt(line, d + 14, 2) &&
                          line[d + 16] == ':' && digitsAt(line, d + 17, 2);
        // The date test comes first because compare throws when its start lies beyond the end; the
        // digits of the seconds guarantee at least d + 19 characters. A third blank is refused, so
        // the indentation has to be exactly one space after the separator.
        if (date && line.compare(d + 19, 2, "  ") == 0 && line.size() > d + 21 && line[d + 21] != ' ') {
            ++shape.wellFormed;
            ++shape.perThread[line.substr(0, space)];
            shape.texts.push_back(line.substr(d + 21));
        }
    }
    // Threads interleave differently in each run, so only the sorted texts can be compared between
    // the two files.
    std::sort(shape.texts.begin(), shape.texts.end());
    return shape;
}

// Holds only if no line is missing, extra or malformed, and if each thread wrote its exact share:
// 5,000 lines each for 20,000 lines and 4 threads.
bool evenlySpread(const FileShape& shape, int threads, long lines) {
    bool ok = shape.lines == lines && shape.wellFormed == lines &&
              static_cast<int>(shape.perThread.size()) == threads;
    for (const auto& t : shape.perThread)
        ok = ok && t.second == lines / threads;
    return ok;
}

void checkWrites(const char* row, Form form, int threads, bool flush) {
    // Only the file matters here; the returned time is ignored.
    oursRun(form, kCheckLines, threads, flush);
    const FileShape ours = shapeOf(oursPath());
    bool ok = evenlySpread(ours, threads, kCheckLines);
    std::string detail =
        ZIRBench::format("ours: %ld of %ld lines of thread, date and time, two blanks, text; "
                         "threads seen: %zu",
                         ours.wellFormed, kCheckLines, ours.perThread.size());
#ifdef ZIR_BENCH_HAVE_SPDLOG
    // The macro is another way of writing on our side only. Its text is that of the Numbers form,
    // so spdlog is asked for that.
    peerRun(form == Form::Macro ? Form::Numbers : form, kCheckLines, threads, flush);
    const FileShape peer = shapeOf(peerPath());
    // Equal sorted lists mean that both files hold the same lines, the same number of times,
    // whatever their order.
    ok = ok && evenlySpread(peer, threads, kCheckLines) && peer.texts == ours.texts;
    detail += ZIRBench::format(", spdlog: the same for %ld of %ld lines, threads seen: %zu; texts %s",
                               peer.wellFormed, kCheckLines, peer.perThread.size(),
                               peer.texts == ours.texts ? "identical" : "DIFFER");
#endif
    ZIRBench::check(row, ok, detail);
}

// ---- registry queries --------------------------------------------------------------------------

constexpr long kQueries = 1000;

// Measures the query of a log that is already configured. One iteration makes kQueries calls,
// which spreads the cost of the benchmark's own loop over 1,000 of them.
void timeQuery(benchmark::State& state, const LogManager::LogIndex& log) {
    ::setenv("ZIRBENCH_LOG", oursPath().c_str(), 1);
    ZIR::Core::Library::initialize();
    LogManager::instance().isEnabled(log); // configures the entry
    for (auto _ : state)
        for (long i = 0; i < kQueries; ++i) {
            // As a client writes it; the log is read again each time (it may be reconfigured).
            benchmark::DoNotOptimize(LogManager::instance().isEnabled(log));
            benchmark::ClobberMemory();
        }
    // Each query benchmark ends the library that it initialised, so the next one starts with a
    // configuration of its own.
    ZIR::Core::Library::terminate();
}

// A whole ZIR_LOG statement on a configured log that is off: nothing is evaluated.
void timeMacroOff(benchmark::State& state) {
    ZIR::Core::Library::initialize();
    // Configures the entry before the loop, so the first statement is not slower than the others.
    LogManager::instance().isEnabled(kOffLog);
    // Counts how often the statement's operands are evaluated, through the ++ in the statement
    // itself. If the macro ran them on a log that is off, the count would leave 0 and the program
    // would abort below.
    long evaluated = 0;
    for (auto _ : state)
        for (long i = 0; i < kQueries; ++i) {
            ZIR_LOG(kOffLog, 0) << "frame " << ++evaluated;
            benchmark::ClobberMemory();
        }
    ZIR::Core::Library::terminate();
    if (evaluated != 0)
        std::abort();
}

// The floor: an exported call that does nothing but load a flag.
void timeExportedCall(benchmark::State& state) {
    // Does not initialise the library, since the result does not matter: what is measured is the
    // call.
    for (auto _ : state)
        for (long i = 0; i < kQueries; ++i)
            benchmark::DoNotOptimize(ZIR::Core::Library::isInitialized());
}

void checkQueries() {
    ::setenv("ZIRBENCH_LOG", oursPath().c_str(), 1);
    ZIR::Core::Library::initialize();
    // Both answers are taken between initialize and terminate and reported afterwards, because the
    // last check of our side needs the library terminated.
    const bool on = LogManager::instance().isEnabled(kWriteLog);
    const bool off = LogManager::instance().isEnabled(kOffLog);
    ZIR::Core::Library::terminate();
    ZIRBench::check("query-off", !off, "isEnabled is false for the log without ZIRBENCHOFF_LOG");
    ZIRBench::check("query-on", on, "isEnabled is true for the configured log");
    ZIRBench::check("macro-off", !off, "ZIR_LOG evaluates nothing on the log without ZIRBENCHOFF_LOG");
    ZIRBench::check("call-floor", !ZIR::Core::Library::isInitialized(),
                    "isInitialized is false after terminate");
#ifdef ZIR_BENCH_HAVE_SPDLOG
    // Uses a name of its own, apart from the logger of peerRun. Opening truncates spdlog's file,
    // which the write checks have already read by then.
    auto logger = spdlog::basic_logger_mt("zirbench-query", peerPath(), true);
    logger->set_level(spdlog::level::info);
    const bool peerOn = logger->should_log(spdlog::level::info);
    logger->set_level(spdlog::level::off);
    const bool peerOff = logger->should_log(spdlog::level::info);
    // Frees the name, which timePeerQuery and timePeerMacroOff register again.
    spdlog::drop("zirbench-query");
    ZIRBench::check("query-off", !peerOff, "spdlog's should_log is false at level off");
    ZIRBench::check("query-on", peerOn, "spdlog's should_log is true at level info");
#endif
}

#ifdef ZIR_BENCH_HAVE_SPDLOG
void timePeerQuery(benchmark::State& state, bool on) {
    auto logger = spdlog::basic_logger_mt("zirbench-query", peerPath(), true);
    logger->set_level(on ? spdlog::level::info : spdlog::level::off);
    // The plain pointer leaves the registry and the shared pointer out of the loop. It stays valid
    // because logger keeps the object alive to the end of the function, even after drop.
    spdlog::logger* held = logger.get();
    for (auto _ : state)
        for (long i = 0; i < kQueries; ++i) {
            benchmark::DoNotOptimize(held->should_log(spdlog::level::info));
            benchmark::ClobberMemory();
        }
    spdlog::drop("zirbench-query");
}

// A whole logging statement on an spdlog logger at level off.
void timePeerMacroOff(benchmark::State& state) {
    auto logger = spdlog::basic_logger_mt("zirbench-query", peerPath(), true);
    logger->set_level(spdlog::level::off);
    spdlog::logger* held = logger.get();
    for (auto _ : state)
        for (long i = 0; i < kQueries; ++i) {
            // The call tests the level before it formats, so no text is built. The argument i is
            // still evaluated, as with any function call.
            held->info("frame {}", i);
            benchmark::ClobberMemory();
        }
    spdlog::drop("zirbench-query");
}
#endif

// Uses manual timing because a run also configures, opens and closes its log: only the seconds
// that oursRun or peerRun returns are reported.
void addWriteRow(const char* row, Form form, long lines, int threads, bool flush) {
    ZIRBench::add(
        row, Side::Ours, lines,
        [form, lines, threads, flush](benchmark::State& s) {
            // Limited to one iteration, since a single run already writes all the lines of the row
            // and starts its file anew.
            for (auto _ : s)
                s.SetIterationTime(oursRun(form, lines, threads, flush));
        },
        0, ZIRBench::Timing::Manual)
        ->Iterations(1);
#ifdef ZIR_BENCH_HAVE_SPDLOG
    ZIRBench::add(
        row, Side::Peer, lines,
        [form, lines, threads, flush](benchmark::State& s) {
            for (auto _ : s)
                s.SetIterationTime(
                    peerRun(form == Form::Macro ? Form::Numbers : form, lines, threads, flush));
        },
        0, ZIRBench::Timing::Manual)
        ->Iterations(1);
#endif
}

// One entry drives both the timing in registerRows and the check in main, so a row added to the
// table is also checked.
struct WriteRow {
    const char* id;
    const char* operation;
    Form form;
    long lines;
    int threads;
    bool flush;
    double goal;
};

const WriteRow kWriteRows[] = {
    {"numbers-1",
     "1M lines with 3 ints and a fixed double, threadid;datetime, file target, 1 thread (per line)",
     Form::Numbers, kLines, 1, false, 1.2},
    {"numbers-4", "the same, 4 threads (per line)", Form::Numbers, kLines, 4, false, 1.0},
    {"numbers-8", "the same, 8 threads (per line)", Form::Numbers, kLines, 8, false, 1.0},
    {"numbers-macro-1", "the same with ZIR_LOG, 1 thread (per line)", Form::Macro, kLines, 1, false, 1.2},
    {"numbers-macro-4", "the same with ZIR_LOG, 4 threads (per line)", Form::Macro, kLines, 4, false, 1.0},
    {"numbers-macro-8", "the same with ZIR_LOG, 8 threads (per line)", Form::Macro, kLines, 8, false, 1.0},
    {"numbers-flush-1", "200k of the same lines with N_FLUSH (spdlog: flush_on(info)), 1 thread (per line)",
     Form::Numbers, kFlushLines, 1, true, 0.0},
    {"lines-1",
     "1M lines of 80 characters of constant text, threadid;datetime, file target, 1 thread (per line)",
     Form::Text, kLines, 1, false, 1.0},
    {"lines-4", "the same, 4 threads (per line)", Form::Text, kLines, 4, false, 1.0},
};

// Without spdlog the rows are still defined and our side still runs, but with an empty peer name
// and no goal, since there is nothing to compare with.
void registerRows() {
    const char* peer = "";
    const char* queryPeer = "";
    bool havePeer = false;
#ifdef ZIR_BENCH_HAVE_SPDLOG
    peer = "spdlog basic_logger_mt, same pattern";
    queryPeer = "held spdlog logger->should_log(info)";
    havePeer = true;
#else
    ZIRBench::dropped("Logging against spdlog", "spdlog was not found at configure time");
#endif
    for (const WriteRow& r : kWriteRows) {
        ZIRBench::defineRow(r.id, {r.operation, peer, havePeer ? r.goal : 0.0, 0.0, false, "lines"});
        addWriteRow(r.id, r.form, r.lines, r.threads, r.flush);
    }
    // The limit of 1 ns is only stated in the text; the numeric goals of the query rows are 0.
    ZIRBench::defineRow(
        "query-off",
        {"LogManager::instance().isEnabled(log), configured log that is off (per call; goal <= 1 ns)",
         queryPeer, 0.0, 0.0, false});
    ZIRBench::defineRow("query-on",
                        {"LogManager::instance().isEnabled(log), configured log that is on (per call)",
                         queryPeer, 0.0, 0.0, false});
    ZIRBench::defineRow("macro-off",
                        {"ZIR_LOG(log, 0) << ..., configured log that is off (per statement; goal <= 1 ns)",
                         havePeer ? "held spdlog logger->info(...) at level off" : "", 0.0, 0.0, false});
    ZIRBench::defineRow("call-floor",
                        {"Core::Library::isInitialized(), an exported call that loads a flag (per call)", "",
                         0.0, 0.0, false});
    // Registered with kQueries because one iteration makes that many calls, which brings the
    // result down to a single call.
    ZIRBench::add("call-floor", Side::Ours, kQueries, timeExportedCall);
    // The lambda binds the log, since a benchmark function receives only its state.
    ZIRBench::add("query-off", Side::Ours, kQueries, [](benchmark::State& s) { timeQuery(s, kOffLog); });
    ZIRBench::add("query-on", Side::Ours, kQueries, [](benchmark::State& s) { timeQuery(s, kWriteLog); });
    ZIRBench::add("macro-off", Side::Ours, kQueries, timeMacroOff);
#ifdef ZIR_BENCH_HAVE_SPDLOG
    ZIRBench::add("query-off", Side::Peer, kQueries, [](benchmark::State& s) { timePeerQuery(s, false); });
    ZIRBench::add("query-on", Side::Peer, kQueries, [](benchmark::State& s) { timePeerQuery(s, true); });
    ZIRBench::add("macro-off", Side::Peer, kQueries, timePeerMacroOff);
#endif
}

} // namespace

// The checks run before the timing and use the same two files; each later run truncates them, so
// nothing is left over from the checks.
int main(int argc, char** argv) {
    ::unsetenv("ZIRBENCHOFF_LOG");
    registerRows();
    for (const WriteRow& r : kWriteRows)
        checkWrites(r.id, r.form, r.threads, r.flush);
    checkQueries();
    const int status = ZIRBench::runMain(argc, argv);
    // The files go first because rmdir removes only an empty directory. If no spdlog file exists,
    // the second remove fails without effect.
    std::remove(oursPath().c_str());
    std::remove(peerPath().c_str());
    ::rmdir(directory().c_str());
    return status;
}
