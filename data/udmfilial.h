// TDMFilial (unit udmfilial): the suite's branch data module.
//
// Declares the branch register and the per-branch configuration tables of the
// alias MORVEL: ten tables, five data sources and 131 persistent fields, built
// from the declarations in udmfilial.cpp. Creating the module records their
// settings only; no table is active and no database is touched until a table
// is opened.
//
//   TFilial    "Filial.DB"    MORVEL  103 fields              AfterPost: flush
//   TEscriCfg  "Escricfg.DB"  Morvel  detail of DSFilial      AfterPost: flush
//   TEstoqCfg  "Estoqcfg.DB"  Morvel  detail, 6 fields        AfterPost: flush
//   TCreCfg    "CRECFG.DB"    Morvel  detail of DSFilial
//   TAcesso    "Acesso.db"    Morvel
//   TLimitCod  "LIMITCOD.DB"  MORVEL  22 fields
//   TFaturCfg  "FATURCFG.DB"  Morvel
//   TPedidCfp  "PEDIDCFG.DB"  Morvel
//   TFil       "Filial.DB"    MORVEL  detail of DSFilial: the current branch
//   TContCfg   "CONTCFG.DB"   MORVEL
//
// The details show the records whose "Filial" equals the current TFilial
// record's, ordered by their own "Filial". Data sources: DSFilial (TFilial),
// DSEscriCfg, DSEstoqCfg, DsCreCfg, DSAcesso.
//
// After each post to TFilial, TEscriCfg or TEstoqCfg, its handler takes that
// table through the global DMFilial (not through its own instance or the data
// set it is given) and has the engine flush the table's cursor, ignoring the
// result: a failed flush raises nothing and the post stays done. With no
// global module (DMFilial null) or its table closed there is nothing to flush.
//
// Fields are named table component plus FieldName ("TFilialNOME") and found
// with field() or FindComponent().
#pragma once

#include "platform/db/datamodule.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/table.h"

#include <string_view>

namespace quorin {

class TDMFilial : public TDataModule {
public:
    explicit TDMFilial(TComponent *owner = nullptr);

    TTable *TFilial = nullptr;
    TTable *TEscriCfg = nullptr;
    TTable *TEstoqCfg = nullptr;
    TTable *TCreCfg = nullptr;
    TTable *TAcesso = nullptr;
    TTable *TLimitCod = nullptr;
    TTable *TFaturCfg = nullptr;
    TTable *TPedidCfp = nullptr;
    TTable *TFil = nullptr;
    TTable *TContCfg = nullptr;

    TDataSource *DSFilial = nullptr;
    TDataSource *DSEscriCfg = nullptr;
    TDataSource *DSEstoqCfg = nullptr;
    TDataSource *DsCreCfg = nullptr;
    TDataSource *DSAcesso = nullptr;

    // A persistent field by its component name ("TFilialNOME"), letter case
    // ignored; nullptr when there is none.
    TField *field(std::string_view name) const;

    void TFilialAfterPost(TDataSet *DataSet);
    void TEscriCfgAfterPost(TDataSet *DataSet);
    void TEstoqCfgAfterPost(TDataSet *DataSet);
};

// The one instance, set by the program entry.
extern TDMFilial *DMFilial;

} // namespace quorin
