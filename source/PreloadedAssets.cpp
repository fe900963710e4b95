// The held preloaded textures: a list the logo screen fills and the game state's unload empties.
#include "PreloadedAssets.h"

#include <vector>

#include "engine/Ref.h"
#include "engine/Texture.h"

namespace
{

std::vector<eng::RefPtr<eng::Texture2D>>& PreloadedTextures()
{
    static std::vector<eng::RefPtr<eng::Texture2D>> s_textures;
    return s_textures;
}

} // namespace

void KeepPreloadedTexture(eng::Texture2D* texture)
{
    if (texture)
        PreloadedTextures().emplace_back(texture);
}

void UnloadPreloadedAssets()
{
    PreloadedTextures().clear();
}
