// A hint for the large working buffers of the difference engine (decoded texts, rows, the key
// table), shared inside the compare subsystem.
#pragma once

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace Tallowin {

/// Asks the kernel to back the buffer with huge pages where it can. A multi-megabyte buffer that
/// is written at once otherwise takes one page fault per 4 KiB, which costs as much as the work
/// itself; buffers below 8 MiB and systems without the hint are left alone.
inline void AdviseHugePages(void *data, qsizetype size)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    constexpr quintptr Page = 4096;
    const quintptr start = (quintptr(data) + Page - 1) & ~(Page - 1);
    const quintptr stop = (quintptr(data) + quintptr(size)) & ~(Page - 1);
    if (size >= 8 * 1024 * 1024 && stop > start)
        madvise(reinterpret_cast<void *>(start), stop - start, MADV_HUGEPAGE); // a hint: failure is harmless
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}

} // namespace Tallowin
