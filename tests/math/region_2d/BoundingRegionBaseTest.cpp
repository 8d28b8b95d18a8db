/*
 * Turns pointers to the virtual members of BoundingRegionBase into slot numbers and compares them,
 * in the order they are listed, with consecutive slots from 2 up. Moving or inserting a virtual
 * function in the class shifts the numbers and fails the test. It compiles only for x86-64 with a
 * compiler that defines __GNUC__.
 */
#include <zir/core/math/region_2d/BoundingRegionBase.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace ZIR;

#if defined(__GNUC__) && defined(__x86_64__)
// The slots of the virtual table follow the declaration order; a pointer to a virtual member
// function holds 1 + the byte offset of its slot. The destructor takes slots 0 and 1.
TEST(BoundingRegionBase, VirtualSlotsFollowTheDeclarationOrder) {
    using B = BoundingRegionBase;
    struct Raw {
        std::uintptr_t ptr;
        std::ptrdiff_t adjustment;
    };
    std::vector<std::uintptr_t> slots;
    // The bytes are copied because a member pointer cannot be cast to an integer. With 8-byte
    // pointers, a ptr of 17 gives (17 - 1) / 8 = slot 2.
    auto slot = [&slots](auto member) {
        static_assert(sizeof(member) == sizeof(Raw), "Itanium member function pointer");
        Raw raw;
        std::memcpy(&raw, &member, sizeof raw);
        slots.push_back((raw.ptr - 1) / sizeof(void*));
    };
    slot(&B::clone);
    slot(&B::isEmpty);
    slot(&B::makeNowhere);
    slot(&B::makeEverywhere);
    slot(static_cast<void (B::*)(const B&)>(&B::include));
    slot(static_cast<void (B::*)(const float2&)>(&B::include));
    slot(static_cast<bool (B::*)(const B&) const>(&B::contains));
    slot(static_cast<bool (B::*)(const float2&) const>(&B::contains));
    slot(&B::intersect);
    slot(&B::subtract);
    slot(&B::dilate);
    slot(&B::erode);
    slot(&B::transform);
    slot(&B::outset);
    slot(&B::inset);
    slot(&B::translate);
    slot(&B::convexHull);
    slot(&B::boundingRect);
    slot(&B::representation);
    slot(&B::toString);
    for (std::size_t i = 0; i < slots.size(); ++i)
        EXPECT_EQ(slots[i], i + 2) << "operation " << i;
}
#endif
