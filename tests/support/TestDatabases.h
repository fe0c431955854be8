#pragma once
// Real databases for tests: made from the schema scripts with the embedded
// engine in a temporary folder, dropped with it.

#include "data/SqlScript.h"
#include "data/firebird/Attachment.h"
#include "data/firebird/Statement.h"
#include "data/firebird/Transaction.h"
#include "support/TempFolder.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

namespace rendo::test {

inline std::string sqlScript(const std::string& name)
{
    return readBytes(std::filesystem::path(RENDO_SQL_DIR) / name);
}

inline rendo::firebird::ConnectionParams embeddedParams(const std::filesystem::path& file)
{
    rendo::firebird::ConnectionParams p;
    p.database = file.string();
    p.user = "SYSDBA";
    p.password = "unused-by-the-embedded-engine";
    p.embedded = true;
    return p;
}

// Creates `file` with the given scripts applied and closes it again. Each
// schema is built once per build tree and copied: building one takes far
// longer than copying it, and every test runs in a process of its own.
inline void createDatabase(const std::filesystem::path& file, std::initializer_list<const char*> scripts)
{
    std::string all;
    std::string key;
    for (const char* script : scripts) {
        all += sqlScript(script);
        key += std::string(key.empty() ? "" : "+") + script;
    }
    const auto templates = std::filesystem::path(RENDO_TEST_TEMPLATES);
    const auto cached = templates / (key + "-" + std::to_string(std::hash<std::string>{}(all)) + ".fdb");
    if (!std::filesystem::exists(cached)) {
        std::filesystem::create_directories(templates);
        const auto building = templates / (key + "." + std::to_string(::getpid()) + ".tmp");
        std::filesystem::remove(building);
        auto db = rendo::firebird::Attachment::create(embeddedParams(building));
        for (const char* script : scripts)
            rendo::data::RunSqlScript(db, sqlScript(script));
        db.detach();
        std::filesystem::rename(building, cached);
    }
    std::filesystem::create_directories(file.parent_path());
    std::filesystem::copy_file(cached, file, std::filesystem::copy_options::overwrite_existing);
}

inline void createSystemDatabase(const std::filesystem::path& file)
{
    createDatabase(file, {"draccdef.sql"});
}

// A data set database of the current schema; `newer` adds the columns
// that only newer data sets have.
inline void createDataSetDatabase(const std::filesystem::path& file, bool newer = true)
{
    if (newer)
        createDatabase(file, {"dracc.sql", "dracc-newer-columns.sql"});
    else
        createDatabase(file, {"dracc.sql"});
}

// Runs one statement on a database file and commits.
inline void executeSql(const std::filesystem::path& file, const std::string& sql)
{
    auto db = rendo::firebird::Attachment::attach(embeddedParams(file));
    {
        rendo::firebird::Transaction tr(db);
        rendo::firebird::Statement(db, tr, sql).execute(tr);
        tr.commit();
    }
    db.detach();
}

// The first column of every row of a query, as text, joined by `separator`.
inline std::string queryColumn(const std::filesystem::path& file, const std::string& sql,
                               const std::string& separator = ",")
{
    auto db = rendo::firebird::Attachment::attach(embeddedParams(file));
    std::string all;
    {
        rendo::firebird::Transaction tr(db);
        rendo::firebird::Statement st(db, tr, sql);
        auto cursor = st.openCursor(tr);
        bool first = true;
        while (cursor.fetch()) {
            all += (first ? "" : separator) + cursor.row().asString(std::size_t{0});
            first = false;
        }
        cursor.close();
        tr.commit();
    }
    db.detach();
    return all;
}

// The first column of the first row as text; "" when there is no row.
inline std::string queryText(const std::filesystem::path& file, const std::string& sql)
{
    auto db = rendo::firebird::Attachment::attach(embeddedParams(file));
    std::string value;
    {
        rendo::firebird::Transaction tr(db);
        rendo::firebird::Statement st(db, tr, sql);
        auto cursor = st.openCursor(tr);
        if (cursor.fetch())
            value = cursor.row().asString(std::size_t{0});
        cursor.close();
        tr.commit();
    }
    db.detach();
    return value;
}

// The first column of the first row as a number; -1 when there is no row.
inline std::int64_t queryInt(const std::filesystem::path& file, const std::string& sql)
{
    auto db = rendo::firebird::Attachment::attach(embeddedParams(file));
    std::int64_t value = -1;
    {
        rendo::firebird::Transaction tr(db);
        rendo::firebird::Statement st(db, tr, sql);
        auto cursor = st.openCursor(tr);
        if (cursor.fetch())
            value = cursor.row().asInt64(std::size_t{0});
        cursor.close();
        tr.commit();
    }
    db.detach();
    return value;
}

} // namespace rendo::test
