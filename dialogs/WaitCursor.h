#pragma once

namespace tidemark {

// The application-wide hourglass a run shows while it works. It is set once however often a run
// asks for it, and it never outlives its owner: Qt stacks override cursors, so one set twice or
// left set would stay on screen after the run.
class WaitCursor final {
public:
    WaitCursor() = default;
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    ~WaitCursor() { show(false); }

    void show(bool busy);

private:
    bool shown_ = false;
};

} // namespace tidemark
