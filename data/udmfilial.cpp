/*
 * Builds a data module of tables, data sources and persistent fields from three constant arrays,
 * so a change to the schema is mostly a change to a row. The constructor walks the arrays in a
 * fixed order, because sources point at tables, master links point at sources, and fields find
 * their table by component name. After a post on three of the tables, a handler asks the database
 * engine to flush that table. Those handlers reach the table through the global DMFilial, not
 * through the instance that received the event.
 */
#include "data/udmfilial.h"

#include "platform/db/blobfield.h"
#include "platform/db/booleanfield.h"
#include "platform/db/datefield.h"
#include "platform/db/floatfield.h"
#include "platform/db/smallintfield.h"
#include "platform/db/stringfield.h"

#include <memory>

namespace quorin {

// The constructor does not set this pointer; whoever creates the module has to. While it is null
// the after-post handlers do nothing, so posts go through without the explicit flush.
TDMFilial *DMFilial = nullptr;

namespace {

// Each value selects one branch of makeField. ParadoxOle has no field class of its own: it becomes
// a TBlobField whose blob type is set to ftParadoxOle. A new value needs a branch there, since
// without one the field pointer stays null and is then dereferenced.
enum class FieldKind { Integer, Smallint, String, Float, Date, Boolean, ParadoxOle };

// One persistent field: its table component, FieldName, class, Size (0: the
// class's default) and, for floats, the DisplayFormat and EditFormat mask.
struct FieldDecl {
    // This is the component name, such as TEstoqCfg, not the file name Estoqcfg.DB. It must match
    // a TableDecl::name exactly as written there, because the constructor looks the table up by
    // it, and it also prefixes the field's own component name.
    const char *table;
    // Unique only within one table: Filial and UltimaNota, for instance, are declared for more
    // than one.
    const char *fieldName;
    FieldKind kind;
    int size;
    // Read only for Float entries, where one mask serves both display and editing; a mask on
    // another kind would have no effect. Null leaves the field's own formats untouched.
    const char *format;
};

// The persistent fields, in data-set order per table.
constexpr FieldDecl fieldDecls[] = {
    {"TFilial", "Filial", FieldKind::Integer, 0, nullptr},
    {"TFilial", "FATMODNF", FieldKind::Smallint, 0, nullptr},
    {"TFilial", "NOME", FieldKind::String, 40, nullptr},
    {"TFilial", "FIL_ENDERE", FieldKind::String, 40, nullptr},
    {"TFilial", "FIL_NUMERO", FieldKind::Smallint, 0, nullptr},
    {"TFilial", "FIL_COMPLE", FieldKind::String, 0, nullptr},
    {"TFilial", "FIL_CIDADE", FieldKind::String, 0, nullptr},
    {"TFilial", "FIL_BAIRRO", FieldKind::String, 17, nullptr},
    {"TFilial", "FIL_ESTADO", FieldKind::String, 2, nullptr},
    {"TFilial", "FIL_CEP", FieldKind::String, 8, nullptr},
    {"TFilial", "FIL_FONE", FieldKind::String, 11, nullptr},
    {"TFilial", "FIL_FAX", FieldKind::String, 11, nullptr},
    {"TFilial", "PERCENT_L2", FieldKind::Float, 0, nullptr},
    {"TFilial", "PERCENT_L3", FieldKind::Float, 0, nullptr},
    {"TFilial", "PERCENT_L4", FieldKind::Float, 0, nullptr},
    {"TFilial", "PERCENT_L5", FieldKind::Float, 0, nullptr},
    {"TFilial", "PERCENT_L6", FieldKind::Float, 0, nullptr},
    {"TFilial", "COMIS_PVE", FieldKind::String, 1, nullptr},
    {"TFilial", "CGC", FieldKind::String, 18, nullptr},
    {"TFilial", "INSCEST", FieldKind::String, 16, nullptr},
    {"TFilial", "INSCMUN", FieldKind::String, 16, nullptr},
    {"TFilial", "PERCL1SCDE", FieldKind::Float, 0, nullptr},
    {"TFilial", "PERCL2SCDE", FieldKind::Float, 0, nullptr},
    {"TFilial", "PERCL1SCFE", FieldKind::Float, 0, nullptr},
    {"TFilial", "PERCL2SCFE", FieldKind::Float, 0, nullptr},
    {"TFilial", "TIPO_DUPL", FieldKind::String, 10, nullptr},
    {"TFilial", "FATMODDPL", FieldKind::Smallint, 0, nullptr},
    {"TFilial", "FATMODBLOQ", FieldKind::Smallint, 0, nullptr},
    {"TFilial", "FATQTITNF", FieldKind::Smallint, 0, nullptr},
    {"TFilial", "FATTAM_OBS", FieldKind::Smallint, 0, nullptr},
    {"TFilial", "FATLIMCRED", FieldKind::String, 1, nullptr},
    {"TFilial", "FATDESCPRO", FieldKind::String, 1, nullptr},
    {"TFilial", "FATPRECOCL", FieldKind::String, 1, nullptr},
    {"TFilial", "FATCODREFE", FieldKind::String, 1, nullptr},
    {"TFilial", "FATHISTEST", FieldKind::Smallint, 0, nullptr},
    {"TFilial", "FATNATOPER", FieldKind::String, 2, nullptr},
    {"TFilial", "FATVDACUST", FieldKind::String, 1, nullptr},
    {"TFilial", "FATDIASATR", FieldKind::String, 1, nullptr},
    {"TFilial", "FATOBSCOMP", FieldKind::Smallint, 0, nullptr},
    {"TFilial", "MAOOBRA", FieldKind::String, 1, nullptr},
    {"TFilial", "USATAMANHO", FieldKind::String, 1, nullptr},
    {"TFilial", "USAMETRCUB", FieldKind::String, 1, nullptr},
    {"TFilial", "BLOQSLDNEG", FieldKind::String, 1, nullptr},
    {"TFilial", "PERC_ISSQN", FieldKind::Float, 0, "#0.00"},
    {"TFilial", "USA3NOMENF", FieldKind::String, 1, nullptr},
    {"TFilial", "USAPETICAO", FieldKind::String, 1, nullptr},
    {"TFilial", "USAOS", FieldKind::String, 1, nullptr},
    {"TFilial", "DIRCOBOL", FieldKind::String, 40, nullptr},
    {"TFilial", "INSCSCI", FieldKind::String, 11, nullptr},
    {"TFilial", "DIREMP1", FieldKind::String, 30, nullptr},
    {"TFilial", "DIREMP2", FieldKind::String, 30, nullptr},
    {"TFilial", "DIREMP3", FieldKind::String, 30, nullptr},
    {"TFilial", "MCRE", FieldKind::String, 10, nullptr},
    {"TFilial", "MFAT", FieldKind::String, 10, nullptr},
    {"TFilial", "MEST", FieldKind::String, 10, nullptr},
    {"TFilial", "MESC", FieldKind::String, 10, nullptr},
    {"TFilial", "MPDCP", FieldKind::String, 10, nullptr},
    {"TFilial", "MFOL", FieldKind::String, 10, nullptr},
    {"TFilial", "MCON", FieldKind::String, 10, nullptr},
    {"TFilial", "MPCP", FieldKind::String, 10, nullptr},
    {"TFilial", "PERTRIBFRE", FieldKind::Float, 0, nullptr},
    {"TFilial", "MODFICHTEC", FieldKind::Smallint, 0, nullptr},
    {"TFilial", "MODORDSERV", FieldKind::Smallint, 0, nullptr},
    {"TFilial", "OBSERVPROD", FieldKind::String, 1, nullptr},
    {"TFilial", "DADOSPESSO", FieldKind::String, 1, nullptr},
    {"TFilial", "TIPODESCIT", FieldKind::String, 1, nullptr},
    {"TFilial", "TIPOTRIBUT", FieldKind::String, 2, nullptr},
    {"TFilial", "DATAPROCES", FieldKind::Date, 0, nullptr},
    {"TFilial", "VELPORTSER", FieldKind::Float, 0, nullptr},
    {"TFilial", "UltimaNota", FieldKind::Integer, 0, nullptr},
    {"TFilial", "UltOrdComp", FieldKind::Integer, 0, nullptr},
    {"TFilial", "UltOrdServ", FieldKind::Integer, 0, nullptr},
    {"TFilial", "TDoc_Cod", FieldKind::Integer, 0, nullptr},
    {"TFilial", "Cod_Histo", FieldKind::Smallint, 0, nullptr},
    {"TFilial", "Reduzido", FieldKind::Smallint, 0, nullptr},
    {"TFilial", "Cod_CCusto", FieldKind::Smallint, 0, nullptr},
    {"TFilial", "UltimCupom", FieldKind::Integer, 0, nullptr},
    {"TFilial", "NumLotePcp", FieldKind::Smallint, 0, nullptr},
    {"TFilial", "UltPedido", FieldKind::Integer, 0, nullptr},
    {"TFilial", "Est_Hist", FieldKind::Smallint, 0, nullptr},
    {"TFilial", "PortaEcf", FieldKind::String, 5, nullptr},
    {"TFilial", "ModeloEcf", FieldKind::String, 10, nullptr},
    {"TFilial", "Fantasia1", FieldKind::String, 10, nullptr},
    {"TFilial", "Fantasia2", FieldKind::String, 15, nullptr},
    {"TFilial", "PrecoAB", FieldKind::Float, 0, nullptr},
    {"TFilial", "Cod_Deposi", FieldKind::Integer, 0, nullptr},
    {"TFilial", "Base", FieldKind::Date, 0, nullptr},
    {"TFilial", "Nro_Autent", FieldKind::Integer, 0, nullptr},
    {"TFilial", "Troca_Merc", FieldKind::String, 1, nullptr},
    {"TFilial", "Email", FieldKind::String, 50, nullptr},
    {"TFilial", "Perc_MP135", FieldKind::Float, 0, "#0.00"},
    {"TFilial", "TermServ", FieldKind::Boolean, 0, nullptr},
    {"TFilial", "Banco", FieldKind::String, 25, nullptr},
    {"TFilial", "Agencia", FieldKind::String, 25, nullptr},
    {"TFilial", "Conta", FieldKind::String, 10, nullptr},
    {"TFilial", "Simples", FieldKind::Boolean, 0, nullptr},
    {"TFilial", "ModeloNF", FieldKind::Smallint, 0, nullptr},
    {"TFilial", "FechaCaixa", FieldKind::Boolean, 0, nullptr},
    {"TFilial", "Cod_Rural", FieldKind::Integer, 0, nullptr},
    {"TFilial", "CodMunicipio", FieldKind::String, 7, nullptr},
    {"TFilial", "PercIcmsSimples", FieldKind::Float, 0, "#0.00000"},
    {"TFilial", "Cod_CNAE", FieldKind::String, 7, nullptr},
    {"TFilial", "Logomarca", FieldKind::ParadoxOle, 240, nullptr},
    {"TEstoqCfg", "Filial", FieldKind::Smallint, 0, nullptr},
    {"TEstoqCfg", "CRECOB", FieldKind::String, 1, nullptr},
    {"TEstoqCfg", "CONTABIL", FieldKind::String, 1, nullptr},
    {"TEstoqCfg", "Data", FieldKind::Date, 0, nullptr},
    {"TEstoqCfg", "UltimaNota", FieldKind::Integer, 0, nullptr},
    {"TEstoqCfg", "Perc_MP135", FieldKind::Float, 0, nullptr},
    {"TLimitCod", "Filial", FieldKind::Smallint, 0, nullptr},
    {"TLimitCod", "Cod_IniCli", FieldKind::Integer, 0, nullptr},
    {"TLimitCod", "Cod_FimCli", FieldKind::Integer, 0, nullptr},
    {"TLimitCod", "UltCod_Cli", FieldKind::Integer, 0, nullptr},
    {"TLimitCod", "Cod_IniVen", FieldKind::Integer, 0, nullptr},
    {"TLimitCod", "Cod_FimVen", FieldKind::Integer, 0, nullptr},
    {"TLimitCod", "UltCod_Ven", FieldKind::Integer, 0, nullptr},
    {"TLimitCod", "Cod_IniFor", FieldKind::Integer, 0, nullptr},
    {"TLimitCod", "Cod_FimFor", FieldKind::Integer, 0, nullptr},
    {"TLimitCod", "UltCod_For", FieldKind::Integer, 0, nullptr},
    {"TLimitCod", "Cod_IniBan", FieldKind::Integer, 0, nullptr},
    {"TLimitCod", "Cod_FimBan", FieldKind::Integer, 0, nullptr},
    {"TLimitCod", "UltCod_Ban", FieldKind::Integer, 0, nullptr},
    {"TLimitCod", "Cod_IniTra", FieldKind::Integer, 0, nullptr},
    {"TLimitCod", "Cod_FimTra", FieldKind::Integer, 0, nullptr},
    {"TLimitCod", "UltCod_Tra", FieldKind::Integer, 0, nullptr},
    {"TLimitCod", "Cod_IniOut", FieldKind::Integer, 0, nullptr},
    {"TLimitCod", "Cod_FimOut", FieldKind::Integer, 0, nullptr},
    {"TLimitCod", "UltCod_Out", FieldKind::Integer, 0, nullptr},
    {"TLimitCod", "Cod_IniDiv", FieldKind::Integer, 0, nullptr},
    {"TLimitCod", "Cod_FimDiv", FieldKind::Integer, 0, nullptr},
    {"TLimitCod", "UltCod_Div", FieldKind::Integer, 0, nullptr},
};

// One table component and its wiring. Pointers to members let the constructor fill the module's
// public members and connect them in loops, without naming each one in code.
struct TableDecl {
    TTable *TDMFilial::*member;
    const char *name;
    const char *tableName;
    // Handed to setDatabaseName as written; the rows use both the MORVEL and Morvel spellings.
    const char *alias;
    const char *indexFieldNames;
    // The data source whose current record this table follows, or null for a table that stands
    // alone.
    TDataSource *TDMFilial::*masterSource;
    // Used only when masterSource is set. In the linked rows it names the same column as
    // indexFieldNames, Filial, so the detail's index matches the master's value.
    const char *masterFields;
    // Null means no handler is installed, as for TCreCfg, which is linked to a master but is not
    // flushed explicitly after a post.
    void (TDMFilial::*afterPost)(TDataSet *);
};

// TFilial and TFil are two components on the same Filial.DB. TFilial is the master behind
// DSFilial, and TFil is a detail of it, linked on Filial like the three configuration tables
// TEscriCfg, TEstoqCfg and TCreCfg. Row order does not matter for these links, as they are made
// only after every table and source exists.
constexpr TableDecl tableDecls[] = {
    {&TDMFilial::TFilial, "TFilial", "Filial.DB", "MORVEL", "", nullptr, "",
     &TDMFilial::TFilialAfterPost},
    {&TDMFilial::TEscriCfg, "TEscriCfg", "Escricfg.DB", "Morvel", "Filial", &TDMFilial::DSFilial,
     "Filial", &TDMFilial::TEscriCfgAfterPost},
    {&TDMFilial::TEstoqCfg, "TEstoqCfg", "Estoqcfg.DB", "Morvel", "Filial", &TDMFilial::DSFilial,
     "Filial", &TDMFilial::TEstoqCfgAfterPost},
    {&TDMFilial::TCreCfg, "TCreCfg", "CRECFG.DB", "Morvel", "Filial", &TDMFilial::DSFilial,
     "Filial", nullptr},
    {&TDMFilial::TAcesso, "TAcesso", "Acesso.db", "Morvel", "", nullptr, "", nullptr},
    {&TDMFilial::TLimitCod, "TLimitCod", "LIMITCOD.DB", "MORVEL", "", nullptr, "", nullptr},
    {&TDMFilial::TFaturCfg, "TFaturCfg", "FATURCFG.DB", "Morvel", "", nullptr, "", nullptr},
    {&TDMFilial::TPedidCfp, "TPedidCfp", "PEDIDCFG.DB", "Morvel", "", nullptr, "", nullptr},
    {&TDMFilial::TFil, "TFil", "Filial.DB", "MORVEL", "Filial", &TDMFilial::DSFilial, "Filial",
     nullptr},
    {&TDMFilial::TContCfg, "TContCfg", "CONTCFG.DB", "MORVEL", "", nullptr, "", nullptr},
};

// One data source and the table it exposes, both given as pointers to members of the module.
struct SourceDecl {
    TDataSource *TDMFilial::*member;
    const char *name;
    // Dereferenced while the sources are being built, so it must name a member that a tableDecls
    // row has already filled.
    TTable *TDMFilial::*dataSet;
};

// Of these, only DSFilial is used as a master source by tableDecls; removing it would break the
// four linked tables.
constexpr SourceDecl sourceDecls[] = {
    {&TDMFilial::DSFilial, "DSFilial", &TDMFilial::TFilial},
    {&TDMFilial::DSEscriCfg, "DSEscriCfg", &TDMFilial::TEscriCfg},
    {&TDMFilial::DSEstoqCfg, "DSEstoqCfg", &TDMFilial::TEstoqCfg},
    {&TDMFilial::DsCreCfg, "DsCreCfg", &TDMFilial::TCreCfg},
    {&TDMFilial::DSAcesso, "DSAcesso", &TDMFilial::TAcesso},
};

// Creates the field object for one declaration and gives it its names, size and format. The result
// belongs to `owner` and is not yet attached to a data set; the constructor does that, since it
// can look the table up.
TField *makeField(TComponent *owner, const FieldDecl &decl) {
    TField *field = nullptr;
    switch (decl.kind) {
    case FieldKind::Integer:
        field = new TIntegerField(owner);
        break;
    case FieldKind::Smallint:
        field = new TSmallintField(owner);
        break;
    case FieldKind::String:
        field = new TStringField(owner);
        break;
    case FieldKind::Float: {
        // Kept as the concrete type until the masks are set, then stored in the common base
        // pointer. PERC_ISSQN, for example, gets "#0.00" for both masks, while PERCENT_L2 has none
        // and skips the calls.
        auto *floatField = new TFloatField(owner);
        if (decl.format) {
            floatField->setDisplayFormat(decl.format);
            floatField->setEditFormat(decl.format);
        }
        field = floatField;
        break;
    }
    case FieldKind::Date:
        field = new TDateField(owner);
        break;
    case FieldKind::Boolean:
        field = new TBooleanField(owner);
        break;
    case FieldKind::ParadoxOle: {
        auto *blobField = new TBlobField(owner);
        // Set through the concrete type before the pointer is widened to TField.
        blobField->setBlobType(ftParadoxOle);
        field = blobField;
        break;
    }
    }
    // A zero must not reach setSize, because here it means "keep the default": FIL_COMPLE is a
    // String with size 0 and is left alone, while NOME is set to 40. The test covers all kinds, so
    // the blob Logomarca gets its 240 here too.
    if (decl.size > 0)
        field->setSize(decl.size);
    field->setFieldName(decl.fieldName);
    // Table and field names joined without a separator: UltimaNota becomes TFilialUltimaNota in
    // one table and TEstoqCfgUltimaNota in the other. The prefix keeps the two apart among the
    // module's components, and field() searches by this full name.
    field->setName(std::string(decl.table) + decl.fieldName);
    return field;
}

// Has the engine write the table's pending changes to disk; the result is
// not examined.
void flushCursor(TTable *table) {
    // A flush needs both an engine and a cursor handle, so a table that lacks either is skipped
    // quietly, as is a null pointer.
    if (table && table->Engine() && table->Handle())
        static_cast<void>(table->Engine()->flush(table->Handle()));
}

} // namespace

// Works in four passes: create tables, create sources, link details to masters and install
// handlers, then create fields. Tables and sources refer to each other, so the links need a pass
// of their own once both sets exist. No table is opened here.
TDMFilial::TDMFilial(TComponent *owner) : TDataModule(owner) {
    setName("DMFilial");
    // The components are owned by the module (TComponent) from their creation.
    for (const TableDecl &decl : tableDecls) {
        auto *table = new TTable(this);
        // The field pass finds the table by this name, so it has to be set before then and agree
        // with FieldDecl::table.
        table->setName(decl.name);
        table->setDatabaseName(decl.alias);
        table->setTableName(decl.tableName);
        table->setIndexFieldNames(decl.indexFieldNames);
        // Fills the public member that the source pass and the after-post handlers read.
        this->*decl.member = table;
    }
    for (const SourceDecl &decl : sourceDecls) {
        auto *source = new TDataSource(this);
        source->setName(decl.name);
        // Reads the table member stored by the loop above; run earlier, it would not yet hold the
        // new table.
        source->setDataSet(this->*decl.dataSet);
        this->*decl.member = source;
    }
    for (const TableDecl &decl : tableDecls) {
        TTable *table = this->*decl.member;
        // Tables without a master skip both calls. For TEstoqCfg the link goes through DSFilial to
        // TFilial, matched on Filial.
        if (decl.masterSource) {
            table->setMasterSource(this->*decl.masterSource);
            table->setMasterFields(decl.masterFields);
        }
        // The lambda copies the member pointer and captures `this`, so the handler is tied to this
        // module and must not be called after the module is gone.
        if (decl.afterPost)
            table->setAfterPost(
                [this, handler = decl.afterPost](TDataSet *dataSet) { (this->*handler)(dataSet); });
    }
    // Fields are attached in array order, so moving a row changes the order in which its table
    // receives them. Only TFilial, TEstoqCfg and TLimitCod have rows; the other tables get no
    // field objects from this constructor.
    for (const FieldDecl &decl : fieldDecls) {
        TField *field = makeField(this, decl);
        // The lookup covers the module's own components. If the name belongs to something that is
        // not a data set, the cast gives null and the field is left without a table.
        field->setDataSet(dynamic_cast<TDataSet *>(FindComponent(decl.table)));
    }
}

// Expects the full component name built by makeField, such as "TFilialCGC", not the bare column
// name "CGC". A name that belongs to another kind of component, such as "TFilial" itself, gives
// null, so callers should check the result.
TField *TDMFilial::field(std::string_view name) const {
    return dynamic_cast<TField *>(FindComponent(name));
}

// Ignores the data set it is passed and flushes the TFilial of the global module. With DMFilial
// still null, the record is posted but no flush is requested.
void TDMFilial::TFilialAfterPost(TDataSet *) {
    if (DMFilial)
        flushCursor(DMFilial->TFilial);
}

// Same pattern for TEscriCfg; tableDecls connects it to that table's after-post event.
void TDMFilial::TEscriCfgAfterPost(TDataSet *) {
    if (DMFilial)
        flushCursor(DMFilial->TEscriCfg);
}

// Same pattern for TEstoqCfg. A further table needs its own handler and an entry in its tableDecls
// row.
void TDMFilial::TEstoqCfgAfterPost(TDataSet *) {
    if (DMFilial)
        flushCursor(DMFilial->TEstoqCfg);
}

} // namespace quorin
