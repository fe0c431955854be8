#pragma once
// Every user table of a database, row by row as text and sorted, and the
// values of its generators: two databases with the same dump hold the
// same data, whatever their files look like.

#include "data/firebird/Attachment.h"
#include "data/firebird/Cursor.h"
#include "data/firebird/FbError.h"
#include "data/firebird/Statement.h"
#include "data/firebird/Transaction.h"
#include "support/TestDatabases.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace rendo::test {

using TableDump = std::map<std::string, std::vector<std::string>>;

inline std::vector<std::string> names(rendo::firebird::Attachment& db, rendo::firebird::Transaction& tr,
                                      const char* sql)
{
    std::vector<std::string> out;
    rendo::firebird::Statement st(db, tr, sql);
    auto cursor = st.openCursor(tr);
    while (cursor.fetch()) {
        std::string name = cursor.row().asString(std::size_t{0});
        name.erase(name.find_last_not_of(' ') + 1);
        out.push_back(name);
    }
    cursor.close();
    return out;
}

// Text and blobs as their stored bytes, everything else as the row writes it.
inline std::string valueText(const rendo::firebird::Row& row, std::size_t i)
{
    if (row.isNull(i))
        return "<null>";
    try {
        return row.asBytes(i);
    } catch (const rendo::firebird::FbError&) {
        return row.asString(i);
    }
}

// Tables named in `skip` are left out.
inline TableDump dumpDatabase(const std::filesystem::path& file, const std::vector<std::string>& skip = {})
{
    TableDump dump;
    auto db = rendo::firebird::Attachment::attach(embeddedParams(file));
    {
        rendo::firebird::Transaction tr(db);
        for (const std::string& table :
             names(db, tr,
                   "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS "
                   "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL")) {
            if (std::find(skip.begin(), skip.end(), table) != skip.end())
                continue;
            std::vector<std::string>& rows = dump[table];
            rendo::firebird::Statement st(db, tr, "SELECT * FROM " + table);
            auto cursor = st.openCursor(tr);
            while (cursor.fetch()) {
                const auto& row = cursor.row();
                std::string text;
                for (std::size_t i = 0; i < row.size(); ++i)
                    text += row.name(i) + "=" + valueText(row, i) + "|";
                rows.push_back(text);
            }
            cursor.close();
            std::sort(rows.begin(), rows.end());
        }
        for (const std::string& generator :
             names(db, tr, "SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0")) {
            rendo::firebird::Statement st(db, tr, "SELECT GEN_ID(" + generator + ", 0) FROM RDB$DATABASE");
            auto cursor = st.openCursor(tr);
            if (cursor.fetch())
                dump["generator " + generator].push_back(cursor.row().asString(std::size_t{0}));
            cursor.close();
        }
        tr.commit();
    }
    db.detach();
    return dump;
}

} // namespace rendo::test
