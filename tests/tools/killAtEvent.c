/* Runs a command and kills a Windows program that it starts under Wine at the k-th
 * file-system event in the folders the program writes: the kill sweep's stopwatch.
 *
 *   killAtEvent [-k K] [-t SECONDS] [-v] -p PROGRAM.exe -w FOLDER [-w FOLDER...] -- COMMAND [ARGS...]
 *
 * The folders (and every folder made below them while the command runs) are watched with
 * inotify. Each creation, completed write, write, move and deletion is one event. At the
 * K-th event every process that carries this run's mark in its environment (the command
 * is started with KILL_AT_EVENT_MARK set to a value of its own) and whose Windows command
 * line names PROGRAM.exe gets SIGKILL: Wine's process of the program, never the Wine
 * services that the program happened to start, which carry the mark too.
 * K = 0 (the default) kills nothing: the command's events are only counted. Until the
 * kill the program is stopped (SIGSTOP) while its events are read, so that it ends close
 * to its K-th step rather than wherever it got to meanwhile.
 *
 * Output on stdout, one fact a line: "events N" (counted until the command ended),
 * "killed K" once the kill was sent (with the number of processes), "status S" (the
 * command's exit status, 124 after the time limit, when the command's process group is
 * killed). Exit status 0, or 2 for bad arguments or a failed watch. -v writes each event
 * to stderr. */
#define _GNU_SOURCE
#include <ctype.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#define MAX_WATCHES 4096
#define EVENTS (IN_CREATE | IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE)

static int inotify_fd = -1;
static char *watched[MAX_WATCHES];  /* path of each watch descriptor */
static long counted = 0;
static long kill_at = 0;
static int verbose = 0;
static int killed = 0;
static const char *program = NULL;
static char mark[64];

static void count_event(const char *folder, const char *name, const char *what);

/* Watches `path` and, when it is new, what lies in it already: a folder that the program
 * made may hold files before its watch exists, and they count as made. */
static void watch_tree(const char *path, int announce)
{
    int wd = inotify_add_watch(inotify_fd, path, EVENTS | IN_ONLYDIR | IN_DONT_FOLLOW);
    if (wd < 0) return;  /* gone again, or not a folder */
    if (wd < MAX_WATCHES && !watched[wd]) watched[wd] = strdup(path);
    DIR *dir = opendir(path);
    if (!dir) return;
    struct dirent *entry;
    while ((entry = readdir(dir)) != NULL) {
        if (!strcmp(entry->d_name, ".") || !strcmp(entry->d_name, "..")) continue;
        char child[PATH_MAX];
        snprintf(child, sizeof child, "%s/%s", path, entry->d_name);
        if (announce) count_event(path, entry->d_name, "present");
        struct stat st;
        if (lstat(child, &st) == 0 && S_ISDIR(st.st_mode)) watch_tree(child, announce);
    }
    closedir(dir);
}

/* True when the process's first command-line word (its Windows program) is `program`. */
static int is_program(const char *pid)
{
    char file[300], buffer[8192];
    snprintf(file, sizeof file, "/proc/%s/cmdline", pid);
    int fd = open(file, O_RDONLY);
    if (fd < 0) return 0;
    ssize_t n = read(fd, buffer, sizeof buffer - 1);
    close(fd);
    if (n <= 0) return 0;
    buffer[n] = 0;
    /* Wine puts the Windows command line into argv: the program's path comes first, quoted
     * or not, up to the first blank after ".exe". */
    char *word = buffer;
    if (*word == '"') ++word;
    char *end = strcasestr(word, ".exe");
    if (!end) return 0;
    end += 4;
    char *base = word;
    for (char *c = word; c < end; ++c)
        if (*c == '\\' || *c == '/') base = c + 1;
    return (size_t)(end - base) == strlen(program) && !strncasecmp(base, program, strlen(program));
}

static int has_mark(const char *pid)
{
    char file[300];
    snprintf(file, sizeof file, "/proc/%s/environ", pid);
    int fd = open(file, O_RDONLY);
    if (fd < 0) return 0;
    static char buffer[1 << 17];
    ssize_t n = read(fd, buffer, sizeof buffer - 1);
    close(fd);
    if (n <= 0) return 0;
    buffer[n] = 0;
    char wanted[96];
    snprintf(wanted, sizeof wanted, "KILL_AT_EVENT_MARK=%s", mark);
    for (char *entry = buffer; entry < buffer + n; entry += strlen(entry) + 1)
        if (!strcmp(entry, wanted)) return 1;
    return 0;
}

/* The program's processes that carry the mark, found once and looked for again when one
 * of them has ended (a relaunch makes another). */
#define MAX_TARGETS 16
static pid_t targets[MAX_TARGETS];
static int target_count = 0;

static void find_targets(void)
{
    int alive = target_count > 0;
    for (int t = 0; t < target_count; ++t)
        if (kill(targets[t], 0) != 0) alive = 0;
    if (alive) return;
    target_count = 0;
    DIR *proc = opendir("/proc");
    if (!proc) return;
    struct dirent *entry;
    while ((entry = readdir(proc)) != NULL && target_count < MAX_TARGETS) {
        if (!isdigit((unsigned char)entry->d_name[0])) continue;
        if (is_program(entry->d_name) && has_mark(entry->d_name)) targets[target_count++] = (pid_t)atol(entry->d_name);
    }
    closedir(proc);
}

static void signal_targets(int sig)
{
    for (int t = 0; t < target_count; ++t) kill(targets[t], sig);
}

/* Sends SIGKILL to every process of the program that carries the mark; their number. */
static int kill_program(void)
{
    find_targets();
    int hits = 0;
    for (int t = 0; t < target_count; ++t)
        if (kill(targets[t], SIGKILL) == 0) ++hits;
    return hits;
}

static void count_event(const char *folder, const char *name, const char *what)
{
    ++counted;
    if (verbose) fprintf(stderr, "%ld %s %s/%s\n", counted, what, folder, name);
    if (kill_at > 0 && counted == kill_at && !killed) {
        killed = kill_program();
        printf("killed %ld %d\n", kill_at, killed);
        fflush(stdout);
        if (!killed) killed = -1;  /* the program was gone already: no second try */
    }
}

static void read_events(void)
{
    char buffer[65536] __attribute__((aligned(__alignof__(struct inotify_event))));
    ssize_t n = read(inotify_fd, buffer, sizeof buffer);
    if (n <= 0) return;
    for (char *at = buffer; at < buffer + n;) {
        const struct inotify_event *event = (const struct inotify_event *)at;
        at += sizeof *event + event->len;
        if (event->wd < 0 || event->wd >= MAX_WATCHES || !watched[event->wd] || event->len == 0) continue;
        const char *folder = watched[event->wd];
        const char *what = event->mask & IN_CREATE       ? "create"
                           : event->mask & IN_CLOSE_WRITE ? "written"
                           : event->mask & IN_MODIFY      ? "write"
                           : event->mask & IN_MOVED_FROM  ? "moved-from"
                           : event->mask & IN_MOVED_TO    ? "moved-to"
                           : event->mask & IN_DELETE      ? "delete"
                                                          : NULL;
        if (!what) continue;
        count_event(folder, event->name, what);
        if ((event->mask & (IN_CREATE | IN_MOVED_TO)) && (event->mask & IN_ISDIR)) {
            char child[PATH_MAX];
            snprintf(child, sizeof child, "%s/%s", folder, event->name);
            watch_tree(child, 1);
        }
    }
}

/* Ended from outside (a test's time limit): nothing of ours may stay stopped or running. */
static pid_t command_group = 0;
static void on_termination(int sig)
{
    (void)sig;
    signal_targets(SIGKILL);
    if (command_group > 0) kill(-command_group, SIGKILL);
    _exit(124);
}

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

static int usage(void)
{
    fprintf(stderr, "usage: killAtEvent [-k K] [-t SECONDS] [-v] -p PROGRAM.exe -w FOLDER... -- COMMAND [ARGS...]\n");
    return 2;
}

int main(int argc, char **argv)
{
    double limit = 120;
    const char *folders[64];
    int folder_count = 0;
    int i = 1;
    for (; i < argc && strcmp(argv[i], "--"); ++i) {
        if (!strcmp(argv[i], "-k") && i + 1 < argc) kill_at = atol(argv[++i]);
        else if (!strcmp(argv[i], "-t") && i + 1 < argc) limit = atof(argv[++i]);
        else if (!strcmp(argv[i], "-p") && i + 1 < argc) program = argv[++i];
        else if (!strcmp(argv[i], "-w") && i + 1 < argc && folder_count < 64) folders[folder_count++] = argv[++i];
        else if (!strcmp(argv[i], "-v")) verbose = 1;
        else return usage();
    }
    if (i + 1 >= argc || !program || folder_count == 0) return usage();
    char **command = argv + i + 1;

    inotify_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_fd < 0) { perror("inotify_init1"); return 2; }
    for (int f = 0; f < folder_count; ++f) {
        /* Each folder must exist: a missing one would see nothing and pass unnoticed. */
        struct stat st;
        if (stat(folders[f], &st) != 0 || !S_ISDIR(st.st_mode)) {
            fprintf(stderr, "killAtEvent: not a folder: %s\n", folders[f]);
            return 2;
        }
        watch_tree(folders[f], 0);
    }
    snprintf(mark, sizeof mark, "%ld-%ld", (long)getpid(), (long)time(NULL));

    pid_t child = fork();
    if (child < 0) { perror("fork"); return 2; }
    if (child == 0) {
        setpgid(0, 0);
        setenv("KILL_AT_EVENT_MARK", mark, 1);
        execvp(command[0], command);
        perror("execvp");
        _exit(127);
    }
    setpgid(child, child);
    command_group = child;
    struct sigaction ending;
    memset(&ending, 0, sizeof ending);
    ending.sa_handler = on_termination;
    sigaction(SIGTERM, &ending, NULL);
    sigaction(SIGINT, &ending, NULL);
    sigaction(SIGHUP, &ending, NULL);
    const double deadline = now() + limit;
    int status = 0, ended = 0, timed_out = 0;
    while (!ended) {
        struct pollfd poll_fd = {inotify_fd, POLLIN, 0};
        if (poll(&poll_fd, 1, 50) > 0) {
            /* The program is held while its events are counted, so that it is killed close
             * to the k-th step rather than wherever it got to meanwhile. */
            const int hold = kill_at > 0 && !killed;
            if (hold) {
                find_targets();
                signal_targets(SIGSTOP);
            }
            read_events();
            if (hold && !killed) signal_targets(SIGCONT);
        }
        pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) ended = 1;
        else if (now() > deadline) {
            kill(-child, SIGKILL);
            kill_program();
            waitpid(child, &status, 0);
            ended = timed_out = 1;
        }
    }
    /* What the program did just before it ended is still in the queue. */
    read_events();
    printf("events %ld\n", counted);
    int code = timed_out ? 124 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    printf("status %d\n", code);
    return 0;
}
