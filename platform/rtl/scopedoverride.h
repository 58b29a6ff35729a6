// ScopedOverride: the one way a test puts its own implementation in front of
// a process-wide service (the system calls, the desktop's opener, the printer
// list, the error box, ...).
//
// A service is an interface with a real implementation. Code that uses it
// asks for the one in use:
//
//   fs::Os &fs::os() {
//       static fs::Os real;
//       return ScopedOverride<fs::Os>::inUse(real);
//   }
//
// and a test replaces it for exactly the lifetime of one object:
//
//   FailingOs fake;
//   ScopedOverride<fs::Os> use(fake);   // the previous one is back when `use` goes
//
// Overrides nest (the innermost wins) and are undone in reverse order even
// when a test stops early, so nothing leaks into the next test. generation()
// changes whenever an override starts or ends, so a service that keeps results
// derived from the implementation in use (a printer list, say) can tell that
// they are stale.
//
// Only the user-interface thread installs overrides; they are not meant to
// change while another thread uses the service.
#pragma once

#include <utility>

namespace quorin {

template <typename Service>
class ScopedOverride {
public:
    explicit ScopedOverride(Service &replacement)
        : m_previous(std::exchange(slot(), &replacement)) {
        ++generationCounter();
    }
    ~ScopedOverride() {
        slot() = m_previous;
        ++generationCounter();
    }
    ScopedOverride(const ScopedOverride &) = delete;
    ScopedOverride &operator=(const ScopedOverride &) = delete;

    // The innermost override, or `real` when none is in place.
    static Service &inUse(Service &real) noexcept {
        Service *current = slot();
        return current ? *current : real;
    }
    // True while some override is in place.
    static bool active() noexcept { return slot() != nullptr; }
    // Changes each time an override starts or ends.
    static unsigned generation() noexcept { return generationCounter(); }

private:
    static Service *&slot() noexcept {
        static Service *current = nullptr;
        return current;
    }
    static unsigned &generationCounter() noexcept {
        static unsigned counter = 0;
        return counter;
    }

    Service *m_previous;
};

} // namespace quorin
