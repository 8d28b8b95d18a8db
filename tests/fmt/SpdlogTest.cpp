// spdlog through <zir/core/fmt/Formatters.h>: spdlog::info("{}", rect) writes the library's text,
// byte for byte what operator<< writes. (Debian's spdlog formats with the system's fmt, the one
// these formatters specialise.)

#include <zir/core/fmt/Formatters.h>

#include <zir/core/ThreadID.h>
#include <zir/core/math/Half.h>
#include <zir/core/math/Matrix.h>
#include <zir/core/math/Vector.h>
#include <zir/core/math/region_2d/BoundingRect.h>
#include <zir/core/math/region_2d/BoundingRegion.h>
#include <zir/core/math/region_2d/IntegerRect.h>
#include <zir/core/memory/ZIRString.h>

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <sstream>
#include <string>

#ifndef ZIR_FMT_SUITE
#define ZIR_FMT_SUITE Formatters
#endif
#define ZIR_SPDLOG_TEST_NAME(suite) suite##Spdlog
// The ## operator pastes its argument unexpanded, so this outer macro is needed to expand
// ZIR_FMT_SUITE first: Formatters then gives FormattersSpdlog. Pasting directly would give
// ZIR_FMT_SUITESpdlog under each suite name.
#define ZIR_SPDLOG_SUITE(suite) ZIR_SPDLOG_TEST_NAME(suite)

using namespace ZIR;

namespace {

// The default logger writes bare messages ("%v") to a string stream for the test's lifetime.
class DefaultLoggerToString {
public:
    // previous_ takes the current default logger before the new one replaces it, so that the
    // destructor can put it back.
    DefaultLoggerToString() : previous_(spdlog::default_logger()) {
        auto sink = std::make_shared<spdlog::sinks::ostream_sink_st>(out_);
        auto logger = std::make_shared<spdlog::logger>("zir-test", sink);
        // spdlog's default pattern would put the time and level before each message. The line end
        // is still added, hence the "\n" after each message in the expected text.
        logger->set_pattern("%v");
        spdlog::set_default_logger(logger);
    }
    ~DefaultLoggerToString() { spdlog::set_default_logger(previous_); }
    DefaultLoggerToString(const DefaultLoggerToString&) = delete;
    DefaultLoggerToString& operator=(const DefaultLoggerToString&) = delete;

    // Flushes through the default logger, so it belongs to the time while this object's logger is
    // still installed.
    std::string text() {
        spdlog::default_logger()->flush();
        return out_.str();
    }

private:
    // The sink holds a reference to this stream, not a copy. The destructor's body takes the
    // logger out of use before the members are destroyed.
    std::ostringstream out_;
    std::shared_ptr<spdlog::logger> previous_;
};

template <class T> std::string streamed(const T& value) {
    std::ostringstream os;
    os << value;
    return os.str();
}

} // namespace

TEST(ZIR_SPDLOG_SUITE(ZIR_FMT_SUITE), InfoWritesTheLibraryText) {
    const IntegerRect rect(int2(1, -2), size2(3, 4));
    const BoundingRegion region(float2(0, 0), float2(10.5f, 20));
    const float3 v(1.0f / 3, -0.0f, 2e10f);
    const float2x2 m;
    const half h(0.1f);
    const ThreadID thread;
    const String name("tile");

    DefaultLoggerToString log;
    spdlog::info("{}", rect);
    spdlog::info("region {} of {}", region, name);
    spdlog::warn("{} {} {}", v, m, h);
    // The bar after the field shows where the padding ends.
    spdlog::info("thread {}, {:>24}|", thread, rect);

    const String threadText = thread.asString();
    std::ostringstream padded;
    // The rectangle's text has 21 characters, so right alignment in a width of 24 puts three
    // spaces before it.
    padded << std::string(3, ' ') << rect;
    EXPECT_EQ(log.text(), streamed(rect) + "\n" + "region " + streamed(region) + " of tile\n" + streamed(v) +
                              " " + streamed(m) + " " + streamed(h) + "\n" + "thread " +
                              std::string(threadText.begin(), threadText.end()) + ", " + padded.str() +
                              "|\n");
}
