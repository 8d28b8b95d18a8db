// Logging 1M lines of about 80 characters with the "threadid;datetime" prefix to a file, from one
// thread and from four, against spdlog's synchronous file logger with the same text and prefix;
// and the cost of the registry query on a log that is off and on one that is on.

#include "support/BenchRows.h"

#include <zir/core/CoreLibrary.h>
#include <zir/core/logging/LogManager.h>
#include <zir/core/logging/LogStream.h>
#include <zir/core/logging/LogStreamLocker.h>

#ifdef ZIR_BENCH_HAVE_SPDLOG
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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

constexpr long kLines = 1000000;
constexpr long kCheckLines = 20000;
// 80 characters.
constexpr std::string_view kText =
    "frame 000042 tile (17, 42): 4096 pixels resampled, 3 passes, cache hits 0.913 ok";

const LogManager::LogIndex kWriteLog = {0, "ZIRBENCH"};
const LogManager::LogIndex kOffLog = {1, "ZIRBENCHOFF"};

std::string directory() {
    static const std::string d = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/zir-bench-logXXXXXX";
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

// ---- ours: isEnabled, getLogStream, a locker, the line -----------------------------------------

void oursLines(long count) {
    LogManager& manager = LogManager::instance();
    for (long i = 0; i < count; ++i) {
        if (manager.isEnabled(kWriteLog)) {
            ZIR::Logging::LogStream& stream = manager.getLogStream(kWriteLog);
            ZIR::Logging::LogStreamLocker locker(&stream);
            stream.ostr() << kText << '\n';
        }
    }
}

// One manager life: configure the log (opens and truncates the file) outside the timing, then
// write, then terminate, which writes out the file's buffer and closes it.
double oursRun(long lines, int threads) {
    ::setenv("ZIRBENCH_LOG", oursPath().c_str(), 1);
    ::setenv("ZIRBENCH_PREFIX", "threadid;datetime", 1);
    ZIR::Core::Library::initialize();
    if (!LogManager::instance().isEnabled(kWriteLog))
        std::abort();
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([lines, threads] { oursLines(lines / threads); });
    for (std::thread& w : workers)
        w.join();
    ZIR::Core::Library::terminate();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

#ifdef ZIR_BENCH_HAVE_SPDLOG
// The same line: thread id, date and time, one space of indentation, the text.
double peerRun(long lines, int threads) {
    auto logger = spdlog::basic_logger_mt("zirbench", peerPath(), true);
    logger->set_pattern("%t %Y/%m/%d %H:%M:%S  %v");
    logger->set_level(spdlog::level::info);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&logger, lines, threads] {
            for (long i = 0; i < lines / threads; ++i)
                logger->info(kText);
        });
    for (std::thread& w : workers)
        w.join();
    logger->flush();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    spdlog::drop("zirbench");
    return seconds;
}
#endif

// ---- checks: the files hold the same lines ----------------------------------------------------

struct FileShape {
    long lines = 0;
    long wellFormed = 0; // thread id, "YYYY/MM/DD hh:mm:ss", two spaces, the text
    std::map<std::string, long> perThread;
};

bool digitsAt(const std::string& s, std::size_t at, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k)
        if (at + k >= s.size() || s[at + k] < '0' || s[at + k] > '9')
            return false;
    return true;
}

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
        const bool date = digitsAt(line, d, 4) && line[d + 4] == '/' && digitsAt(line, d + 5, 2) &&
                          line[d + 7] == '/' && digitsAt(line, d + 8, 2) && line[d + 10] == ' ' &&
                          digitsAt(line, d + 11, 2) && line[d + 13] == ':' && digitsAt(line, d + 14, 2) &&
                          line[d + 16] == ':' && digitsAt(line, d + 17, 2);
        if (date && line.compare(d + 19, std::string::npos, "  " + std::string(kText)) == 0) {
            ++shape.wellFormed;
            ++shape.perThread[line.substr(0, space)];
        }
    }
    return shape;
}

void checkWrites(const char* row, int threads) {
    oursRun(kCheckLines, threads);
    const FileShape ours = shapeOf(oursPath());
    bool ok = ours.lines == kCheckLines && ours.wellFormed == kCheckLines &&
              static_cast<int>(ours.perThread.size()) == threads;
    for (const auto& t : ours.perThread)
        ok = ok && t.second == kCheckLines / threads;
    std::string detail = ZIRBench::format(
        "ours: %ld of %ld lines of thread, date and time, two blanks, text; threads seen: %zu",
        ours.wellFormed, kCheckLines, ours.perThread.size());
#ifdef ZIR_BENCH_HAVE_SPDLOG
    peerRun(kCheckLines, threads);
    const FileShape peer = shapeOf(peerPath());
    bool peerOk = peer.lines == kCheckLines && peer.wellFormed == kCheckLines &&
                  static_cast<int>(peer.perThread.size()) == threads;
    for (const auto& t : peer.perThread)
        peerOk = peerOk && t.second == kCheckLines / threads;
    detail += ZIRBench::format(", spdlog: the same for %ld of %ld lines, threads seen: %zu", peer.wellFormed,
                               kCheckLines, peer.perThread.size());
    ok = ok && peerOk;
#endif
    ZIRBench::check(row, ok, detail);
}

// ---- registry queries --------------------------------------------------------------------------

constexpr long kQueries = 1000;

void timeQuery(benchmark::State& state, const LogManager::LogIndex& log) {
    ::setenv("ZIRBENCH_LOG", oursPath().c_str(), 1);
    ZIR::Core::Library::initialize();
    LogManager& manager = LogManager::instance();
    manager.isEnabled(log); // configures the entry
    for (auto _ : state)
        for (long i = 0; i < kQueries; ++i)
            benchmark::DoNotOptimize(manager.isEnabled(log));
    ZIR::Core::Library::terminate();
}

void checkQueries() {
    ::setenv("ZIRBENCH_LOG", oursPath().c_str(), 1);
    ZIR::Core::Library::initialize();
    const bool on = LogManager::instance().isEnabled(kWriteLog);
    const bool off = LogManager::instance().isEnabled(kOffLog);
    ZIR::Core::Library::terminate();
    ZIRBench::check("query-off", !off, "isEnabled is false for the log without ZIRBENCHOFF_LOG");
    ZIRBench::check("query-on", on, "isEnabled is true for the configured log");
#ifdef ZIR_BENCH_HAVE_SPDLOG
    {
        auto logger = spdlog::basic_logger_mt("zirbench-query", peerPath(), true);
        logger->set_level(spdlog::level::info);
        const bool peerOn = spdlog::get("zirbench-query")->should_log(spdlog::level::info);
        logger->set_level(spdlog::level::off);
        const bool peerOff = spdlog::get("zirbench-query")->should_log(spdlog::level::info);
        spdlog::drop("zirbench-query");
        ZIRBench::check("query-off", !peerOff, "spdlog's should_log is false at level off");
        ZIRBench::check("query-on", peerOn, "spdlog's should_log is true at level info");
    }
#endif
}

#ifdef ZIR_BENCH_HAVE_SPDLOG
void timePeerQuery(benchmark::State& state, bool on) {
    auto logger = spdlog::basic_logger_mt("zirbench-query", peerPath(), true);
    logger->set_level(on ? spdlog::level::info : spdlog::level::off);
    for (auto _ : state)
        for (long i = 0; i < kQueries; ++i)
            benchmark::DoNotOptimize(spdlog::get("zirbench-query")->should_log(spdlog::level::info));
    spdlog::drop("zirbench-query");
}
#endif

void addWriteRow(const char* row, int threads) {
    ZIRBench::add(
        row, Side::Ours, kLines,
        [threads](benchmark::State& s) {
            for (auto _ : s)
                s.SetIterationTime(oursRun(kLines, threads));
        },
        0, ZIRBench::Timing::Manual)
        ->Iterations(1);
#ifdef ZIR_BENCH_HAVE_SPDLOG
    ZIRBench::add(
        row, Side::Peer, kLines,
        [threads](benchmark::State& s) {
            for (auto _ : s)
                s.SetIterationTime(peerRun(kLines, threads));
        },
        0, ZIRBench::Timing::Manual)
        ->Iterations(1);
#endif
}

void registerRows() {
    const char* peer = "";
    const char* queryPeer = "";
    double goal = 0.0;
#ifdef ZIR_BENCH_HAVE_SPDLOG
    peer = "spdlog basic_logger_mt, same pattern";
    queryPeer = "spdlog::get(name)->should_log()";
    goal = 1.0;
#else
    ZIRBench::dropped("Logging against spdlog", "spdlog was not found at configure time");
#endif
    ZIRBench::defineRow("lines-1",
                        {"1M lines of 80 characters, threadid;datetime, file target, 1 thread (per line)",
                         peer, goal, 0.0, false, "lines"});
    ZIRBench::defineRow("lines-4",
                        {"1M lines of 80 characters, threadid;datetime, file target, 4 threads (per line)",
                         peer, goal, 0.0, false, "lines"});
    ZIRBench::defineRow("query-off", {"LogManager::isEnabled(log), configured log that is off (per call)",
                                      queryPeer, 0.0, 0.0, false});
    ZIRBench::defineRow("query-on", {"LogManager::isEnabled(log), configured log that is on (per call)",
                                     queryPeer, 0.0, 0.0, false});
    addWriteRow("lines-1", 1);
    addWriteRow("lines-4", 4);
    ZIRBench::add("query-off", Side::Ours, kQueries, [](benchmark::State& s) { timeQuery(s, kOffLog); });
    ZIRBench::add("query-on", Side::Ours, kQueries, [](benchmark::State& s) { timeQuery(s, kWriteLog); });
#ifdef ZIR_BENCH_HAVE_SPDLOG
    ZIRBench::add("query-off", Side::Peer, kQueries, [](benchmark::State& s) { timePeerQuery(s, false); });
    ZIRBench::add("query-on", Side::Peer, kQueries, [](benchmark::State& s) { timePeerQuery(s, true); });
#endif
}

} // namespace

int main(int argc, char** argv) {
    ::unsetenv("ZIRBENCHOFF_LOG");
    registerRows();
    checkWrites("lines-1", 1);
    checkWrites("lines-4", 4);
    checkQueries();
    const int status = ZIRBench::runMain(argc, argv);
    std::remove(oursPath().c_str());
    std::remove(peerPath().c_str());
    ::rmdir(directory().c_str());
    return status;
}
