/* Time from exec to the first non-black picture of a program under an X server.
 *
 *   first_frame [--timeout SECONDS] [--cpus LIST] COMMAND [ARG...]
 *
 * Starts COMMAND and polls every top-level window on the display (about every millisecond)
 * until one of them shows a picture that is not black: at least 0.05 % of its pixels brighter
 * than 24 in some channel. Prints "MILLISECONDS PID" on stdout and exits 0, leaving the
 * program running so the caller can go on measuring it; on a timeout prints "timeout PID"
 * and exits 1. Run it on a fresh X server started with a black root window (Xvfb -br) and no
 * window manager, so the root shows nothing and a new window's first picture is its own.
 * --cpus pins COMMAND to the cores listed ("3,4" or "3-4") before it starts.
 * Bench-only: built by bench/desktop_peers.sh with cc -lX11.
 */
#define _GNU_SOURCE

#include <sched.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static int ignore_errors(Display* d, XErrorEvent* e)
{
    (void)d;
    (void)e;
    return 0; /* a window may vanish between listing and reading it */
}

/* True when the window's visible picture is mostly not black. */
static int shows_picture(Display* d, Window w)
{
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable || a.width < 32 || a.height < 32)
        return 0;
    XImage* img = XGetImage(d, w, 0, 0, (unsigned)a.width, (unsigned)a.height, AllPlanes, ZPixmap);
    if (!img)
        return 0;
    long bright = 0, total = 0;
    for (int y = 0; y < a.height; y += 2)
        for (int x = 0; x < a.width; x += 2)
        {
            unsigned long p = XGetPixel(img, x, y);
            unsigned r = (unsigned)((p >> 16) & 0xff), g = (unsigned)((p >> 8) & 0xff),
                     b = (unsigned)(p & 0xff);
            ++total;
            if (r > 24 || g > 24 || b > 24)
                ++bright;
        }
    XDestroyImage(img);
    return total > 0 && bright * 2000 >= total;
}

/* Cores from a list such as "3,4" or "2-5"; false when it names none. */
static int parse_cpus(const char* list, cpu_set_t* set)
{
    CPU_ZERO(set);
    int any = 0;
    const char* p = list;
    while (*p)
    {
        char* end = NULL;
        long a = strtol(p, &end, 10), b = a;
        if (end == p || a < 0 || a >= CPU_SETSIZE)
            return 0;
        if (*end == '-')
        {
            p = end + 1;
            b = strtol(p, &end, 10);
            if (end == p || b < a || b >= CPU_SETSIZE)
                return 0;
        }
        for (long c = a; c <= b; ++c)
            CPU_SET((int)c, set);
        any = 1;
        p = *end == ',' ? end + 1 : end;
        if (*end && *end != ',')
            return 0;
    }
    return any;
}

int main(int argc, char** argv)
{
    double timeout = 20.0;
    int first = 1;
    cpu_set_t cpus;
    int pinned = 0;
    for (;;)
    {
        if (argc > first + 1 && strcmp(argv[first], "--timeout") == 0)
        {
            timeout = atof(argv[first + 1]);
            first += 2;
        }
        else if (argc > first + 1 && strcmp(argv[first], "--cpus") == 0)
        {
            if (!parse_cpus(argv[first + 1], &cpus))
            {
                fprintf(stderr, "first_frame: no cores in %s\n", argv[first + 1]);
                return 2;
            }
            pinned = 1;
            first += 2;
        }
        else
            break;
    }
    if (first >= argc)
    {
        fprintf(stderr, "usage: first_frame [--timeout SECONDS] [--cpus LIST] COMMAND [ARG...]\n");
        return 2;
    }
    Display* d = XOpenDisplay(NULL);
    if (!d)
    {
        fprintf(stderr, "first_frame: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(ignore_errors);
    /* Windows already there (one of the last program's, not yet gone) are not its picture. */
    Window first_root, first_parent, *before = NULL;
    unsigned before_count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &first_root, &first_parent, &before, &before_count))
        before_count = 0;
    double start = now_ms();
    pid_t pid = fork();
    if (pid < 0)
    {
        perror("first_frame: fork");
        return 2;
    }
    if (pid == 0)
    {
        /* The program's own output must not hold the caller's pipe open. */
        FILE* quiet = freopen("/dev/null", "w", stdout);
        (void)quiet;
        if (pinned && sched_setaffinity(0, sizeof(cpus), &cpus) != 0)
            perror("first_frame: cannot pin to the cores asked for");
        execvp(argv[first], argv + first);
        perror("first_frame: exec");
        _exit(127);
    }
    while (now_ms() - start < timeout * 1e3)
    {
        Window root_return, parent, *children = NULL;
        unsigned count = 0;
        if (XQueryTree(d, DefaultRootWindow(d), &root_return, &parent, &children, &count))
        {
            for (unsigned i = 0; i < count; ++i)
            {
                int old = 0;
                for (unsigned j = 0; j < before_count && !old; ++j)
                    old = before[j] == children[i];
                if (!old && shows_picture(d, children[i]))
                {
                    printf("%.1f %d\n", now_ms() - start, (int)pid);
                    return 0;
                }
            }
            if (children)
                XFree(children);
        }
        struct timespec pause = {0, 1000000};
        nanosleep(&pause, NULL);
    }
    printf("timeout %d\n", (int)pid);
    return 1;
}
