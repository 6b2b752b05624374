/*
 * Installs a SIGXFSZ handler that only counts, so an oversized write returns EFBIG instead of
 * ending the process, and reads that count.
 */
#include "platform/files/FileSizeLimit.h"

#include <atomic>
#include <csignal>

namespace tidemark {

namespace {

std::atomic<unsigned long> hits{0};
static_assert(std::atomic<unsigned long>::is_always_lock_free, "counted in a signal handler");

void countHit(int) {
    hits.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

void failWritesBeyondFileSizeLimit() {
    struct sigaction action {};
    action.sa_handler = countHit;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets calls interrupted by the signal resume rather than fail with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGXFSZ, &action, nullptr);
}

unsigned long fileSizeLimitHits() {
    return hits.load(std::memory_order_relaxed);
}

} // namespace tidemark
