/*
 * Releases the owned data sets, last created first, before the base destructor deletes them as
 * components.
 */
#include "platform/db/datamodule.h"

#include "platform/db/dataset.h"
#include "platform/db/engine.h"

namespace quorin {

TDataModule::~TDataModule() {
    db::Budget budget;
    for (int i = ComponentCount() - 1; i >= 0; --i)
        if (auto *dataSet = dynamic_cast<TDataSet *>(Components(i)))
            dataSet->release();
}

} // namespace quorin
