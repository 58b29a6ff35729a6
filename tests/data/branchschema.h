// The branch database for the module's tests: its tables built from the
// module's own declarations, their names spelled unlike the module's, with a
// few branches and stock settings.
#pragma once

#include "data/udmfilial.h"
#include "platform/rtl/asciicase.h"

#include <string>

namespace quorin::test {

inline std::string sqlType(const TField *field) {
    switch (field->DataType()) {
    case ftInteger:
        return "INTEGER";
    case ftSmallint:
        return "SMALLINT";
    case ftString:
        return "VARCHAR(" + std::to_string(field->Size()) + ")";
    case ftFloat:
        return "FLOAT";
    case ftDate:
        return "DATE";
    case ftBoolean:
        return "BOOLEAN";
    default:
        return "BLOB";
    }
}

// The columns of a table with persistent fields, named in upper case (the
// fields are matched without regard to case).
inline std::string columnsOf(const TDataSet *dataSet) {
    std::string out;
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        std::string name = dataSet->Fields(i)->FieldName();
        for (char &c : name)
            c = upperAscii(c);
        out += (i ? ", " : "") + name + " " + sqlType(dataSet->Fields(i));
    }
    return out;
}

// Branches 1, 3 and 5 (rowids 1, 2 and 3) and four stock settings.
inline std::string branchSchema(const TDMFilial &dm) {
    return "CREATE TABLE filial (" + columnsOf(dm.TFilial) +
           ");"
           "CREATE TABLE ESCRICFG (Filial SMALLINT, Conta VARCHAR(10), Marca INTEGER);"
           "CREATE TABLE EstoqCfg (" +
           columnsOf(dm.TEstoqCfg) +
           ");"
           "CREATE TABLE crecfg (Filial SMALLINT, Cobra VARCHAR(1), Marca INTEGER);"
           "CREATE TABLE ACESSO (Usuario VARCHAR(10), Marca INTEGER);"
           "CREATE TABLE LimitCod (" +
           columnsOf(dm.TLimitCod) +
           ");"
           "CREATE TABLE faturcfg (Filial SMALLINT, Marca INTEGER);"
           "CREATE TABLE PedidCfg (Filial SMALLINT, Marca INTEGER);"
           "CREATE TABLE ContCfg (Filial SMALLINT, Marca INTEGER);"
           "INSERT INTO filial (FILIAL, NOME) VALUES (1, 'Matriz'), (3, 'Loja Tres'), "
           "(5, 'Loja Cinco');"
           "INSERT INTO EstoqCfg (FILIAL, CRECOB) VALUES (3, 'B'), (1, 'A'), (5, 'D'), (3, 'C');";
}

} // namespace quorin::test
