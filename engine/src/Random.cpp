// The engine's seedable generator: splitmix64 seeding, xorshift64* stream.
#include "engine/Random.h"

#include <chrono>

namespace eng
{

void Random::setSeed(uint64_t seed)
{
    // splitmix64 spreads small seeds over the state; the state must never be 0.
    uint64_t z = seed + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    m_state = z ? z : 0x2545F4914F6CDD1Dull;
}

uint32_t Random::nextU32()
{
    m_state ^= m_state >> 12;
    m_state ^= m_state << 25;
    m_state ^= m_state >> 27;
    return (uint32_t)((m_state * 0x2545F4914F6CDD1Dull) >> 32);
}

float Random::nextFloat()
{
    // 24 random bits give every float in [0, 1) with equal spacing.
    return (float)(nextU32() >> 8) * (1.0f / 16777216.0f);
}

Random& Random::shared()
{
    static Random rng((uint64_t)std::chrono::steady_clock::now().time_since_epoch().count());
    return rng;
}

} // namespace eng
