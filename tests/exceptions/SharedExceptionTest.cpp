/*
 * Counts owners and live objects to check that copying or assigning a SharedException shares the
 * wrapped exception instead of cloning it, and that the exception is deleted with its last owner.
 */
#include <zir/core/exceptions/SharedException.h>

#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace ZIR;

namespace {
// Only construction from text raises alive. The implicit copy constructor would not, while the
// copy's destructor would still lower it, so an accidental copy upsets the counts.
struct Tracked : std::runtime_error {
    static int alive;
    explicit Tracked(const char* text) : std::runtime_error(text) { ++alive; }
    ~Tracked() override { --alive; }
};
int Tracked::alive = 0;
} // namespace

TEST(Exceptions, SharedExceptionSharesOwnership) {
    auto* raw = new Tracked("first");
    boost::shared_ptr<std::exception> p(raw);
    {
        SharedException a(p);
        EXPECT_EQ(p.use_count(), 2);
        EXPECT_EQ(a.get(), raw);
        SharedException b(a);
        EXPECT_EQ(p.use_count(), 3);
        const SharedException& self = a;
        a = self; // self-assignment
        a = b;    // same ownership record
        EXPECT_EQ(p.use_count(), 3);

        SharedException other(boost::shared_ptr<std::exception>(new Tracked("second")));
        EXPECT_EQ(Tracked::alive, 2);
        other = a; // the previous wrapped exception is released
        EXPECT_EQ(Tracked::alive, 1);
        EXPECT_STREQ(other.what(), "first");
        EXPECT_EQ(other.get(), raw);
    }
    EXPECT_EQ(p.use_count(), 1);
    p.reset();
    EXPECT_EQ(Tracked::alive, 0);
}
