#pragma once
// What the system knows about one data set without keeping it open: a
// summary of its basic settings and its in-use, lock and sharing state. In
// local mode the state lives in the data set's information file (dracc.ini,
// sections DATASTS and DATAINFO); in the server kinds it comes from the
// catalogue and the database server.

#include "data/DataModule.h"
#include "data/SeihinVersionList.h"
#include "platform/IniFile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace rendo::data {

// Status of a data set (the STATUS key of its information file).
enum : std::uint8_t {
    kDataStatusUnknown = 0, // the data set could not be opened
    kDataStatusFree = 1,
    kDataStatusInUse = 2,
    kDataStatusLocked = 3,
    kDataStatusDamaged = 10,
};
// Sharing status (SHARE_STATUS).
inline constexpr std::uint8_t kShareStatusNone = 1;
inline constexpr std::uint8_t kShareStatusShared = 2;

// Why a shared data set cannot be taken out.
inline constexpr const char* kMsgSharedDataDamaged =
    "共有サーバー上のデータが破損しているため、共有データの取得を中止します。\r"
    "データのバックアップを行っている場合は、適正な方法で破損前の状態へ戻して下さい。";
inline constexpr const char* kMsgSharedServerUnreachable =
    "共有サーバーが起動していない、接続が切断されている \rまたは 共有サーバー上のデータ領域が削除された可能性があります。\r"
    "処理を中止します。";

inline constexpr const char* kSectionDataStatus = "DATASTS";
inline constexpr const char* kSectionDataInfo = "DATAINFO";

// One data set's summary; the information file's key of each field in brackets.
struct TDataInfomationRec {
    std::uint8_t Status = kDataStatusFree; // [STATUS]
    std::int32_t OpCode = 0;               // [OPCODE] operator holding the status
    std::string Operator;                  // [OPERATOR]
    std::uint8_t ShareStatus = kShareStatusNone; // [SHARE_STATUS]
    std::int32_t ShareOpCode = 0;          // [SHARE_OPCODE]
    std::string ShareOperator;             // [SHARE_OPERATOR]
    std::int32_t UpdateLock = 0;           // [UPDATE_LOCK] ACCDEF1.DATALOCK
    std::string DataListName;              // [DATALISTNAME] ACCDEF1.ENTTEXT
    std::string Code;                      // [CODE] ACCDEF1.SCODE1
    std::int32_t DataKbn = 0;              // [DATAKBN] data type
    std::int32_t CodeKbn = 0;              // [CODEKBN] code type
    std::string Shougou;                   // [SHOUGOU]
    std::string Kana;                      // [KANA] ACCDEF1.SKANA
    std::int32_t Nendo = 0;                // [NENDO]
    std::string Kishu;                     // [KISHU] "yyyy/mm/dd"
    std::string Kimatu;                    // [KIMATU] "yyyy/mm/dd"
    std::int32_t Tanto = 0;                // [TANTO] ACCDEF1.TANTOU
    std::int32_t Siten = 0;                // [SITEN] branches used
    std::int64_t SitenCnt = 0;             // [SITENCNT]
    std::int32_t Bumon = 0;                // [BUMON] departments used
    std::int64_t BumonCnt = 0;             // [BUMONCNT]
    std::int64_t Siwake = 0;               // [SIWAKE] live journal lines
    std::int64_t TotalSiwake = 0;          // [TOTALSIWAKE]
    std::int32_t VerMajor = 0;             // [VERSION1] "%d.%d.%d"
    std::int32_t VerMinor1 = 0;
    std::int32_t VerMinor2 = 0;
    std::string VersionName;               // [VERSION2]
    std::int32_t GassanKbn = 0;            // [GASSANKBN] combined-data kind
};

// `utf8` cut to at most `maxBytes` Shift_JIS bytes without splitting a
// double-byte character, trailing blanks and full-width blanks removed.
// Throws platform::SjisConversionError for text without a Shift_JIS form.
std::string CutToSjisBytes(std::string_view utf8, std::size_t maxBytes);

class TDataInfomation : public DataSetStateWriter {
public:
    // Writes the figures of a closed data set back into its catalogue row.
    using CatalogueUpdate = std::function<void(const std::filesystem::path& folder, const TDataInfomationRec& rec)>;

    TDataInfomation(TDM& dm, DataMode kind, TSeihinVersionList versions = TSeihinVersionList());

    DataMode Kind() const noexcept { return kind_; }
    const TSeihinVersionList& Versions() const noexcept { return versions_; }
    void SetCatalogueUpdate(CatalogueUpdate update) { catalogueUpdate_ = std::move(update); }

    // The current record.
    TDataInfomationRec Rec;

    // The information file of a data set folder.
    std::filesystem::path IniFileOf(const std::filesystem::path& folder) const;

    // Fills the figures of `rec` (not its status) from the attached data set,
    // attaching the chosen one when none is. A dynamic SQL error (a column
    // the data set lacks) reaches the caller as firebird::FbError.
    bool GetDataInfoRec(TDataInfomationRec& rec);
    // The same for the data set in `folder`, attached and detached here.
    bool GetDataInfoOfFolder(const std::filesystem::path& folder, TDataInfomationRec& rec);
    // Writes the display name (cut to 40 bytes; ENTTEXT when empty) and the
    // lock flag into ACCDEF1.
    bool UpdateDataInfomation(const std::string& host, const std::filesystem::path& folder,
                              const TDataInfomationRec& rec);
    // The record and state of the data set in `folder`, by connection kind.
    bool ReadIniFile(const std::string& host, const std::filesystem::path& folder, TDataInfomationRec& rec);

    // The status keys; status 1 clears the operator, any other names the current one.
    bool SetDataStatus(const std::filesystem::path& folder, int status);
    // Written only when the file holds a different sharing status.
    bool SetShareStatus(const std::filesystem::path& folder, int status);
    // `section` "DATASTS", "DATAINFO", or empty for both.
    bool WriteIniFile(const std::filesystem::path& folder, const std::string& section, const TDataInfomationRec& rec);
    bool WriteIniValue(const std::filesystem::path& folder, const std::string& section, const std::string& key,
                       const std::string& value);
    bool WriteIniValue(const std::filesystem::path& folder, const std::string& section, const std::string& key,
                       std::int64_t value);
    // "DATAINFO" from the data set, "DATASTS" from a fresh record, empty:
    // both, from the data set when it can be opened.
    bool RefreshIniSection(const std::filesystem::path& folder, const std::string& section);

    // Whether the current operator may use the data set in `folder`; shows
    // the rights message when not.
    bool IsUseData(const std::filesystem::path& folder);
    // The same check on the data set the module has open, whose settings
    // were loaded (fnGetAccInfo); the data set stays open.
    bool IsUseOpenData();

    // --- Shared-server areas (local mode) ---------------------------------
    // Results of taking a data set out of its shared area and putting it back.
    enum : int { kShareRefused = -1, kShareFailed = 0, kShareDone = 1 };

    // Takes the data set of `shared` out into `local`: copies its files and
    // marks both copies taken out (STATUS 1, SHARE_STATUS 2). Refused (-1)
    // when the shared copy is damaged, or already taken out (its files are
    // then copied for viewing, markers unchanged, unless `local` holds this
    // operator's own taken-out copy). Messages are shown unless `quiet`.
    int CopyShareToLocal(const std::filesystem::path& shared, const std::filesystem::path& local, bool quiet);
    // Puts the data set of `local` back into `shared` and marks both copies
    // not taken out (STATUS 1, SHARE_STATUS 1). Refused (-1), with nothing
    // shown, when either copy is marked damaged or the shared copy is taken
    // out by another operator. A failed copy leaves the local copy taken
    // out and the shared one marked "貼り付け中".
    int CopyLocalToShare(const std::filesystem::path& shared, const std::filesystem::path& local, bool quiet);

    // DataSetStateWriter: status 2 with the operator when opened, 1 when
    // closed, in the information file of a local data set.
    void DataSetOpened(const std::filesystem::path& folder) override;
    void DataSetClosing(const std::filesystem::path& folder, bool writeFree, bool updateCatalogue) override;

private:
    bool writesFile() const;
    // The facility rights on the attached data set, with the rights message
    // when they fall short.
    bool checkRights(bool loadSettings);
    bool readFromCatalogue(const std::filesystem::path& folder, TDataInfomationRec& rec, bool& found);
    // Figures of the attached data set into `rec`; false after a reported failure.
    bool figuresOfAttached(TDataInfomationRec& rec);
    // GetDataInfoRec with every failure reported.
    bool figuresForState(TDataInfomationRec& rec);
    void writeState(const std::filesystem::path& folder, TDataInfomationRec rec, bool withFigures);
    bool saveIni(const std::filesystem::path& folder, const std::function<void(platform::IniFile&)>& change);
    // Copies the database files of `from` (the database, its information
    // file and their companions) into `to`; the information file goes last.
    bool copyDataSetFiles(const std::filesystem::path& from, const std::filesystem::path& to);
    void showShareMessage(bool quiet, const std::string& text);

    TDM& dm_;
    DataMode kind_;
    TSeihinVersionList versions_;
    CatalogueUpdate catalogueUpdate_;
};

} // namespace rendo::data
