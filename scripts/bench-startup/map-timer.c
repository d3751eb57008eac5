/* Starts a program on the X display of $DISPLAY and prints how many milliseconds passed until
 * its first top-level window was mapped, then the peak resident memory it reached (kB) a short
 * while later, and ends it. Without a window manager a top-level window is a child of the root
 * window, so watching the root's children sees it mapped.
 *
 *   map-timer SETTLE_MS PROGRAM [ARGUMENTS...]
 *
 * Prints "MAP_MS RSS_KB CPU_MS" on one line, CPU_MS being the CPU time it had used when mapped
 * (in clock ticks, so 10 ms steps); exits 1 when no window came within 20 s. */
#define _GNU_SOURCE
#include <X11/Xlib.h>

#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double nowMs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/* User and system CPU time the process has used so far, in milliseconds. */
static double cpuMs(pid_t pid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    FILE* f = fopen(path, "r");
    if (!f) {
        return -1;
    }
    char line[1024];
    const char* fields = fgets(line, sizeof line, f) ? strrchr(line, ')') : NULL;
    fclose(f);
    unsigned long user = 0;
    unsigned long system = 0;
    /* After the name: state and 11 more fields, then utime and stime in clock ticks. */
    if (!fields || sscanf(fields + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user,
                          &system) != 2) {
        return -1;
    }
    return (user + system) * 1000.0 / sysconf(_SC_CLK_TCK);
}

/* VmHWM of the process: the most resident memory it has had. */
static long peakRssKb(pid_t pid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE* f = fopen(path, "r");
    if (!f) {
        return -1;
    }
    char line[256];
    long kb = -1;
    while (fgets(line, sizeof line, f)) {
        if (sscanf(line, "VmHWM: %ld", &kb) == 1) {
            break;
        }
    }
    fclose(f);
    return kb;
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: map-timer SETTLE_MS PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    const int settleMs = atoi(argv[1]);
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "map-timer: cannot open the display\n");
        return 2;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const double start = nowMs();
    const pid_t pid = fork();
    if (pid == 0) {
        close(ConnectionNumber(display));
        execvp(argv[2], argv + 2);
        _exit(127);
    }

    double mapped = -1;
    double mappedCpu = -1;
    const int fd = ConnectionNumber(display);
    while (mapped < 0 && nowMs() - start < 20000) {
        while (XPending(display)) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type == MapNotify && !e.xmap.override_redirect) {
                mapped = nowMs() - start;
                mappedCpu = cpuMs(pid);
                break;
            }
        }
        if (mapped < 0) {
            struct pollfd p = {fd, POLLIN, 0};
            poll(&p, 1, 100);
        }
    }
    if (mapped >= 0) {
        usleep((useconds_t)settleMs * 1000);
    }
    const long rss = peakRssKb(pid);
    kill(pid, SIGTERM);
    waitpid(pid, NULL, 0);
    XCloseDisplay(display);
    if (mapped < 0) {
        fprintf(stderr, "map-timer: %s mapped no window\n", argv[2]);
        return 1;
    }
    printf("%.1f %ld %.0f\n", mapped, rss, mappedCpu);
    return 0;
}
