/* The main menu's entrance drawn by the plainest SDL program: the yardstick for what the game
 * itself spends on it (bench/idle_screens.sh runs both under the same virtual display).
 *
 *   menu_entrance IMAGE_FOLDER [WIDTH HEIGHT [SECONDS]]
 *
 * Loads the menu's pictures from IMAGE_FOLDER (the game's <build>/assets/images/hi) with
 * SDL_image and draws the same scene with SDL's software renderer into a window of WIDTH x
 * HEIGHT pixels (default 612 x 816, the game's window on a 1280 x 1024 display), every frame
 * whole, at 60 frames a second: the sky, the three clouds drifting, the far hill, the two near
 * hills and the owl's wing zooming in over 5 s, the logo growing in 1 s and then bobbing, the
 * PLAY button pulsing and the settings button; after the entrance the wing swings as in the
 * game. Smooth (linear) scaling, as the game's window. It quits after SECONDS (default 60),
 * on a closed window or on SIGTERM. Positions are in the menu's 768 x 1024 design units
 * (y down) scaled to the window. The only thing of the game's menu it leaves out is the
 * one-line version text at the bottom.
 * Bench-only: built by bench/idle_screens.sh with cc -lSDL2 -lSDL2_image.
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <math.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>

enum
{
    kSky,
    kCloud,
    kHill3,
    kHill2,
    kWing,
    kHill1,
    kLogo,
    kPlay,
    kGear,
    kPictures
};

static const char* const kFiles[kPictures] = {
    "menu_background_sky.png", "menu_background_cloud.png",     "menu_background_3.png",
    "menu_background_2.png",   "menu_background_1_wing.png",    "menu_background_1.png",
    "tilequill_logo.png",      "buttons/btn_play_large_up.png", "buttons/btn_menu_up.png",
};

static volatile sig_atomic_t g_stop = 0;
static void on_term(int sig)
{
    (void)sig;
    g_stop = 1;
}

static SDL_Texture* g_tex[kPictures];
static int g_w[kPictures], g_h[kPictures];
static float g_k; /* window pixels per design unit */

static float lerp(float a, float b, float t)
{
    return a + (b - a) * (t < 0.f ? 0.f : t > 1.f ? 1.f : t);
}

/* A picture at design point (x, y) (y down), anchor (ax, ay) with ay from the bottom as the
 * game's nodes have it, scale s, turned by degrees clockwise about its anchor. */
static void draw(SDL_Renderer* r, int pic, float x, float y, float ax, float ay, float s, double degrees)
{
    const float w = g_w[pic] * s, h = g_h[pic] * s;
    SDL_FRect dst = {(x - ax * w) * g_k, (y - (1.f - ay) * h) * g_k, w * g_k, h * g_k};
    if (dst.w <= 0.f || dst.h <= 0.f)
        return;
    if (degrees == 0.0)
    {
        SDL_RenderCopyF(r, g_tex[pic], NULL, &dst);
        return;
    }
    SDL_FPoint centre = {ax * dst.w, (1.f - ay) * dst.h};
    SDL_RenderCopyExF(r, g_tex[pic], NULL, &dst, degrees, &centre, SDL_FLIP_NONE);
}

/* One cloud: a first pass from x0 to x1 over first seconds, then passes from restart to x1 over
 * seconds, for ever. */
static float cloud_x(float t, float x0, float x1, float first, float restart, float seconds)
{
    if (t < first)
        return lerp(x0, x1, t / first);
    t = fmodf(t - first, seconds);
    return lerp(restart, x1, t / seconds);
}

/* A back-and-forth between a and b, each way taking half seconds, starting towards b. */
static float swing(float t, float a, float b, float half)
{
    const float u = fmodf(t, 2.f * half) / half;
    return u < 1.f ? lerp(a, b, u) : lerp(b, a, u - 1.f);
}

static void draw_frame(SDL_Renderer* r, float t)
{
    const float in = t / 5.f; /* the hills' zoom */
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    draw(r, kSky, 384, 315, .5f, .5f, 1.f, 0.0);
    draw(r, kCloud, cloud_x(t, 339, 963, 8, -207, 15), 467, .5f, .5f, 1.f, 0.0);
    draw(r, kCloud, cloud_x(t, 240, 960, 15, -192, 24), 137, .5f, .5f, .6f, 0.0);
    draw(r, kCloud, cloud_x(t, -152, 982, 18, -215, 19), 283, .5f, .5f, .8f, 0.0);
    draw(r, kHill3, 384, 647, .5f, .5f, 1.f, 0.0);
    draw(r, kHill2, 384, lerp(689, 662, in), .5f, .5f, lerp(.9f, 1.f, in), 0.0);
    const double wing = t < 5.f ? 0.0 : -swing(t - 5.f, 0.f, 20.f, 1.f);
    draw(r, kWing, lerp(482, 524, in), lerp(756, 706, in), 1.f, 1.f, lerp(.75f, 1.f, in), wing);
    draw(r, kHill1, 384, lerp(641, 551, in), .5f, .5f, lerp(.75f, 1.f, in), 0.0);
    /* PLAY pulses from its full size down to 0.95 and up to 1.05, a second each way. */
    const float pulse = t < 1.f ? lerp(1.f, .95f, t) : swing(t - 1.f, .95f, 1.05f, 1.f);
    draw(r, kPlay, 384, 456, .5f, .5f, pulse, 0.0);
    draw(r, kGear, 0, 1024, 0.f, 0.f, 1.f, 0.0);
    /* The logo grows in a second, waits one, bobs down 5 units and back in 4/3 s, then bobs for
     * ever a second each way. */
    float logoY = 165.f;
    if (t >= 2.f && t < 2.f + 4.f / 3.f)
        logoY = swing(t - 2.f, 165, 170, 2.f / 3.f);
    else if (t >= 2.f + 4.f / 3.f)
        logoY = swing(t - 2.f - 4.f / 3.f, 165, 170, 1.f);
    draw(r, kLogo, 384, logoY, .5f, .5f, lerp(0.f, 1.f, t), 0.0);
    SDL_RenderPresent(r);
}

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        fprintf(stderr, "usage: menu_entrance IMAGE_FOLDER [WIDTH HEIGHT [SECONDS]]\n");
        return 2;
    }
    const int width = argc > 3 ? atoi(argv[2]) : 612, height = argc > 3 ? atoi(argv[3]) : 816;
    const double seconds = argc > 4 ? atof(argv[4]) : 60.0;
    if (width <= 0 || height <= 0)
    {
        fprintf(stderr, "menu_entrance: a bad window size\n");
        return 2;
    }
    signal(SIGTERM, on_term);
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
    {
        fprintf(stderr, "menu_entrance: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_Window* window = SDL_CreateWindow("menu_entrance", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          width, height, SDL_WINDOW_SHOWN);
    SDL_Renderer* r = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : NULL;
    if (!r)
    {
        fprintf(stderr, "menu_entrance: %s\n", SDL_GetError());
        return 1;
    }
    for (int i = 0; i < kPictures; ++i)
    {
        char path[4096];
        snprintf(path, sizeof path, "%s/%s", argv[1], kFiles[i]);
        g_tex[i] = IMG_LoadTexture(r, path);
        if (!g_tex[i])
        {
            fprintf(stderr, "menu_entrance: %s: %s\n", path, IMG_GetError());
            return 1;
        }
        SDL_SetTextureBlendMode(g_tex[i], SDL_BLENDMODE_BLEND);
        SDL_QueryTexture(g_tex[i], NULL, NULL, &g_w[i], &g_h[i]);
    }
    g_k = width / 768.f;
    const Uint64 freq = SDL_GetPerformanceFrequency(), start = SDL_GetPerformanceCounter();
    Uint64 frame = 0;
    while (!g_stop)
    {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT)
                g_stop = 1;
        const double t = (double)(SDL_GetPerformanceCounter() - start) / (double)freq;
        if (t >= seconds)
            break;
        draw_frame(r, (float)t);
        /* The next frame at the next sixtieth of a second. */
        ++frame;
        const double next = frame / 60.0, wait = next - (double)(SDL_GetPerformanceCounter() - start) / freq;
        if (wait > 0.0)
            SDL_Delay((Uint32)(wait * 1000.0));
    }
    SDL_Quit();
    return 0;
}
