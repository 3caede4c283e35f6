/* The benchmark's process starter: it runs commands and reports each run in
 * lines of numbers to a file, so that a timed run costs no more than the
 * kernel's own work and a clock read on each side. bench/startup.py builds it
 * with the system's cc and reads its reports.
 *
 *     spawn time REPORT ROUNDS SEED ARGC ARGV... [ARGC ARGV...]...
 *         Balanced rounds: each round runs every command once, in an order
 *         from a Latin square in which every command follows every other
 *         equally often (below), so that no command always pays for the
 *         same predecessor's cache and page-cache traces. One line a run:
 *         round, command index, wall time in ns, wait status, page faults
 *         (minor + major, from wait4).
 *     spawn pairs REPORT ROUNDS ARGC ARGV ARGC ARGV
 *         The two commands alternating and nothing else: round r runs the
 *         first, then the second. Lines as for time.
 *     spawn null REPORT RUNS
 *         What the spawner itself costs: one line a run, the ns of two clock
 *         reads with nothing between, and of a vfork whose child exits at
 *         once (a process started and reaped that runs no program).
 *     spawn peak REPORT RUNS ARGC ARGV...
 *         One line a run: wait status, VmHWM in KiB at the exit stop.
 *     spawn step REPORT ARGC ARGV...
 *         One line: wait status, instructions executed, CPUID executed.
 *
 * Every command inherits the spawner's standard input, output and error and
 * its environment. A failure of the spawner itself is a line "error: ..." in
 * the report and exit status 1, since its standard error is the commands'.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

static FILE *report;

static void fail(const char *what)
{
    fprintf(report ? report : stderr, "error: %s: %s\n", what, strerror(errno));
    exit(1);
}

static int64_t now_ns(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
}

/* The commands from ARGC ARGV... groups; each argv is NULL-terminated in
 * place by copying it. */
struct command
{
    char **argv;
};

static int parse_commands(int argc, char **argv, struct command *out, int max)
{
    int count = 0;
    while (argc > 0)
    {
        char *end;
        long n = strtol(argv[0], &end, 10);
        if (*end || n < 1 || n > argc - 1 || count == max)
        {
            errno = EINVAL;
            fail("commands: ARGC ARGV... groups");
        }
        char **copy = calloc((size_t)n + 1, sizeof *copy);
        if (!copy)
            fail("calloc");
        memcpy(copy, argv + 1, (size_t)n * sizeof *copy);
        out[count++].argv = copy;
        argc -= (int)n + 1;
        argv += n + 1;
    }
    return count;
}

/* vfork: the child borrows the spawner's memory until its execve, so no page
 * table is copied and nothing is done in the child but the exec; with no
 * argv, the child exits at once. Kept out of line, so that the caller's
 * variables never share a register or a stack slot with the child. */
__attribute__((noinline)) static pid_t start(char **argv)
{
    pid_t pid = vfork();
    if (pid == 0)
    {
        if (argv)
            execve(argv[0], argv, environ);
        _exit(argv ? 127 : 0);
    }
    if (pid < 0)
        fail("vfork");
    return pid;
}

/* splitmix64: a small seeded generator, so that a run's orders can be
 * made again from the seed it reports. */
static uint64_t next_random(uint64_t *state)
{
    uint64_t z = (*state += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
}

/* A uniform index below n (n small, so the modulo's bias is negligible
 * against 2^64). */
static int below(uint64_t *state, int n)
{
    return (int)(next_random(state) % (uint64_t)n);
}

static void shuffle(int *items, int n, uint64_t *state)
{
    for (int i = n - 1; i > 0; i--)
    {
        int j = below(state, i + 1);
        int t = items[i];
        items[i] = items[j];
        items[j] = t;
    }
}

/* Williams' balanced Latin square: row r is r, r+1, r-1, r+2, r-2, ...
 * (mod n). For an even n its n rows put every command right after every
 * other exactly once; for an odd n the n rows and their reverses do so
 * twice. A block is those rows in a shuffled order, with the commands
 * relabelled by a fresh permutation, so that blocks differ and the balance
 * holds in each. */
static int block_rows(int n)
{
    return n % 2 ? 2 * n : n;
}

static void williams_row(int n, int row, int *order)
{
    int base = row % n;
    for (int j = 0; j < n; j++)
    {
        int step = j % 2 ? (j + 1) / 2 : n - j / 2;
        order[j] = (base + (j == 0 ? 0 : step)) % n;
    }
    if (row >= n) /* the second half for an odd n: reversed */
        for (int i = 0, k = n - 1; i < k; i++, k--)
        {
            int t = order[i];
            order[i] = order[k];
            order[k] = t;
        }
}

static void run_timed(long round, int index, char **argv)
{
    struct rusage usage;
    int status;
    int64_t begin = now_ns();
    pid_t pid = start(argv);
    if (wait4(pid, &status, 0, &usage) != pid)
        fail("wait4");
    int64_t end = now_ns();
    fprintf(report, "%ld %d %lld %d %ld\n", round, index, (long long)(end - begin), status,
            usage.ru_minflt + usage.ru_majflt);
}

static void time_rounds(long rounds, uint64_t seed, struct command *cmds, int count)
{
    enum { most = 16 };
    int rows = block_rows(count), row_order[2 * most], labels[most], order[most];
    uint64_t state = seed;
    for (long r = 0; r < rounds; r++)
    {
        int in_block = (int)(r % rows);
        if (in_block == 0)
        {
            for (int i = 0; i < rows; i++)
                row_order[i] = i;
            shuffle(row_order, rows, &state);
            for (int i = 0; i < count; i++)
                labels[i] = i;
            shuffle(labels, count, &state);
        }
        williams_row(count, row_order[in_block], order);
        for (int k = 0; k < count; k++)
        {
            int i = labels[order[k]];
            run_timed(r, i, cmds[i].argv);
        }
    }
}

static void time_pairs(long rounds, struct command *cmds)
{
    for (long r = 0; r < rounds; r++)
        for (int i = 0; i < 2; i++)
            run_timed(r, i, cmds[i].argv);
}

static void time_nothing(long runs)
{
    for (long r = 0; r < runs; r++)
    {
        int64_t begin = now_ns();
        int64_t end = now_ns();
        int status;
        int64_t fork_begin = now_ns();
        pid_t pid = start(NULL);
        if (waitpid(pid, &status, 0) != pid)
            fail("waitpid");
        int64_t fork_end = now_ns();
        fprintf(report, "%lld %lld\n", (long long)(end - begin), (long long)(fork_end - fork_begin));
    }
}

/* Starts argv traced: it stops at its first instruction, after the exec. */
static pid_t start_traced(char **argv, int *status)
{
    pid_t pid = fork();
    if (pid == 0)
    {
        if (ptrace(PTRACE_TRACEME, 0, NULL, NULL) == 0)
            execve(argv[0], argv, environ);
        _exit(127);
    }
    if (pid < 0)
        fail("fork");
    if (waitpid(pid, status, 0) != pid)
        fail("waitpid");
    /* A later exec stops as an event, not with a stray SIGTRAP; the child
     * dies with the spawner. */
    if (WIFSTOPPED(*status) &&
        ptrace(PTRACE_SETOPTIONS, pid, NULL,
               (void *)(long)(PTRACE_O_TRACEEXIT | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL)) != 0)
        fail("PTRACE_SETOPTIONS");
    return pid;
}

/* The signal to hand on at a stop: the process's own, or none at a ptrace
 * event or a single step. */
static int own_signal(int status)
{
    if (status >> 16 || WSTOPSIG(status) == SIGTRAP)
        return 0;
    return WSTOPSIG(status);
}

/* The peak of the resident set, read at the exit stop: the process has made
 * its exit call but still holds its memory. No rusage figure serves: at
 * exec the kernel keeps there the peak of the image the child replaced. */
static long vm_hwm(pid_t pid)
{
    char path[64], line[256];
    long kib = -1;
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE *file = fopen(path, "re");
    if (!file)
        fail(path);
    while (fgets(line, sizeof line, file))
        if (sscanf(line, "VmHWM: %ld kB", &kib) == 1)
            break;
    fclose(file);
    return kib;
}

static void peaks(long runs, char **argv)
{
    for (long r = 0; r < runs; r++)
    {
        int status;
        long kib = -1;
        pid_t pid = start_traced(argv, &status);
        while (WIFSTOPPED(status))
        {
            if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8)))
                kib = vm_hwm(pid);
            if (ptrace(PTRACE_CONT, pid, NULL, (void *)(long)own_signal(status)) != 0)
                fail("PTRACE_CONT");
            if (waitpid(pid, &status, 0) != pid)
                fail("waitpid");
        }
        fprintf(report, "%d %ld\n", status, kib);
    }
}

/* Whether the bytes at an instruction's start are CPUID (0F A2), after any
 * legacy or REX prefixes. */
static int is_cpuid(const unsigned char *code, size_t size)
{
    static const unsigned char prefixes[] = {0x26, 0x2e, 0x36, 0x3e, 0x64, 0x65, 0x66, 0x67, 0xf2, 0xf3};
    size_t i = 0;
    while (i < size && ((code[i] & 0xf0) == 0x40 || memchr(prefixes, code[i], sizeof prefixes)))
        i++;
    return i + 1 < size && code[i] == 0x0f && code[i + 1] == 0xa2;
}

/* Single-steps argv from its first instruction to its exit on the real
 * processor. A rep-prefixed instruction traps once for each repetition
 * without moving on, so a step that stays at the same address is the same
 * instruction and counts once. */
static void step(char **argv)
{
    int status;
    unsigned long long instructions = 0, cpuid = 0, last = 0;
    pid_t pid = start_traced(argv, &status);
    while (WIFSTOPPED(status))
    {
        struct user_regs_struct regs;
        if (ptrace(PTRACE_GETREGS, pid, NULL, &regs) != 0)
            fail("PTRACE_GETREGS");
        /* An event stop (the exit) comes after the last instruction. */
        if (!(status >> 16) && (regs.rip != last || instructions == 0))
        {
            /* The longest x86 instruction is 15 bytes; CPUID with its
             * prefixes fits in the 16 read here. */
            unsigned char code[16];
            for (size_t i = 0; i < sizeof code; i += sizeof(long))
            {
                errno = 0;
                long word = ptrace(PTRACE_PEEKTEXT, pid, (void *)(regs.rip + i), NULL);
                if (errno)
                    fail("PTRACE_PEEKTEXT");
                memcpy(code + i, &word, sizeof word);
            }
            instructions++;
            cpuid += (unsigned long long)is_cpuid(code, sizeof code);
            last = regs.rip;
        }
        if (ptrace(PTRACE_SINGLESTEP, pid, NULL, (void *)(long)own_signal(status)) != 0)
            fail("PTRACE_SINGLESTEP");
        if (waitpid(pid, &status, 0) != pid)
            fail("waitpid");
    }
    fprintf(report, "%d %llu %llu\n", status, instructions, cpuid);
}

static long count_arg(const char *text)
{
    char *end;
    long n = strtol(text, &end, 10);
    if (*end || n < 0)
    {
        errno = EINVAL;
        fail("a count must be a number, 0 or more");
    }
    return n;
}

int main(int argc, char **argv)
{
    if (argc < 3)
    {
        fputs("usage: spawn time|pairs|null|peak|step REPORT ...\n", stderr);
        return 2;
    }
    int fd = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || !(report = fdopen(fd, "w")))
        fail(argv[2]);
    const char *mode = argv[1];
    struct command cmds[16];
    if (!strcmp(mode, "time") && argc >= 6)
        time_rounds(count_arg(argv[3]), (uint64_t)count_arg(argv[4]), cmds,
                    parse_commands(argc - 5, argv + 5, cmds, 16));
    else if (!strcmp(mode, "pairs") && argc >= 6 &&
             parse_commands(argc - 4, argv + 4, cmds, 2) == 2)
        time_pairs(count_arg(argv[3]), cmds);
    else if (!strcmp(mode, "null") && argc == 4)
        time_nothing(count_arg(argv[3]));
    else if (!strcmp(mode, "peak") && argc >= 6 &&
             parse_commands(argc - 4, argv + 4, cmds, 1) == 1)
        peaks(count_arg(argv[3]), cmds[0].argv);
    else if (!strcmp(mode, "step") && argc >= 5 &&
             parse_commands(argc - 3, argv + 3, cmds, 1) == 1)
        step(cmds[0].argv);
    else
    {
        errno = EINVAL;
        fail(mode);
    }
    if (fclose(report) != 0)
    {
        report = NULL;
        fail("report");
    }
    return 0;
}
