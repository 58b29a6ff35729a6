// ErrorBoxRecorder: takes the error box's place while it lives and keeps
// the texts that would have been shown.
#pragma once

#include "platform/widgets/application.h"

#include <string>
#include <vector>

namespace quorin::test {

class ErrorBoxRecorder {
public:
    ErrorBoxRecorder() {
        Application::setErrorBoxHandler(
            [this](const std::string &, const std::string &text) { texts.push_back(text); });
    }
    ~ErrorBoxRecorder() { Application::setErrorBoxHandler(nullptr); }
    ErrorBoxRecorder(const ErrorBoxRecorder &) = delete;
    ErrorBoxRecorder &operator=(const ErrorBoxRecorder &) = delete;

    std::vector<std::string> texts;
};

} // namespace quorin::test
