// ErrorBoxRecorder: takes the error box's place while it lives and keeps
// the texts that would have been shown.
#pragma once

#include "platform/rtl/scopedoverride.h"
#include "platform/widgets/application.h"

#include <string>
#include <vector>

namespace quorin::test {

class ErrorBoxRecorder : public ErrorBox {
public:
    void show(const std::string &caption, const std::string &text,
              const std::string &detail) override {
        captions.push_back(caption);
        texts.push_back(text);
        details.push_back(detail);
    }

    std::vector<std::string> captions;
    std::vector<std::string> texts;
    std::vector<std::string> details;

private:
    ScopedOverride<ErrorBox> m_use{*this};
};

} // namespace quorin::test
