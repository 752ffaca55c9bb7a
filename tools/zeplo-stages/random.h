#pragma once
// A small random number generator of the tool's own (xorshift64* seeded through splitmix64), so that a seed
// gives the same stages on every machine and with every standard library.
#include <cstdint>

class Random {
public:
    explicit Random(std::uint64_t seed) {
        // splitmix64: any seed, 0 included, gives a well-mixed nonzero state.
        std::uint64_t z = seed + 0x9E3779B97F4A7C15ULL;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        state_ = (z ^ (z >> 31)) | 1U;
    }

    std::uint64_t next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1DULL;
    }

    // 0..count-1, count 1..2^32; the high bits scaled, as near uniform as the game needs.
    int below(int count) { return static_cast<int>(((next() >> 32) * static_cast<std::uint64_t>(count)) >> 32); }

    // True in `percent` of a hundred calls.
    bool chance(int percent) { return below(100) < percent; }

private:
    std::uint64_t state_ = 1;
};
