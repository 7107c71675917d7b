#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "output/cups_queue.h"

// Threads of print server calls that have not ended yet (a call given up on may still wait on its
// server); the program does not wait for them when it quits.
inline std::atomic<int>& PrintServerThreadsRunning() {
    static std::atomic<int> count{0};
    return count;
}

// A conversation with the print server on a thread of its own, so that the window keeps
// answering while it waits and can give up on a server that does not answer. The work gets the
// call's bound (deadline and cancel flag), which the calls of cups_queue.h honour; a call given
// up on is left to end on its own, and what it made is dropped with it.
template <class Result>
class TPrintServerCall {
public:
    using Work = std::function<Result(const TPrintServerBound&)>;

    explicit TPrintServerCall(Work work) : m_state(std::make_shared<State>()) {
        ++PrintServerThreadsRunning();
        std::thread([state = m_state, work = std::move(work)] {
            state->result.emplace(work(state->bound));
            state->finished.store(true);
            --PrintServerThreadsRunning();
        }).detach();
    }
    ~TPrintServerCall() { giveUp(); }
    TPrintServerCall(const TPrintServerCall&) = delete;
    TPrintServerCall& operator=(const TPrintServerCall&) = delete;

    bool finished() const { return m_state->finished.load(); }
    bool overdue() const { return m_state->bound.deadline.hasExpired(); }
    // The work's result once it has finished.
    Result& result() { return *m_state->result; }
    // The work stops waiting on the server at its next chance; its result will not be read.
    void giveUp() { m_state->bound.cancelled.store(true); }

private:
    struct State {
        TPrintServerBound bound;
        std::atomic<bool> finished{false};
        std::optional<Result> result;
    };

    std::shared_ptr<State> m_state;
};
