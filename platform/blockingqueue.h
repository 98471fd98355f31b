// A small unbounded queue on which a task waits without limit for the next
// message. Closing it wakes every waiter with no message, which ends a task.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>

namespace kvp {

template <class T>
class BlockingQueue {
public:
    // False once the queue is closed.
    bool push(T value)
    {
        {
            std::lock_guard<std::mutex> lock(m);
            if (closed)
                return false;
            items.push_back(std::move(value));
        }
        cv.notify_one();
        return true;
    }

    // Waits for the next message; false when the queue was closed and is empty.
    bool wait(T& out)
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [this] { return closed || !items.empty(); });
        if (items.empty())
            return false;
        out = std::move(items.front());
        items.pop_front();
        return true;
    }

    bool trypop(T& out)
    {
        std::lock_guard<std::mutex> lock(m);
        if (items.empty())
            return false;
        out = std::move(items.front());
        items.pop_front();
        return true;
    }

    void close()
    {
        {
            std::lock_guard<std::mutex> lock(m);
            closed = true;
        }
        cv.notify_all();
    }

    size_t size() const
    {
        std::lock_guard<std::mutex> lock(m);
        return items.size();
    }

private:
    mutable std::mutex m;
    std::condition_variable cv;
    std::deque<T> items;
    bool closed = false;
};

} // namespace kvp
