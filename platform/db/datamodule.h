// TDataModule: the non-visual container of a module's tables, data sources
// and fields. It owns them (TComponent) and destroys them with itself;
// creating one touches no database.
#pragma once

#include "platform/db/component.h"

namespace quorin {

class TDataModule : public TComponent {
public:
    explicit TDataModule(TComponent *owner = nullptr) : TComponent(owner) {}
};

} // namespace quorin
