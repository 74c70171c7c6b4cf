// What the processor the program runs on can do, for choosing among
// versions of the few loops that are built for more than one.
#ifndef QAV_PLATFORM_CPU_FEATURES_H_
#define QAV_PLATFORM_CPU_FEATURES_H_

namespace qav {

// True when the processor has the 32-byte vector instructions that
// platform/plain_chunk_avx2.h uses.
bool HostHasAvx2();

}  // namespace qav

#endif  // QAV_PLATFORM_CPU_FEATURES_H_
