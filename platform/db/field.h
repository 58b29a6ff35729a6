// TField: one field of a data set, reading and writing the current record.
//
// A field is persistent when declared with the module (owned by it, bound to
// its data set by setDataSet, in declaration order) or made by the data set
// from the table's columns when a table without persistent fields is opened.
// Either way it is matched to the table's column of the same FieldName, letter
// case ignored, when the table opens.
//
// Reading (AsString, AsInteger, AsFloat, AsBoolean, Value, IsNull) gives the
// current record's value: the edit buffer while the data set is in edit or
// insert state, else the record under the cursor; nothing (null, "" or 0)
// when the data set is inactive or empty. Writing (setAs..., setValue, Clear)
// is allowed only in edit or insert state and converts the value to the
// field's kind first (convert, per class): a value the field cannot hold
// raises EConvertError or EDatabaseError and leaves the buffer unchanged. An
// empty text given to a number or a date field clears it (null).
//
//   AsString of null ""; of a float its shortest exact decimal form; of a
//   logical "True"/"False". AsInteger of null 0; of a text strToInt's result;
//   of a float rounded half away from zero; a stored number outside 32 bits
//   raises EConvertError rather than wrap.
//   AsFloat of null 0. AsBoolean of null false.
#pragma once

#include "platform/db/component.h"
#include "platform/db/value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorin {

class TDataSet;

// A logical written as text, by this suite or by other programs: "True", "T",
// "Yes", "Y", "1" are true, "False", "F", "No", "N", "0" false, letter case
// of A-Z ignored whatever the locale; anything else is no logical.
std::optional<bool> logicalText(std::string_view text);

enum TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftBoolean,
    ftFloat,
    ftDate,
    ftBlob,
    ftParadoxOle,
};
using TBlobType = TFieldType;

class TField : public TComponent {
public:
    TField(TComponent *owner, TFieldType dataType);
    ~TField() override;

    const std::string &FieldName() const { return m_fieldName; }
    void setFieldName(std::string name) { m_fieldName = std::move(name); }
    TFieldType DataType() const { return m_dataType; }
    int Size() const { return m_size; }
    void setSize(int size) { m_size = size; }

    // Binds a persistent field to its data set (nullptr: unbinds it). Only
    // while the data set is closed.
    TDataSet *DataSet() const { return m_dataSet; }
    void setDataSet(TDataSet *dataSet);

    db::Value Value() const;
    void setValue(const db::Value &value);
    bool IsNull() const { return db::isNull(Value()); }
    void Clear() { setValue(std::monostate{}); }

    virtual std::string AsString() const;
    void setAsString(std::string_view text) { setValue(std::string(text)); }
    std::int32_t AsInteger() const;
    void setAsInteger(std::int32_t value) { setValue(std::int64_t{value}); }
    double AsFloat() const;
    void setAsFloat(double value) { setValue(value); }
    bool AsBoolean() const;
    void setAsBoolean(bool value) { setValue(std::int64_t{value ? 1 : 0}); }

    // The text shown for the value; the value's text unless a class formats it.
    virtual std::string DisplayText() const { return AsString(); }

protected:
    // The value as this field stores it; raises for a value it cannot hold.
    virtual db::Value convert(const db::Value &value) const = 0;
    void setDataType(TFieldType dataType) { m_dataType = dataType; }

private:
    friend class TDataSet;

    std::string m_fieldName;
    TFieldType m_dataType;
    int m_size = 0;
    TDataSet *m_dataSet = nullptr;
    int m_column = -1; // the table's column while open
};

} // namespace quorin
