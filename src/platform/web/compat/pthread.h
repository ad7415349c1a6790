#pragma once
// The reader/writer lock kinds of glibc, which this toolchain's C library has not. The page
// runs on one thread, so there is no writer to let in first.
#include_next <pthread.h>

#ifndef PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP
#define PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP 2
static inline int pthread_rwlockattr_setkind_np(pthread_rwlockattr_t*, int) { return 0; }
#endif
