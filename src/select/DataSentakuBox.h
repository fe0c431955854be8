#pragma once
// TDataSentakuBox: the list from which the user picks the accounting data set
// to work with. It shows the catalogue filtered by its caller's conditions,
// checks that the chosen data set is there and free, and hands its folder
// back in TSystemDef::DataPath. Registered as "SzDataSenkaku" and opened
// through the framework's IParamForm with argument lines.
//
// Beside choosing it keeps the list: the operator lock (server modes), the
// data place, the detail window ("情報") and the list update ("更新").

#include "settings/FrameworkHooks.h"
#include "data/DataSentakuListCtl.h"
#include "select/SearchConditions.h"
#include "select/DataPlaceList.h"
#include "select/DataSentakuParams.h"
#include "select/SentakuNotice.h"

#include <QDialog>
#include <QTimer>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

namespace rendo::data {
class TDM;
class TDataInfomation;
} // namespace rendo::data

namespace rendo::select {

class TDataSentakuGridModel;
enum class FolderOutcome;

inline constexpr const char* kDataSentakuFormName = "SzDataSenkaku";
inline constexpr const char* kMsgSharedNotFetched =
    "このデータは、共有サーバーに保管されています。\r共有取得を実行してから選択して下さい。";
inline constexpr const char* kMsgPreviousDeleted = "前回、選択したデータは削除されています。\r";
inline constexpr const char* kMsgListNotResponding = "データリストが応答状態ではないので処理は行えません。";
inline constexpr const char* kMsgAskListUpdate = "データリストの更新をおこないます。\rよろしいですか？";
inline constexpr const char* kMsgInitFailed = "%s画面の初期化に失敗しました。\r処理を終了します。";

// The data-place dialog: 1 when closed with "閉じる" (its changes are saved).
using DataPlaceEditor = std::function<int(QWidget* parent)>;

class TDataSentakuBox : public QDialog, public settings::IParamForm {
    Q_OBJECT
public:
    // Function keys of the bottom row.
    enum Key { KeyEsc = 0, KeyF1, KeyF2, KeyF3, KeyF4, KeyF5, KeyF6, KeyF7, KeyF8, KeyF12, KeyCount };

    TDataSentakuBox(data::TDM* dm, QWidget* parent);
    // With the program's database module.
    explicit TDataSentakuBox(QWidget* parent = nullptr);
    ~TDataSentakuBox() override;

    // --- IParamForm ---------------------------------------------------------
    void SetParams(const QStringList& lines) override;
    // Prepares the list and shows the window; modally it answers 1 chosen,
    // 2 cancelled, -1 when the dialog could not be prepared. Shown as an
    // ordinary window it answers 1 at once.
    int Execute(bool modal) override;

    // The data-place dialog, installed by the program once it exists;
    // without it "設定" is disabled and the drop-down lists the places as
    // they are.
    static void SetDataPlaceEditor(DataPlaceEditor editor);

    // --- The dialog's actions, as the keys and buttons call them ------------
    // The opening steps (list loaded, filtered, drawn); false without a
    // database module.
    bool Prepare();
    // F12, ENTER, double click: checks the current row and closes with 1.
    void ChooseCurrent();
    // A click on the lock column.
    void ClickLockColumn(int line);
    // A click on a column header.
    void SortByColumn(int column);
    // "情報"
    void ShowDetails();
    // "更新"
    void RefreshList();
    // Ends the type-ahead wait at once.
    void FinishTypeAhead();

    // --- State, for the program and its tests -----------------------------
    const TDataSentakuParams& Params() const { return params_; }
    const TDataKensakuRec& Search() const { return search_; }
    TDataSentakuGridModel* Model() const { return model_; }
    QTableView* Grid() const { return grid_; }
    QPushButton* FunctionKey(Key key) const { return keys_[key]; }
    QPushButton* InfoButton() const { return infoButton_; }
    QPushButton* RefreshButton() const { return refreshButton_; }
    QComboBox* PlaceBox() const { return placeBox_; }
    QCheckBox* AutoSharedBox() const { return autoShared_; }
    QLabel* TypeAheadBox() const { return typeAheadBox_; }
    const std::vector<data::TDataSentakuRec>& Rows() const { return rows_; }
    int CurrentLine() const;
    void SetCurrentLine(int line);
    // The caption of a key is more than its bare part.
    bool KeyLive(Key key) const;

public slots:
    void reject() override;
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    bool serverMode() const;
    void applyColors();
    void fillPlaces();
    void placeChosen(int position);
    void editPlaces();
    bool loadList();
    void draw();
    void locateDataPath();
    void updateKeys();
    bool f12Live() const;
    void addTypeAhead(QChar c);
    FolderOutcome checkFolder(const std::filesystem::path& folder);
    void showNotice(const SentakuNotice& notice);
    void saveOnClose();
    data::TDataSentakuRec* currentRow();

    data::TDM* dm_ = nullptr;
    TDataSentakuParams params_;
    TDataKensakuRec search_;
    std::unique_ptr<data::TDataSentakuListCtl> list_;
    std::unique_ptr<data::TDataInfomation> info_;
    std::vector<data::TDataSentakuRec> rows_;
    TDataPlaceList places_;
    std::int32_t placeRec_ = 0;
    std::filesystem::path openingPath_;
    bool prepared_ = false;
    bool positioned_ = false;
    bool closing_ = false;
    bool busy_ = false;

    TDataSentakuGridModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    QLabel* placeLabel_ = nullptr;
    QComboBox* placeBox_ = nullptr;
    QPushButton* placeSetup_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    QPushButton* searchClearButton_ = nullptr;
    QPushButton* infoButton_ = nullptr;
    QPushButton* refreshButton_ = nullptr;
    QCheckBox* autoShared_ = nullptr;
    std::array<QPushButton*, KeyCount> keys_{};
    QLabel* typeAheadBox_ = nullptr;
    QString typeAhead_;
    QTimer typeAheadTimer_;
};

// Enters the dialog in the framework's registry under "SzDataSenkaku".
void RegisterDataSentakuBox();

} // namespace rendo::select
