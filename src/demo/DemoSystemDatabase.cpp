/*
 * Opens Firebird databases embedded in this process under the settings' database account, runs
 * schema scripts from the SQL folder, and fills a fresh system database. writeSystemDatabase
 * attaches to a file that already has its schema and inserts job levels, operators with their
 * settings rows, one system-ini row, one registry row, eras, a catalogue row per area and a row
 * per member of each combined data set. All of these go into one transaction committed at the end.
 * The folders stored come from the catalogue entries it is given.
 */
#include "demo/DemoSystemDatabase.h"

#include "demo/DemoCombinedDataSet.h"

#include "data/SqlScript.h"
#include "data/firebird/Attachment.h"
#include "data/firebird/Statement.h"
#include "data/firebird/Transaction.h"

#include <fstream>
#include <iterator>
#include <string>

namespace rendo::demo {

namespace fs = std::filesystem;
namespace fb = rendo::firebird;
using settings::ProductConstants;
using settings::ProgramSettings;

namespace {

// Binary mode hands the script's bytes to the SQL runner unchanged, with no line-ending
// translation; a file that cannot be opened becomes a DemoInstallationError.
std::string readScript(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw DemoInstallationError("cannot read the schema script " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

// Every attachment is embedded and uses DefaultDbUser and DefaultDbPassword, so the empty
// templates must belong to that account.
fb::ConnectionParams embedded(const fs::path& file, const ProgramSettings& settings)
{
    fb::ConnectionParams p;
    p.database = file.string();
    p.user = settings.DefaultDbUser;
    p.password = settings.DefaultDbPassword;
    p.embedded = true;
    return p;
}


// Creates `file` (or opens it) and runs the named scripts of the schema folder on it.
void runScripts(const fs::path& file, bool create, const DemoOptions& options, std::initializer_list<const char*> names)
{
    auto db = create ? fb::Attachment::create(embedded(file, options.settings))
                     : fb::Attachment::attach(embedded(file, options.settings));
    // Scripts run in the order given, each read fresh from sqlFolder.
    for (const char* name : names)
        data::RunSqlScript(db, readScript(options.sqlFolder / name));
    db.detach();
}

void writeSystemDatabase(const fs::path& file, const ProgramSettings& settings,
                         const std::vector<CatalogueEntry>& areas, const ProductConstants& constants)
{
    auto db = fb::Attachment::attach(embedded(file, settings));
    fb::Transaction tr(db);

    fb::Statement level(db, tr, "INSERT INTO LEVELNAME(LEVELNO,NAME) VALUES(:LEVELNO,:NAME)");
    for (const auto& l : kDemoJobLevels) {
        level.setInt("LEVELNO", l.level);
        level.setString("NAME", l.name);
        level.execute(tr);
    }

    // DATAPAS and OKINIIRI are fixed in the statement; JIMUSHO follows the office flag, and KANSA
    // is 1 only for operator 10.
    fb::Statement op(db, tr,
                     "INSERT INTO OPERATOR(GROUPID,OPCODE,OPNAME,JOBLEVEL,PASWORD,DATAPAS,JIMUSHO,OKINIIRI,KANSA) "
                     "VALUES(:GROUPID,:OPCODE,:OPNAME,:JOBLEVEL,:PASWORD,'',:JIMUSHO,0,:KANSA)");
    fb::Statement sysdef(db, tr,
                         "INSERT INTO SYSDEF(OPCODE,SANKAKUPLUS,COLHEADERGRADCOLOR1,COLHEADERGRADCOLOR2,"
                         "CLIENTCOLOR2,TOTALCOLOR,ACTIVECOLOR,DICSWITCH,DATADIR) "
                         "VALUES(:OPCODE,1,:GRAD1,:GRAD2,:CLIENTCOLOR2,:TOTALCOLOR,:ACTIVECOLOR,1,:DATADIR)");
    // Every SYSDEF row gets area 1's folder as DATADIR when a company occupies area 1, otherwise
    // an empty string; areas must not be empty, and buildInto passes 120 entries.
    const std::string firstDataSet = areas.front().company ? areas.front().folder.generic_string() : std::string();
    for (const auto& o : kDemoOperators) {
        op.setInt("GROUPID", kDemoGroupId);
        op.setInt("OPCODE", o.number);
        op.setString("OPNAME", o.name);
        op.setInt("JOBLEVEL", o.jobLevel);
        op.setString("PASWORD", o.password);
        op.setInt("JIMUSHO", o.office ? 1 : 0);
        op.setInt("KANSA", o.number == 10 ? 1 : 0);
        op.execute(tr);
        // Operators numbered below 10 (only operator 1 in the table) get an OPERATOR row but no
        // SYSDEF row.
        if (o.number < 10)
            continue;
        // SYSDEF is keyed by operatorKey: operator 10 gives 10000 x 10000 + 10 = 100000010.
        sysdef.setInt("OPCODE", operatorKey(o.number));
        // Both gradient colours are fixed here; the other three colours come from the profile's
        // constants.
        sysdef.setInt("GRAD1", 16777215);
        sysdef.setInt("GRAD2", 12303291);
        sysdef.setInt("CLIENTCOLOR2", constants.Colors.ClientColor2);
        sysdef.setInt("TOTALCOLOR", constants.Colors.TotalColor);
        sysdef.setInt("ACTIVECOLOR", constants.Colors.ActiveColor);
        sysdef.setString("DATADIR", firstDataSet);
        sysdef.execute(tr);
    }

    // Row 20: the all-data switch stays off, so ordinary operators go through
    // the rights check.
    fb::Statement sysini(db, tr, "INSERT INTO SYSTEMINI(REC,RESERVE1) VALUES(:REC,:RESERVE1)");
    sysini.setInt("REC", 20);
    sysini.setInt("RESERVE1", 0);
    sysini.execute(tr);

    fb::Statement sysreg(db, tr, "INSERT INTO SYSREG(OPCODE,SCODE,STYPE,STEXT) VALUES(:OPCODE,:SCODE,:STYPE,:STEXT)");
    // One registry value, for operator 9999 (key 100009999), stored as the text "1".
    sysreg.setInt("OPCODE", operatorKey(9999));
    sysreg.setString("SCODE", "データ破損チェック区");
    sysreg.setString("STYPE", "整数");
    sysreg.setString("STEXT", "1");
    sysreg.execute(tr);

    fb::Statement era(db, tr, "INSERT INTO GENGO(GNAME,GSIGN,STARTDATE,YEAROFFSET) VALUES(:GNAME,:GSIGN,:STARTDATE,:YEAROFFSET)");
    // YEAROFFSET stores the era's start year, the same y used for STARTDATE.
    for (const auto& e : kEras) {
        era.setString("GNAME", e.name);
        era.setString("GSIGN", e.sign);
        era.setDateTime("STARTDATE", ymd(e.y, e.m, e.d));
        era.setInt("YEAROFFSET", e.y);
        era.execute(tr);
    }

    fb::Statement cat(
        db, tr,
        "INSERT INTO DATALIST(REC,GROUPID,PASNAME,ENTTEXT,SHOUGOU,NETDRIVE,DATATYPE,CODETYPE,NENDO,KISHU,KIMATU,"
        "DATALOCK,KYOYULOCK,TANTOU,VER_MAJOR,VER_MINOR1,VER_MINOR2,VER_TEXT,UPDATE_LOCK,GASSAN,DATACODE,"
        "DATA_STATUS,YOBI1,YOBI2,YOBI3) "
        "VALUES(:REC,:GROUPID,:PASNAME,:ENTTEXT,:SHOUGOU,0,:DATATYPE,:CODETYPE,:NENDO,:KISHU,:KIMATU,"
        "0,0,:TANTOU,:VER_MAJOR,:VER_MINOR1,:VER_MINOR2,:VER_TEXT,:UPDATE_LOCK,:GASSAN,:DATACODE,"
        ":DATA_STATUS,'','','')");
    // REC is index + 1, so rows run from 1 to areas.size() in area order; unused areas still get a
    // row with their folder, zero or empty fields and null period dates.
    for (std::size_t i = 0; i < areas.size(); ++i) {
        const auto& a = areas[i];
        const Company* c = a.company;
        cat.setInt("REC", static_cast<std::int64_t>(i) + 1);
        cat.setInt("GROUPID", kDemoGroupId);
        cat.setString("PASNAME", a.folder.generic_string());
        cat.setString("ENTTEXT", c ? c->name : "");
        cat.setString("SHOUGOU", c ? c->t->company : "");
        cat.setInt("DATATYPE", c ? c->t->dataType : 0);
        cat.setInt("CODETYPE", c ? c->t->codeType : 0);
        cat.setInt("NENDO", c ? c->t->term : 0);
        if (c) {
            cat.setDateTime("KISHU", c->first);
            cat.setDateTime("KIMATU", c->last);
        } else {
            cat.setNull("KISHU");
            cat.setNull("KIMATU");
        }
        cat.setInt("TANTOU", c ? c->t->inCharge : 0);
        cat.setInt("VER_MAJOR", c ? c->t->major : 0);
        cat.setInt("VER_MINOR1", c ? c->t->minor1 : 0);
        cat.setInt("VER_MINOR2", c ? c->t->minor2 : 0);
        cat.setString("VER_TEXT", c ? versionName(c->t->major) : "");
        // UPDATE_LOCK, DATA_STATUS and GASSAN are 1 only for an occupied area whose company type
        // is locked, is damaged or has members, respectively.
        cat.setInt("UPDATE_LOCK", c && c->t->locked ? 1 : 0);
        cat.setString("DATACODE", c ? c->code : "");
        cat.setInt("DATA_STATUS", c && c->t->damaged ? 1 : 0);
        cat.setInt("GASSAN", c && c->t->members > 0 ? 1 : 0);
        cat.execute(tr);
    }

    // The members of combined data sets, numbered from 1 in folder order.
    fb::Statement child(
        db, tr,
        "INSERT INTO CHILD_DATALIST(REC,ROWNO,GROUPID,ENTTEXT,SHOUGOU,PASNAME,NETDRIVE,DATATYPE,CODETYPE,NENDO,"
        "KISHU,KIMATU,DATALOCK,TANTOU,VER_MAJOR,VER_MINOR1,VER_MINOR2,VER_TEXT,KYOYULOCK,UPDATE_LOCK,GASSAN,"
        "DATACODE,DATA_STATUS,YOBI1,YOBI2,YOBI3) "
        "VALUES(:REC,:ROWNO,:GROUPID,:ENTTEXT,:SHOUGOU,:PASNAME,0,:DATATYPE,:CODETYPE,:NENDO,:KISHU,:KIMATU,0,"
        ":TANTOU,:VER_MAJOR,:VER_MINOR1,:VER_MINOR2,:VER_TEXT,0,0,10,:DATACODE,0,'','','')");
    // Each member row carries its combined set's catalogue REC and copies that company's values;
    // ROWNO restarts at 1 for each set.
    for (std::size_t i = 0; i < areas.size(); ++i) {
        const Company* c = areas[i].company;
        if (!c)
            continue;
        std::int32_t rowNo = 0;
        for (const fs::path& member : memberFolders(*c, areas[i].folder)) {
            child.setInt("REC", static_cast<std::int64_t>(i) + 1);
            child.setInt("ROWNO", ++rowNo);
            child.setInt("GROUPID", kDemoGroupId);
            // ENTTEXT is a fixed prefix followed by the member folder's own name.
            child.setString("ENTTEXT", "分散データ" + member.filename().string());
            child.setString("SHOUGOU", c->t->company);
            child.setString("PASNAME", member.generic_string());
            child.setInt("DATATYPE", c->t->dataType);
            child.setInt("CODETYPE", c->t->codeType);
            child.setInt("NENDO", c->t->term);
            child.setDateTime("KISHU", c->first);
            child.setDateTime("KIMATU", c->last);
            child.setInt("TANTOU", c->t->inCharge);
            child.setInt("VER_MAJOR", c->t->major);
            child.setInt("VER_MINOR1", c->t->minor1);
            child.setInt("VER_MINOR2", c->t->minor2);
            child.setString("VER_TEXT", versionName(c->t->major));
            child.setString("DATACODE", c->code);
            child.execute(tr);
        }
    }
    tr.commit();
    db.detach();
}


} // namespace rendo::demo
