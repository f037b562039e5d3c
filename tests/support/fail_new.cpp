// A library to preload into a program under test (LD_PRELOAD) that makes
// the machine refuse what the program asks for, at a chosen point:
//
//   FAIL_NEW_AT=n          the n-th request to operator new (counted from 1)
//                          fails: bad_alloc, or a null pointer for the
//                          nothrow forms; every other request is served
//   FAIL_NEW_ON=main|other counts only the requests of the main thread, or
//                          only those of the other threads (default: all)
//   FAIL_NEW_COUNT=file    writes the number of counted requests to the
//                          file when the program ends
//   FAIL_THREADS_AFTER=k   pthread_create starts k threads, then refuses
//                          every other one (EAGAIN)
//
// Storage comes from malloc and goes back with free, so every form of
// operator delete is replaced too.

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

enum class Threads { all, main, other };

struct Settings {
    long fail_at = 0;  // 0: none
    Threads on = Threads::all;
    const char* count_file = nullptr;
    long threads_after = -1;  // -1: no limit
};

long number(const char* name, long none)
{
    const char* text = std::getenv(name);
    return text && *text ? std::strtol(text, nullptr, 10) : none;
}

Settings read_settings()
{
    Settings s;
    s.fail_at = number("FAIL_NEW_AT", 0);
    const char* on = std::getenv("FAIL_NEW_ON");
    if (on && std::strcmp(on, "main") == 0) s.on = Threads::main;
    if (on && std::strcmp(on, "other") == 0) s.on = Threads::other;
    s.count_file = std::getenv("FAIL_NEW_COUNT");
    s.threads_after = number("FAIL_THREADS_AFTER", -1);
    return s;
}

// Read before the program's own code runs; the first request may come
// from the constructors of the libraries it loads.
const Settings& settings()
{
    static const Settings s = read_settings();
    return s;
}

std::atomic<long> requests{0};
std::atomic<long> threads_started{0};

bool on_main_thread()
{
    return syscall(SYS_gettid) == getpid();
}

// Whether this request is the one to refuse.
bool refuse()
{
    const Settings& s = settings();
    if (s.on != Threads::all && on_main_thread() != (s.on == Threads::main)) return false;
    return requests.fetch_add(1) + 1 == s.fail_at;
}

void* allocate(std::size_t size, std::size_t align, bool nothrow)
{
    if (refuse()) {
        if (nothrow) return nullptr;
        throw std::bad_alloc();
    }
    if (size == 0) size = 1;
    void* p = nullptr;
    if (align <= alignof(std::max_align_t))
        p = std::malloc(size);
    else if (posix_memalign(&p, align, size) != 0)
        p = nullptr;
    if (!p && !nothrow) throw std::bad_alloc();
    return p;
}

struct CountAtExit {
    ~CountAtExit()
    {
        const char* file = settings().count_file;
        if (!file) return;
        char text[32];
        const int n = std::snprintf(text, sizeof text, "%ld\n", requests.load());
        const int fd = open(file, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) return;
        if (write(fd, text, static_cast<std::size_t>(n)) < 0) {
        }
        close(fd);
    }
} count_at_exit;

}  // namespace

void* operator new(std::size_t n) { return allocate(n, 0, false); }
void* operator new[](std::size_t n) { return allocate(n, 0, false); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate(n, 0, true); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocate(n, 0, true); }
void* operator new(std::size_t n, std::align_val_t a) { return allocate(n, static_cast<std::size_t>(a), false); }
void* operator new[](std::size_t n, std::align_val_t a) { return allocate(n, static_cast<std::size_t>(a), false); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocate(n, static_cast<std::size_t>(a), true);
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocate(n, static_cast<std::size_t>(a), true);
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg)
{
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const Create next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    const long limit = settings().threads_after;
    if (limit >= 0 && threads_started.fetch_add(1) >= limit) return EAGAIN;
    return next(thread, attr, start, arg);
}
