// The textures the logo screen preloads, held for the life of the game state so the screens
// after it find them in the texture cache; the game state gives them back when it is unloaded.
#pragma once

namespace eng
{
class Texture2D;
}

// Holds a preloaded texture (retained) until UnloadPreloadedAssets.
void KeepPreloadedTexture(eng::Texture2D* texture);
// Gives back every held texture.
void UnloadPreloadedAssets();
