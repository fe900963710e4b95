// Particle systems read from particle property-list files (the common emitter key set:
// gravity and radial emitters, angle, speed, lifespan, start/finish colour, size and spin
// with their variances, position variance, duration, emission rate, blending, texture).
//
// Random draws come from eng::Random::shared(), never from the game's lrand48 stream.
// Particles live in the world: moving the emitter leaves the emitted particles where they
// were (rocket trails); the node's scale and rotation still apply to them. The system
// updates itself while running. With autoremove on, it removes itself from its parent
// (with cleanup) once its duration has passed and its last particle died.
// Failure: create returns null when the file is missing or not an emitter dictionary; a
// missing texture draws the particles as small soft white dots.
#pragma once

#include <string>
#include <vector>

#include "engine/Node.h"

namespace eng
{

class Texture2D;

class ParticleSystem : public Node
{
public:
    enum class EmitterMode
    {
        Gravity = 0,
        Radius = 1
    };
    static constexpr float kDurationInfinity = -1.f;

    static ParticleSystem* create(const std::string& plistFile);
    // An empty system with room for n particles (configure it with the setters).
    static ParticleSystem* createWithTotalParticles(unsigned n);
    bool initWithFile(const std::string& plistFile);
    bool initWithTotalParticles(unsigned n);
    ~ParticleSystem() override;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // Emitting (duration not over, not stopped).
    bool isActive() const { return m_active; }
    // Stops emitting; live particles finish their lives.
    void stopSystem();
    // Starts over: no particles, elapsed 0, emitting.
    void resetSystem();
    // Live particles.
    unsigned getParticleCount() const { return (unsigned)m_particles.size(); }
    bool isFull() const { return m_particles.size() >= m_totalParticles; }

    void setAutoRemoveOnFinish(bool on) { m_autoRemove = on; }
    bool isAutoRemoveOnFinish() const { return m_autoRemove; }
    void setDuration(float seconds) { m_duration = seconds; }
    float getDuration() const { return m_duration; }
    void setTotalParticles(unsigned n);
    unsigned getTotalParticles() const { return m_totalParticles; }
    void setEmissionRate(float perSecond) { m_emissionRate = perSecond; }
    float getEmissionRate() const { return m_emissionRate; }
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return m_texture; }
    void setBlendAdditive(bool additive) { m_blend = additive ? BlendMode::Additive : BlendMode::Normal; }
    bool isBlendAdditive() const { return m_blend == BlendMode::Additive; }

    // Emitter parameters (points, degrees, seconds; colours 0..1).
    void setEmitterMode(EmitterMode mode) { m_mode = mode; }
    EmitterMode getEmitterMode() const { return m_mode; }
    void setAngle(float deg) { m_angle = deg; }
    void setAngleVar(float deg) { m_angleVar = deg; }
    void setSpeed(float v) { m_speed = v; }
    void setSpeedVar(float v) { m_speedVar = v; }
    void setLife(float s) { m_life = s; }
    void setLifeVar(float s) { m_lifeVar = s; }
    void setGravity(const Vec2& g) { m_gravity = g; }
    void setPosVar(const Vec2& v) { m_posVar = v; }
    // Where particles are born, relative to the node's origin.
    void setSourcePosition(const Vec2& p) { m_sourcePos = p; }
    void setStartSize(float s) { m_startSize = s; }
    void setStartSizeVar(float s) { m_startSizeVar = s; }
    void setEndSize(float s) { m_endSize = s; }
    void setEndSizeVar(float s) { m_endSizeVar = s; }
    void setStartColor(const Color4F& c) { m_startColor = c; }
    void setStartColorVar(const Color4F& c) { m_startColorVar = c; }
    void setEndColor(const Color4F& c) { m_endColor = c; }
    void setEndColorVar(const Color4F& c) { m_endColorVar = c; }
    const Color4F& getStartColor() const { return m_startColor; }
    const Color4F& getEndColor() const { return m_endColor; }
    void setRadialAccel(float v) { m_radialAccel = v; }
    void setRadialAccelVar(float v) { m_radialAccelVar = v; }
    void setTangentialAccel(float v) { m_tangentialAccel = v; }
    void setTangentialAccelVar(float v) { m_tangentialAccelVar = v; }
    void setStartRadius(float v) { m_startRadius = v; }
    void setStartRadiusVar(float v) { m_startRadiusVar = v; }
    void setEndRadius(float v) { m_endRadius = v; }
    void setRotatePerSecond(float v) { m_rotatePerSecond = v; }
    void setRotatePerSecondVar(float v) { m_rotatePerSecondVar = v; }
    void setStartSpin(float v) { m_startSpin = v; }
    void setStartSpinVar(float v) { m_startSpinVar = v; }
    void setEndSpin(float v) { m_endSpin = v; }
    void setEndSpinVar(float v) { m_endSpinVar = v; }

    void draw(Renderer& renderer, const AffineTransform& world) override;
    const char* typeName() const override { return "ParticleSystem"; }

protected:
    ParticleSystem() = default;
    void emitParticle();

    struct Particle
    {
        Vec2 pos;        // relative to the emitter origin at birth, node space
        Vec2 birthWorld; // the emitter origin in window points at birth
        Vec2 dir;        // gravity mode velocity
        float radialAccel, tangentialAccel;
        float angle, degreesPerSecond, radius, deltaRadius; // radius mode
        Color4F color, deltaColor;
        float size, deltaSize;
        float rotation, deltaRotation;
        float timeToLive;
    };

    std::vector<Particle> m_particles;
    unsigned m_totalParticles = 0;
    float m_emissionRate = 0.f;
    float m_emitCounter = 0.f;
    float m_elapsed = 0.f;
    float m_duration = kDurationInfinity;
    bool m_active = true;
    bool m_autoRemove = false;
    bool m_finished = false;
    Texture2D* m_texture = nullptr; // retained
    BlendMode m_blend = BlendMode::Normal;

    EmitterMode m_mode = EmitterMode::Gravity;
    Vec2 m_sourcePos, m_posVar, m_gravity;
    float m_angle = 90.f, m_angleVar = 0.f, m_speed = 0.f, m_speedVar = 0.f;
    float m_life = 1.f, m_lifeVar = 0.f;
    float m_radialAccel = 0.f, m_radialAccelVar = 0.f, m_tangentialAccel = 0.f, m_tangentialAccelVar = 0.f;
    float m_startRadius = 0.f, m_startRadiusVar = 0.f, m_endRadius = 0.f, m_endRadiusVar = 0.f;
    float m_rotatePerSecond = 0.f, m_rotatePerSecondVar = 0.f;
    float m_startSize = 8.f, m_startSizeVar = 0.f, m_endSize = 8.f, m_endSizeVar = 0.f;
    float m_startSpin = 0.f, m_startSpinVar = 0.f, m_endSpin = 0.f, m_endSpinVar = 0.f;
    Color4F m_startColor, m_startColorVar{0, 0, 0, 0}, m_endColor, m_endColorVar{0, 0, 0, 0};
};

} // namespace eng
