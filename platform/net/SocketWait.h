#pragma once

namespace tidemark::net {

// Waits until socket `fd` is ready for the poll() `events` or `timeoutMs` has passed (0 or less: no
// limit). The wait runs in short slices with the idle hook between them. Returns the ready events,
// or 0 when the time has passed; raises EWaitAbandoned once the thread's wait deadline has passed.
short waitForSocket(int fd, short events, int timeoutMs);

} // namespace tidemark::net
