// How deep a piece of work reaches into its stack: it runs on a thread of its own whose stack is
// painted with a pattern beforehand and guarded by an inaccessible page below it, so the bytes
// left unpainted afterwards are the bytes it used. Linux only.
#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <stdexcept>

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

namespace Tallowin::Test {

/// The bytes of a stackSize stack that work used, the thread's own start-up included. Raises
/// std::runtime_error when the thread cannot be made; a work that overflows the stack crashes on
/// the guard page instead of writing past it.
inline std::size_t StackBytesUsed(std::size_t stackSize, const std::function<void()> &work)
{
    constexpr unsigned char Paint = 0xA5;
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    stackSize = (stackSize + page - 1) / page * page;
    void *mapping = mmap(nullptr, stackSize + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        throw std::runtime_error("no memory for the stack");
    auto *guard = static_cast<unsigned char *>(mapping);
    unsigned char *stack = guard + page;
    mprotect(guard, page, PROT_NONE);
    std::memset(stack, Paint, stackSize);

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstack(&attributes, stack, stackSize);
    pthread_t thread;
    const auto run = [](void *argument) -> void * {
        (*static_cast<const std::function<void()> *>(argument))();
        return nullptr;
    };
    const int created = pthread_create(&thread, &attributes, run, const_cast<std::function<void()> *>(&work));
    pthread_attr_destroy(&attributes);
    if (created != 0) {
        munmap(mapping, stackSize + page);
        throw std::runtime_error("no thread for the stack");
    }
    pthread_join(thread, nullptr);

    // The stack grows down from its end: the painted bytes left at its start were never reached.
    std::size_t untouched = 0;
    while (untouched < stackSize && stack[untouched] == Paint)
        ++untouched;
    munmap(mapping, stackSize + page);
    return stackSize - untouched;
}

} // namespace Tallowin::Test
