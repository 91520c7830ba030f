// A program's own malloc family, as glibc allows a program to define it:
// here it only hands on to the C library's, which is enough to be found
// ahead of the C library's by the dynamic linker.
#include <cstddef>

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t n) { return __libc_malloc(n); }
void* calloc(std::size_t n, std::size_t size) { return __libc_calloc(n, size); }
void* realloc(void* p, std::size_t n) { return __libc_realloc(p, n); }
void free(void* p) { __libc_free(p); }
void* memalign(std::size_t alignment, std::size_t n) { return __libc_memalign(alignment, n); }
void* aligned_alloc(std::size_t alignment, std::size_t n) { return __libc_memalign(alignment, n); }
int posix_memalign(void** pp, std::size_t alignment, std::size_t n) {
    void* p = __libc_memalign(alignment, n);
    if (p == nullptr) return 12;  // ENOMEM
    *pp = p;
    return 0;
}
}
