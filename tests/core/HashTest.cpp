#include <zir/core/Hash.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <vector>

using namespace ZIR;

namespace {

// Keys every value of a list of distinct values in an unordered_map, then finds each again
// through an equal copy: equal values must hash equally, and distinct ones stay apart.
template <class K> void keysEveryValue(const std::vector<K>& values) {
    std::unordered_map<K, std::size_t> map;
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_TRUE(map.emplace(values[i], i).second) << "value " << i << " is taken for an earlier one";
    ASSERT_EQ(map.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const K copy = values[i];
        EXPECT_EQ(std::hash<K>()(copy), std::hash<K>()(values[i]));
        const auto found = map.find(copy);
        ASSERT_NE(found, map.end()) << "value " << i;
        EXPECT_EQ(found->second, i);
    }
}

template <class K> std::size_t distinctHashes(const std::vector<K>& values) {
    std::set<std::size_t> hashes;
    for (const K& v : values)
        hashes.insert(std::hash<K>()(v));
    return hashes.size();
}

// Every vector of the type whose components run over the given values (for 4 components and
// 8 values, 4096 vectors).
template <class V, class T> std::vector<V> grid(const std::vector<T>& components) {
    std::vector<V> out(1);
    for (std::size_t d = 0; d < V::dimension; ++d) {
        std::vector<V> next;
        for (const V& v : out)
            for (const T& c : components) {
                V w = v;
                w[d] = c;
                next.push_back(w);
            }
        out = next;
    }
    return out;
}

} // namespace

// Small grids, where a weak combination (x ^ y, x + y) would collide at once: (1, 2) and (2, 1),
// (0, 3) and (1, 2). The extremes are in as well.
template <class V> void keysAGridOfValues() {
    using T = std::decay_t<decltype(V()[0])>;
    const std::set<T> components = {
        T(0), T(1), T(2), T(3), T(7), T(-1), std::numeric_limits<T>::max(), std::numeric_limits<T>::min()};
    const std::vector<V> values = grid<V>(std::vector<T>(components.begin(), components.end()));
    keysEveryValue(values);
    EXPECT_EQ(distinctHashes(values), values.size());
}

TEST(HashIntegerVector, KeysAGridOfValues) {
    keysAGridOfValues<int2>();
    keysAGridOfValues<int3>();
    keysAGridOfValues<int4>();
    keysAGridOfValues<size2>();
    keysAGridOfValues<size3>();
    keysAGridOfValues<size4>();
}

TEST(HashBoolVector, KeysEveryValue) {
    keysEveryValue(grid<bool2>(std::vector<bool>{false, true}));
    keysEveryValue(grid<bool3>(std::vector<bool>{false, true}));
    keysEveryValue(grid<bool4>(std::vector<bool>{false, true}));
}

// A tile cache keyed by rectangle. Equality compares every field, emptiness included, so empty
// rectangles with different fields are different keys.
TEST(HashIntegerRect, KeysATileCache) {
    std::vector<IntegerRect> tiles;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            for (std::size_t side : {std::size_t(16), std::size_t(32)})
                tiles.emplace_back(int2(x * 16, y * 16), size2(side, side));
    tiles.emplace_back(int2(0, 0), size2(16, 32));
    tiles.emplace_back(int2(0, 0), size2(32, 16));
    tiles.emplace_back(int2(0, 0), size2(0, 0));
    tiles.emplace_back(int2(5, 5), size2(0, 0));
    tiles.emplace_back(int2(0, 0), size2(0, 7));
    tiles.emplace_back(int2(-2147483647 - 1, 2147483647), size2(std::numeric_limits<std::size_t>::max(), 1));
    keysEveryValue(tiles);
    EXPECT_EQ(distinctHashes(tiles), tiles.size());
}

// A table with one entry per thread, filled by the threads themselves.
TEST(HashThreadID, KeysAPerThreadTable) {
    std::vector<ThreadID> ids(8, ThreadID(ThreadID::no_such_thread{}));
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < ids.size(); ++i)
        threads.emplace_back([&ids, i] { ids[i] = ThreadID(); });
    for (std::thread& t : threads)
        t.join();
    ids.push_back(ThreadID());
    ids.push_back(ThreadID(ThreadID::no_such_thread{}));
    keysEveryValue(ids);
}

TEST(HashString, EveryCharacterCounts) {
    String withNul("ab");
    withNul.push_back('\0');
    withNul += "c";
    const std::vector<String> values = {String(), String("a"),      String("ab"),    String("ba"),
                                        withNul,  String(200, 'x'), String(201, 'x')};
    keysEveryValue(values);
    // the hash of the same characters as a standard string view
    for (const String& s : values)
        EXPECT_EQ(std::hash<String>()(s),
                  std::hash<std::string_view>()(std::string_view(s.data(), s.size())));
}
