#include "data/DataInfomation.h"

#include "data/SitenList.h"
#include "data/firebird/FbError.h"
#include "platform/AsciiCase.h"
#include "platform/Sjis.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

namespace rendo::data {

namespace {

constexpr const char* kMsgInfoRec = "基本情報の取得に失敗しました。\r(iniファイル)";
constexpr const char* kMsgUpdate = "データ情報の更新に失敗しました。";
constexpr const char* kMsgLockInfo = "ロック情報の取得に失敗しました。";
constexpr const char* kMsgUseData = "データ使用権限の問い合わせに失敗しました。";
constexpr const char* kMsgNoRights =
    "このデータを扱う権限がありません。\r\r権限を付与するには、管理者でログインし「オペレータ登録」より"
    "[選択中のデータを処理します]にチェックを入れて下さい。";
constexpr const char* kMsgIniWrite = "データ情報ファイルの書き込みに失敗しました。";

constexpr const char* kMsgFolderNotCreated = "\"%s\"の作成に失敗しました。";
constexpr const char* kMsgShareAreaRecreated =
    "共有サーバー上のデータ領域が削除された可能性があります。\r現在の領域設定情報でデータ領域を作成します。";

// STATUS of a copy while files are being copied into it.
constexpr int kDataStatusPasting = 7;

constexpr long kFbDynamicSqlError = 335544569;
constexpr std::size_t kDisplayNameBytes = 40;
constexpr std::string_view kFullWidthBlank = "\u3000";

bool isSjisLeadByte(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

std::string dateText(DateTime date)
{
    if (date.isNull())
        return {};
    const YearMonthDay d = date.ymd();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", d.year, d.month, d.day);
    return buf;
}

std::int64_t readInt64(const platform::IniFile& ini, const char* section, const char* key, std::int64_t fallback)
{
    const std::string text = ini.readString(section, key);
    std::string_view v = text;
    if (v.starts_with('+'))
        v.remove_prefix(1);
    std::int64_t n = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    return ec == std::errc() && end != v.data() ? n : fallback;
}

std::int32_t readInt32(const platform::IniFile& ini, const char* section, const char* key, std::int32_t fallback)
{
    const std::int64_t n = readInt64(ini, section, key, fallback);
    return n >= INT32_MIN && n <= INT32_MAX ? static_cast<std::int32_t>(n) : fallback;
}

std::uint8_t readByte(const platform::IniFile& ini, const char* section, const char* key, std::uint8_t fallback)
{
    const std::int64_t n = readInt64(ini, section, key, fallback);
    return n >= 0 && n <= 255 ? static_cast<std::uint8_t>(n) : fallback;
}

// "a.b.c" into the three version numbers; missing parts stay 0.
void splitVersion(const std::string& text, TDataInfomationRec& rec)
{
    std::int32_t* parts[] = {&rec.VerMajor, &rec.VerMinor1, &rec.VerMinor2};
    std::size_t pos = 0;
    for (std::int32_t* part : parts) {
        const std::size_t end = std::min(text.find('.', pos), text.size());
        std::int32_t n = 0;
        std::from_chars(text.data() + pos, text.data() + end, n);
        *part = n;
        if (end >= text.size())
            break;
        pos = end + 1;
    }
}

void writeNumber(platform::IniFile& ini, const char* section, const char* key, std::int64_t value)
{
    ini.writeString(section, key, std::to_string(value));
}

void writeStatusSection(platform::IniFile& ini, const TDataInfomationRec& rec)
{
    const char* s = kSectionDataStatus;
    writeNumber(ini, s, "STATUS", rec.Status);
    if (rec.OpCode != 0) {
        writeNumber(ini, s, "OPCODE", rec.OpCode);
        ini.writeString(s, "OPERATOR", rec.Operator);
    } else {
        ini.deleteKey(s, "OPCODE");
        ini.deleteKey(s, "OPERATOR");
    }
    writeNumber(ini, s, "SHARE_STATUS", rec.ShareStatus);
    if (rec.ShareOpCode != 0) {
        writeNumber(ini, s, "SHARE_OPCODE", rec.ShareOpCode);
        ini.writeString(s, "SHARE_OPERATOR", rec.ShareOperator);
    } else {
        ini.deleteKey(s, "SHARE_OPCODE");
        ini.deleteKey(s, "SHARE_OPERATOR");
    }
    writeNumber(ini, s, "UPDATE_LOCK", rec.UpdateLock);
}

void writeInfoSection(platform::IniFile& ini, const TDataInfomationRec& rec)
{
    const char* s = kSectionDataInfo;
    ini.writeString(s, "DATALISTNAME", rec.DataListName);
    ini.writeString(s, "CODE", rec.Code);
    writeNumber(ini, s, "DATAKBN", rec.DataKbn);
    writeNumber(ini, s, "CODEKBN", rec.CodeKbn);
    ini.writeString(s, "SHOUGOU", rec.Shougou);
    ini.writeString(s, "KANA", rec.Kana);
    writeNumber(ini, s, "NENDO", rec.Nendo);
    ini.writeString(s, "KISHU", rec.Kishu);
    ini.writeString(s, "KIMATU", rec.Kimatu);
    writeNumber(ini, s, "TANTO", rec.Tanto);
    writeNumber(ini, s, "SITEN", rec.Siten);
    writeNumber(ini, s, "SITENCNT", rec.SitenCnt);
    writeNumber(ini, s, "BUMON", rec.Bumon);
    writeNumber(ini, s, "BUMONCNT", rec.BumonCnt);
    writeNumber(ini, s, "SIWAKE", rec.Siwake);
    writeNumber(ini, s, "TOTALSIWAKE", rec.TotalSiwake);
    ini.writeString(s, "VERSION1",
                    std::to_string(rec.VerMajor) + "." + std::to_string(rec.VerMinor1) + "." +
                        std::to_string(rec.VerMinor2));
    ini.writeString(s, "VERSION2", rec.VersionName);
    writeNumber(ini, s, "GASSANKBN", rec.GassanKbn);
}

TDataInfomationRec readRecord(const platform::IniFile& ini)
{
    TDataInfomationRec rec;
    const char* s = kSectionDataStatus;
    rec.Status = readByte(ini, s, "STATUS", kDataStatusFree);
    rec.OpCode = readInt32(ini, s, "OPCODE", 0);
    rec.Operator = ini.readString(s, "OPERATOR");
    rec.ShareStatus = readByte(ini, s, "SHARE_STATUS", kShareStatusNone);
    rec.ShareOpCode = readInt32(ini, s, "SHARE_OPCODE", 0);
    rec.ShareOperator = ini.readString(s, "SHARE_OPERATOR");
    rec.UpdateLock = readInt32(ini, s, "UPDATE_LOCK", 0);
    s = kSectionDataInfo;
    rec.DataListName = ini.readString(s, "DATALISTNAME");
    rec.Code = ini.readString(s, "CODE");
    rec.DataKbn = readInt32(ini, s, "DATAKBN", 0);
    rec.CodeKbn = readInt32(ini, s, "CODEKBN", 0);
    rec.Shougou = ini.readString(s, "SHOUGOU");
    rec.Kana = ini.readString(s, "KANA");
    rec.Nendo = readInt32(ini, s, "NENDO", 1);
    rec.Kishu = ini.readString(s, "KISHU");
    rec.Kimatu = ini.readString(s, "KIMATU");
    rec.Tanto = readInt32(ini, s, "TANTO", 0);
    rec.Siten = readInt32(ini, s, "SITEN", 0);
    rec.SitenCnt = readInt64(ini, s, "SITENCNT", 0);
    rec.Bumon = readInt32(ini, s, "BUMON", 0);
    rec.BumonCnt = readInt64(ini, s, "BUMONCNT", 0);
    rec.Siwake = readInt64(ini, s, "SIWAKE", 0);
    rec.TotalSiwake = readInt64(ini, s, "TOTALSIWAKE", 0);
    splitVersion(ini.readString(s, "VERSION1"), rec);
    rec.VersionName = ini.readString(s, "VERSION2");
    rec.GassanKbn = readInt32(ini, s, "GASSANKBN", 0);
    if (rec.DataListName.empty())
        rec.DataListName = rec.Shougou;
    return rec;
}

// The folder as the catalogue keeps it: "/" separators, no trailing one.
std::string catalogueFolder(const std::filesystem::path& folder)
{
    std::string s = folder.generic_string();
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

std::int64_t countRows(TDM& dm, const char* sql)
{
    Query q(dm.IBDatabaseDAT, dm.IBTransactionDAT);
    q.SQL = {sql};
    q.Open();
    return q.Eof() ? 0 : q.Fields().asInt64(0);
}

} // namespace

std::string CutToSjisBytes(std::string_view utf8, std::size_t maxBytes)
{
    const std::string sjis = platform::utf8ToSjis(utf8);
    std::size_t end = 0;
    while (end < sjis.size()) {
        const std::size_t width = isSjisLeadByte(static_cast<unsigned char>(sjis[end])) ? 2 : 1;
        if (end + width > maxBytes)
            break;
        end += width;
    }
    std::string cut = platform::sjisToUtf8(std::string_view(sjis).substr(0, end));
    for (;;) {
        if (!cut.empty() && cut.back() == ' ')
            cut.pop_back();
        else if (cut.ends_with(kFullWidthBlank))
            cut.resize(cut.size() - kFullWidthBlank.size());
        else
            return cut;
    }
}

TDataInfomation::TDataInfomation(TDM& dm, DataMode kind, TSeihinVersionList versions)
    : dm_(dm), kind_(kind), versions_(std::move(versions))
{
}

bool TDataInfomation::writesFile() const
{
    return kind_ == DataMode::StandAlone || static_cast<int>(kind_) > 2;
}

std::filesystem::path TDataInfomation::IniFileOf(const std::filesystem::path& folder) const
{
    return (folder / dm_.Files().dataSetDatabase).replace_extension(".ini");
}

// --- Reading a data set ------------------------------------------------------------

bool TDataInfomation::figuresOfAttached(TDataInfomationRec& rec)
{
    InOwnTransaction(dm_.IBTransactionDAT, OnFailure::Commit, [&] {
        Query q(dm_.IBDatabaseDAT, dm_.IBTransactionDAT);
        q.SQL = {"SELECT ENTTEXT,DATATYPE,CODETYPE,SCODE1,SKANA,SHOUGOU,TANTOU,NENDO,KISHU,KIMATU,SITEN,BUMON,"
                 "DATALOCK FROM ACCDEF1",
                 "WHERE REC=1"};
        q.Open();
        if (!q.Eof()) {
            const auto& r = q.Fields();
            rec.DataListName = r.asString("ENTTEXT");
            rec.DataKbn = r.asInt("DATATYPE");
            rec.CodeKbn = r.asInt("CODETYPE");
            rec.Code = r.asString("SCODE1");
            rec.Kana = r.asString("SKANA");
            rec.Shougou = r.asString("SHOUGOU");
            rec.Tanto = r.asInt("TANTOU");
            rec.Nendo = r.asInt("NENDO");
            rec.Kishu = dateText(r.asDateTime("KISHU"));
            rec.Kimatu = dateText(r.asDateTime("KIMATU"));
            rec.Siten = r.asInt("SITEN");
            rec.Bumon = r.asInt("BUMON");
            rec.UpdateLock = r.asInt("DATALOCK");
        }
        rec.SitenCnt = 0;
        rec.BumonCnt = 0;
        q.Clear();

        const SettingValue kind = dm_.GetAccReg("基本設定", "合算データ区分", kTypeInteger, std::int64_t{0});
        rec.GassanKbn = static_cast<std::int32_t>(std::holds_alternative<std::int64_t>(kind)
                                                      ? std::get<std::int64_t>(kind)
                                                      : 0);

        q.SQL = {"SELECT MAJOR,MINOR1,MINOR2 FROM ACCVERSION", "WHERE REC=1", "ORDER BY MAJOR,MINOR1,MINOR2"};
        q.Open();
        rec.VerMajor = rec.VerMinor1 = rec.VerMinor2 = 0;
        if (!q.Eof()) {
            rec.VerMajor = q.Fields().asInt("MAJOR");
            rec.VerMinor1 = q.Fields().asInt("MINOR1");
            rec.VerMinor2 = q.Fields().asInt("MINOR2");
        }
        q.Close();
        rec.VersionName = versions_.GetVersionName(rec.VerMajor, rec.VerMinor1);

        if (rec.Siten != 0)
            rec.SitenCnt = countRows(dm_, "SELECT COUNT(SCODE) AS RECCNT FROM SISETUMST\nWHERE SCODE <> ''");
        if (rec.Bumon != 0)
            rec.BumonCnt = countRows(dm_, "SELECT COUNT(BCODE) AS RECCNT FROM BUMONMST\nWHERE BCODE <> ''");
        rec.Siwake = dm_.GetYukouSiwakeCount("");
        rec.TotalSiwake = dm_.GetSiwakeCount("");
    });
    return true;
}

bool TDataInfomation::GetDataInfoRec(TDataInfomationRec& rec)
{
    bool attachedHere = false;
    if (!dm_.IBDatabaseDAT.isAttached()) {
        if (!dm_.fnAccDatConnected("", "", false))
            return false;
        attachedHere = true;
    }
    try {
        return figuresOfAttached(rec);
    } catch (const std::exception& e) {
        if (attachedHere)
            dm_.AccDatDisconnect("", false, false);
        const auto* fb = dynamic_cast<const firebird::FbError*>(&e);
        if (fb && fb->engineCode() == kFbDynamicSqlError)
            throw;
        dm_.Report(e, "TDataInfomation.GetDataInfoRec", kMsgInfoRec, true);
        return false;
    }
}

bool TDataInfomation::GetDataInfoOfFolder(const std::filesystem::path& folder, TDataInfomationRec& rec)
{
    if (!dm_.fnAccDatConnected("", folder, false))
        return false;
    bool read = false;
    try {
        read = GetDataInfoRec(rec);
    } catch (...) {
        dm_.AccDatDisconnect(folder, false, false);
        throw;
    }
    dm_.AccDatDisconnect(folder, false, false);
    return read;
}

bool TDataInfomation::UpdateDataInfomation(const std::string& host, const std::filesystem::path& folder,
                                           const TDataInfomationRec& rec)
{
    if (!dm_.fnAccDatConnected(host, folder, false))
        return false;
    bool done = false;
    try {
        InOwnTransaction(dm_.IBTransactionDAT, OnFailure::Rollback, [&] {
            Query q(dm_.IBDatabaseDAT, dm_.IBTransactionDAT);
            std::string name = rec.DataListName;
            if (name.empty()) {
                q.SQL = {"SELECT ENTTEXT FROM ACCDEF1", "WHERE REC=1"};
                q.Open();
                if (!q.Eof())
                    name = q.Fields().asString(0);
                q.Clear();
            }
            q.SQL = {"UPDATE ACCDEF1 SET ENTTEXT=:ENTTEXT,DATALOCK=:DATALOCK", "WHERE REC=1"};
            q.SetParam("ENTTEXT", CutToSjisBytes(name, kDisplayNameBytes));
            q.SetParam("DATALOCK", rec.UpdateLock);
            q.ExecSQL();
        });
        done = true;
    } catch (const std::exception& e) {
        dm_.Report(e, "TDM.UpdateDataInfomation", kMsgUpdate, true);
    }
    dm_.AccDatDisconnect(folder, false, false);
    return done;
}

// --- State of a data set ------------------------------------------------------------

bool TDataInfomation::readFromCatalogue(const std::filesystem::path& folder, TDataInfomationRec& rec, bool& found)
{
    const std::string pasName = platform::upperAscii(catalogueFolder(folder));
    // Data places keep their data sets outside the DATA tree.
    const bool dataTree = (pasName + "/").find("/DATA/") != std::string::npos;
    const std::string table = dataTree ? "DATALIST" : "DATALIST_EX";
    const std::int32_t group = dm_.Sys().GroupId;
    try {
        found = InOwnTransaction(dm_.IBTransactionDEF, OnFailure::Rollback, [&] {
            Query q(dm_.IBDatabaseDEF, dm_.IBTransactionDEF);
            q.SQL = {"SELECT D.DATALOCK,O.OPCODE,O.OPNAME,",
                     "D.ENTTEXT,D.DATACODE,D.DATATYPE,D.CODETYPE,D.SHOUGOU,D.NENDO,D.KISHU,D.KIMATU,D.TANTOU,"
                     "D.UPDATE_LOCK,D.VER_TEXT",
                     "FROM " + table + " D",
                     "LEFT JOIN OPERATOR O ON(D.GROUPID=O.GROUPID AND D.DATALOCK=O.OPCODE)",
                     "WHERE (D.DATALOCK<>0)AND(UPPER(D.PASNAME)=:PASNAME)AND(D.GROUPID=:GROUPID)"};
            q.SetParam("PASNAME", pasName);
            q.SetParam("GROUPID", group);
            q.Open();
            if (q.Eof())
                return false;
            const auto& r = q.Fields();
            rec.Status = kDataStatusLocked;
            // DATALOCK is the operator's number within the group (equal to O.OPCODE when joined).
            rec.OpCode = r.asInt("DATALOCK") + group * 10000;
            rec.Operator = r.asString("OPNAME");
            rec.DataListName = r.asString("ENTTEXT");
            rec.Code = r.asString("DATACODE");
            rec.DataKbn = r.asInt("DATATYPE");
            rec.CodeKbn = r.asInt("CODETYPE");
            rec.Shougou = r.asString("SHOUGOU");
            rec.Nendo = r.asInt("NENDO");
            rec.Kishu = dateText(r.asDateTime("KISHU"));
            rec.Kimatu = dateText(r.asDateTime("KIMATU"));
            rec.Tanto = r.asInt("TANTOU");
            rec.UpdateLock = r.asInt("UPDATE_LOCK");
            rec.VersionName = r.asString("VER_TEXT");
            return true;
        });
        return true;
    } catch (const std::exception& e) {
        dm_.Report(e, "TDataInfomation.ReadIniFile", kMsgLockInfo, true);
        return false;
    }
}

bool TDataInfomation::ReadIniFile(const std::string& host, const std::filesystem::path& folder,
                                  TDataInfomationRec& rec)
{
    rec = TDataInfomationRec();
    if (kind_ == DataMode::ClientServer || kind_ == DataMode::ServerComputing) {
        bool locked = false;
        if (!readFromCatalogue(folder, rec, locked))
            return false;
        if (locked)
            return true;
        rec.Status = dm_.AccDatInConnection(1, host, false, folder) ? kDataStatusInUse : kDataStatusFree;
        if (!dm_.fnAccDatConnected(host, folder, false)) {
            rec.Status = kDataStatusUnknown;
            return true;
        }
        const bool read = figuresForState(rec);
        dm_.AccDatDisconnect(folder, false, false);
        return read;
    }
    if (!writesFile())
        return true;

    const std::filesystem::path iniFile = IniFileOf(folder);
    std::error_code ec;
    const bool hasDatabase = std::filesystem::exists(folder / dm_.Files().dataSetDatabase, ec);
    bool unreachable = false;
    if (hasDatabase && !std::filesystem::exists(iniFile, ec)) {
        // Opening and closing the data set writes its information file.
        if (dm_.fnAccDatConnected(host, folder, false)) {
            TDataInfomationRec fresh;
            if (figuresForState(fresh))
                writeState(folder, fresh, true);
            else
                unreachable = true;
            dm_.AccDatDisconnect(folder, false, false);
        } else {
            unreachable = true;
        }
    }
    if (hasDatabase || std::filesystem::exists(iniFile, ec))
        rec = readRecord(platform::IniFile(iniFile));
    if (unreachable)
        rec.Status = kDataStatusUnknown;
    return true;
}

// --- The information file -------------------------------------------------------------

bool TDataInfomation::saveIni(const std::filesystem::path& folder,
                              const std::function<void(platform::IniFile&)>& change)
{
    try {
        platform::IniFile ini(IniFileOf(folder));
        change(ini);
        ini.save();
        return true;
    } catch (const std::exception& e) {
        dm_.Report(e, "TDataInfomation.WriteIniFile", kMsgIniWrite, true);
        return false;
    }
}

bool TDataInfomation::SetDataStatus(const std::filesystem::path& folder, int status)
{
    if (!writesFile() || folder.empty())
        return false;
    return saveIni(folder, [&](platform::IniFile& ini) {
        writeNumber(ini, kSectionDataStatus, "STATUS", status);
        const bool free = status == kDataStatusFree;
        ini.writeString(kSectionDataStatus, "OPCODE", free ? std::string() : std::to_string(dm_.Sys().OperatorKey));
        ini.writeString(kSectionDataStatus, "OPERATOR", free ? std::string() : dm_.Sys().OperatorName);
    });
}

bool TDataInfomation::SetShareStatus(const std::filesystem::path& folder, int status)
{
    if (!writesFile() || folder.empty())
        return false;
    if (platform::IniFile(IniFileOf(folder)).readInteger(kSectionDataStatus, "SHARE_STATUS", kShareStatusNone) ==
        status)
        return true;
    return saveIni(folder, [&](platform::IniFile& ini) {
        writeNumber(ini, kSectionDataStatus, "SHARE_STATUS", status);
        const bool none = status == kShareStatusNone;
        ini.writeString(kSectionDataStatus, "SHARE_OPCODE",
                        none ? std::string() : std::to_string(dm_.Sys().OperatorKey));
        ini.writeString(kSectionDataStatus, "SHARE_OPERATOR", none ? std::string() : dm_.Sys().OperatorName);
    });
}

bool TDataInfomation::WriteIniFile(const std::filesystem::path& folder, const std::string& section,
                                   const TDataInfomationRec& rec)
{
    const bool status = section.empty() || platform::equalsIgnoreCaseAscii(section, kSectionDataStatus);
    const bool info = section.empty() || platform::equalsIgnoreCaseAscii(section, kSectionDataInfo);
    if (!writesFile() || folder.empty() || (!status && !info))
        return false;
    return saveIni(folder, [&](platform::IniFile& ini) {
        if (status)
            writeStatusSection(ini, rec);
        if (info)
            writeInfoSection(ini, rec);
    });
}

bool TDataInfomation::WriteIniValue(const std::filesystem::path& folder, const std::string& section,
                                    const std::string& key, const std::string& value)
{
    if (!writesFile() || folder.empty())
        return false;
    return saveIni(folder, [&](platform::IniFile& ini) { ini.writeString(section, key, value); });
}

bool TDataInfomation::WriteIniValue(const std::filesystem::path& folder, const std::string& section,
                                    const std::string& key, std::int64_t value)
{
    return WriteIniValue(folder, section, key, std::to_string(value));
}

bool TDataInfomation::RefreshIniSection(const std::filesystem::path& folder, const std::string& section)
{
    if (!writesFile() || folder.empty())
        return false;
    if (platform::equalsIgnoreCaseAscii(section, kSectionDataInfo)) {
        TDataInfomationRec rec;
        if (!GetDataInfoOfFolder(folder, rec))
            return false;
        return WriteIniFile(folder, kSectionDataInfo, rec);
    }
    if (!WriteIniFile(folder, section, TDataInfomationRec()))
        return false;
    if (!section.empty())
        return true;
    // Both sections: fill in the figures, as opening and closing the data set does.
    TDataInfomationRec rec;
    if (GetDataInfoOfFolder(folder, rec))
        return WriteIniFile(folder, {}, rec);
    return true;
}

// --- Rights --------------------------------------------------------------------------

bool TDataInfomation::IsUseData(const std::filesystem::path& folder)
{
    if (folder.empty())
        return false;
    if (dm_.fnIsAllDataOperator())
        return true;
    if (!dm_.FileOpFExist(folder / dm_.Files().dataSetDatabase, kind_))
        return true;
    if (!dm_.fnAccDatConnected("", folder, false))
        return false;
    const bool may = checkRights(true);
    dm_.AccDatDisconnect(folder, false, false);
    return may;
}

bool TDataInfomation::IsUseOpenData()
{
    if (dm_.fnIsAllDataOperator())
        return true;
    return checkRights(false);
}

bool TDataInfomation::checkRights(bool loadSettings)
{
    enum class Answer { Yes, NoRights, Failed };
    Answer answer = Answer::Failed;
    try {
        answer = InOwnTransaction(dm_.IBTransactionDAT, OnFailure::Commit, [&] {
            if (!dm_.fnHasSisetuRight())
                return Answer::NoRights;
            if (loadSettings && !dm_.fnGetAccInfo())
                return Answer::Failed;
            // The operator must be allowed every facility the data set has.
            const bool medical = dm_.fnIsIryouHoujin();
            TSitenList all(dm_);
            TSitenList own(dm_);
            all.Execute(SitenFilter::All, medical);
            own.Execute(SitenFilter::All, medical, dm_.Sys().OperatorKey);
            return all.Count() == own.Count() ? Answer::Yes : Answer::NoRights;
        });
    } catch (const std::exception& e) {
        dm_.Report(e, "TDataInfomation.IsUseData", kMsgUseData, true);
        answer = Answer::Failed;
    }
    if (answer == Answer::NoRights)
        dm_.Reporter().ShowErrorMessage(kMsgNoRights, "", DialogType::Warning);
    return answer == Answer::Yes;
}

// --- Shared-server areas -------------------------------------------------------------

void TDataInfomation::showShareMessage(bool quiet, const std::string& text)
{
    if (!quiet)
        dm_.Reporter().Messages().Show(DialogType::Warning, text);
}

bool TDataInfomation::copyDataSetFiles(const std::filesystem::path& from, const std::filesystem::path& to)
{
    // Every file named like the database with any extension: the database,
    // its information file and the companions the product keeps beside them.
    const std::string stem = std::filesystem::path(dm_.Files().dataSetDatabase).stem().string();
    const std::string prefix = platform::lowerAscii(stem) + ".";
    const std::string infoName = IniFileOf(from).filename().string();
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (platform::lowerAscii(name).starts_with(prefix) && it->is_regular_file(ec))
            files.push_back(it->path());
    }
    if (ec || files.empty())
        return false;
    // The information file last: a copy that stops half-way keeps the
    // target's own markers.
    std::sort(files.begin(), files.end(), [&](const auto& a, const auto& b) {
        const bool aInfo = platform::equalsIgnoreCaseAscii(a.filename().string(), infoName);
        const bool bInfo = platform::equalsIgnoreCaseAscii(b.filename().string(), infoName);
        return aInfo != bInfo ? bInfo : a.filename() < b.filename();
    });
    for (const auto& file : files)
        if (!dm_.FileOpFCopy(file, to / file.filename(), kind_))
            return false;
    return true;
}

int TDataInfomation::CopyShareToLocal(const std::filesystem::path& shared, const std::filesystem::path& local,
                                      bool quiet)
{
    if (shared.empty() || local.empty())
        return kShareFailed;
    std::error_code ec;
    if (std::filesystem::equivalent(shared, local, ec))
        return kShareFailed;
    if (!dm_.FileOpMkDir(local, kind_)) {
        std::string text = kMsgFolderNotCreated;
        text.replace(text.find("%s"), 2, local.string());
        showShareMessage(quiet, text);
        return kShareFailed;
    }

    TDataInfomationRec sharedRec;
    ReadIniFile(dm_.Sys().ServerName, shared, sharedRec);
    if (sharedRec.Status == kDataStatusDamaged) {
        showShareMessage(quiet, kMsgSharedDataDamaged);
        return kShareRefused;
    }
    const bool reachable = dm_.FileOpDExist(shared, kind_);
    if (sharedRec.ShareStatus == kShareStatusShared) {
        // Taken out elsewhere: a copy to look at, never marked as taken out
        // here. A local copy this operator took out holds work not yet
        // stored back and is not overwritten.
        if (!reachable) {
            showShareMessage(quiet, kMsgSharedServerUnreachable);
            return kShareRefused;
        }
        const platform::IniFile localIni(IniFileOf(local));
        const TDataInfomationRec localRec = readRecord(localIni);
        const bool ownWork = localIni.loaded() && localRec.ShareStatus == kShareStatusShared &&
                             localRec.ShareOpCode == dm_.Sys().OperatorKey;
        if (!ownWork)
            copyDataSetFiles(shared, local);
        return kShareRefused;
    }
    if (!reachable) {
        showShareMessage(quiet, kMsgSharedServerUnreachable);
        return kShareFailed;
    }

    // A copy that cannot be marked on the server is not taken out: another
    // computer could take it out as well.
    if (!SetDataStatus(shared, kDataStatusPasting))
        return kShareFailed;
    if (!copyDataSetFiles(shared, local)) {
        // The shared copy is untouched: it stays free, and not taken out.
        SetDataStatus(shared, kDataStatusFree);
        return kShareFailed;
    }
    SetDataStatus(shared, kDataStatusFree);
    SetDataStatus(local, kDataStatusFree);
    SetShareStatus(local, kShareStatusShared);
    if (!SetShareStatus(shared, kShareStatusShared)) {
        SetShareStatus(local, kShareStatusNone);
        return kShareFailed;
    }
    return kShareDone;
}

int TDataInfomation::CopyLocalToShare(const std::filesystem::path& shared, const std::filesystem::path& local,
                                      bool quiet)
{
    if (shared.empty() || local.empty())
        return kShareFailed;
    std::error_code ec;
    if (std::filesystem::equivalent(shared, local, ec))
        return kShareFailed;

    const platform::IniFile localIni(IniFileOf(local));
    const TDataInfomationRec localRec = readRecord(localIni);
    const bool reachable = dm_.FileOpDExist(shared, kind_);
    if (reachable) {
        const platform::IniFile sharedIni(IniFileOf(shared));
        const TDataInfomationRec sharedRec = readRecord(sharedIni);
        // A damaged copy never replaces a shared one, and a shared copy
        // marked damaged is not overwritten unseen; nor is one another
        // operator has taken out since.
        if (localRec.Status == kDataStatusDamaged || sharedRec.Status == kDataStatusDamaged)
            return kShareRefused;
        if (sharedIni.loaded() && sharedRec.ShareStatus == kShareStatusShared &&
            sharedRec.ShareOpCode != localRec.ShareOpCode)
            return kShareRefused;
    } else {
        if (localRec.Status == kDataStatusDamaged)
            return kShareRefused;
        showShareMessage(quiet, kMsgShareAreaRecreated);
        dm_.FileOpMkDir(shared, kind_);
    }

    SetDataStatus(shared, kDataStatusPasting);
    // The markers change only once the copy is whole: a copy that stops
    // half-way leaves the shared copy "貼り付け中" and the local one taken out.
    if (!copyDataSetFiles(local, shared))
        return kShareFailed;
    SetShareStatus(shared, kShareStatusNone);
    SetShareStatus(local, kShareStatusNone);
    SetDataStatus(shared, kDataStatusFree);
    SetDataStatus(local, kDataStatusFree);
    return kShareDone;
}

// --- In-use and free state ---------------------------------------------------------------

void TDataInfomation::writeState(const std::filesystem::path& folder, TDataInfomationRec rec, bool withFigures)
{
    // Opening and closing a data set does not end its sharing.
    const platform::IniFile current(IniFileOf(folder));
    if (current.loaded()) {
        const TDataInfomationRec kept = readRecord(current);
        rec.ShareStatus = kept.ShareStatus;
        rec.ShareOpCode = kept.ShareOpCode;
        rec.ShareOperator = kept.ShareOperator;
    }
    // Figures that could not be read leave those of the file alone.
    WriteIniFile(folder, withFigures ? std::string() : std::string(kSectionDataStatus), rec);
}

bool TDataInfomation::figuresForState(TDataInfomationRec& rec)
{
    try {
        return GetDataInfoRec(rec);
    } catch (const std::exception& e) {
        dm_.Report(e, "TDataInfomation.GetDataInfoRec", kMsgInfoRec, true);
        return false;
    }
}

void TDataInfomation::DataSetOpened(const std::filesystem::path& folder)
{
    if (dm_.Sys().Mode != DataMode::StandAlone)
        return;
    TDataInfomationRec rec;
    const bool read = figuresForState(rec);
    rec.Status = kDataStatusInUse;
    rec.OpCode = dm_.Sys().OperatorKey;
    rec.Operator = dm_.Sys().OperatorName;
    writeState(folder, std::move(rec), read);
}

void TDataInfomation::DataSetClosing(const std::filesystem::path& folder, bool writeFree, bool updateCatalogue)
{
    TDataInfomationRec rec;
    const bool read = figuresForState(rec);
    rec.Status = kDataStatusFree;
    if (writeFree && dm_.Sys().Mode == DataMode::StandAlone)
        writeState(folder, rec, read);
    if (updateCatalogue && read && catalogueUpdate_)
        catalogueUpdate_(folder, rec);
}

} // namespace rendo::data
