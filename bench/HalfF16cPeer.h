#ifndef ZIR_BENCH_HALFF16CPEER_H
#define ZIR_BENCH_HALFF16CPEER_H

// Imath's per-value conversions in a loop, compiled with -mf16c (HalfF16cPeer.cpp): the processor's
// conversion instruction one value at a time.

#include <cstddef>
#include <cstdint>

void imathF16cToHalf(const float* in, std::uint16_t* out, std::size_t n);
void imathF16cToFloat(const std::uint16_t* in, float* out, std::size_t n);

#endif
