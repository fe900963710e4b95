// Sprite: a textured quad, whole texture or a sprite frame, tinted by its colour and
// faded by its opacity. Its content size is the frame's original (untrimmed) size, so
// anchors and placement do not change when a sheet trims transparent borders.
//
// Ownership: a sprite retains its texture and its current frame. Failure: the factories
// return null when the picture or frame cannot be found (reported once on stderr).
#pragma once

#include <string>

#include "engine/Node.h"

namespace eng
{

class SpriteFrame;
class Texture2D;

class Sprite : public Node
{
public:
    // An empty sprite (no texture, draws nothing until given one).
    static Sprite* create();
    // A picture file through the texture cache.
    static Sprite* create(const std::string& file);
    // Part of a picture file; rect in points.
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // A frame from the shared SpriteFrameCache.
    static Sprite* createWithSpriteFrameName(const std::string& name);
    ~Sprite() override;

    bool init() override;
    bool initWithFile(const std::string& file);
    bool initWithTexture(Texture2D* texture);
    bool initWithTexture(Texture2D* texture, const Rect& rectInPoints);
    bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithSpriteFrameName(const std::string& name);

    // Shows the whole texture (a null texture shows nothing).
    virtual void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return m_texture; }
    // Shows part of the current texture and resizes the sprite to it (points).
    void setTextureRect(const Rect& rectInPoints);
    const Rect& getTextureRect() const { return m_rect; }
    // Shows a frame (texture, rectangle, trim and rotation). Null is ignored.
    virtual void setDisplayFrame(SpriteFrame* frame);
    // The frame shown now (a new autoreleased frame built from the current state).
    SpriteFrame* displayFrame() const;
    bool isFrameDisplayed(const SpriteFrame* frame) const;

    void setFlipX(bool flip);
    void setFlipY(bool flip);
    bool isFlipX() const { return m_flipX; }
    bool isFlipY() const { return m_flipY; }
    void setBlendMode(BlendMode mode);
    BlendMode getBlendMode() const { return m_blend; }

    void draw(Renderer& renderer, const AffineTransform& world) override;
    const char* typeName() const override { return "Sprite"; }

protected:
    Sprite() = default;
    void applyFrame(Texture2D* texture, const Rect& rectPx, bool rotated, const Vec2& offsetPx,
                    const Size& originalPx);

    Texture2D* m_texture = nullptr; // retained
    SpriteFrame* m_frame = nullptr; // retained, the frame last shown (may be null)
    Rect m_rect;                    // texture region, points
    Rect m_rectPx;                  // texture region, pixels
    bool m_rectRotated = false;
    Vec2 m_offsetPx;
    Size m_originalPx;
    Rect m_quadRect; // where the texels go inside the content box, points
    bool m_flipX = false, m_flipY = false;
    BlendMode m_blend = BlendMode::Normal;
};

} // namespace eng
