// VectorList: a StringsList on a plain vector, keeping the list rules of
// stringslist.h, so the destination list runs without any window.
#pragma once

#include "platform/widgets/stringslist.h"

#include <string>
#include <vector>

namespace quorin::test {

class VectorList : public StringsList {
public:
    int Count() const override { return int(items.size()); }
    std::string Strings(int index) const override {
        return index >= 0 && index < Count() ? items[std::size_t(index)] : std::string();
    }
    void Add(std::string_view text) override { items.emplace_back(text); }
    void Clear() override {
        items.clear();
        selected = -1;
    }
    int ItemIndex() const override { return selected; }
    void setItemIndex(int index) override { selected = index >= 0 && index < Count() ? index : -1; }

    std::vector<std::string> items;
    int selected = -1;
};

} // namespace quorin::test
