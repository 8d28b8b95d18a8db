/*
 * Converts sample floats to half and back and prints the stored bits, the value read back and the
 * difference.
 */
#include <zir/core/math/Half.h>

#include <iomanip>
#include <iostream>

// Pixel values stored as half and read back: the error each one picks up.
void runHalfSection() {
    // The largest finite half is 65504 and rounding to nearest overflows from 65520, so 65519
    // still comes back finite.
    const float pixels[] = {0.0f, 0.1f, 0.18f, 0.5f, 0.7353f, 1.0f, 4.2f, 1000.3f, 65519.0f};

    std::cout << "== Half: a row of pixels through 16 bits and back ==\n";
    // std::cout is shared with the other sections, so its format is saved here and restored after
    // the table.
    const std::ios_base::fmtflags flags = std::cout.flags();
    const std::streamsize precision = std::cout.precision();
    std::cout << std::setprecision(9);
    std::cout << std::setw(14) << "float" << std::setw(8) << "bits" << std::setw(16) << "back"
              << std::setw(16) << "error" << '\n';
    for (float f : pixels) {
        const ZIR::half h(f);
        const float back = h;
        std::cout << std::setw(14) << f << "  0x" << std::hex << std::setw(4) << std::setfill('0') << h.bits()
                  << std::dec << std::setfill(' ') << std::setw(16) << back << std::setw(16) << back - f
                  << '\n';
    }
    std::cout.flags(flags);
    std::cout.precision(precision);
    std::cout << '\n';
}
