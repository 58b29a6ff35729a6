// The branch data module's declarations, whole: every persistent field with
// its position, class, size, formats and blob type, and every table with its
// settings and links, each written out once below, so that any change to a
// declaration fails here.
#include "data/udmfilial.h"
#include "platform/db/blobfield.h"
#include "platform/db/booleanfield.h"
#include "platform/db/datefield.h"
#include "platform/db/floatfield.h"
#include "platform/db/smallintfield.h"
#include "platform/db/stringfield.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <typeinfo>

namespace quorin {
namespace {

// Holds a newly constructed TDMFilial against two hand-written lists, one row per persistent field
// and one row per table. The first test finds each field by its position in its table and tallies
// the rows by table, then uses the second list to check that tally and the module's own field
// counts. The second test goes through the table settings, the data sources, the module's pointer
// members and the number of components. No table is opened, so no database is needed. The table
// names join the two lists and must be spelled alike in both, since they are the keys of the
// tally.
struct FieldRow {
    const char *table;
    int position; // 1-based, in the data set
    const char *fieldName;
    const char *className;
    // Compared for plain fields as well, so 0 is an expected value and not a check left out. For
    // the blob field the row expects 240.
    int size;             // 0: none
    const char *format;   // DisplayFormat and EditFormat of a float ("" none)
    const char *blobType; // nullptr: not a blob
};

// Rows are grouped by table and the position starts again at 1 in each group: 103 for TFilial, 6
// for TEstoqCfg and 22 for TLimitCod. Table and field name joined give the component name, as
// "TFilial" and "NOME" give "TFilialNOME", and that name is compared letter by letter. A field put
// in the middle of a table moves the position of the rows after it in that group, and the counts
// in tableRows and in the tests change with it.
const FieldRow fieldRows[] = {
    {"TFilial", 1, "Filial", "TIntegerField", 0, "", nullptr},
    {"TFilial", 2, "FATMODNF", "TSmallintField", 0, "", nullptr},
    {"TFilial", 3, "NOME", "TStringField", 40, "", nullptr},
    {"TFilial", 4, "FIL_ENDERE", "TStringField", 40, "", nullptr},
    {"TFilial", 5, "FIL_NUMERO", "TSmallintField", 0, "", nullptr},
    {"TFilial", 6, "FIL_COMPLE", "TStringField", 20, "", nullptr},
    {"TFilial", 7, "FIL_CIDADE", "TStringField", 20, "", nullptr},
    {"TFilial", 8, "FIL_BAIRRO", "TStringField", 17, "", nullptr},
    {"TFilial", 9, "FIL_ESTADO", "TStringField", 2, "", nullptr},
    {"TFilial", 10, "FIL_CEP", "TStringField", 8, "", nullptr},
    {"TFilial", 11, "FIL_FONE", "TStringField", 11, "", nullptr},
    {"TFilial", 12, "FIL_FAX", "TStringField", 11, "", nullptr},
    {"TFilial", 13, "PERCENT_L2", "TFloatField", 0, "", nullptr},
    {"TFilial", 14, "PERCENT_L3", "TFloatField", 0, "", nullptr},
    {"TFilial", 15, "PERCENT_L4", "TFloatField", 0, "", nullptr},
    {"TFilial", 16, "PERCENT_L5", "TFloatField", 0, "", nullptr},
    {"TFilial", 17, "PERCENT_L6", "TFloatField", 0, "", nullptr},
    {"TFilial", 18, "COMIS_PVE", "TStringField", 1, "", nullptr},
    {"TFilial", 19, "CGC", "TStringField", 18, "", nullptr},
    {"TFilial", 20, "INSCEST", "TStringField", 16, "", nullptr},
    {"TFilial", 21, "INSCMUN", "TStringField", 16, "", nullptr},
    {"TFilial", 22, "PERCL1SCDE", "TFloatField", 0, "", nullptr},
    {"TFilial", 23, "PERCL2SCDE", "TFloatField", 0, "", nullptr},
    {"TFilial", 24, "PERCL1SCFE", "TFloatField", 0, "", nullptr},
    {"TFilial", 25, "PERCL2SCFE", "TFloatField", 0, "", nullptr},
    {"TFilial", 26, "TIPO_DUPL", "TStringField", 10, "", nullptr},
    {"TFilial", 27, "FATMODDPL", "TSmallintField", 0, "", nullptr},
    {"TFilial", 28, "FATMODBLOQ", "TSmallintField", 0, "", nullptr},
    {"TFilial", 29, "FATQTITNF", "TSmallintField", 0, "", nullptr},
    {"TFilial", 30, "FATTAM_OBS", "TSmallintField", 0, "", nullptr},
    {"TFilial", 31, "FATLIMCRED", "TStringField", 1, "", nullptr},
    {"TFilial", 32, "FATDESCPRO", "TStringField", 1, "", nullptr},
    {"TFilial", 33, "FATPRECOCL", "TStringField", 1, "", nullptr},
    {"TFilial", 34, "FATCODREFE", "TStringField", 1, "", nullptr},
    {"TFilial", 35, "FATHISTEST", "TSmallintField", 0, "", nullptr},
    {"TFilial", 36, "FATNATOPER", "TStringField", 2, "", nullptr},
    {"TFilial", 37, "FATVDACUST", "TStringField", 1, "", nullptr},
    {"TFilial", 38, "FATDIASATR", "TStringField", 1, "", nullptr},
    {"TFilial", 39, "FATOBSCOMP", "TSmallintField", 0, "", nullptr},
    {"TFilial", 40, "MAOOBRA", "TStringField", 1, "", nullptr},
    {"TFilial", 41, "USATAMANHO", "TStringField", 1, "", nullptr},
    {"TFilial", 42, "USAMETRCUB", "TStringField", 1, "", nullptr},
    {"TFilial", 43, "BLOQSLDNEG", "TStringField", 1, "", nullptr},
    {"TFilial", 44, "PERC_ISSQN", "TFloatField", 0, "#0.00", nullptr},
    {"TFilial", 45, "USA3NOMENF", "TStringField", 1, "", nullptr},
    {"TFilial", 46, "USAPETICAO", "TStringField", 1, "", nullptr},
    {"TFilial", 47, "USAOS", "TStringField", 1, "", nullptr},
    {"TFilial", 48, "DIRCOBOL", "TStringField", 40, "", nullptr},
    {"TFilial", 49, "INSCSCI", "TStringField", 11, "", nullptr},
    {"TFilial", 50, "DIREMP1", "TStringField", 30, "", nullptr},
    {"TFilial", 51, "DIREMP2", "TStringField", 30, "", nullptr},
    {"TFilial", 52, "DIREMP3", "TStringField", 30, "", nullptr},
    {"TFilial", 53, "MCRE", "TStringField", 10, "", nullptr},
    {"TFilial", 54, "MFAT", "TStringField", 10, "", nullptr},
    {"TFilial", 55, "MEST", "TStringField", 10, "", nullptr},
    {"TFilial", 56, "MESC", "TStringField", 10, "", nullptr},
    {"TFilial", 57, "MPDCP", "TStringField", 10, "", nullptr},
    {"TFilial", 58, "MFOL", "TStringField", 10, "", nullptr},
    {"TFilial", 59, "MCON", "TStringField", 10, "", nullptr},
    {"TFilial", 60, "MPCP", "TStringField", 10, "", nullptr},
    {"TFilial", 61, "PERTRIBFRE", "TFloatField", 0, "", nullptr},
    {"TFilial", 62, "MODFICHTEC", "TSmallintField", 0, "", nullptr},
    {"TFilial", 63, "MODORDSERV", "TSmallintField", 0, "", nullptr},
    {"TFilial", 64, "OBSERVPROD", "TStringField", 1, "", nullptr},
    {"TFilial", 65, "DADOSPESSO", "TStringField", 1, "", nullptr},
    {"TFilial", 66, "TIPODESCIT", "TStringField", 1, "", nullptr},
    {"TFilial", 67, "TIPOTRIBUT", "TStringField", 2, "", nullptr},
    {"TFilial", 68, "DATAPROCES", "TDateField", 0, "", nullptr},
    {"TFilial", 69, "VELPORTSER", "TFloatField", 0, "", nullptr},
    {"TFilial", 70, "UltimaNota", "TIntegerField", 0, "", nullptr},
    {"TFilial", 71, "UltOrdComp", "TIntegerField", 0, "", nullptr},
    {"TFilial", 72, "UltOrdServ", "TIntegerField", 0, "", nullptr},
    {"TFilial", 73, "TDoc_Cod", "TIntegerField", 0, "", nullptr},
    {"TFilial", 74, "Cod_Histo", "TSmallintField", 0, "", nullptr},
    {"TFilial", 75, "Reduzido", "TSmallintField", 0, "", nullptr},
    {"TFilial", 76, "Cod_CCusto", "TSmallintField", 0, "", nullptr},
    {"TFilial", 77, "UltimCupom", "TIntegerField", 0, "", nullptr},
    {"TFilial", 78, "NumLotePcp", "TSmallintField", 0, "", nullptr},
    {"TFilial", 79, "UltPedido", "TIntegerField", 0, "", nullptr},
    {"TFilial", 80, "Est_Hist", "TSmallintField", 0, "", nullptr},
    {"TFilial", 81, "PortaEcf", "TStringField", 5, "", nullptr},
    {"TFilial", 82, "ModeloEcf", "TStringField", 10, "", nullptr},
    {"TFilial", 83, "Fantasia1", "TStringField", 10, "", nullptr},
    {"TFilial", 84, "Fantasia2", "TStringField", 15, "", nullptr},
    {"TFilial", 85, "PrecoAB", "TFloatField", 0, "", nullptr},
    {"TFilial", 86, "Cod_Deposi", "TIntegerField", 0, "", nullptr},
    {"TFilial", 87, "Base", "TDateField", 0, "", nullptr},
    {"TFilial", 88, "Nro_Autent", "TIntegerField", 0, "", nullptr},
    {"TFilial", 89, "Troca_Merc", "TStringField", 1, "", nullptr},
    {"TFilial", 90, "Email", "TStringField", 50, "", nullptr},
    {"TFilial", 91, "Perc_MP135", "TFloatField", 0, "#0.00", nullptr},
    {"TFilial", 92, "TermServ", "TBooleanField", 0, "", nullptr},
    {"TFilial", 93, "Banco", "TStringField", 25, "", nullptr},
    {"TFilial", 94, "Agencia", "TStringField", 25, "", nullptr},
    {"TFilial", 95, "Conta", "TStringField", 10, "", nullptr},
    {"TFilial", 96, "Simples", "TBooleanField", 0, "", nullptr},
    {"TFilial", 97, "ModeloNF", "TSmallintField", 0, "", nullptr},
    {"TFilial", 98, "FechaCaixa", "TBooleanField", 0, "", nullptr},
    {"TFilial", 99, "Cod_Rural", "TIntegerField", 0, "", nullptr},
    {"TFilial", 100, "CodMunicipio", "TStringField", 7, "", nullptr},
    {"TFilial", 101, "PercIcmsSimples", "TFloatField", 0, "#0.00000", nullptr},
    {"TFilial", 102, "Cod_CNAE", "TStringField", 7, "", nullptr},
    {"TFilial", 103, "Logomarca", "TBlobField", 240, "", "ftParadoxOle"},
    {"TEstoqCfg", 1, "Filial", "TSmallintField", 0, "", nullptr},
    {"TEstoqCfg", 2, "CRECOB", "TStringField", 1, "", nullptr},
    {"TEstoqCfg", 3, "CONTABIL", "TStringField", 1, "", nullptr},
    {"TEstoqCfg", 4, "Data", "TDateField", 0, "", nullptr},
    {"TEstoqCfg", 5, "UltimaNota", "TIntegerField", 0, "", nullptr},
    {"TEstoqCfg", 6, "Perc_MP135", "TFloatField", 0, "", nullptr},
    {"TLimitCod", 1, "Filial", "TSmallintField", 0, "", nullptr},
    {"TLimitCod", 2, "Cod_IniCli", "TIntegerField", 0, "", nullptr},
    {"TLimitCod", 3, "Cod_FimCli", "TIntegerField", 0, "", nullptr},
    {"TLimitCod", 4, "UltCod_Cli", "TIntegerField", 0, "", nullptr},
    {"TLimitCod", 5, "Cod_IniVen", "TIntegerField", 0, "", nullptr},
    {"TLimitCod", 6, "Cod_FimVen", "TIntegerField", 0, "", nullptr},
    {"TLimitCod", 7, "UltCod_Ven", "TIntegerField", 0, "", nullptr},
    {"TLimitCod", 8, "Cod_IniFor", "TIntegerField", 0, "", nullptr},
    {"TLimitCod", 9, "Cod_FimFor", "TIntegerField", 0, "", nullptr},
    {"TLimitCod", 10, "UltCod_For", "TIntegerField", 0, "", nullptr},
    {"TLimitCod", 11, "Cod_IniBan", "TIntegerField", 0, "", nullptr},
    {"TLimitCod", 12, "Cod_FimBan", "TIntegerField", 0, "", nullptr},
    {"TLimitCod", 13, "UltCod_Ban", "TIntegerField", 0, "", nullptr},
    {"TLimitCod", 14, "Cod_IniTra", "TIntegerField", 0, "", nullptr},
    {"TLimitCod", 15, "Cod_FimTra", "TIntegerField", 0, "", nullptr},
    {"TLimitCod", 16, "UltCod_Tra", "TIntegerField", 0, "", nullptr},
    {"TLimitCod", 17, "Cod_IniOut", "TIntegerField", 0, "", nullptr},
    {"TLimitCod", 18, "Cod_FimOut", "TIntegerField", 0, "", nullptr},
    {"TLimitCod", 19, "UltCod_Out", "TIntegerField", 0, "", nullptr},
    {"TLimitCod", 20, "Cod_IniDiv", "TIntegerField", 0, "", nullptr},
    {"TLimitCod", 21, "Cod_FimDiv", "TIntegerField", 0, "", nullptr},
    {"TLimitCod", 22, "UltCod_Div", "TIntegerField", 0, "", nullptr},
};

// masterSource and dataSource point in opposite directions: the first is the source this table
// follows, the second is the source that this table feeds. TFilial follows none and feeds
// DSFilial, which is in turn the master of four other rows.
struct TableRow {
    const char *component;
    const char *tableName;
    const char *alias; // as spelled
    const char *indexFieldNames;
    const char *masterSource; // nullptr: none
    const char *masterFields;
    // Tells whether a handler is set, not which one it is.
    bool afterPost;
    // Fields that exist before the table is opened; a table with 0 here has an empty field list in
    // a new module.
    int persistentFields;
    const char *dataSource; // the data source bound to it, nullptr: none
};

// The text is expected exactly as written, so "MORVEL" and "Morvel" are different values here, as
// are the DS and Ds of the data source names. TFilial and TFil name the same Filial.DB, but TFil
// is a detail of DSFilial with no handler, no persistent fields and no source of its own. The
// field counts, 103, 6 and 22, add up to the 131 rows of the other list.
const TableRow tableRows[] = {
    {"TFilial", "Filial.DB", "MORVEL", "", nullptr, "", true, 103, "DSFilial"},
    {"TEscriCfg", "Escricfg.DB", "Morvel", "Filial", "DSFilial", "Filial", true, 0, "DSEscriCfg"},
    {"TEstoqCfg", "Estoqcfg.DB", "Morvel", "Filial", "DSFilial", "Filial", true, 6, "DSEstoqCfg"},
    {"TCreCfg", "CRECFG.DB", "Morvel", "Filial", "DSFilial", "Filial", false, 0, "DsCreCfg"},
    {"TAcesso", "Acesso.db", "Morvel", "", nullptr, "", false, 0, "DSAcesso"},
    {"TLimitCod", "LIMITCOD.DB", "MORVEL", "", nullptr, "", false, 22, nullptr},
    {"TFaturCfg", "FATURCFG.DB", "Morvel", "", nullptr, "", false, 0, nullptr},
    {"TPedidCfp", "PEDIDCFG.DB", "Morvel", "", nullptr, "", false, 0, nullptr},
    {"TFil", "Filial.DB", "MORVEL", "Filial", "DSFilial", "Filial", false, 0, nullptr},
    {"TContCfg", "CONTCFG.DB", "MORVEL", "", nullptr, "", false, 0, nullptr},
};

// The field class by its exact type (a TSmallintField is not a TIntegerField
// here).
std::string className(const TField &field) {
    // Through a reference to a polymorphic object typeid gives the class of the object itself, not
    // TField.
    const std::type_info &type = typeid(field);
    // A type_info cannot be copied, so the map holds pointers to them; the loop compares the
    // objects and not their addresses.
    const std::map<std::string, const std::type_info *> classes = {
        {"TIntegerField", &typeid(TIntegerField)}, {"TSmallintField", &typeid(TSmallintField)},
        {"TStringField", &typeid(TStringField)},   {"TFloatField", &typeid(TFloatField)},
        {"TDateField", &typeid(TDateField)},       {"TBooleanField", &typeid(TBooleanField)},
        {"TBlobField", &typeid(TBlobField)},
    };
    for (const auto &[name, info] : classes)
        if (*info == type)
            return name;
    // A class outside the map yields the implementation's own type name, which equals no className
    // in the list, so the comparison fails and shows what was found.
    return type.name();
}

// Each row is looked up by position first, and the field found there must be the one the module
// gives for the component name. That ties the order of declaration to the names. The ASSERT lines
// end the test at once, while the EXPECT lines let the remaining rows report too.
TEST(DMFilialDeclarations, EveryFieldIsDeclaredAsListed) {
    TDMFilial dm;
    std::map<std::string, int> perTable;
    for (const FieldRow &row : fieldRows) {
        const std::string component = std::string(row.table) + row.fieldName;
        SCOPED_TRACE(component);
        // A key not seen before starts at 0, so the first row of a table makes its tally 1.
        ++perTable[row.table];
        // The cast gives null for a component that is not a TTable, so one assertion covers both
        // the lookup and the class.
        auto *table = dynamic_cast<TTable *>(dm.FindComponent(row.table));
        ASSERT_NE(table, nullptr);
        // Guards the index on the next line. Positions count from 1 and Fields from 0: for
        // Logomarca, position 103, index 102 must be below the field count of 103.
        ASSERT_LT(row.position - 1, table->FieldCount());
        TField *field = table->Fields(row.position - 1);
        EXPECT_EQ(field, dm.field(component));
        EXPECT_EQ(field->Name(), component);
        EXPECT_EQ(field->FieldName(), row.fieldName);
        // The module owns the field, while DataSet on the next line says which table it belongs
        // to; the two links are separate and both are checked.
        EXPECT_EQ(field->Owner(), &dm);
        EXPECT_EQ(field->DataSet(), table);
        EXPECT_EQ(className(*field), row.className);
        EXPECT_EQ(field->Size(), row.size);
        const auto *floatField = dynamic_cast<const TFloatField *>(field);
        // Both formats are held to the same string. An empty one on a float row is checked too and
        // means that no format is set, as for PERCENT_L2, against "#0.00" for PERC_ISSQN.
        if (floatField) {
            EXPECT_EQ(floatField->DisplayFormat(), row.format);
            EXPECT_EQ(floatField->EditFormat(), row.format);
        } else {
            EXPECT_STREQ(row.format, "") << "a format on a field that is not a float";
        }
        const auto *blobField = dynamic_cast<const TBlobField *>(field);
        if (blobField) {
            // A blob field whose row has no blob type stops the test here. The next line ties the
            // text in the row to the constant that the two lines after it compare with.
            ASSERT_NE(row.blobType, nullptr);
            EXPECT_STREQ(row.blobType, "ftParadoxOle");
            EXPECT_EQ(blobField->BlobType(), ftParadoxOle);
            EXPECT_EQ(field->DataType(), ftParadoxOle);
        } else {
            // The reverse case: a row that names a blob type must have met a TBlobField above.
            EXPECT_EQ(row.blobType, nullptr);
        }
    }
    // Fixes the length of the list itself, 103 + 6 + 22, so a row dropped or added by mistake is
    // noticed even before the tallies are compared.
    EXPECT_EQ(std::size(fieldRows), 131u);
    for (const TableRow &row : tableRows) {
        auto *table = dynamic_cast<TTable *>(dm.FindComponent(row.component));
        ASSERT_NE(table, nullptr) << row.component;
        EXPECT_EQ(table->FieldCount(), row.persistentFields) << row.component;
        // For a table without field rows, such as TAcesso, the lookup adds the key with 0, which
        // is the expected count. Together with the line above, this makes the module and the field
        // list agree on the same number for each table.
        EXPECT_EQ(perTable[row.component], row.persistentFields) << row.component;
    }
}

// Checks the links between components as well as their plain settings: master source to table,
// table to bound data source, and pointer member to named component.
TEST(DMFilialDeclarations, EveryTableAndDataSourceIsDeclaredAsListed) {
    TDMFilial dm;
    int dataSources = 0;
    for (const TableRow &row : tableRows) {
        SCOPED_TRACE(row.component);
        auto *table = dynamic_cast<TTable *>(dm.FindComponent(row.component));
        ASSERT_NE(table, nullptr);
        // The cast above would accept a class derived from TTable; this asks for TTable itself.
        EXPECT_EQ(typeid(*table), typeid(TTable));
        EXPECT_EQ(table->Name(), row.component);
        EXPECT_EQ(table->Owner(), &dm);
        EXPECT_EQ(table->TableName(), row.tableName);
        EXPECT_EQ(table->DatabaseName(), row.alias);
        EXPECT_EQ(table->IndexFieldNames(), row.indexFieldNames);
        // Compares the component and not its name, so the master must be this module's own source.
        // A row without a master expects a null pointer.
        EXPECT_EQ(table->MasterSource(),
                  row.masterSource ? dm.FindComponent(row.masterSource) : nullptr);
        EXPECT_EQ(table->MasterFields(), row.masterFields);
        // The handler is only turned into a yes or no here; it is not called.
        EXPECT_EQ(static_cast<bool>(table->AfterPost()), row.afterPost);
        EXPECT_FALSE(table->Active());
        if (row.dataSource) {
            // Counts the rows that name a data source, to be compared with 5 after the loops.
            // TLimitCod, TFaturCfg, TPedidCfp, TFil and TContCfg name none.
            ++dataSources;
            auto *source = dynamic_cast<TDataSource *>(dm.FindComponent(row.dataSource));
            ASSERT_NE(source, nullptr);
            EXPECT_EQ(source->Name(), row.dataSource);
            EXPECT_EQ(source->DataSet(), table);
        }
    }
    // Pointers to members let one loop read the public variables of the module. The loop above
    // finds tables by name alone, so two variables assigned the wrong way round would show up only
    // here.
    const std::pair<TTable * TDMFilial::*, const char *> members[] = {
        {&TDMFilial::TFilial, "TFilial"},     {&TDMFilial::TEscriCfg, "TEscriCfg"},
        {&TDMFilial::TEstoqCfg, "TEstoqCfg"}, {&TDMFilial::TCreCfg, "TCreCfg"},
        {&TDMFilial::TAcesso, "TAcesso"},     {&TDMFilial::TLimitCod, "TLimitCod"},
        {&TDMFilial::TFaturCfg, "TFaturCfg"}, {&TDMFilial::TPedidCfp, "TPedidCfp"},
        {&TDMFilial::TFil, "TFil"},           {&TDMFilial::TContCfg, "TContCfg"},
    };
    for (const auto &[member, name] : members)
        EXPECT_EQ(dm.*member, dm.FindComponent(name)) << name;
    const std::pair<TDataSource * TDMFilial::*, const char *> sources[] = {
        {&TDMFilial::DSFilial, "DSFilial"},     {&TDMFilial::DSEscriCfg, "DSEscriCfg"},
        {&TDMFilial::DSEstoqCfg, "DSEstoqCfg"}, {&TDMFilial::DsCreCfg, "DsCreCfg"},
        {&TDMFilial::DSAcesso, "DSAcesso"},
    };
    for (const auto &[member, name] : sources)
        EXPECT_EQ(dm.*member, dm.FindComponent(name)) << name;
    EXPECT_EQ(dataSources, 5);
    // Ten tables, five data sources and 131 persistent fields make 146. A component that the lists
    // do not mention changes this total, which is how additions are noticed.
    EXPECT_EQ(dm.ComponentCount(), 10 + 5 + 131);
    EXPECT_EQ(dm.Name(), "DMFilial");
}

} // namespace
} // namespace quorin
