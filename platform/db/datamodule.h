// TDataModule: the non-visual container of a module's tables, data sources
// and fields. It owns them (TComponent) and destroys them with itself;
// creating one touches no database.
//
// Destroying it first releases every data set it owns (TDataSet::release:
// closed, pending edits dropped, never posted) without any detail reading
// its records again on the way out, all within one time budget (engine.h),
// so destroying it never waits for other programs' locks.
#pragma once

#include "platform/db/component.h"

namespace quorin {

class TDataModule : public TComponent {
public:
    explicit TDataModule(TComponent *owner = nullptr) : TComponent(owner) {}
    ~TDataModule() override;
};

} // namespace quorin
