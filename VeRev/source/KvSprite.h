// Sprites with the library's factories: above all a solid colour rectangle placed in design
// units (dimmers, shades and bars), and pictures that record a failed load in the
// last-error slot.
#pragma once

#include "engine/Sprite.h"

namespace eng
{
class Texture2D;
}

class CKvSprite : public eng::Sprite
{
public:
    // A solid rectangle tinted (r, g, b) with opacity alpha, anchored at its top-left corner
    // and placed at design (x, y). Its content size is design units times the common scale
    // when scaleCommon is set, window points otherwise; its scale stays 1.
    static CKvSprite* create(int x, int y, int width, int height, unsigned char r, unsigned char g,
                             unsigned char b, unsigned char alpha, bool scaleCommon);
    // A picture file; clears the last error first and sets code 1 with the file name when
    // the picture cannot be loaded (null is returned).
    static CKvSprite* create(const char* file);
    // A frame of the sprite-frame cache, with the same last-error rule.
    static CKvSprite* createWithSpriteFrameName(const char* name);
    static CKvSprite* createWithTexture(eng::Texture2D* texture);

    // The shared one-pixel white texture the rectangles are stretched from.
    static eng::Texture2D* WhitePixelTexture();

    // Draws a solid rectangle as its white texture stretched over the content size.
    void draw(eng::Renderer& renderer, const eng::AffineTransform& world) override;
    bool isSolidRect() const { return m_bSolidRect; }

    const char* typeName() const override { return "CKvSprite"; }

protected:
    CKvSprite() = default;

private:
    bool m_bSolidRect = false;
};
