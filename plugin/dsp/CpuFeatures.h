#pragma once

namespace orvo
{
// Whether the processor runs AVX2, for the loops that have an eight-lane
// form beside their four-lane one.
inline bool cpuHasAvx2() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
#else
    return false;
#endif
}
// Whether the processor runs AVX-512 on 256-bit registers (AVX-512VL), which
// also gives 32 of them.
inline bool cpuHasAvx512vl() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512vl");
#else
    return false;
#endif
}
} // namespace orvo
