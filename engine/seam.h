// How a lower layer reaches an upper one: through an interface class the
// lower layer owns, whose defaults answer as if the upper layer were absent
// (nothing shown, nothing taken, cancelled). The lower layer keeps one
// Seam<Interface> and hands out a never-null reference; the program installs
// its implementation once at start-up, and null puts the defaults back.
// Each seam is enrolled by name beside it, so that a test can see which
// ones a program, once wired, left at their defaults.
#pragma once

#include <vector>

class SeamEntry {
public:
    // wired: a program installs it; false for a point only tests replace,
    // whose default is the real thing.
    constexpr SeamEntry(const char* name_, bool wired_) : name(name_), wired(wired_) {}
    virtual ~SeamEntry() = default;
    SeamEntry(const SeamEntry&) = delete;
    SeamEntry& operator=(const SeamEntry&) = delete;

    virtual bool atdefault() const = 0;
    // Puts the defaults back, as installing null does.
    virtual void reset() = 0;
    const char* const name;
    const bool wired;
};

// A seam is constant-initialised (constinit), so that an installation made
// while the program's statics are being made is never undone; this adds it
// to the list afterwards.
class SeamEnrolment {
public:
    explicit SeamEnrolment(SeamEntry& seam);
};

// Every enrolled seam of the linked program, in the order they were made.
const std::vector<SeamEntry*>& seams();

template <class Interface>
class Seam final : public SeamEntry {
public:
    constexpr explicit Seam(const char* name_, bool wired_ = true) : SeamEntry(name_, wired_) {}

    Interface& get() const { return *installed; }
    Interface* operator->() const { return installed; }
    void set(Interface* implementation) { installed = implementation ? implementation : &none; }
    bool atdefault() const override { return installed == &none; }
    void reset() override { set(nullptr); }

private:
    mutable Interface none{};
    Interface* installed = &none;
};
