// A platform service that tests may replace: the system implementation until
// another one is set, and again once null is set.
#pragma once

#include <atomic>

namespace kvp {

template <class Interface, class System>
struct Service {
    static Interface& system()
    {
        static System instance;
        return instance;
    }
    static void set(Interface* replacement) { current().store(replacement); }
    static Interface& get()
    {
        Interface* p = current().load();
        return p ? *p : system();
    }

private:
    static std::atomic<Interface*>& current()
    {
        static std::atomic<Interface*> p{nullptr};
        return p;
    }
};

} // namespace kvp
