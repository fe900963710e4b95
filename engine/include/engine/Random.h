// The engine's own seedable random generator (xorshift-based). Particles and other
// engine effects draw from it so they never consume the game's lrand48 stream and a
// seeded test repeats exactly. Not for anything security related.
#pragma once

#include <cstdint>

namespace eng
{

class Random
{
public:
    explicit Random(uint64_t seed = 0x9E3779B97F4A7C15ull) { setSeed(seed); }
    void setSeed(uint64_t seed);
    uint32_t nextU32();
    // Uniform in [0, 1).
    float nextFloat();
    // Uniform in [-1, 1), the shape the particle variances use.
    float nextMinus1To1() { return nextFloat() * 2.f - 1.f; }

    // The generator shared by every engine effect. Seeded at start-up from the clock;
    // TestHarness seeds it with a fixed value.
    static Random& shared();

private:
    uint64_t m_state = 0;
};

} // namespace eng
