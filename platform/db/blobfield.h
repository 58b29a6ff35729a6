// TBlobField: a binary large object of the kind BlobType (ftBlob unless set;
// ftParadoxOle for an OLE object), which is also its DataType. Size is the
// part of the object kept with the record in the suite's table format; it
// does not limit the object.
// Takes texts and binary objects as bytes, stored and read back unchanged.
#pragma once

#include "platform/db/field.h"

namespace quorin {

class TBlobField : public TField {
public:
    explicit TBlobField(TComponent *owner = nullptr) : TField(owner, ftBlob) {}

    TBlobType BlobType() const { return DataType(); }
    void setBlobType(TBlobType type) { setDataType(type); }

protected:
    db::Value convert(const db::Value &value) const override;
};

} // namespace quorin
