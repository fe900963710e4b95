// Particle systems: emitter parameters from property lists, simulation, batched drawing.
#include "engine/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "Internal.h"
#include "engine/Director.h"
#include "engine/LoadReport.h"
#include "engine/PropertyList.h"
#include "engine/Random.h"
#include "engine/Renderer.h"
#include "engine/Texture.h"

namespace eng
{

namespace
{

// Runs one emitter node: it takes settings from a property list or plain defaults, spawns
// particles, ages them and draws them as one batch of quads. update() spends elapsed time on
// emitParticle(), then moves the survivors, and draw() builds quads from m_particles without
// changing them. emitParticle() fixes a particle's random start values and its rates of change, so
// update() needs no further random numbers. stopSystem() ends emission only; the live particles
// run out through update(), which then marks the emitter finished.
constexpr float kDegToRad = 0.017453292519943295f;

float rnd()
{
    // Used as base + variance * rnd(), so a variance reaches to both sides: speed 100 with
    // variance 20 gives 80 to 120.
    return Random::shared().nextMinus1To1();
}

float clamp01(float v)
{
    return v < 0.f ? 0.f : (v > 1.f ? 1.f : v);
}

// A soft round dot, used when the emitter's picture is missing.
Texture2D* fallbackDot()
{
    const std::string key = "engine:particle-dot";
    if (Texture2D* t = TextureCache::getInstance()->textureForKey(key))
        return t;
    const int n = 16;
    std::vector<uint8_t> px(n * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            // Measured from the pixel's centre, with the picture spanning -1 to 1: x = 0 gives
            // -0.9375, x = 7 gives -0.0625. Corners lie beyond distance 1 and clamp to alpha 0.
            float dx = (x + 0.5f) / n * 2.f - 1.f, dy = (y + 0.5f) / n * 2.f - 1.f;
            float a = clamp01(1.f - std::sqrt(dx * dx + dy * dy));
            uint8_t* p = &px[(y * n + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = (uint8_t)(a * a * 255.f);
        }
    Texture2D* t = Texture2D::createWithRGBA(px.data(), n, n);
    TextureCache::getInstance()->addTexture(t, key);
    return t;
}

} // namespace

ParticleSystem* ParticleSystem::create(const std::string& plistFile)
{
    auto* p = new ParticleSystem();
    return autoreleaseIfInit(p, p->initWithFile(plistFile));
}

ParticleSystem* ParticleSystem::createWithTotalParticles(unsigned n)
{
    auto* p = new ParticleSystem();
    return autoreleaseIfInit(p, p->initWithTotalParticles(n));
}

// Leaves the emission rate at 0, so update() spawns nothing until a rate is set. initWithFile()
// calls this first, then overwrites the settings.
bool ParticleSystem::initWithTotalParticles(unsigned n)
{
    m_anchor = Vec2(0.5f, 0.5f);
    setTotalParticles(n);
    m_emissionRate = 0.f;
    m_active = true;
    setTexture(fallbackDot());
    return true;
}

bool ParticleSystem::initWithFile(const std::string& plistFile)
{
    std::string full = detail::resolvePath(plistFile);
    std::string why;
    std::shared_ptr<const PlistValue> parsed = PlistValue::loadShared(full, &why);
    if (!parsed || !parsed->isDict() || !parsed->has("maxParticles"))
    {
        reportLoadFailure("particle file", plistFile,
                          why.empty() ? "no maxParticles: not a particle file" : why);
        return false;
    }
    const PlistValue& d = *parsed;
    int64_t maxP = d["maxParticles"].asInt(0);
    // Checked on the 64-bit value, before the cast to unsigned and before setTotalParticles()
    // reserves the memory.
    if (maxP <= 0 || maxP > 100000)
    {
        reportLoadFailure("particle file", plistFile, "maxParticles is not from 1 to 100000");
        return false;
    }
    initWithTotalParticles((unsigned)maxP);

    m_angle = d["angle"].asFloat();
    m_angleVar = d["angleVariance"].asFloat();
    m_duration = d["duration"].asFloat(kDurationInfinity);
    int src = (int)d["blendFuncSource"].asInt(770), dst = (int)d["blendFuncDestination"].asInt(771);
    // Additive needs destination 1 with source 770 or 1; every other pair, the defaults 770 and
    // 771 included, becomes Normal.
    m_blend = (dst == 1 && (src == 770 || src == 1)) ? BlendMode::Additive : BlendMode::Normal;
    m_startColor = Color4F(d["startColorRed"].asFloat(1), d["startColorGreen"].asFloat(1),
                           d["startColorBlue"].asFloat(1), d["startColorAlpha"].asFloat(1));
    m_startColorVar = Color4F(d["startColorVarianceRed"].asFloat(), d["startColorVarianceGreen"].asFloat(),
                              d["startColorVarianceBlue"].asFloat(), d["startColorVarianceAlpha"].asFloat());
    m_endColor = Color4F(d["finishColorRed"].asFloat(1), d["finishColorGreen"].asFloat(1),
                         d["finishColorBlue"].asFloat(1), d["finishColorAlpha"].asFloat(0));
    m_endColorVar = Color4F(d["finishColorVarianceRed"].asFloat(), d["finishColorVarianceGreen"].asFloat(),
                            d["finishColorVarianceBlue"].asFloat(), d["finishColorVarianceAlpha"].asFloat());
    m_startSize = d["startParticleSize"].asFloat(8);
    m_startSizeVar = d["startParticleSizeVariance"].asFloat();
    m_endSize = d["finishParticleSize"].asFloat(m_startSize);
    if (m_endSize < 0.f)
        m_endSize = m_startSize; // -1: keep the start size
    m_endSizeVar = d["finishParticleSizeVariance"].asFloat();
    setPosition(Vec2(d["sourcePositionx"].asFloat(), d["sourcePositiony"].asFloat()));
    m_posVar = Vec2(d["sourcePositionVariancex"].asFloat(), d["sourcePositionVariancey"].asFloat());
    m_startSpin = d["rotationStart"].asFloat();
    m_startSpinVar = d["rotationStartVariance"].asFloat();
    m_endSpin = d["rotationEnd"].asFloat();
    m_endSpinVar = d["rotationEndVariance"].asFloat();
    m_mode = d["emitterType"].asInt(0) == 1 ? EmitterMode::Radius : EmitterMode::Gravity;
    m_gravity = Vec2(d["gravityx"].asFloat(), d["gravityy"].asFloat());
    m_speed = d["speed"].asFloat();
    m_speedVar = d["speedVariance"].asFloat();
    m_radialAccel = d["radialAcceleration"].asFloat();
    m_radialAccelVar = d["radialAccelVariance"].asFloat();
    m_tangentialAccel = d["tangentialAcceleration"].asFloat();
    m_tangentialAccelVar = d["tangentialAccelVariance"].asFloat();
    // Radius mode runs from maxRadius at birth to minRadius at death, so particles move inwards
    // when maxRadius is larger.
    m_startRadius = d["maxRadius"].asFloat();
    m_startRadiusVar = d["maxRadiusVariance"].asFloat();
    m_endRadius = d["minRadius"].asFloat();
    m_endRadiusVar = 0.f;
    m_rotatePerSecond = d["rotatePerSecond"].asFloat();
    m_rotatePerSecondVar = d["rotatePerSecondVariance"].asFloat();
    m_life = d["particleLifespan"].asFloat(1);
    m_lifeVar = d["particleLifespanVariance"].asFloat();
    // Without the key, the rate is chosen to keep the pool about full: 100 particles living 2
    // seconds give 50 per second. A life of 0 or less gives rate 0 instead of a division by zero.
    m_emissionRate = d.has("emissionRate") ? d["emissionRate"].asFloat()
                                           : (m_life > 0.f ? (float)m_totalParticles / m_life : 0.f);

    std::string tex = d["textureFileName"].asString();
    if (!tex.empty())
    {
        // An absolute path, or one with two dots in a row, is cut to its last part: ../img/dot.png
        // becomes dot.png. With no slash, npos + 1 wraps to 0 and the name stays whole.
        if (tex[0] == '/' || tex.find("..") != std::string::npos)
            tex = tex.substr(tex.find_last_of('/') + 1);
        // If no texture comes back, the dot set by initWithTotalParticles() stays and loading
        // still succeeds.
        if (Texture2D* t = TextureCache::getInstance()->addImage(detail::directoryOf(full) + tex))
            setTexture(t);
    }
    return true;
}

ParticleSystem::~ParticleSystem()
{
    if (m_texture)
        m_texture->release();
}

// Sets the cap that update() emits up to; reserving it here spares push_back a reallocation.
// Lowering the cap drops the latest born, since update() keeps birth order.
void ParticleSystem::setTotalParticles(unsigned n)
{
    m_totalParticles = n;
    m_particles.reserve(n);
    if (m_particles.size() > n)
        m_particles.resize(n);
}

void ParticleSystem::setTexture(Texture2D* texture)
{
    if (texture == m_texture)
        return;
    // Retaining the new texture before releasing the old keeps one owned reference in m_texture.
    // Null is accepted; draw() then draws nothing.
    if (texture)
        texture->retain();
    if (m_texture)
        m_texture->release();
    m_texture = texture;
    markDirty();
}

void ParticleSystem::onEnter()
{
    Node::onEnter();
    scheduleUpdateWithPriority(1);
}

void ParticleSystem::onExit()
{
    unscheduleUpdate();
    Node::onExit();
}

// Live particles are kept; update() goes on ageing them until none are left.
void ParticleSystem::stopSystem()
{
    m_active = false;
    m_elapsed = m_duration;
    m_emitCounter = 0.f;
}

// Drops live particles at once. Clearing m_finished lets update() reach its finishing step again.
void ParticleSystem::resetSystem()
{
    m_active = true;
    m_finished = false;
    m_elapsed = 0.f;
    m_emitCounter = 0.f;
    m_particles.clear();
    markDirty();
}

void ParticleSystem::emitParticle()
{
    Particle p;
    p.timeToLive = std::max(0.f, m_life + m_lifeVar * rnd());
    // A life of 0 must stop here, since inv below divides by it. update() still deducts the
    // interval, so its loop ends even when nothing is added.
    if (p.timeToLive <= 0.f)
        return;
    p.pos = Vec2(m_sourcePos.x + m_posVar.x * rnd(), m_sourcePos.y + m_posVar.y * rnd());
    // The node's origin in world space at birth. draw() uses it in place of the current
    // translation, so particles already emitted don't follow the emitter when it moves.
    p.birthWorld = nodeToWorldTransform().apply(Vec2());

    Color4F s(clamp01(m_startColor.r + m_startColorVar.r * rnd()),
              clamp01(m_startColor.g + m_startColorVar.g * rnd()),
              clamp01(m_startColor.b + m_startColorVar.b * rnd()),
              clamp01(m_startColor.a + m_startColorVar.a * rnd()));
    Color4F e(
        clamp01(m_endColor.r + m_endColorVar.r * rnd()), clamp01(m_endColor.g + m_endColorVar.g * rnd()),
        clamp01(m_endColor.b + m_endColorVar.b * rnd()), clamp01(m_endColor.a + m_endColorVar.a * rnd()));
    p.color = s;
    // Turns start-to-end differences into rates per second: alpha going from 1 to 0 over 2 seconds
    // gets -0.5.
    float inv = 1.f / p.timeToLive;
    p.deltaColor = Color4F((e.r - s.r) * inv, (e.g - s.g) * inv, (e.b - s.b) * inv, (e.a - s.a) * inv);

    float startS = std::max(0.f, m_startSize + m_startSizeVar * rnd());
    float endS = std::max(0.f, m_endSize + m_endSizeVar * rnd());
    p.size = startS;
    p.deltaSize = (endS - startS) * inv;

    float startA = m_startSpin + m_startSpinVar * rnd();
    float endA = m_endSpin + m_endSpinVar * rnd();
    p.rotation = startA;
    p.deltaRotation = (endA - startA) * inv;

    float a = (m_angle + m_angleVar * rnd()) * kDegToRad;
    if (m_mode == EmitterMode::Gravity)
    {
        float speed = m_speed + m_speedVar * rnd();
        p.dir = Vec2(std::cos(a) * speed, std::sin(a) * speed);
        p.radialAccel = m_radialAccel + m_radialAccelVar * rnd();
        p.tangentialAccel = m_tangentialAccel + m_tangentialAccelVar * rnd();
        p.angle = p.degreesPerSecond = p.radius = p.deltaRadius = 0.f;
    }
    else
    {
        // In this mode update() rebuilds pos from angle and radius, replacing the source position
        // set above before the first draw.
        float startR = m_startRadius + m_startRadiusVar * rnd();
        float endR = m_endRadius + m_endRadiusVar * rnd();
        p.radius = startR;
        p.deltaRadius = (endR - startR) * inv;
        p.angle = a;
        // Despite its name the field holds radians per second, to match p.angle.
        p.degreesPerSecond = (m_rotatePerSecond + m_rotatePerSecondVar * rnd()) * kDegToRad;
        p.dir = Vec2();
        p.radialAccel = p.tangentialAccel = 0.f;
    }
    m_particles.push_back(p);
}

void ParticleSystem::update(float dt)
{
    if (m_active && m_emissionRate > 0.f)
    {
        // Seconds between births, not births per second. At 50 per second it is 0.02, so a dt of
        // 0.05 on an empty counter emits two and carries 0.01 over.
        float rate = 1.f / m_emissionRate;
        // Time isn't saved up while the pool is full; otherwise a burst would follow once places
        // came free.
        if (m_particles.size() < m_totalParticles)
            m_emitCounter += dt;
        while (m_particles.size() < m_totalParticles && m_emitCounter > rate)
        {
            emitParticle();
            m_emitCounter -= rate;
        }
        m_elapsed += dt;
        if (m_duration >= 0.f && m_duration < m_elapsed)
            stopSystem();
    }
    else if (m_active)
    {
        // Without an emission rate the clock still runs, so a timed emitter still stops.
        m_elapsed += dt;
        if (m_duration >= 0.f && m_duration < m_elapsed)
            stopSystem();
    }

    // Compacts in place: live never passes i, so a write can't overwrite a particle not yet read.
    // Particles born above also take the full dt.
    size_t live = 0;
    for (size_t i = 0; i < m_particles.size(); ++i)
    {
        Particle p = m_particles[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0.f)
            continue;
        if (m_mode == EmitterMode::Gravity)
        {
            Vec2 radial;
            float len = p.pos.length();
            // At the origin there is no direction to normalise; radial stays zero and only gravity
            // acts.
            if (len > 0.f)
                radial = p.pos * (1.f / len);
            Vec2 tangential(-radial.y, radial.x);
            Vec2 acc = radial * p.radialAccel + tangential * p.tangentialAccel + m_gravity;
            p.dir += acc * dt;
            p.pos += p.dir * dt;
        }
        else
        {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // The minus signs put angle 0 to the left of the node: radius 10 gives (-10, 0).
            p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        m_particles[live++] = p;
    }
    m_particles.resize(live);

    if (!m_particles.empty() || m_active)
    {
        // An emitter that never ends (smoke, sparkles) is an idle animation; a burst is not.
        IdleChanges idle(m_active && m_duration < 0.f);
        markDirty();
    }
    // Runs once until resetSystem(), thanks to m_finished. The block above was skipped this time,
    // so markDirty() is needed to repaint without the last particles.
    if (!m_active && m_particles.empty() && !m_finished)
    {
        m_finished = true;
        markDirty();
        if (m_autoRemove && getParent())
        {
            // Removal may drop the last reference while this method runs, so one is held across
            // it. Nothing may touch members after release().
            retain();
            removeFromParentAndCleanup(true);
            release();
        }
    }
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& world)
{
    if (m_particles.empty() || !m_texture)
        return;
    float nodeAlpha = getDisplayedOpacity() / 255.f;
    // One buffer shared by all emitters to save allocating per call, so draw() calls must not
    // overlap.
    static std::vector<Quad> quads;
    quads.clear();
    quads.reserve(m_particles.size());
    for (const Particle& p : m_particles)
    {
        float half = p.size * 0.5f;
        if (half <= 0.f)
            continue;
        float c = 1.f, s = 0.f;
        if (p.rotation != 0.f)
        {
            float r = p.rotation * kDegToRad;
            c = std::cos(r);
            s = std::sin(r);
        }
        // Corner offsets, turned clockwise by the particle's rotation, in node space.
        auto corner = [&](float dx, float dy)
        {
            // At 90 degrees c is 0 and s is 1, so the top right offset (half, half) becomes (half,
            // -half).
            Vec2 local(p.pos.x + dx * c + dy * s, p.pos.y - dx * s + dy * c);
            // Only the linear part of the current world transform is applied, so turning or
            // scaling the node still affects particles already emitted.
            return Vec2(p.birthWorld.x + world.a * local.x + world.c * local.y,
                        p.birthWorld.y + world.b * local.x + world.d * local.y);
        };
        // Node opacity scales alpha alone, and the casts drop the fraction: 0.5 becomes 127.
        Color4B col((uint8_t)(clamp01(p.color.r) * 255.f), (uint8_t)(clamp01(p.color.g) * 255.f),
                    (uint8_t)(clamp01(p.color.b) * 255.f), (uint8_t)(clamp01(p.color.a) * nodeAlpha * 255.f));
        Quad q;
        q.bl = {corner(-half, -half), col, 0.f, 1.f};
        q.br = {corner(half, -half), col, 1.f, 1.f};
        q.tl = {corner(-half, half), col, 0.f, 0.f};
        q.tr = {corner(half, half), col, 1.f, 0.f};
        quads.push_back(q);
    }
    if (!quads.empty())
        renderer.drawQuads(m_texture, m_blend, quads.data(), quads.size());
}

} // namespace eng
