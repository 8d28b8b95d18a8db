#include "Sections.h"

#include <zir/core/logging/FunctionLogger.h>
#include <zir/core/logging/LogLine.h>
#include <zir/core/logging/LogManager.h>
#include <zir/core/memory/ZIRAllocator.h>

#include <climits>
#include <iomanip>
#include <iostream>
#include <thread>
#include <vector>

// A small image pipeline traced on the log "ZIRDEMO": every stage is a traced function, the blur
// passes are traced only from level 1 on, and the stages write notes of their own with ZIR_LOG,
// indented under the stage that wrote them. Two images go through it on two threads, so with the thread item
// each line tells whose it is. Configured by the environment, e.g.
//     ZIRDEMO_LOG=cout ZIRDEMO_PREFIX="threadid;datetime" ZIRDEMO_LEVEL=1
namespace {

using ZIR::Logging::FunctionLogger;
using ZIR::Logging::LogManager;

const LogManager::LogIndex kDemoLog{0, "ZIRDEMO"};
constexpr int kDetailLevel = 1;
// Notes are written whenever the log is on: the lowest level is enabled by every level.
constexpr int kNoteLevel = INT_MIN;
constexpr const char* kScope = "ImagePipeline";

// Pixels on the library's allocator, as framework containers are: they reach the host's hooks too.
using Pixels = std::vector<float, ZIR::ZIRAllocator<float>>;

struct Image {
    int width;
    int height;
    Pixels pixels;
    float& at(int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

Image loadImage(int width, int height, int seed) {
    FunctionLogger trace(kScope, "loadImage", kDemoLog);
    Image image{width, height, Pixels(static_cast<std::size_t>(width * height))};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.at(x, y) = static_cast<float>((x * 7 + y * 3 + seed) % 10) / 10.0f;
    ZIR_LOG(kDemoLog, kNoteLevel) << "test pattern " << width << "x" << height << ", seed " << seed;
    return image;
}

void blurRows(Image& image) {
    FunctionLogger trace(kScope, "blurRows", kDetailLevel, kDemoLog);
    for (int y = 0; y < image.height; ++y) {
        float previous = image.at(0, y);
        for (int x = 1; x + 1 < image.width; ++x) {
            const float here = image.at(x, y);
            image.at(x, y) = (previous + here + image.at(x + 1, y)) / 3.0f;
            previous = here;
        }
    }
    ZIR_LOG(kDemoLog, kNoteLevel) << image.height << " rows";
}

void blurColumns(Image& image) {
    FunctionLogger trace(kScope, "blurColumns", kDetailLevel, kDemoLog);
    for (int x = 0; x < image.width; ++x) {
        float previous = image.at(x, 0);
        for (int y = 1; y + 1 < image.height; ++y) {
            const float here = image.at(x, y);
            image.at(x, y) = (previous + here + image.at(x, y + 1)) / 3.0f;
            previous = here;
        }
    }
    ZIR_LOG(kDemoLog, kNoteLevel) << image.width << " columns";
}

void blur(Image& image) {
    FunctionLogger trace(kScope, "blur", kDemoLog);
    blurRows(image);
    blurColumns(image);
}

float mean(const Image& image) {
    FunctionLogger trace(kScope, "mean", kDemoLog);
    double sum = 0.0;
    for (float p : image.pixels)
        sum += p;
    const float result = static_cast<float>(sum / static_cast<double>(image.pixels.size()));
    ZIR_LOG(kDemoLog, kNoteLevel) << "mean " << result;
    return result;
}

float process(int width, int height, int seed) {
    FunctionLogger trace(kScope, "process", kDemoLog);
    Image image = loadImage(width, height, seed);
    blur(image);
    return mean(image);
}

} // namespace

void runLoggingSection() {
    std::cout << "== Logging: an image pipeline traced on the log ZIRDEMO ==\n";
    if (!LogManager::instance().isEnabled(kDemoLog))
        std::cout << "ZIRDEMO is off; to see the trace run with\n"
                  << "  ZIRDEMO_LOG=cout ZIRDEMO_PREFIX=\"threadid;datetime\" ZIRDEMO_LEVEL=1\n";
    float second = 0.0f;
    std::thread worker([&second] { second = process(6, 4, 5); });
    worker.join();
    const float first = process(8, 4, 0);
    const std::ios_base::fmtflags flags = std::cout.flags();
    std::cout << std::fixed << std::setprecision(4) << "mean of the blurred images: " << first << " and "
              << second << "\n\n";
    std::cout.flags(flags);
}
