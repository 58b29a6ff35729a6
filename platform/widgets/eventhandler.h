// Event handlers of the suite's controls.
//
// A handler is a plain callable that the form assigns (OnClick, OnChange,
// OnEnter). How it runs depends on who caused the event:
//   - the program (a check or a selection made in code): the handler runs
//     inside that call and its exceptions reach the caller, so a failure in a
//     handler that FormShow triggers ends FormShow;
//   - the user (a click, a key, the focus moving): the handler runs from the
//     control's event processing and an exception that leaves it is shown in
//     the application's error box; the program goes on (Qt must never see a
//     C++ exception pass through its event loop).
#pragma once

#include "platform/widgets/application.h"

#include <exception>
#include <functional>

namespace quorin {

using TNotifyEvent = std::function<void()>;

// Runs a handler for an event the user caused.
inline void runUserHandler(const TNotifyEvent &handler) {
    if (!handler)
        return;
    try {
        handler();
    } catch (const std::exception &e) {
        Application::showException(e);
    }
}

} // namespace quorin
