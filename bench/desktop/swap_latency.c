/* Time from a swap on a board to the first changed pixel of the two tiles it moves.
 *
 *   swap_latency WINDOW COUNT AX AY BX BY HALF
 *
 * WINDOW is an X window id; AX AY and BX BY are the centres of two neighbouring tiles and
 * HALF half a tile's side, all in thousandths of the window's width (x, HALF) and height
 * (y). COUNT times: waits until the two tiles have stood still for half a second, drags
 * from one to the other through the XTest extension (as xdotool does: move, press, move,
 * release, sent at once), and polls the two tiles (every half millisecond) until a pixel
 * differs from before the drag. The drags go back and forth. Prints one line per swap in
 * milliseconds, then "median MS" (swaps whose tiles never changed within 2 s are left out
 * and counted on stderr). Bench-only: built by bench/desktop/display.sh with cc -lX11 -lXtst.
 */
#define _POSIX_C_SOURCE 200809L

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static void pause_ms(double ms)
{
    struct timespec t = {(time_t)(ms / 1e3), (long)((ms - (double)(long)(ms / 1e3) * 1e3) * 1e6)};
    nanosleep(&t, NULL);
}

/* The pixels of a rectangle of the window, rows one after another; false when unreadable. */
static int grab(Display* d, Window w, int x, int y, int width, int height, unsigned long* out)
{
    XImage* img = XGetImage(d, w, x, y, (unsigned)width, (unsigned)height, AllPlanes, ZPixmap);
    if (!img)
        return 0;
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
            out[j * width + i] = XGetPixel(img, i, j);
    XDestroyImage(img);
    return 1;
}

static int compare_ms(const void* a, const void* b)
{
    double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}

int main(int argc, char** argv)
{
    if (argc != 8)
    {
        fprintf(stderr, "usage: swap_latency WINDOW COUNT AX AY BX BY HALF (thousandths of the window)\n");
        return 2;
    }
    Window w = (Window)strtoul(argv[1], NULL, 0);
    int count = atoi(argv[2]);
    Display* d = XOpenDisplay(NULL);
    int event, error, major, minor;
    if (!d || !XTestQueryExtension(d, &event, &error, &major, &minor))
    {
        fprintf(stderr, "swap_latency: no display with the XTest extension\n");
        return 2;
    }
    XWindowAttributes a;
    Window child;
    int ox = 0, oy = 0;
    if (!XGetWindowAttributes(d, w, &a) ||
        !XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &ox, &oy, &child))
    {
        fprintf(stderr, "swap_latency: no window %s\n", argv[1]);
        return 2;
    }
    int ax = a.width * atoi(argv[3]) / 1000, ay = a.height * atoi(argv[4]) / 1000;
    int bx = a.width * atoi(argv[5]) / 1000, by = a.height * atoi(argv[6]) / 1000;
    int half = a.width * atoi(argv[7]) / 1000;
    /* The rectangle holding both tiles. */
    int x0 = (ax < bx ? ax : bx) - half, y0 = (ay < by ? ay : by) - half;
    int x1 = (ax > bx ? ax : bx) + half, y1 = (ay > by ? ay : by) + half;
    if (x0 < 0 || y0 < 0 || x1 > a.width || y1 > a.height || count <= 0)
    {
        fprintf(stderr, "swap_latency: the tiles lie outside the window\n");
        return 2;
    }
    int rw = x1 - x0, rh = y1 - y0;
    unsigned long* before = malloc(sizeof(unsigned long) * (size_t)(rw * rh));
    unsigned long* now = malloc(sizeof(unsigned long) * (size_t)(rw * rh));
    double* times = malloc(sizeof(double) * (size_t)count);
    int measured = 0, missed = 0;
    for (int k = 0; k < count; ++k)
    {
        /* Still for half a second (at most 8 s of waiting). */
        double still_since = now_ms(), give_up = still_since + 8000.0;
        grab(d, w, x0, y0, rw, rh, before);
        while (now_ms() - still_since < 500.0 && now_ms() < give_up)
        {
            pause_ms(50.0);
            grab(d, w, x0, y0, rw, rh, now);
            if (memcmp(before, now, sizeof(unsigned long) * (size_t)(rw * rh)) != 0)
            {
                memcpy(before, now, sizeof(unsigned long) * (size_t)(rw * rh));
                still_since = now_ms();
            }
        }
        int fx = k % 2 ? bx : ax, fy = k % 2 ? by : ay, tx = k % 2 ? ax : bx, ty = k % 2 ? ay : by;
        XTestFakeMotionEvent(d, -1, ox + fx, oy + fy, CurrentTime);
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XTestFakeMotionEvent(d, -1, ox + tx, oy + ty, CurrentTime);
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        XFlush(d);
        double start = now_ms(), changed = -1.0;
        while (now_ms() - start < 2000.0)
        {
            if (grab(d, w, x0, y0, rw, rh, now) &&
                memcmp(before, now, sizeof(unsigned long) * (size_t)(rw * rh)) != 0)
            {
                changed = now_ms() - start;
                break;
            }
            pause_ms(0.5);
        }
        if (changed < 0.0)
        {
            ++missed;
            continue;
        }
        printf("%.1f\n", changed);
        times[measured++] = changed;
    }
    if (missed)
        fprintf(stderr, "swap_latency: %d of %d swaps changed nothing within 2 s\n", missed, count);
    if (!measured)
        return 1;
    qsort(times, (size_t)measured, sizeof(double), compare_ms);
    double median =
        measured % 2 ? times[measured / 2] : (times[measured / 2 - 1] + times[measured / 2]) / 2.0;
    printf("median %.1f\n", median);
    return 0;
}
