// Off-screen drawing target: render the running scene (or any nodes) into pixels and save
// them as PNG or JPEG (screenshots, sharing pictures).
//
// Use: rt->begin(); scene->visit(); rt->end(); rt->saveToFile("shot.png", ImageFormat::PNG).
// Between begin and end every visit draws into the texture instead of the window; begin
// clears it to transparent (beginWithClear to a colour). The texture placed at the node's
// origin covers (0, 0) to (width, height) in window points.
// Failure: create returns null for a zero size; begin fails (and end/save do nothing useful)
// on the Null backend, which has no pixels; saveToFile returns false when nothing was
// rendered or the file cannot be written. Relative paths are written under
// FileUtils::getWritablePath().
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Texture.h"

namespace eng
{

class RenderTexture : public Node
{
public:
    // Size in window points (the pixel size follows the content scale factor).
    static RenderTexture* create(int width, int height);
    bool initWithSize(int width, int height);
    ~RenderTexture() override;

    // false when the backend cannot draw off screen (Null) or no renderer exists.
    bool begin();
    bool beginWithClear(float r, float g, float b, float a);
    void end();
    // Clears the contents to a colour (outside begin/end too).
    void clear(float r, float g, float b, float a);
    // true when a frame has been rendered and written.
    bool saveToFile(const std::string& path, ImageFormat format = ImageFormat::PNG);
    // Picks the format from the extension ("png", "jpg", "jpeg"); false for any other.
    bool saveToFile(const std::string& path, bool useExtension);

    // The rendered pixels, RGBA rows top first (empty before the first end()).
    const std::vector<uint8_t>& getPixels() const { return m_pixels; }
    int getPixelsWide() const { return m_pixelW; }
    int getPixelsHigh() const { return m_pixelH; }
    Color4B getPixel(int x, int y) const;
    // A texture of the rendered pixels (updated at every end(); owned by this node).
    Texture2D* getTexture();
    // Draws its contents as a quad when added to a scene.
    void draw(Renderer& renderer, const AffineTransform& world) override;
    const char* typeName() const override { return "RenderTexture"; }

protected:
    RenderTexture() = default;

    int m_pixelW = 0, m_pixelH = 0;
    bool m_active = false;
    bool m_hasContent = false;
    std::vector<uint8_t> m_pixels;
    Texture2D* m_texture = nullptr; // retained
    bool m_textureStale = true;
};

} // namespace eng
